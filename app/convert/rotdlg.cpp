/* Dialog 420, Rotate: the angle (1..359, with 90, 180 and 270 in the
 * list) and the direction, each direction's icon checking its radio. The
 * dialog works on a copy of the remembered choice and stores it on OK. */
#include "xformframe.h"

#include "dlgutil.h"
#include "msgbox.h"
#include "tunedlgs.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// Keeps the last accepted rotation and lets the dialog edit it. XformRotateDlgInit loads the
// choice into Working, clicks on radios and icons change the direction there, and OK runs
// XformRotateDlgCheck, which reads the angle and the checked radio before the result is copied
// back. XformRotateSignedAngle turns a choice into one signed angle.
XFROTATECHOICE XformRotateChoice = {90, XFORM_ID_CW};

namespace {

constexpr UINT IDS_INVALIDNUMBER = 2003, IDS_OUTOFRANGE = 2004;
constexpr short kLeast = 1, kMost = 359;

XFROTATECHOICE Working;

/* Reads the whole text as a signed integer; FALSE when it is not one. */
BOOL ReadSigned(HWND dialog, int item, long *value) {
  char text[32] = "";
  GetDlgItemText(dialog, item, text, sizeof text);
  const char *p = text;
  while (*p == ' ')
    p++;
  char *end = nullptr;
  *value = std::strtol(p, &end, 10);
  // No digits were consumed, so an empty field is refused. Text left after the number is refused
  // too, apart from spaces: "90 " passes, "90x" and "4.5" do not.
  if (end == p)
    return FALSE;
  while (*end == ' ')
    end++;
  return *end == 0;
}

/* A click inside an icon's client rectangle (shrunk by 1) checks its
 * radio. */
void ClickIcon(HWND dialog, LPARAM lParam) {
  const POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  for (int icon : {XFORM_ID_ICONCW, XFORM_ID_ICONCCW}) {
    RECT r;
    TuneGetItemClientRect(dialog, icon, &r);
    if (PtInRect(&r, at)) {
      Working.direction = (short)(icon == XFORM_ID_ICONCW ? XFORM_ID_CW : XFORM_ID_CCW);
      CheckRadioButton(dialog, XFORM_ID_CW, XFORM_ID_CCW, Working.direction);
    }
  }
}

} // namespace

// Clockwise is positive and the result lies in -180..179: 270 clockwise becomes -90, 270
// counter-clockwise becomes 90, and 180 gives -180 in either direction.
short XformRotateSignedAngle(const XFROTATECHOICE FAR *choice) {
  short a = choice->direction == XFORM_ID_CCW ? (short)-choice->angle : choice->angle;
  if (a > 179)
    a = (short)(a - 360);
  else if (a < -180)
    a = (short)(a + 360);
  return a;
}

void XformRotateDlgInit(HWND dialog) {
  Working = XformRotateChoice;
  HWND combo = GetDlgItem(dialog, XFORM_ID_ANGLE);
  for (const char *item : {"90", "180", "270"})
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)item);
  char text[8];
  std::snprintf(text, sizeof text, "%d", Working.angle);
  // Set as text rather than as a list selection, so a remembered angle such as 45 shows although
  // the list lacks it.
  SetDlgItemText(dialog, XFORM_ID_ANGLE, text);
  CheckRadioButton(dialog, XFORM_ID_CW, XFORM_ID_CCW, Working.direction);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

BOOL XformRotateDlgCheck(HWND dialog) {
  long value;
  if (!ReadSigned(dialog, XFORM_ID_ANGLE, &value)) {
    MsgBoxById(dialog, IDS_INVALIDNUMBER, 0, 0);
    DlgFocusItem(dialog, XFORM_ID_ANGLE);
    return FALSE;
  }
  // Tested while still a long: narrowed first, 65626 would become 90 and pass.
  if (value < kLeast || value > kMost) {
    MsgBoxById(dialog, IDS_OUTOFRANGE, kLeast, kMost);
    DlgFocusItem(dialog, XFORM_ID_ANGLE);
    return FALSE;
  }
  Working.angle = (short)value;
  Working.direction = (short)(IsDlgButtonChecked(dialog, XFORM_ID_CCW) ? XFORM_ID_CCW : XFORM_ID_CW);
  return TRUE;
}

BOOL CALLBACK XformRotateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: XformRotateDlgInit(dialog); return TRUE;
  case WM_LBUTTONDOWN: ClickIcon(dialog, lParam); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK:
      // A failed check has already shown its message and focused the field; the dialog stays open
      // and the remembered choice is untouched.
      if (XformRotateDlgCheck(dialog)) {
        XformRotateChoice = Working;
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case XFORM_ID_CW:
    case XFORM_ID_CCW:
      Working.direction = (short)wParam;
      CheckRadioButton(dialog, XFORM_ID_CW, XFORM_ID_CCW, Working.direction);
      return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
