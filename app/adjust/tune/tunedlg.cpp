/* The adjustment dialog framework: TuneDlgProc answers the messages every
 * adjustment dialog shares (Test buttons, real-time refresh on timer 1012,
 * OK and Cancel, the previews) and asks the dialog for work by WM_COMMAND
 * requests. */
#include "tune.h"

TUNEDLGSTATE TuneDlg;
short TuneValidating;

short TuneDlgBegin(short) { return 0; }

void TuneDlgEnd(void) {}

BOOL TuneDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

short TuneDlgValidate(HWND) { return 0; }

void TuneDlgSettingsChanged(const void FAR *) {}
