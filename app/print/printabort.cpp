/* The abort dialog 126 and the abort procedure of a page being sent.
 *
 * The dialog is modeless: PrintStartDoc creates it and disables the
 * frame, so that the only messages handled while a page goes out are
 * those PRTABORTPROC pumps at every band and row. Its Cancel button sets
 * the job's abort flag; the procedure then answers 0, the escape or band
 * writer fails and the page driver ends with -10 without a message. */
#include "printjob.h"

#include "print.h"
#include "printdlg.h"

#include "appinit.h"
#include "appinstance.h"
#include "dlgutil.h"
#include "printsettings.h"

void PrintAbortText(LPSTR out, int size, LPCSTR tail) {
  char name[96], number[8];
  out[0] = 0;
  PrintAppendCut(out, size, "'");
  PrintDocumentName(name, 80);
  PrintAppendCut(out, size, name);
  /* CMYK four pages is on only while a colour image prints its plates. */
  if (PrintLayout.cmykFourPages) {
    char letter[4];
    LoadString(AppInstance, PRINT_IDS_PLATELETTER + PrintJob.plate, letter, sizeof letter);
    PrintAppendCut(out, size, " (");
    PrintAppendCut(out, size, letter);
    PrintAppendCut(out, size, ")");
  }
  PrintAppendCut(out, size, "'");
  if (PrintLayout.tile) {
    char page[32];
    LoadString(AppInstance, PRINT_IDS_PAGE, page, sizeof page);
    PrintAppendCut(out, size, page);
    wsprintf(number, "%d", PrintJob.pageNumber);
    PrintAppendCut(out, size, number);
  }
  PrintAppendCut(out, size, tail);
}

BOOL CALLBACK DLGPROCABORT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
  case WM_INITDIALOG: {
    if (InSendMessage())
      SetSysModalWindow(dialog);
    char templ[64], text[400], port[64];
    GetDlgItemText(dialog, PRINT_ID_ABORT_TO, templ, sizeof templ);
    PrintAbortText(text, sizeof text, templ);
    SetDlgItemText(dialog, PRINT_ID_ABORT_TO, text);
    SetDlgItemText(dialog, PRINT_ID_ABORT_DEVICE, PrinterSettings.device ? PrinterSettings.device : "");
    LoadString(AppInstance, PRINT_IDS_ON, port, sizeof port);
    PrintAppendCut(port, sizeof port, PrinterSettings.port ? PrinterSettings.port : "");
    SetDlgItemText(dialog, PRINT_ID_ABORT_PORT, port);
    WndCenterPopup(dialog, 1);
    return TRUE;
  }
  case WM_CTLCOLOR:
    switch (HIWORD(lParam)) {
    case CTLCOLOR_DLG:
    case CTLCOLOR_STATIC:
    case CTLCOLOR_BTN:
      SetBkColor((HDC)wParam, RGB(192, 192, 192));
      return (BOOL)(WORD)AppBrushes.lightGray;
    }
    return FALSE;
  case WM_COMMAND:
    if (wParam == IDCANCEL)
      PrintJob.abort = TRUE;
    return TRUE;
  default:
    return FALSE;
  }
}

BOOL CALLBACK PRTABORTPROC(HDC dc, int code) {
  (void)dc;
  (void)code;
  MSG msg;
  HWND dialog = PrintJob.abortDlg;
  /* Without yielding: the page is one command that runs to its end, the
   * abort dialog's input and paints still come through. */
  while (!PrintJob.abort && PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    if (dialog && IsDialogMessage(dialog, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return !PrintJob.abort;
}
