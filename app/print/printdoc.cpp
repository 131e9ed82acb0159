/* The start and end of every spooler job, and the sending meter.
 *
 * PrintStartDoc puts up the abort dialog, disables the frame, installs
 * the abort procedure, extends the page title by the page number and
 * plate letter for this page and sends STARTDOC. PrintEndDoc undoes all
 * of it and sends ENDDOC only for a page that went out whole: a failed or
 * cancelled page has had ABORTDOC, and the spooler drops it. ENDDOC's
 * own result is not examined: the spooler reports a failed hand-off
 * itself. Titles can fill the whole 256-byte buffer already, so every
 * text built here is cut to its buffer. */
#include "printjob.h"

#include "print.h"
#include "printdlg.h"

#include "appinstance.h"
#include "msgbox.h"
#include "progress.h"
#include "smallheap.h"
#include "viewwnd.h"

short PrintCopyPass = 1;

namespace {

void AppendNumber(LPSTR out, int size, int n) {
  char number[12];
  wsprintf(number, "%d", n);
  PrintAppendCut(out, size, number);
}

void AppendString(LPSTR out, int size, UINT id) {
  char text[64];
  if (LoadString(AppInstance, id, text, sizeof text) > 0)
    PrintAppendCut(out, size, text);
}

} // namespace

void PrintAppendCut(LPSTR out, int size, LPCSTR text) {
  int at = lstrlen(out);
  while (*text && at < size - 1)
    out[at++] = *text++;
  out[at] = 0;
}

void PrintAbortDoc(HDC dc) {
  Escape(dc, ABORTDOC, 0, NULL, NULL);
}

short PrintSendRow(HDC dc, int width) {
  PrintJob.sendCount += (DWORD)width;
  if (PrintJob.sendTotal)
    ProgressStep((LONG)((unsigned long long)PrintJob.sendCount * 256 / PrintJob.sendTotal));
  if (!PRTABORTPROC(dc, 0) || PrintJob.abort)
    return PRINT_ERR_CANCEL;
  return 0;
}

short PrintStartDoc(HDC dc) {
  PrintJob.abort = FALSE;
  PrintJob.abortProc = MakeProcInstance((FARPROC)PRTABORTPROC, AppInstance);
  PrintJob.dlgProc = MakeProcInstance((FARPROC)DLGPROCABORT, AppInstance);
  PrintJob.abortDlg = CreateDialog(AppInstance, MAKEINTRESOURCE(PRINT_DLG_ABORT), AppFrameWindow,
                                   (DLGPROC)PrintJob.dlgProc);
  if (PrintJob.abortDlg)
    ShowWindow(PrintJob.abortDlg, SW_SHOWNORMAL);
  if (AppFrameWindow)
    EnableWindow(AppFrameWindow, FALSE);
  SetAbortProc(dc, (ABORTPROC)PrintJob.abortProc);

  char name[PRINT_TITLE_SIZE] = "", document[96];
  AppendString(name, sizeof name, PRINT_IDS_PROGRAM);
  AppendString(name, sizeof name, PRINT_IDS_DASH);
  PrintDocumentName(document, 80);
  PrintAppendCut(name, sizeof name, document);

  if (!PrintJob.savedTitle)
    PrintJob.savedTitle = (LPSTR)AppHeapAlloc(PRINT_TITLE_SIZE);
  if (PrintJob.savedTitle && PrintPageTitle) {
    lstrcpyn(PrintJob.savedTitle, PrintPageTitle, PRINT_TITLE_SIZE);
    if (PrintPageTitle[0]) {
      if (PrintLayout.tile) {
        AppendString(PrintPageTitle, PRINT_TITLE_SIZE, PRINT_IDS_PAGE);
        AppendNumber(PrintPageTitle, PRINT_TITLE_SIZE, PrintJob.pageNumber);
      }
      /* CMYK four pages is on only while a colour image prints plates. */
      if (PrintLayout.cmykFourPages) {
        PrintAppendCut(PrintPageTitle, PRINT_TITLE_SIZE, " (");
        AppendString(PrintPageTitle, PRINT_TITLE_SIZE, PRINT_IDS_PLATELETTER + PrintJob.plate);
        PrintAppendCut(PrintPageTitle, PRINT_TITLE_SIZE, ")");
      }
    }
  }
  PrintJob.printing = TRUE;
  ViewInvalListBegin();

  int r = Escape(dc, STARTDOC, lstrlen(name), name, NULL);
  if (r <= 0) {
    PrintEndDoc(dc, PRINT_ERR_START);
    return PRINT_ERR_START;
  }
  return (short)r;
}

void PrintEndDoc(HDC dc, short result) {
  if (result >= 0 && !PrintJob.abort)
    Escape(dc, ENDDOC, 0, NULL, NULL);
  if (AppFrameWindow)
    EnableWindow(AppFrameWindow, TRUE);
  if (PrintJob.abortDlg)
    DestroyWindow(PrintJob.abortDlg);
  PrintJob.abortDlg = 0;
  /* The frame takes the activation back from the dialog it owned. */
  if (AppFrameWindow && !GetActiveWindow())
    SetActiveWindow(AppFrameWindow);
  PrintJob.printing = FALSE;
  ViewInvalListFlushQuiet(FALSE);
  if (PrintJob.abortProc)
    FreeProcInstance(PrintJob.abortProc);
  if (PrintJob.dlgProc)
    FreeProcInstance(PrintJob.dlgProc);
  PrintJob.abortProc = PrintJob.dlgProc = NULL;
  if (PrintJob.savedTitle && PrintPageTitle)
    lstrcpyn(PrintPageTitle, PrintJob.savedTitle, PRINT_TITLE_SIZE);
}

void PrintProgressSending(void) {
  char text[PRINT_TITLE_SIZE] = "";
  AppendString(text, sizeof text, PRINT_IDS_SENDING);
  if (PrintJob.programCopies) {
    PrintAppendCut(text, sizeof text, " (");
    AppendNumber(text, sizeof text, PrintCopyPass);
    PrintAppendCut(text, sizeof text, "/");
    AppendNumber(text, sizeof text, PrintLayout.copies);
    PrintAppendCut(text, sizeof text, ")");
  }
  if (PrintLayout.tile) {
    AppendString(text, sizeof text, PRINT_IDS_PAGE);
    AppendNumber(text, sizeof text, PrintJob.pageNumber);
  }
  if (PrintLayout.cmykFourPages) {
    PrintAppendCut(text, sizeof text, " (");
    AppendString(text, sizeof text, PRINT_IDS_PLATENAME + PrintJob.plate);
    PrintAppendCut(text, sizeof text, ")");
  }
  ProgressBegin(text, 256, FALSE);
}
