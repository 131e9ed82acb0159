/* File > Print: the entry of command 4176, of "/p" on the command line
 * and of the shell's print verb. It makes sure a printer is configured
 * and detected, runs the Print dialog and, on OK, the job; a failed job
 * is reported here, once. */
#include "printjob.h"

#include "print.h"
#include "printdlg.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "inisettings.h"
#include "msgbox.h"
#include "printsettings.h"
#include "viewwnd.h"

namespace {

BOOL TitleNoted; /* the page title began with "#" at the last File > Print */

/* A printer counts as configured when detection knows one and WIN.INI
 * [devices] still lists it, or when [windows] device= names one. */
BOOL Configured(void) {
  if (PrintFacts.detected && PrinterSettings.device && PrinterSettings.device[0]) {
    char entry[64];
    if (GetProfileString("devices", PrinterSettings.device, "", entry, sizeof entry) > 0)
      return TRUE;
  }
  return IniReadDefaultPrinter() != 0 && PrinterSettings.device && PrinterSettings.device[0];
}

} // namespace

void PrintNoteTitle(void) {
  TitleNoted = PrintPageTitle && PrintPageTitle[0] == '#';
}

BOOL PrintTitleNoted(void) {
  return TitleNoted;
}

short PrintCommand(HWND owner) {
  if (!ViewActiveWindow())
    return PRINT_ERR_NOVIEW;
  if (!Configured() || PrintDetectPrinter() < 0) {
    ErrShowCode(owner, PRINT_ERR_NOPRINTER, 0, 0);
    return PRINT_ERR_NOPRINTER;
  }
  if (DlgRunModal(AppInstance, PRINT_DLG, owner, PrintDlgProc) != IDOK)
    return 0;
  short result = PrintRunJob();
  if (result < 0)
    ErrShowCode(owner, result, 0, 0);
  return result;
}
