/* Modal dialogs of a plug-in: running a template with its parameter
 * block, the light-grey background, and the format-info dialog. */
#include "plugdlg.h"

#include "kmisc.h"

namespace {
BOOL gGreyDialogs;
}

void PlugSetGreyDialogs(BOOL grey) { gGreyDialogs = grey; }

BOOL PlugGreyDialogs(void) { return gGreyDialogs; }

BOOL PlugDlgCtlColor(WPARAM dc, LPARAM lParam) {
  WORD kind = HIWORD(lParam);
  if (kind != CTLCOLOR_BTN && kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC)
    return FALSE;
  SetBkColor((HDC)dc, RGB(192, 192, 192));
  return (BOOL)(WORD)GetStockObject(LTGRAY_BRUSH);
}

int PlugDialogBox(UINT templateId, HWND parent, DLGPROC proc, LPVOID block, const PLUGDLGREPORT *report) {
  DLGPROC instance = (DLGPROC)MakeProcInstance((FARPROC)proc, PlugInstance());
  if (!instance) {
    if (report->module)
      PlugReportError(report->module, report->place, report->procDetail, PLUG_MSG_NOGLOBALMEM);
    return -1;
  }
  int result = DialogBoxParam(PlugInstance(), MAKEINTRESOURCE(templateId), parent, instance, (LPARAM)block);
  FreeProcInstance((FARPROC)instance);
  if (result == -1 && report->module)
    PlugReportError(report->module, report->place, report->dialogDetail, PLUG_MSG_NODIALOG);
  return result;
}

short PlugShowFormatInfoWith(DLGPROC proc, WORD callerWord, HWND parent, UINT templateId, WORD place) {
  LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)PlugDlgParamAlloc(sizeof(DLGPARAMBLOCK));
  if (!block)
    return 0;
  block->callerWord = callerWord;
  const PLUGDLGREPORT report = {place ? PlugSkeletonModule() : (WORD)0, place, 1, 2};
  int result = PlugDialogBox(templateId, parent, proc, block, &report);
  PlugDlgParamFree(block);
  return result == -1 ? 0 : (short)result;
}

short PlugShowFormatInfo(WORD callerWord, HWND parent, UINT templateId, WORD place) {
  return PlugShowFormatInfoWith(DLGPROCFORMATINFO, callerWord, parent, templateId, place);
}

/* The block is not looked up again: the dialog has nothing to keep. */
extern "C" BOOL CALLBACK DLGPROCFORMATINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    ((LPDLGPARAMBLOCK)lParam)->dialog = dialog;
    KXMISCOMOVEDLG(dialog, 1);
    return TRUE;
  case WM_CTLCOLOR: return gGreyDialogs ? PlugDlgCtlColor(wParam, lParam) : FALSE;
  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL) {
      EndDialog(dialog, 1);
      return TRUE;
    }
    return FALSE;
  }
  return FALSE;
}

int PlugShowChoiceDialog(UINT templateId, DLGPROC proc, WORD callerWord, HWND parent, HGLOBAL fileData,
                         WORD *choice, BOOL firstEnabled, const PLUGDLGREPORT *report) {
  LPPLUGCHOICEDLG d = (LPPLUGCHOICEDLG)PlugDlgParamAlloc(sizeof(PLUGCHOICEDLG));
  if (!d)
    return -1;
  d->base.callerWord = callerWord;
  d->base.fileData = fileData;
  d->choice = *choice == PLUG_CHOICE_FIRST && firstEnabled ? PLUG_CHOICE_FIRST : PLUG_CHOICE_SECOND;
  d->firstEnabled = firstEnabled != 0;
  int result = PlugDialogBox(templateId, parent, proc, d, report);
  if (result == 1)
    *choice = d->choice;
  PlugDlgParamFree(d);
  return result;
}

BOOL PlugChoiceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    LPPLUGCHOICEDLG d = (LPPLUGCHOICEDLG)lParam;
    d->base.dialog = dialog;
    KXMISCOMOVEDLG(dialog, 1);
    EnableWindow(GetDlgItem(dialog, PLUG_CHOICE_FIRST), d->firstEnabled);
    CheckRadioButton(dialog, PLUG_CHOICE_FIRST, PLUG_CHOICE_SECOND, d->choice);
    return TRUE;
  }
  switch (message) {
  case WM_CTLCOLOR: return PlugDlgCtlColor(wParam, lParam);
  case WM_COMMAND:
    switch (wParam) {
    case PLUG_CHOICE_FIRST:
    case PLUG_CHOICE_SECOND: {
      LPPLUGCHOICEDLG d = (LPPLUGCHOICEDLG)PlugDlgParamFind((WORD)dialog, 0);
      if (!d)
        return FALSE;
      d->choice = (WORD)wParam;
      CheckRadioButton(dialog, PLUG_CHOICE_FIRST, PLUG_CHOICE_SECOND, (int)wParam);
      return TRUE;
    }
    case IDOK: EndDialog(dialog, 1); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
  case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}
