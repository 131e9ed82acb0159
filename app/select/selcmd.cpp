/* The Select menu: Select All, None and Inverse, Remove Holes, Border,
 * Soft Edge and the Hide/Show Marquee switch, each inside a selection-edit
 * undo step; and the tool palette's three select buttons mapped to
 * commands. Commands that cannot be used now beep. */
#include "ribbon.h"
#include "select.h"
#include "selexpand.h"
#include "selmask.h"

#include "edit.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "appinstance.h"
#include "appstate.h"
#include "paint.h"
#include "dlgrun.h"
#include "msgbox.h"
#include "progstandins.h"
#include "selmove.h"
#include "standins.h"

#include <initializer_list>

namespace {

// Dispatches the selection commands to their workers. SelOnCommand turns away what cannot run on
// the active view, and the workers follow one pattern: open an undo step, commit a floating
// selection, then change the document record. The step is closed as done, cancelled or aborted
// depending on how a dialog or computation ended. With undo off nothing else holds the replaced
// mask and blocks, so SelectInverse frees them itself. Afterwards the ribbon is refreshed and the
// document's selection marked as changed.
enum : WORD {
  CMD_ALL = 12304,
  CMD_NONE = 12320,
  CMD_INVERSE = 12336,
  CMD_BORDER = 12352,
  CMD_EXPAND = 12368,
  CMD_REMOVE_HOLES = 12392,
  CMD_SOFT_EDGE = 12400,
  CMD_MARQUEE = 12405,
  CMD_NOOP_A = 12416,
  CMD_NOOP_B = 12421,
};
constexpr int IDD_BORDER = 320, IDD_SOFTEDGE = 323;

HWND Canvas(HWND view) { return (HWND)ViewGetInfo(view, 7); }

// Returns a mask filled with 255 or a negative code. A 0 from BufCreate becomes SEL_ERR_NOMEM, so
// callers need only test for below 0, and a mask that could not be filled is freed here.
short NewFullMask(short width, short height) {
  short mask = BufCreate(8, width, height, 1, 4, 0);
  if (mask > 0) {
    const short r = BufFillByte(mask, 255);
    if (r < 0) {
      BufFree(mask);
      return r;
    }
  }
  return mask > 0 ? mask : (mask < 0 ? mask : (short)SEL_ERR_NOMEM);
}

void FreeBlocks(DOCRECORD FAR *d) {
  for (HGLOBAL block : {d->mergeSettings, d->selBlockA, d->selBlockB})
    if (block)
      GlobalFree(block);
  // Cleared so that the record keeps no handles to freed blocks.
  d->mergeSettings = d->selBlockA = d->selBlockB = 0;
}

void ShowHandles(HWND view) {
  if (ToolGetCurrent() != TOOL_MOVE)
    return;
  SelShowHandleFrame(view);
}

// Undo being off counts as success: the command then runs without a step.
BOOL Begin(HWND view, short kind) { return UndoRec.state == UNDO_DISABLED || UndoBeginSelectionEdit(view, kind) > 0; }

void ToggleMarquee(void) {
  ShowMarquee = !ShowMarquee;
  HWND view = ViewActiveWindow();
  // Only hiding needs a repaint here, to take the drawn marquee off the canvas, and only when the
  // view has a selection.
  if (!view || ShowMarquee || ViewGetInfo(view, 10) <= 0)
    return;
  InvalidateImageRect(Canvas(view), &MarqueeRect);
}

void SoftEdgeCommand(HWND frame, HWND view) {
  if (UndoBeginSelectionEdit(view, SEL_EDIT_SOFTEDGE) <= 0)
    return;
  FloatCommitAndRepaint(view, 0x8000 | 1);
  // Any result but 1 ends the command and cancels the step opened above.
  if (DlgRunModal(AppInstance, IDD_SOFTEDGE, frame, (DLGPROC)SoftEdgeDlgProc) != 1) {
    UndoSelectionEditProc(SEL_UNDO_CANCELLED, &UndoRec, 0, 0);
    return;
  }
  if (SoftEdgeSelection(view, SoftEdgeSettings.width, SoftEdgeSettings.direction, SoftEdgeSettings.replace))
    UndoSelectionEditProc(SEL_UNDO_DONE, &UndoRec, 0, 0);
}

void BorderCommand(HWND frame, HWND view) {
  if (!Begin(view, SEL_EDIT_BORDER))
    return;
  FloatCommitAndRepaint(view, 0x8000 | 1);
  const int r = DlgRunModal(AppInstance, IDD_BORDER, frame, (DLGPROC)BorderDlgProc);
  // The dialog gives 0 for cancel, -1 when its preview was kept and 1 when the band is still to be
  // computed at level 0. If that computation fails, BorderSelection has already aborted the step
  // itself, so nothing more is sent.
  if (r == 0)
    UndoSelectionEditProc(SEL_UNDO_CANCELLED, &UndoRec, 0, 0);
  else if (r < 0 || BorderSelection(view, 0, BorderSettings.width, BorderSettings.soft, BorderSettings.direction))
    UndoSelectionEditProc(SEL_UNDO_DONE, &UndoRec, 0, 0);
}

} // namespace

void SelectAll(HWND view) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND canvas = Canvas(view);
  const short doc = ViewGetInfo(view, 3);
  DOCRECORD copy;
  if (!DocCopyRecord(doc, &copy)) {
    SetCursor(cursor);
    return;
  }
  // The former selection is cleared before the new mask exists, so a failure below has to bring it
  // back through the undo step.
  if (copy.selKind != SEL_KIND_NONE) {
    MarqueeMarkHidden(canvas, 0);
    SelClear(canvas, TRUE);
  }
  short w, h;
  BufGetSize(copy.image, &w, &h, nullptr);
  const short mask = NewFullMask(w, h);
  if (mask < 0) {
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    ErrShowCode(view, mask, 0, 0);
    SetCursor(cursor);
    return;
  }
  LPDOCRECORD d = DocLock(doc);
  d->selX = d->selY = 0;
  d->selWidth = w;
  d->selHeight = h;
  d->mask = mask;
  // Although it has a mask, the full selection is marked as a rectangle, which SelectInverse
  // relies on to recognise it.
  d->selKind = SEL_KIND_RECT;
  d->selAux = 0;
  DocUnlock(doc);
  SetRect(&SelectionRect, 0, 0, w - 1, h - 1);
  MarqueeBuild(view, FALSE);
  MarqueeMarkShown(canvas);
  ShowHandles(view);
  SetCursor(cursor);
}

void SelectInverse(HWND view) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND canvas = Canvas(view);
  const short doc = ViewGetInfo(view, 3);
  DOCRECORD copy;
  if (!DocCopyRecord(doc, &copy)) {
    SetCursor(cursor);
    return;
  }
  const BOOL had = copy.selKind != SEL_KIND_NONE;
  if (had)
    MarqueeMarkHidden(canvas, 0);
  short W, H;
  BufGetSize(copy.image, &W, &H, nullptr);
  // The inverse of a rectangle over the whole image is empty: no mask is made, and the record gets
  // mask -1, size 0 and SEL_KIND_NONE.
  const BOOL whole = copy.selKind == SEL_KIND_RECT && copy.selX == 0 && copy.selY == 0 && copy.selWidth == W &&
                     copy.selHeight == H;
  short mask = -1, kind = SEL_KIND_NONE;
  if (!whole) {
    // Starts with everything selected and writes the old mask inverted at its place. With a 10 by
    // 10 rectangle at 5, 5 the rest of the image stays 255 and those 100 pixels become 0.
    mask = NewFullMask(W, H);
    short r = mask;
    if (mask > 0 && copy.mask > 0)
      r = MaskCombine(mask, copy.mask, copy.selWidth, copy.selHeight, copy.selX, copy.selY, MASK_COPY_INVERTED);
    // The record has not been touched yet, so dropping the new mask and showing the marquee again
    // is enough besides aborting the step.
    if (r < 0) {
      if (mask > 0)
        BufFree(mask);
      UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
      ErrShowCode(view, r, 0, 0);
      if (had)
        MarqueeMarkShown(canvas);
      SetCursor(cursor);
      return;
    }
    kind = SEL_KIND_MASK;
  }
  LPDOCRECORD d = DocLock(doc);
  // Must wait until MaskCombine has read the old mask; with undo on, the old handles are left
  // alone.
  if (UndoRec.state == UNDO_DISABLED) {
    if (d->mask > 0)
      BufFree(d->mask);
    FreeBlocks(d);
  }
  d->selX = d->selY = 0;
  d->selWidth = whole ? (short)0 : W;
  d->selHeight = whole ? (short)0 : H;
  d->mask = mask;
  d->selKind = kind;
  d->mergeSettings = d->selBlockA = d->selBlockB = 0;
  DocUnlock(doc);
  if (!whole)
    SetRect(&SelectionRect, 0, 0, W - 1, H - 1);
  SelInvalidateRect(view, canvas);
  if (kind != SEL_KIND_NONE) {
    MarqueeMarkShown(canvas);
    MarqueeBuild(view, TRUE);
  }
  ShowHandles(view);
  SetCursor(cursor);
}

LRESULT SelOnCommand(HWND frame, WORD id) {
  // Handled before the view is checked, so the switch also works with no document open.
  if (id == CMD_MARQUEE) {
    ToggleMarquee();
    return 0;
  }
  HWND view = ViewActiveWindow();
  if (!view || IsIconic(view)) {
    MessageBeep(0);
    return 0;
  }
  const BOOL has = ViewGetInfo(view, 10) > 0;
  // Select All and the two idle commands are the only ones that go on without a selection.
  if (!has && id != CMD_ALL && id != CMD_NOOP_A && id != CMD_NOOP_B) {
    MessageBeep(0);
    return 0;
  }
  switch (id) {
  case CMD_REMOVE_HOLES: SelRemoveHoles(); break;
  case CMD_ALL:
    if (Begin(view, SEL_EDIT_ALL)) {
      FloatCommitAndRepaint(view, 0x8000 | 1);
      SelectAll(view);
    }
    break;
  case CMD_NONE: SelectNone(); break;
  case CMD_INVERSE:
    if (Begin(view, SEL_EDIT_INVERSE)) {
      FloatCommitAndRepaint(view, 0x8000 | 1);
      SelectInverse(view);
    }
    break;
  case CMD_BORDER: BorderCommand(frame, view); break;
  case CMD_EXPAND: ExpandCommand(frame, view); break;
  case CMD_SOFT_EDGE: SoftEdgeCommand(frame, view); break;
  default: break;
  }
  RibbonRefreshPage();
  // Reached after cancelled and failed commands too, so selChanged does not prove that the
  // selection differs.
  LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
  if (d) {
    d->selChanged = 1;
    DocUnlock(ViewGetInfo(view, 3));
  }
  return 0;
}

// Only translates the button into a command id, without running it: 1 gives None, 2 Inverse, the
// rest All. Buttons above 0 need a selection; where the command cannot be used it beeps and
// returns 0.
WORD SelPickCommand(short button) {
  HWND view = ViewActiveWindow();
  if (view && !IsIconic(view) && (button <= 0 || ViewGetInfo(view, 10) > 0))
    return button == 1 ? CMD_NONE : button == 2 ? CMD_INVERSE : CMD_ALL;
  MessageBeep(0);
  return 0;
}
