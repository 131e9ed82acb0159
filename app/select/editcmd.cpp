/* The dispatcher of the command range 8208 to 8345: the Edit menu, the
 * floating-image commands of the Select menu and the geometry commands of
 * the Image menu. Before most commands a kept copy of the selected pixels
 * is committed so that the command sees the composite; commands that need
 * a mask or a visible view beep otherwise. Each case delegates. */
#include "edit.h"
#include "editint.h"

#include "frame.h"
#include "convert.h"
#include "appinstance.h"
#include "docrows.h"
#include "inihelpers.h"
#include "memguard.h"
#include "msgbox.h"
#include "select.h"
#include "paint.h"
#include "selmove.h"
#include "standins.h"
#include "uihooks.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"
#include "filesettings.h"
#include "xformframe.h"

// Routes each command id to the code that carries it out. EditOnCommand may turn Clear into
// Discard, checks memory, and then picks AtOnce, the undo swap or WithImage. WithImage makes sure
// a masked selection has a floating copy, handles clear, fill and flips itself and passes the
// geometry ids to Geometry. EditFlags is the state shared with the neighbouring files; its
// madeByCommand is reset for each command that passes the memory check, while the preserve flags
// last between commands.
EditFlagsRec EditFlags = {TRUE, FALSE, FALSE, FALSE};

void EditFlagsInit(void) {
  // Repeats the values of the static initializer above, so the two must be changed together.
  EditFlags = EditFlagsRec{TRUE, FALSE, FALSE, FALSE};
}

BOOL SelPreserveImage(void) { return EditFlags.preserveImage; }

namespace {

// Some values are used as ranges: 8256 to 8258 go to EditPaste, 8259 to 8264 run at once, and 8211
// and 8212 are reached as CMD_NOMENU_FIRST + 1 and + 2. A new id inside a range is routed with it.
enum : WORD {
  CMD_UNDO = 8208, CMD_RELEASEUNDO = 8209, CMD_NOMENU_FIRST = 8210, CMD_NOMENU_PARTIAL = 8213,
  CMD_ENLARGE = 8214, CMD_USEWINDOWS = 8215, CMD_USEOWN = 8216, CMD_STAMP = 8217, CMD_CUT = 8224,
  CMD_PRESERVEMASK = 8225, CMD_UNDOENABLED = 8228, CMD_COPY = 8240, CMD_PASTEDIB = 8255,
  CMD_PASTE = 8256, CMD_PASTEINSIDE = 8257, CMD_PASTEOUTSIDE = 8258, CMD_MERGECONTROL = 8259,
  CMD_CLIPCONTENT = 8260, CMD_PRESERVEIMAGE = 8261, CMD_PATTERNCONTENT = 8262, CMD_PASTENEW = 8263,
  CMD_DEFINEPATTERN = 8264, CMD_CLEAR = 8272, CMD_FILL = 8273, CMD_DUPLICATE = 8274,
  CMD_CLEARCLIP = 8275, CMD_SHIFT = 8277, CMD_DISCARD = 8278, CMD_MAKEFLOATING = 8279,
  CMD_CLIPLOAD = 8280, CMD_CLIPSAVE = 8281, CMD_FLIPH = 8289, CMD_FLIPV = 8290, CMD_ROTDEGREE = 8291,
  CMD_ROTFREE = 8292, CMD_RESIZE = 8293, CMD_RESIZEFREE = 8294, CMD_SKEW = 8295,
  CMD_PERSPECTIVE = 8296, CMD_DISTORT = 8297, CMD_RESAMPLE = 8298, CMD_RESOLUTION = 8304,
  CMD_LEVELH = 8305, CMD_LEVELV = 8306, CMD_FLIPBOTH = 8307,
};

constexpr UINT IDS_PARTIALEDIT = 557;
constexpr UINT IDS_DISTORTLINE = 3967;

/* Commands that run without an image (step 4 of the dispatcher). */
bool RunsAtOnce(WORD id) {
  switch (id) {
  case CMD_RELEASEUNDO: case CMD_USEWINDOWS: case CMD_USEOWN: case CMD_STAMP: case CMD_PRESERVEMASK:
  case CMD_UNDOENABLED: case CMD_PASTEDIB: case CMD_DUPLICATE: case CMD_CLEARCLIP: case CMD_DISCARD:
  case CMD_MAKEFLOATING: case CMD_CLIPLOAD: case CMD_CLIPSAVE:
    return true;
  default:
    // Covers 8259 to 8264, from Merge Control to Define Pattern. An id accepted here must have a
    // case in AtOnce or EditClipboardRow, otherwise it ends in a default that does nothing.
    return id >= CMD_MERGECONTROL && id <= CMD_DEFINEPATTERN;
  }
}

HWND Frame(HWND frame) { return frame ? frame : AppFrameWindow; }

/* The view is shown as an icon (or there is none). */
bool Iconic(HWND view) { return !view || IsIconic(view); }

/* The partial-edit question: FALSE when the user keeps the mode. */
BOOL LeavePartialEdit(HWND frame) {
  if (!ViewActivePartialEdit())
    return TRUE;
  if (!MsgAskYes(frame, IDS_PARTIALEDIT, 0, 0))
    return FALSE;
  CmdLeavePartialEdit();
  return TRUE;
}

/* Toggles a menu check and answers the new state. */
BOOL ToggleCheck(HWND frame, WORD id) {
  HMENU menu = GetMenu(frame);
  // The check mark itself is the stored state, so it is read before it is changed. Without a menu
  // the answer is TRUE on every call.
  BOOL on = menu && (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) ? FALSE : TRUE;
  if (menu)
    CheckMenuItem(menu, id, on ? MF_CHECKED : MF_UNCHECKED);
  return on;
}

LRESULT PreserveImage(HWND frame) {
  EditFlags.preserveImage = !EditFlags.preserveImage;
  HMENU menu = GetMenu(frame);
  if (menu)
    CheckMenuItem(menu, CMD_PRESERVEIMAGE, EditFlags.preserveImage ? MF_CHECKED : MF_UNCHECKED);
  // Drops a pending undo step. A Make Floating step holds a copy of the image only if
  // preserveImage was off when it was made, so the setting and the step belong together.
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  return 0;
}

LRESULT ChooseClipboard(HWND frame, WORD id) {
  short wanted = id == CMD_USEOWN ? 1 : 0;
  // Choosing the clipboard already in use changes nothing. Otherwise the two menu rows are set to
  // opposite states, like a pair of radio buttons.
  if (FileSettings.clipTarget == wanted)
    return 0;
  FileSettings.clipTarget = wanted;
  HMENU menu = GetMenu(frame);
  if (menu) {
    CheckMenuItem(menu, CMD_USEOWN, wanted ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(menu, CMD_USEWINDOWS, wanted ? MF_UNCHECKED : MF_CHECKED);
  }
  return 0;
}

/* Discards the floating selection, image untouched (Clear while one
 * floats). */
LRESULT DiscardFloating(HWND view) {
  if (!view)
    return 0;
  // The undo step comes before the discard, and if it cannot be made the selection stays. With
  // undo disabled the call is skipped and the discard goes on.
  if (UndoRec.state != UNDO_DISABLED && !UndoBeginSelectionEdit(view, SEL_EDIT_CLEAR))
    return 0;
  if (ViewGetInfo(view, 10) == 0)
    return 0;
  // Copied before SelClear, because the repaint below needs the place where the selection was.
  RECT kept = SelectionRect;
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    d->selChanged = 1;
    DocUnlock(doc);
  }
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  SelClear(canvas, FALSE);
  // The active canvas is invalidated directly; the next call passes FALSE for the active view and
  // so serves the document's other views.
  InvalidateImageRect(canvas, &kept);
  ViewInvalidateDocRect(view, FALSE, FALSE, &kept, FALSE);
  return 0;
}

/* The shared start of the interactive transforms. */
void BeforeInteractive(HWND view, bool kept) {
  // The old undo step goes first, then the merge, and the handles last, so the transform starts
  // from the composite on a view without the move frame.
  DocUndoSetState(UNDO_OP_BEGIN);
  if (kept)
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  EditHideHandles(view);
}

/* The geometry rows after the dispatcher's own checks. */
LRESULT Geometry(HWND frame, HWND view, WORD id, const DOCRECORD &d, bool kept, short pixelSize) {
  // d is the caller's snapshot, taken before any merge here. Without a mask, the rotate and level
  // rows work on the whole image.
  bool mask = d.mask > 0;
  auto commit = [&] {
    if (kept)
      FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  };
  switch (id) {
  case CMD_ENLARGE:
    // The comma expression beeps and then answers 0; the same form is used in the cases below.
    if (Iconic(view))
      return MessageBeep(0), 0;
    return LeavePartialEdit(frame) ? XformEnlargeCommand() : 0;
  case CMD_RESAMPLE:
    if (Iconic(view))
      return MessageBeep(0), 0;
    return LeavePartialEdit(frame) ? XformResampleCommand() : 0;
  case CMD_RESOLUTION:
    if (Iconic(view))
      return MessageBeep(0), 0;
    return XformResolutionCommand();
  case CMD_RESIZEFREE:
    if (!mask || Iconic(view))
      return MessageBeep(0), 0;
    BeforeInteractive(view, kept);
    return XformBeginFreeResize();
  case CMD_RESIZE:
    if (!mask)
      return MessageBeep(0), 0;
    commit();
    return XformResizeCommand();
  case CMD_ROTFREE:
    if (!mask || Iconic(view))
      return MessageBeep(0), 0;
    // Tested before BeforeInteractive, so a refused size leaves undo and floating image as they
    // were. Rows must stay below 32,768 bytes and heights below 16,384: at 3 bytes per pixel a
    // width of 10,922 gives 32,766 and passes, while 10,923 gives 32,769 and is refused.
    if (!EditCheckSize(d.selWidth, pixelSize, d.selHeight))
      return 0;
    BeforeInteractive(view, kept);
    return XformBeginFreeRotate();
  case CMD_ROTDEGREE:
  case CMD_LEVELH:
  case CMD_LEVELV: {
    // Only a whole-image rotation has to leave partial edit; with a mask the question is not
    // asked.
    if (!mask && !LeavePartialEdit(frame))
      return 0;
    short w = mask ? d.selWidth : (short)BufGetInfo(d.image, 1);
    short h = mask ? d.selHeight : (short)BufGetInfo(d.image, 2);
    if (!EditCheckSize(w, pixelSize, h))
      return 0;
    commit();
    if (id == CMD_ROTDEGREE)
      return XformRotateByDegree(id);
    EditHideHandles(view);
    return XformBeginLevel(id);
  }
  case CMD_SKEW:
  case CMD_PERSPECTIVE:
    BeforeInteractive(view, kept);
    return id == CMD_SKEW ? XformBeginSkew() : XformBeginPerspective();
  case CMD_DISTORT:
    // A selection one pixel wide or high is refused with a message before the undo step or the
    // floating image is touched.
    if (mask && (d.selWidth == 1 || d.selHeight == 1)) {
      MsgBoxById(frame, IDS_DISTORTLINE, 0, 0);
      return 0;
    }
    BeforeInteractive(view, kept);
    return XformBeginDistort();
  case CMD_SHIFT:
    commit();
    return XformShiftCommand();
  default:
    return 0;
  }
}

/* The rows that need an image window. */
LRESULT WithImage(HWND frame, WORD id) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  short display = ViewGetDisplayType(view);
  // Bytes per pixel by the view's display type, not by the image's own depth; anything but RGB and
  // CMYK counts as 1.
  short pixelSize = display == DOC_RGB ? 3 : display == DOC_CMYK ? 4 : 1;
  // Cut, Copy and the Paste rows leave before the floating copy is made below, since EditCutCopy
  // makes its own.
  if (id == CMD_CUT || id == CMD_COPY)
    return EditCutCopy(frame, view, id, pixelSize);
  if (id >= CMD_PASTE && id <= CMD_PASTEOUTSIDE)
    return EditPaste(frame, view, id);
  short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  // Must be taken before the block below. That block sets d.floating to a positive handle, and
  // testing afterwards would make the fresh copy look like an older one and merge it for nothing.
  bool kept = d.floating > 0 && !d.floatingLifted;
  // A mask without a floating image gets a copy of the pixels under the selection, so that later
  // code finds one. Resample and the ids 8210, 8226 and 8227 go without it.
  if (d.mask > 0 && d.floating <= 0 && id != CMD_RESAMPLE && id != 8226 && id != 8227 && id != CMD_NOMENU_FIRST) {
    short r = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (r < 0) {
      ErrShowCode(frame, r, 0, 0);
      return 0;
    }
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      p->floating = r;
      p->floatingLifted = 0;
      DocUnlock(doc);
    }
    // The snapshot is updated along with the document record, because Geometry receives d and does
    // not read the record again.
    d.floating = r;
    EditFlags.madeByCommand = TRUE;
  }
  switch (id) {
  case CMD_CLEAR:
    if (kept)
      FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
    FillClear(id, pixelSize);
    return 0;
  case CMD_FILL:
    // The flag tells Fill whether the floating copy was made just now for this command or was
    // there before.
    return FillCommand(EditFlags.madeByCommand);
  case CMD_FLIPH:
  case CMD_FLIPV:
  case CMD_FLIPBOTH: {
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    // While flipRedo is set, the floating image is flipped without being merged first.
    if (kept && !EditFlags.flipRedo)
      FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
    short r = EditFlip(id, pixelSize);
    SetCursor(old);
    if (r < 0)
      ErrShowCode(frame, r, 0, 0);
    // Unlike most rows, the flips hand back their result, negative codes included, after the error
    // has been shown.
    return r;
  }
  case CMD_NOMENU_FIRST:
  case CMD_NOMENU_FIRST + 1:
  case CMD_NOMENU_FIRST + 2:
  case CMD_NOMENU_PARTIAL:
    if (Iconic(view))
      return MessageBeep(0), 0;
    DocUndoSetState(UNDO_OP_BEGIN);
    // 8212 is the one id of the four that skips the tool preparation.
    if (id != CMD_NOMENU_FIRST + 2)
      CmdPrepareTools(CMD_FILL);
    if (id == CMD_NOMENU_PARTIAL)
      CmdLeavePartialEdit();
    else if (id == CMD_NOMENU_FIRST)
      CmdStubEdit8210();
    else if (id == CMD_NOMENU_FIRST + 1)
      CmdStubEdit8211();
    else
      CmdStubEdit8212();
    return 0;
  default:
    return Geometry(frame, view, id, d, kept, pixelSize);
  }
}

/* The rows handled at once, image or not. */
LRESULT AtOnce(HWND frame, WORD id, LPARAM lParam) {
  // May be null, since these rows run without an image. Iconic counts a null view as an icon, and
  // DiscardFloating tests for null itself.
  HWND view = ViewActiveWindow();
  switch (id) {
  case CMD_RELEASEUNDO:
    if (UndoRec.state != UNDO_DISABLED)
      DocUndoSetState(UNDO_OP_BEGIN);
    return 0;
  case CMD_UNDOENABLED:
    // The check mark is switched first, and its new state decides whether undo is enabled or
    // disabled.
    DocUndoSetState(ToggleCheck(frame, id) ? UNDO_OP_ENABLE : UNDO_OP_DISABLE);
    return 0;
  case CMD_USEWINDOWS:
  case CMD_USEOWN:
    return ChooseClipboard(frame, id);
  case CMD_PRESERVEMASK:
    EditFlags.preserveMask = ToggleCheck(frame, id);
    return 0;
  case CMD_PRESERVEIMAGE:
    return PreserveImage(frame);
  case CMD_DISCARD:
    return DiscardFloating(view);
  case CMD_MAKEFLOATING:
    return Iconic(view) ? 0 : EditMakeFloating(view);
  case CMD_STAMP:
    return Iconic(view) ? 0 : EditStampFloating(view);
  case CMD_MERGECONTROL:
    return Iconic(view) ? 0 : MergeControlCommand();
  case CMD_DUPLICATE:
    EditDuplicate();
    // The active window is asked for again instead of using view, which was read before the
    // duplicate was made.
    if (ViewActiveWindow()) {
      BufClearAllKeep();
      DocKeepResident(ViewGetDocId(ViewActiveWindow()));
    }
    return 0;
  default:
    return EditClipboardRow(frame, view, id, lParam);
  }
}

} // namespace

/* The move tool's handle frame taken off before an interactive
 * transform draws its own. */
void EditHideHandles(HWND view) {
  if (ToolGetCurrent() != TOOL_MOVE || !view)
    return;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  // Carries out pending painting now, so that a late WM_PAINT does not disturb the canvas after
  // the handle frame has been changed.
  if (canvas > 0)
    UpdateWindow(canvas);
  SelDrawHandleFrame(view, 0);
}

LRESULT EditOnCommand(HWND frame, WORD id, LPARAM lParam) {
  frame = Frame(frame);
  HWND view = ViewActiveWindow();
  // Clear becomes Discard when both attributes are positive, which drops the floating image and
  // leaves the image untouched. This has to come before the memory test, which lets Discard
  // through.
  if (id == CMD_CLEAR && view && DocGetAttr(ViewGetDocId(view), 23) > 0 && DocGetAttr(ViewGetDocId(view), 26) > 0)
    id = CMD_DISCARD;
  // These four commands skip the memory check and so still work when memory is short.
  if (id != CMD_UNDO && id != CMD_RELEASEUNDO && id != CMD_UNDOENABLED && id != CMD_DISCARD &&
      AppCheckMemory(TRUE) <= 0)
    return 0;
  // Reset before the dispatch, so that TRUE later on means the floating copy was made by this very
  // command.
  EditFlags.madeByCommand = FALSE;
  if (RunsAtOnce(id))
    return AtOnce(frame, id, lParam);
  if (id == CMD_UNDO) {
    DocUndoSwap();
    return 0;
  }
  return WithImage(frame, id);
}
