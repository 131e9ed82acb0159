/* Dialog 323, Soft Edge: the width, direction and add flag of the
 * program's Soft Edge settings. Adding to an existing soft edge needs a
 * width of at least 1, so the check swaps the range label and raises the
 * spin button's minimum. */
#include "selmask.h"

#include "dlgutil.h"
#include "kvui.h"
#include "zoomcmd.h"

SOFTEDGESETTINGS SoftEdgeSettings = {20, 2, 1};

namespace {

enum {
  ID_WIDTH = 71, ID_SPIN = 161, ID_RANGE0 = 121, ID_RANGE1 = 122, ID_INSIDE = 31, ID_BOTH = 33, ID_ADD = 51
};
const short kMaxWidth = 150;

BOOL Adding(HWND dialog) { return IsDlgButtonChecked(dialog, ID_ADD) != 0; }

/* The range label and the spin's minimum for adding or not; a width
 * below the minimum is raised to it. */
void ShowRange(HWND dialog, BOOL adding, short width) {
  const short minimum = adding ? 1 : 0;
  ShowWindow(GetDlgItem(dialog, ID_RANGE0), adding ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(dialog, ID_RANGE1), adding ? SW_SHOW : SW_HIDE);
  if (width < minimum) {
    width = minimum;
    SetDlgItemInt(dialog, ID_WIDTH, (UINT)width, FALSE);
  }
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), minimum, kMaxWidth, MAKELONG(width, ID_WIDTH));
}

void Init(HWND dialog) {
  CheckRadioButton(dialog, ID_INSIDE, ID_BOTH, ID_INSIDE + SoftEdgeSettings.direction);
  CheckDlgButton(dialog, ID_ADD, SoftEdgeSettings.replace ? 0 : 1);
  SendDlgItemMessage(dialog, ID_WIDTH, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(dialog, ID_WIDTH, (UINT)SoftEdgeSettings.width, FALSE);
  ShowRange(dialog, !SoftEdgeSettings.replace, SoftEdgeSettings.width);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void Ok(HWND dialog) {
  short width;
  if (!ZoomReadIntField(dialog, ID_WIDTH, Adding(dialog) ? 1 : 0, kMaxWidth, &width, TRUE))
    return;
  SoftEdgeSettings.replace = Adding(dialog) ? 0 : 1;
  SoftEdgeSettings.width = width;
  for (short id = ID_INSIDE; id <= ID_BOTH; id++)
    if (IsDlgButtonChecked(dialog, id))
      SoftEdgeSettings.direction = (short)(id - ID_INSIDE);
  EndDialog(dialog, 1);
}

} // namespace

BOOL CALLBACK SoftEdgeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case ID_ADD:
      ShowRange(dialog, Adding(dialog), (short)GetDlgItemInt(dialog, ID_WIDTH, nullptr, FALSE));
      return TRUE;
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
