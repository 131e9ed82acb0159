/* Temporary stand-ins for the printer option helpers the Print dialog
 * calls, until their own branch is merged. */
#include "printopts.h"

// pending: printopts
short PrintDriverExtDeviceMode(HWND, LPCSTR, LPCSTR, LPCSTR, BOOL, WORD) { return 0; }

// pending: printopts
short PrintDeviceModeCopy(HGLOBAL *, short) { return 0; }

// pending: printopts
BOOL CALLBACK PrintSetupDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG)
    EndDialog(dialog, 0);
  return FALSE;
}
