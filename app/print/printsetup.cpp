/* File > Print > Printer Setup (dialog 310): the printers WIN.INI lists,
 * one line each printer and port; the chosen one becomes the program's
 * selected printer with its driver's settings as the kept device mode.
 * WIN.INI itself is not changed. Cancel brings back the printer and the
 * device mode of before the dialog. */
#include "printopts.h"
#include "printoptsint.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "inisettings.h"
#include "msgbox.h"
#include "printsettings.h"
#include "smallheap.h"

#include <cstring>
#include <initializer_list>

namespace {

const short kErrNoPrinter = -15;
const short kErrMemory = -1;
const UINT kOnText = 247; /* " on " */
const WORD kLineSize = 256;

/* The dialog's state while it is open. */
struct SetupState {
  LPSTR line;      /* the line being compared (small heap) */
  LPSTR initial;   /* the line of the printer selected when the dialog opened */
  HGLOBAL list;    /* PRINT_LIST_MAX PrintListEntry */
  short count;
  HGLOBAL saved;   /* the kept device mode of before the dialog, for Cancel */
};
SetupState gSetup;

/* device + " on " + port into out (kLineSize). */
void LineOf(LPSTR out, LPCSTR device, LPCSTR port) {
  char on[16] = "";
  LoadString(AppInstance, kOnText, on, sizeof on);
  lstrcpyn(out, device, kLineSize);
  if (lstrlen(out) + lstrlen(on) + lstrlen(port) < kLineSize) {
    lstrcat(out, on);
    lstrcat(out, port);
  }
}

/* The program's printer buffers hold the entry's names whole. */
BOOL Fits(const PrintListEntry &e) {
  return lstrlen(e.device) < PRINTER_NAME_SIZE && lstrlen(e.driver) < PRINTER_NAME_SIZE &&
         lstrlen(e.port) < PRINTER_PORT_SIZE;
}

/* The entry whose line the list box shows at index; FALSE when none. */
BOOL EntryAt(HWND dialog, short index, PrintListEntry *out) {
  if (index < 0 || SendDlgItemMessage(dialog, SETUP_LIST, LB_GETTEXTLEN, (WPARAM)index, 0) >= kLineSize)
    return FALSE;
  SendDlgItemMessage(dialog, SETUP_LIST, LB_GETTEXT, (WPARAM)index, (LPARAM)gSetup.line);
  const PrintListEntry *e = (const PrintListEntry *)GlobalLock(gSetup.list);
  BOOL found = FALSE;
  char line[kLineSize];
  for (short i = 0; e && i < gSetup.count && !found; i++) {
    LineOf(line, e[i].device, e[i].port);
    if (std::strcmp(line, gSetup.line) == 0) {
      *out = e[i];
      found = TRUE;
    }
  }
  GlobalUnlock(gSetup.list);
  return found;
}

void Select(const PrintListEntry &e) {
  lstrcpyn(PrinterSettings.device, e.device, PRINTER_NAME_SIZE);
  lstrcpyn(PrinterSettings.driver, e.driver, PRINTER_NAME_SIZE);
  lstrcpyn(PrinterSettings.port, e.port, PRINTER_PORT_SIZE);
}

/* An information context for the selected printer enables OK, Setup and
 * Options; FALSE when none can be made. */
BOOL Confirm(HWND dialog) {
  const void *dm = PrintFacts.devMode ? GlobalLock(PrintFacts.devMode) : nullptr;
  HDC ic = CreateIC(PrintOptDriver(), PrintOptDevice(), PrintOptPort(), dm);
  if (PrintFacts.devMode)
    GlobalUnlock(PrintFacts.devMode);
  if (ic)
    DeleteDC(ic);
  for (int id : {IDOK, SETUP_SETUP, SETUP_OPTIONS})
    EnableWindow(GetDlgItem(dialog, id), ic != 0);
  return ic != 0;
}

void DropKept(void) {
  if (PrintFacts.devMode)
    GlobalFree(PrintFacts.devMode);
  PrintFacts.devMode = 0;
}

void FreeState(void) {
  AppHeapFree(gSetup.line);
  AppHeapFree(gSetup.initial);
  if (gSetup.list)
    GlobalFree(gSetup.list);
  if (gSetup.saved)
    GlobalFree(gSetup.saved);
  gSetup = SetupState{};
}

/* The current printer's line; -1 when the list does not have it. */
short FindCurrent(HWND dialog) {
  LineOf(gSetup.line, PrintOptDevice(), PrintOptPort());
  return (short)SendDlgItemMessage(dialog, SETUP_LIST, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)gSetup.line);
}

BOOL OnInit(HWND dialog) {
  gSetup = SetupState{};
  gSetup.line = (LPSTR)AppHeapAlloc(kLineSize);
  gSetup.initial = (LPSTR)AppHeapAlloc(kLineSize);
  gSetup.list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PrintListEntry) * PRINT_LIST_MAX);
  if (!gSetup.line || !gSetup.initial || !gSetup.list) {
    ErrShowCode(dialog, kErrMemory, 0, 0);
    EndDialog(dialog, 0);
    return FALSE;
  }
  gSetup.count = PrintListPrinters(gSetup.list);
  const PrintListEntry *e = (const PrintListEntry *)GlobalLock(gSetup.list);
  short shown = 0;
  for (short i = 0; i < gSetup.count; i++)
    if (Fits(e[i])) {
      LineOf(gSetup.line, e[i].device, e[i].port);
      SendDlgItemMessage(dialog, SETUP_LIST, LB_ADDSTRING, 0, (LPARAM)gSetup.line);
      shown++;
    }
  GlobalUnlock(gSetup.list);
  if (shown == 0) {
    ErrShowCode(dialog, kErrNoPrinter, 0, 0);
    EndDialog(dialog, 0);
    return FALSE;
  }
  short at = FindCurrent(dialog);
  if (at < 0) {
    DropKept();
    IniReadDefaultPrinter();
    at = FindCurrent(dialog);
  }
  SendDlgItemMessage(dialog, SETUP_LIST, LB_SETCURSEL, (WPARAM)at, 0);
  LineOf(gSetup.initial, PrintOptDevice(), PrintOptPort());
  if (Confirm(dialog)) {
    if (!PrintFacts.devMode && PrintOptDevice()[0])
      PrintDriverExtDeviceMode(dialog, PrintOptDevice(), PrintOptDriver(), PrintOptPort(), TRUE, 0);
    PrintDeviceModeCopy(&gSetup.saved, PRINT_SAVE);
  }
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

/* Another line: its printer becomes the selected one, with its driver's
 * settings; the first printer gets back the device mode it came with. */
void OnSelect(HWND dialog) {
  PrintListEntry e;
  if (!EntryAt(dialog, (short)SendDlgItemMessage(dialog, SETUP_LIST, LB_GETCURSEL, 0, 0), &e))
    return;
  Select(e);
  if (!Confirm(dialog))
    return;
  if (std::strcmp(gSetup.line, gSetup.initial) != 0) {
    DropKept();
    PrintDriverExtDeviceMode(dialog, e.device, e.driver, e.port, TRUE, 0);
  } else {
    PrintDeviceModeCopy(&gSetup.saved, PRINT_RESTORE);
    PrintDriverExtDeviceMode(dialog, e.device, e.driver, e.port, FALSE, PDM_ORIENTATION | PDM_RESOLUTION | PDM_COPIES);
  }
}

void OnSetup(HWND dialog) {
  PrintListEntry e;
  if (!EntryAt(dialog, (short)SendDlgItemMessage(dialog, SETUP_LIST, LB_GETCURSEL, 0, 0), &e)) {
    ErrShowCode(dialog, kErrNoPrinter, 0, 0);
    return;
  }
  BOOL other = std::strcmp(gSetup.line, gSetup.initial) != 0;
  PrintDriverExtDeviceMode(dialog, e.device, e.driver, e.port, other, PDM_PROMPT);
}

void OnOptions(HWND dialog) {
  if (PrintDetectPrinter() != 1) {
    ErrShowCode(dialog, kErrNoPrinter, 0, 0);
    return;
  }
  PrintOptionsCommand(dialog);
}

void OnOk(HWND dialog) {
  if (PrintFacts.devMode) {
    const DEVMODE *dm = (const DEVMODE *)GlobalLock(PrintFacts.devMode);
    PrintLayout.orientation = (dm->dmFields & DM_ORIENTATION) ? dm->dmOrientation : 0;
    if (dm->dmCopies >= 1)
      PrintLayout.copies = dm->dmCopies;
    GlobalUnlock(PrintFacts.devMode);
  }
  PrintDetectPrinter();
  if (gSetup.saved)
    GlobalFree(gSetup.saved);
  gSetup.saved = 0;
  EndDialog(dialog, 1);
}

/* Without a saved copy there was no kept device mode before the dialog. */
void OnCancel(HWND dialog) {
  if (gSetup.saved)
    PrintDeviceModeCopy(&gSetup.saved, PRINT_RESTORE);
  else
    DropKept();
  EndDialog(dialog, 0);
}

} // namespace

BOOL CALLBACK PrintSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return OnInit(dialog);
  case WM_DESTROY: FreeState(); return FALSE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case SETUP_SETUP: OnSetup(dialog); return TRUE;
    case SETUP_OPTIONS: OnOptions(dialog); return TRUE;
    case SETUP_LIST:
      if (HIWORD(lParam) == LBN_SELCHANGE)
        OnSelect(dialog);
      return TRUE;
    }
    break;
  }
  return FALSE;
}

LRESULT PrintSetupCommand(HWND owner) {
  if (!PrinterSettings.device && !IniReadDefaultPrinter()) {
    ErrShowCode(owner, kErrMemory, 0, 0);
    return 0;
  }
  char device[PRINTER_NAME_SIZE], driver[PRINTER_NAME_SIZE], port[PRINTER_PORT_SIZE];
  lstrcpy(device, PrinterSettings.device);
  lstrcpy(driver, PrinterSettings.driver);
  lstrcpy(port, PrinterSettings.port);
  WORD help = HelpContext;
  HelpContext = PRINT_HELP_SETUP;
  int result = DlgRunModal(AppInstance, IDD_PRINTSETUP, owner, PrintSetupDlgProc);
  HelpContext = help;
  if (result == 1)
    return 1;
  lstrcpy(PrinterSettings.device, device);
  lstrcpy(PrinterSettings.driver, driver);
  lstrcpy(PrinterSettings.port, port);
  PrintDetectPrinter();
  return 0;
}
