/* Dialog 124 "Shift": the two amounts in the current unit without sign,
 * their directions by radio, and the fill of the vacated area. OK writes
 * the amounts back in pixels and their whole-pixel shifts. */
#include "convert.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include <cmath>

namespace {

// Edits a working copy of ShiftSettings and replaces the original only when both amounts are
// valid. Init fills gWork and the resolution gRes, which ReadAmount later needs to turn the typed
// units into pixels, so it must run first. The sign of each amount lives in its radio pair while
// the dialog is open and is joined to the number again on OK.
enum { kLeft = 21, kRight = 22, kTop = 23, kBottom = 24, kHorizontal = 25, kVertical = 26, kUnitH = 27,
       kUnitV = 28, kFill = 81, kFillText = 539, kMsgInvalid = 2003 };

ShiftSettingsRec gWork;
float gRes = 72;

/* The amount of the field in pixels, negated for the first radio; FALSE
 * (message 2003, the field focused) when it is not a number of 0 or more. */
BOOL ReadAmount(HWND dialog, int item, int negative, float *pixels, short *whole) {
  float v = 0;
  // Zero is accepted; a minus sign is refused because the direction comes from the radios.
  if (!DlgGetItemFloat(dialog, item, &v) || v < 0) {
    MsgBoxById(dialog, kMsgInvalid, 0, 0);
    SetFocus(GetDlgItem(dialog, item));
    return FALSE;
  }
  float px = 0;
  UnitsToPixels(gRes, v, &px);
  // The magnitude is rounded before the sign is applied, so both directions round alike: 10.6
  // pixels with the first radio checked stores -10.6 and a shift of -11.
  BOOL neg = IsDlgButtonChecked(dialog, negative);
  *pixels = neg ? -px : px;
  *whole = (short)(neg ? -(short)(px + 0.5f) : (short)(px + 0.5f));
  return TRUE;
}

void Init(HWND dialog) {
  gWork = ShiftSettings;
  HWND view = ViewActiveWindow();
  DOCRECORD d{};
  short doc = view ? ViewGetDocId(view) : 0;
  bool maskShaped = DocCopyRecord(doc, &d) && d.selKind != 0 && d.selKind != 1;
  // Falls back to 72 when there is no document record or it has no positive resolution.
  gRes = d.xRes > 0 ? d.xRes : 72;
  // An amount of zero checks the first radio of its pair.
  CheckRadioButton(dialog, kLeft, kRight, gWork.horizontal <= 0 ? kLeft : kRight);
  CheckRadioButton(dialog, kTop, kBottom, gWork.vertical <= 0 ? kTop : kBottom);
  char unit[32] = "";
  UnitsGetName(nullptr, unit);
  SetDlgItemText(dialog, kUnitH, unit);
  SetDlgItemText(dialog, kUnitV, unit);
  float v;
  UnitsFromPixels(gRes, std::fabs(gWork.horizontal), &v);
  DlgSetItemUnits(dialog, kHorizontal, v);
  UnitsFromPixels(gRes, std::fabs(gWork.vertical), &v);
  DlgSetItemUnits(dialog, kVertical, v);
  // Only the first two fills go through XformShiftFill, the one engine that takes a mask, so a
  // mask-shaped selection is offered just those.
  int choices = maskShaped ? 2 : 4;
  for (int i = 0; i < choices; i++) {
    char text[40];
    LoadString(AppInstance, (UINT)(kFillText + i), text, sizeof text);
    SendDlgItemMessage(dialog, kFill, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  // A remembered fill can lie beyond the shortened list: 3 with two choices falls back to 0.
  if (gWork.fill >= choices)
    gWork.fill = 0;
  SendDlgItemMessage(dialog, kFill, CB_SETCURSEL, (WPARAM)gWork.fill, 0);
  // The limit governs typing only; an amount already placed in the field may be longer.
  SendDlgItemMessage(dialog, kHorizontal, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessage(dialog, kVertical, EM_LIMITTEXT, 4, 0);
  WndCenterPopup(dialog, 1);
  SetFocus(GetDlgItem(dialog, kHorizontal));
}

} // namespace

BOOL CALLBACK XformShiftDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    Init(dialog);
    // Init has set the focus itself; TRUE would let the dialog manager move it to its default
    // control.
    return FALSE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kLeft:
    case kRight:
      CheckRadioButton(dialog, kLeft, kRight, LOWORD(wParam));
      SetFocus(GetDlgItem(dialog, kHorizontal));
      return TRUE;
    case kTop:
    case kBottom:
      CheckRadioButton(dialog, kTop, kBottom, LOWORD(wParam));
      SetFocus(GetDlgItem(dialog, kVertical));
      return TRUE;
    case kFill:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        gWork.fill = (short)SendDlgItemMessage(dialog, kFill, CB_GETCURSEL, 0, 0);
      return TRUE;
    case IDOK:
      gWork.fill = (short)SendDlgItemMessage(dialog, kFill, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL answers -1 when nothing is selected.
      if (gWork.fill < 0)
        gWork.fill = 0;
      // The first invalid amount stops the test and keeps the dialog open. gWork may then be
      // partly updated, but ShiftSettings is not.
      if (!ReadAmount(dialog, kHorizontal, kLeft, &gWork.horizontal, &gWork.dx) ||
          !ReadAmount(dialog, kVertical, kTop, &gWork.vertical, &gWork.dy))
        return TRUE;
      ShiftSettings = gWork;
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}
