/* Least stand-ins; see fopenstandins.h. */
#include "fopenstandins.h"

NewImageSettingsRec NewImageSettings = {4, 0.0f, 0.0f, 0.0f};

// Ends with 1 for OK and 0 for Cancel; TRUE for WM_INITDIALOG lets Windows set the focus.
BOOL CALLBACK NewImageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, wParam == IDOK);
    return TRUE;
  }
  return message == WM_INITDIALOG;
}
