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

int PlugDialogBox(UINT templateId, HWND parent, DLGPROC proc, LPVOID block, WORD module, WORD place) {
  DLGPROC instance = (DLGPROC)MakeProcInstance((FARPROC)proc, PlugInstance());
  if (!instance) {
    if (module)
      PlugReportError(module, place, 1, PLUG_MSG_NOGLOBALMEM);
    return -1;
  }
  int result = DialogBoxParam(PlugInstance(), MAKEINTRESOURCE(templateId), parent, instance, (LPARAM)block);
  FreeProcInstance((FARPROC)instance);
  if (result == -1 && module)
    PlugReportError(module, place, 2, PLUG_MSG_NODIALOG);
  return result;
}

short PlugShowFormatInfoWith(DLGPROC proc, WORD callerWord, HWND parent, UINT templateId, WORD place) {
  LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)PlugDlgParamAlloc(sizeof(DLGPARAMBLOCK));
  if (!block)
    return 0;
  block->callerWord = callerWord;
  int result = PlugDialogBox(templateId, parent, proc, block, place ? PlugSkeletonModule() : 0, place);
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
