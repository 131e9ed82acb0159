/* The Photoshop save options: one choice, PackBits or no compression,
 * kept in the record's tail (or, for a record without the tail, in its
 * Compression) for the next FILEWRITE. */
#include "psd.h"

#include "kmisc.h"
#include "plugskel.h"

namespace {

const int kDialog = 103;
const int kRle = 31, kNone = 32;

/* The dialog's block: the skeleton's, then the choice being made. */
struct PsdSaveDlg {
  DLGPARAMBLOCK base;
  WORD packBits;
};

bool RleAllowed(FioType type) {
  return type == FIO_BW || type == FIO_INDEX16 || type == FIO_INDEX256 || type == FIO_GRAY || type == FIO_TRUECOLOR ||
         type == FIO_CMYK;
}

} // namespace

extern "C" BOOL CALLBACK DLGPROCSAVEOPTIONPSD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    PsdSaveDlg *d = (PsdSaveDlg *)lParam;
    d->base.dialog = dialog;
    KXMISCOMOVEDLG(dialog, 1);
    LPFILEDATA fd = PlugLockFileData(d->base.fileData);
    FioType type = fd ? fd->Image.Type : FIO_UNSUPPORTED;
    if (fd)
      GlobalUnlock(d->base.fileData);
    EnableWindow(GetDlgItem(dialog, kRle), RleAllowed(type));
    CheckRadioButton(dialog, kRle, kNone, d->packBits ? kRle : kNone);
    return TRUE;
  }
  PsdSaveDlg *d = (PsdSaveDlg *)PlugDlgParamFind((WORD)dialog, 0);
  if (!d)
    return FALSE;
  switch (message) {
  case WM_CTLCOLOR: {
    WORD kind = HIWORD(lParam);
    if (kind != CTLCOLOR_BTN && kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC)
      return FALSE;
    SetBkColor((HDC)wParam, RGB(192, 192, 192));
    return (BOOL)(WORD)GetStockObject(LTGRAY_BRUSH);
  }
  case WM_COMMAND:
    switch (wParam) {
    case kRle:
    case kNone:
      d->packBits = wParam == kRle;
      CheckRadioButton(dialog, kRle, kNone, (int)wParam);
      return TRUE;
    case IDOK: EndDialog(dialog, 1); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
  case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}

short KFPSDSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(PSD_MOD_WRITE, 1, 3, PLUG_MSG_BADPARAM);
  LPPSDTAIL tail = (LPPSDTAIL)PlugTail(fileData, fd, sizeof(PSDTAIL));
  WORD packBits = tail && tail->psdCompression == FIO_COMP_RLE;
  GlobalUnlock(fileData);

  PsdSaveDlg *d = (PsdSaveDlg *)PlugDlgParamAlloc(sizeof(PsdSaveDlg));
  if (!d)
    return 0;
  d->base.callerWord = callerWord;
  d->base.fileData = fileData;
  d->packBits = packBits;
  DLGPROC proc = (DLGPROC)MakeProcInstance((FARPROC)DLGPROCSAVEOPTIONPSD, PlugInstance());
  if (!proc) {
    PlugDlgParamFree(d);
    return PlugReportError(PSD_MOD_WRITE, 1, 1, PLUG_MSG_NOGLOBALMEM);
  }
  int result = DialogBoxParam(PlugInstance(), MAKEINTRESOURCE(kDialog), parent, proc, (LPARAM)d);
  FreeProcInstance((FARPROC)proc);
  WORD choice = d->packBits ? FIO_COMP_RLE : FIO_COMP_NONE;
  PlugDlgParamFree(d);
  if (result == -1)
    return PlugReportError(PSD_MOD_WRITE, 1, 2, PLUG_MSG_NODIALOG);
  if (result != 1)
    return 0;
  fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(PSD_MOD_WRITE, 1, 3, PLUG_MSG_BADPARAM);
  tail = (LPPSDTAIL)PlugTail(fileData, fd, sizeof(PSDTAIL));
  if (tail)
    tail->psdCompression = choice;
  else
    fd->Compression = choice;
  GlobalUnlock(fileData);
  return 1;
}
