/* Dialog 837: the warning before a plain Save in a lossy format. Its check
 * "No warning next time" silences it until the program ends. */
#include "fsave.h"

#include "dlgrun.h"
#include "dlgutil.h"
#include "appinstance.h"

BOOL SaveNoLossyWarning;

namespace {

BOOL CALLBACK LossyWarnProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    WndCenterPopup(dialog, POPUP_CENTRE);
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL) {
      SaveNoLossyWarning = IsDlgButtonChecked(dialog, IDC_LOSSYNOWARN) != 0;
      EndDialog(dialog, wParam == IDOK ? 1 : 0);
      return TRUE;
    }
    return FALSE;
  }
  return FALSE;
}

} // namespace

/* 1 when the user chose Save. */
short FileAskLossySave(HWND owner) { return DlgRunModal(AppInstance, IDD_LOSSYWARN, owner, LossyWarnProc) == 1; }
