/* The move tool's ribbon page (template 482) and its Move To dialogs: the
 * page chooses Marquee Only or the marquee with its pixels, switches
 * Preserve Image, shows the selection's corners and size in the current
 * unit and opens Move To (dialog 765, 766 for the marquee) and Size
 * (767, 768). A unit change reaches the page as WM_WININICHANGE with the
 * unit in the high word of lParam; that word is taken only when it names
 * a unit of the list, since the system sends the same message with a
 * string pointer there. */
#include "seltools.h"

#include "edit.h"
#include "select.h"
#include "selmove.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "ribbon.h"
#include "ruler.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"
#include "units.h"
#include "convert.h"
#include "xformframe.h"

#include <cmath>
#include <initializer_list>

// Drives the move page and the Move To dialog, with MoveDialog as the state they share. MoveTo and
// SizeTo run a modal dialog, commit a pending transform and then hand the result to SelMoveBy or
// SelResizeTo. MoveDialogInit has to fill MoveDialog before the other dialog code uses it; edits
// then update newX and newY, and MoveTo reads them after OK. Positions are held in pixels
// throughout, so the unit affects only the texts shown and the reading of typed numbers.
MOVEDIALOG MoveDialog;

namespace {

const int IDD_MOVESEL = 765, IDD_MOVEMARQUEE = 766, IDD_SIZESEL = 767, IDD_SIZEMARQUEE = 768;
const WORD kTransformCommand = 12393;

/* The active view's selection; FALSE without one. */
BOOL ActiveSelection(HWND *view, DOCRECORD *d) {
  *view = ViewActiveWindow();
  // The tests run in this order because the record can be copied only for an existing view;
  // callers use d only after TRUE.
  return *view && DocCopyRecord(ViewGetDocId(*view), d) && d->selKind != SEL_KIND_NONE;
}

/* Copies format into out, each "%s" replaced by the next text. */
void FormatTexts(LPSTR out, int size, LPCSTR format, const char *const *texts, int count) {
  // One byte stays free for the ending zero, so a long result is cut instead of running past size.
  // Once the texts are used up, a further "%s" is copied as it stands.
  int n = 0, used = 0;
  for (const char *p = format; *p && n < size - 1; p++) {
    if (p[0] == '%' && p[1] == 's' && used < count) {
      for (const char *t = texts[used++]; *t && n < size - 1; t++)
        out[n++] = *t;
      p++;
    } else
      out[n++] = *p;
  }
  out[n] = 0;
}

/* Pixels in the current unit as text with two decimals. */
void UnitText(LPSTR out, float pixels, float resolution) {
  float v = 0;
  UnitsFromPixels(resolution, pixels, &v);
  UnitsFloatToText(out, v, 2, UNITS_TEXT_CHARS);
}

// The corners count from the ruler origin and the second one is inclusive: selX 50, origin 10 and
// width 20 give 40 and 59. The unit branch makes each number a text first, because wsprintf has no
// floating-point conversion.
void ShowCorners(HWND dialog, const DOCRECORD &d) {
  const int x0 = d.selX - ViewRulerOriginX, y0 = d.selY - ViewRulerOriginY;
  const int x1 = x0 + d.selWidth - 1, y1 = y0 + d.selHeight - 1;
  char format[64], corners[128], size[128];
  if (UnitsCurrent() == UNIT_PIXELS) {
    LoadString(AppInstance, SEL_IDS_PAGE_CORNERS, format, sizeof format);
    wsprintf(corners, format, x0, y0, x1, y1);
    LoadString(AppInstance, SEL_IDS_PAGE_SIZE, format, sizeof format);
    wsprintf(size, format, d.selWidth, d.selHeight);
  } else {
    char a[UNITS_TEXT_CHARS], b[UNITS_TEXT_CHARS], c[UNITS_TEXT_CHARS], e[UNITS_TEXT_CHARS];
    UnitText(a, (float)x0, d.xRes);
    UnitText(b, (float)y0, d.yRes);
    UnitText(c, (float)x1, d.xRes);
    UnitText(e, (float)y1, d.yRes);
    const char *four[4] = {a, b, c, e};
    LoadString(AppInstance, SEL_IDS_PAGE_CORNERS_UNIT, format, sizeof format);
    FormatTexts(corners, sizeof corners, format, four, 4);
    UnitText(a, (float)d.selWidth, d.xRes);
    UnitText(b, (float)d.selHeight, d.yRes);
    const char *two[2] = {a, b};
    LoadString(AppInstance, SEL_IDS_PAGE_SIZE_UNIT, format, sizeof format);
    FormatTexts(size, sizeof size, format, two, 2);
  }
  SetDlgItemText(dialog, 121, corners);
  SetDlgItemText(dialog, 122, size);
}

/* Move To: the new place from the dialog, the selection moved there. */
void MoveTo(HWND dialog) {
  HWND view;
  DOCRECORD d;
  if (!ActiveSelection(&view, &d))
    return;
  HelpContext = (WORD)(TOOL_MOVE + 100);
  const int id = SelMarqueeOnly ? IDD_MOVEMARQUEE : IDD_MOVESEL;
  if (DlgRunModal(AppInstance, id, AppFrameWindow, (DLGPROC)MoveDialogProc) != 1)
    return;
  // The view is tested again after the commit, and a failed validation ends the move with its
  // message, so SelMoveBy is not reached with a selection that could not be validated.
  if (XformPending()) {
    XformCommitPending(WM_COMMAND, kTransformCommand);
    if (IsWindow(view) && !XformPending()) {
      const short r = SelValidateOrClear(view);
      if (r < 0) {
        ErrShowCode(AppFrameWindow, r, 0, 0);
        return;
      }
    }
  }
  // Both ends are relative to the same ruler origin, so it drops out of the difference: start 40
  // and new place 45.7 move by 5, since trunc cuts towards zero.
  SelMoveBy((short)std::trunc(MoveDialog.newX - MoveDialog.startX), (short)std::trunc(MoveDialog.newY - MoveDialog.startY),
            !SelMarqueeOnly);
  RibbonRefreshPage();
  MoveRibbonShowInfo(dialog);
}

/* Size: the selection resized to the Size dialog's result. */
void SizeTo(HWND dialog) {
  HWND view;
  DOCRECORD d;
  if (!ActiveSelection(&view, &d))
    return;
  // The flag is up only while the dialog runs and comes down before the result is tested, so
  // Cancel cannot leave it set.
  XformSizeResult.selection = TRUE;
  HelpContext = (WORD)(TOOL_MOVE + 100);
  const int r = DlgRunModal(AppInstance, SelMarqueeOnly ? IDD_SIZEMARQUEE : IDD_SIZESEL, AppFrameWindow,
                            (DLGPROC)XformSizeDlgProc);
  XformSizeResult.selection = FALSE;
  if (r != 1)
    return;
  if (XformPending())
    XformCommitPending(WM_COMMAND, kTransformCommand);
  // The record is copied again because the dialog and perhaps a commit ran since the first copy;
  // selX and selY must be those of the selection as it is now.
  if (!ActiveSelection(&view, &d))
    return;
  SelResizeTo(d.selX, d.selY, (short)std::trunc(XformSizeResult.width), (short)std::trunc(XformSizeResult.height),
              SelMarqueeOnly);
  MoveRibbonShowInfo(dialog);
}

// While a resize is pending the undo state is left alone, since SelResizeTo repeats such a resize
// without opening a new undo step.
void TogglePreserve(HWND dialog) {
  EditFlags.preserveImage = !EditFlags.preserveImage;
  if (!SelMovePending && UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  CheckDlgButton(dialog, 51, EditFlags.preserveImage ? 1 : 0);
}

/* The range of one coordinate: "(%d..%d)" in pixels, else both ends in
 * the unit with two decimals, the lower never below the true limit. */
void ShowRange(HWND dialog, int item, float low, float high, float resolution) {
  char text[96], format[32];
  if (UnitsCurrent() == UNIT_PIXELS) {
    LoadString(AppInstance, UNITS_IDS_RANGEINT, format, sizeof format);
    wsprintf(text, format, (int)low, (int)high);
  } else {
    float lo = 0, hi = 0;
    UnitsFromPixels(resolution, low, &lo);
    UnitsFromPixels(resolution, high, &hi);
    // The lower end is rounded up so that the number shown is itself allowed: 0.123 becomes 12.3 +
    // 0.99 = 13.29, cut to 13, shown as 0.13. A negative one is cut towards zero, which is also
    // upwards: -0.127 gives -0.12. A positive upper end is cut down, 5.678 to 5.67.
    lo = lo >= 0 ? std::trunc(lo * 100.0f + 0.99f) / 100.0f : std::trunc(lo * 100.0f) / 100.0f;
    hi = std::trunc(hi * 100.0f) / 100.0f;
    char a[UNITS_TEXT_CHARS], b[UNITS_TEXT_CHARS];
    UnitsFloatToText(a, lo, 2, sizeof a);
    UnitsFloatToText(b, hi, 2, sizeof b);
    LoadString(AppInstance, UNITS_IDS_RANGEFLOAT, format, sizeof format);
    UnitsFormatText(text, sizeof text, format, a, b);
  }
  SetDlgItemText(dialog, item, text);
}

/* The field (71 x, 72 y) in pixels; FALSE when it holds no number. */
BOOL ReadField(HWND dialog, int item, float *pixels) {
  float v = 0;
  // On failure *pixels is not written, so while a field is empty or half typed newX or newY keeps
  // its last readable value.
  if (!DlgGetItemFloat(dialog, item, &v))
    return FALSE;
  // The result is clamped to -32000..32000, which fits the short that positions are cast to later.
  UnitsToPixels(item == 71 ? MoveDialog.xRes : MoveDialog.yRes, v, pixels);
  *pixels = *pixels < -32000 ? -32000.0f : *pixels > 32000 ? 32000.0f : *pixels;
  return TRUE;
}

/* The field within its range; else the message, the field focused. */
BOOL CheckField(HWND dialog, int item) {
  const float low = item == 71 ? MoveDialog.minX : MoveDialog.minY, high = item == 71 ? MoveDialog.maxX : MoveDialog.maxY;
  float px = 0, v = 0;
  // The field is read twice: px is the clamped pixel value for the test, v the number as typed,
  // which UnitsCheckRangeInUnit takes. A field without a number gets the focus with its text
  // selected.
  if (!ReadField(dialog, item, &px) || !DlgGetItemFloat(dialog, item, &v)) {
    MsgBoxById(AppFrameWindow, 2003, 0, 0);
    SetFocus(GetDlgItem(dialog, item));
    SendDlgItemMessage(dialog, item, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    return FALSE;
  }
  if (UnitsCurrent() == UNIT_PIXELS)
    return UnitsCheckRangeInt((int)px, (int)low, (int)high, dialog, item);
  const float resolution = item == 71 ? MoveDialog.xRes : MoveDialog.yRes;
  float lo = 0, hi = 0;
  UnitsFromPixels(resolution, low, &lo);
  UnitsFromPixels(resolution, high, &hi);
  // The decision is made in pixels, so rounding of the limits in the unit cannot reject a place
  // that is within range. Only a value outside goes on to the check in the unit, whose answer is
  // then returned.
  return px >= low && px <= high ? TRUE : UnitsCheckRangeInUnit(v, lo, hi, dialog, item);
}

// Setting the text of an edit field sends EN_CHANGE, which would make MoveDialogProc read the
// rounded text back into newX and newY. The filling flag blocks that, so switching units back and
// forth does not shift the pixel values.
void ShowFields(HWND dialog) {
  MoveDialog.filling = TRUE;
  float x = 0, y = 0;
  UnitsFromPixels(MoveDialog.xRes, MoveDialog.newX, &x);
  UnitsFromPixels(MoveDialog.yRes, MoveDialog.newY, &y);
  DlgSetItemUnits(dialog, 71, x);
  DlgSetItemUnits(dialog, 72, y);
  MoveDialog.filling = FALSE;
}

} // namespace

void MoveRibbonShowInfo(HWND dialog) {
  HWND view;
  DOCRECORD d;
  const BOOL has = ActiveSelection(&view, &d);
  CheckDlgButton(dialog, 51, EditFlags.preserveImage ? 1 : 0);
  // The mode buttons, Move To and Size need a selection; button 51 is left out and stays usable
  // without one.
  for (int id : {31, 32, 101, 102})
    EnableWindow(GetDlgItem(dialog, id), has);
  if (has) {
    ShowCorners(dialog, d);
    return;
  }
  char text[64];
  LoadString(AppInstance, SEL_IDS_PAGE_NONE, text, sizeof text);
  SetDlgItemText(dialog, 121, text);
  SetDlgItemText(dialog, 122, "");
}

BOOL CALLBACK MovePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    CheckRadioButton(dialog, 31, 32, SelMarqueeOnly ? 31 : 32);
    MoveRibbonShowInfo(dialog);
    return TRUE;
  case WM_MDIACTIVATE: MoveRibbonShowInfo(dialog); return TRUE;
  case WM_WININICHANGE:
    if (HIWORD(lParam) <= UNIT_MM)
      UnitsSetUnit((short)HIWORD(lParam));
    MoveRibbonShowInfo(dialog);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case 31:
    case 32:
      CheckRadioButton(dialog, 31, 32, LOWORD(wParam));
      // MoveTo and SizeTo read this flag when they are pressed, both to pick the dialog and to
      // decide whether the pixels go along.
      SelMarqueeOnly = LOWORD(wParam) == 31;
      return TRUE;
    case 51: TogglePreserve(dialog); return TRUE;
    case 101: MoveTo(dialog); return TRUE;
    case 102: SizeTo(dialog); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

void MoveDialogInit(HWND dialog) {
  HWND view;
  DOCRECORD d;
  if (!ActiveSelection(&view, &d))
    return;
  MOVEDIALOG &m = MoveDialog;
  short iw = 0, ih = 0;
  BufGetSize(d.image, &iw, &ih, nullptr);
  m.startX = m.newX = (float)(d.selX - ViewRulerOriginX);
  m.startY = m.newY = (float)(d.selY - ViewRulerOriginY);
  m.width = d.selWidth, m.height = d.selHeight;
  m.imageWidth = iw, m.imageHeight = ih;
  // The limits keep at least one column and one row of the selection on the image. With the ruler
  // origin at 0, a width of 100 gives a minimum of -99, which leaves column 0 covered, and an
  // image 640 wide gives a maximum of 639.
  m.minX = (float)(1 - d.selWidth - ViewRulerOriginX), m.minY = (float)(1 - d.selHeight - ViewRulerOriginY);
  m.maxX = (float)(iw - 1 - ViewRulerOriginX), m.maxY = (float)(ih - 1 - ViewRulerOriginY);
  m.xRes = d.xRes, m.yRes = d.yRes;
  // The unit list changes the program's current unit, so the one in force on opening is kept and
  // put back by both OK and Cancel.
  m.entryUnit = UnitsCurrent();
  ShowFields(dialog);
  DlgFillUnitCombo(dialog, 81, UnitsCurrent());
  MoveDialogShowRange(dialog);
  WndCenterPopup(dialog, 1);
}

void MoveDialogShowRange(HWND dialog) {
  DlgSetItemUnitText(dialog, 121, [] {
    float v = 0;
    UnitsFromPixels(MoveDialog.xRes, MoveDialog.startX, &v);
    return v;
  }(), 0);
  DlgSetItemUnitText(dialog, 122, [] {
    float v = 0;
    UnitsFromPixels(MoveDialog.yRes, MoveDialog.startY, &v);
    return v;
  }(), 0);
  ShowRange(dialog, 123, MoveDialog.minX, MoveDialog.maxX, MoveDialog.xRes);
  ShowRange(dialog, 124, MoveDialog.minY, MoveDialog.maxY, MoveDialog.yRes);
}

BOOL CALLBACK MoveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: MoveDialogInit(dialog); return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case IDOK:
      // The second field is checked only when the first has passed, so one press of OK reports one
      // field. The dialog stays open after a failure.
      if (!CheckField(dialog, 71) || !CheckField(dialog, 72))
        return TRUE;
      // Putting the unit back does not touch the result, since newX and newY are already in
      // pixels.
      UnitsSetUnit(MoveDialog.entryUnit);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      UnitsSetUnit(MoveDialog.entryUnit);
      EndDialog(dialog, 0);
      return TRUE;
    case 71:
    case 72:
      // The notification code is in the high word of lParam, as in 16-bit Windows. Each edit
      // updates the pixel value at once, ready for a change of unit or for OK.
      if (HIWORD(lParam) == EN_CHANGE && !MoveDialog.filling)
        ReadField(dialog, LOWORD(wParam), LOWORD(wParam) == 71 ? &MoveDialog.newX : &MoveDialog.newY);
      return TRUE;
    case 81:
      if (HIWORD(lParam) == CBN_SELCHANGE) {
        const LRESULT unit = SendDlgItemMessage(dialog, 81, CB_GETCURSEL, 0, 0);
        if (unit >= 0) {
          // The list index serves as the unit number. The unit is set first because ShowFields and
          // MoveDialogShowRange convert with the current unit.
          UnitsSetUnit((short)unit);
          ShowFields(dialog);
          MoveDialogShowRange(dialog);
        }
      }
      return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
