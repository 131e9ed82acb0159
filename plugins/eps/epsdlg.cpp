/* KF2EPS's dialogs: the format info, the Information dialog and the
 * "EPS Save Options", which chooses between hexadecimal text and binary
 * data and whether a TIFF preview goes with the file. The choices live in
 * the record's tail, so a later Save uses them without the dialog. */
#include "eps.h"

#include "kmisc.h"
#include "plugdlg.h"

#include <cstring>

namespace {

const UINT kFormatInfoDialog = 101, kSaveDialog = 103, kInfoDialog = 105;
const int kAscii = 31, kBinary = 32, kPreview = 51;

enum {
  kStrAscii = 103,
  kStrBinary = 104,
  kStrYes = 105,
  kStrNo = 106,
  kStrNone = 117,
  kStrPerInch = 122,
  kStrPerCm = 123,
  kStrKB = 124,
  kStrPixels = 125,
  kStrBytes = 126,
  kStrPreviewOnly = 130,
  kStrNotAvailable = 131,
};

const PLUGINFOTYPE kTypes[] = {
    {FIO_BW, 110},      {FIO_RGB8, 111}, {FIO_INDEX16, 112},
    {FIO_INDEX256, 113}, {FIO_GRAY, 114}, {FIO_TRUECOLOR, 116},
};

/* The dialog's block: the skeleton's, then the pair of choices the user
 * makes and the pair OK commits. */
struct EpsSaveDlg {
  DLGPARAMBLOCK base;
  WORD ascii, preview;
  WORD pendingAscii, pendingPreview;
};

/* What the common fields cannot say: the data kind, the preview, and an
 * image the reader cannot take, whose numbers mean nothing. */
void FillOwnFields(HWND dialog, LPFILEDATA fd, HGLOBAL fileData) {
  LPEPSTAIL tail = EpsTail(fileData, fd);
  BOOL known = FALSE;
  for (const PLUGINFOTYPE &t : kTypes)
    known |= t.type == fd->Image.Type;
  if (!known)
    PlugSetDlgString(dialog, 121, kStrPreviewOnly);
  PlugSetDlgString(dialog, 127, !tail || tail->asciiHex == 1 ? kStrAscii : kStrBinary);
  PlugSetDlgString(dialog, 129, fd->HasPreview == 1 ? kStrYes : kStrNone);
  if (!fd->HasMainImage)
    for (int id = 122; id <= 125; id++)
      PlugSetDlgString(dialog, id, kStrNotAvailable);
}

const PLUGINFODESC kInfo = {
    kInfoDialog,
    {EPS_MOD_INFO, 2, 1, 2},
    150,
    151,
    {121, 122, 123, 124, 125, 126, 0, 128, 0, 130, 131},
    kStrPixels,
    kStrPerInch,
    kStrPerCm,
    kStrKB,
    kStrBytes,
    kStrYes,
    kStrNo,
    kStrNone,
    0,
    EPS_STR_DESCRIPTION,
    kTypes,
    sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_TRUNCATED,
    PLUG_SHORTEN_ANSI,
    PLUG_COMPTEXT_NONE,
    PLUG_SIZE_ROWBYTES,
    0,
    FillOwnFields,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCEPSINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFEPSSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfoDialog, 10);
}

short KFEPSSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCEPSINFO, callerWord, parent, fileData, enablePrev, enableNext);
}

BOOL CALLBACK DLGPROCSAVEOPTION(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    EpsSaveDlg *d = (EpsSaveDlg *)lParam;
    d->base.dialog = dialog;
    KXMISCOMOVEDLG(dialog, 1);
    CheckRadioButton(dialog, kAscii, kBinary, d->pendingAscii == 1 ? kAscii : kBinary);
    CheckDlgButton(dialog, kPreview, d->pendingPreview);
    return TRUE;
  }
  case WM_CTLCOLOR: return PlugDlgCtlColor(wParam, lParam);
  case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  case WM_COMMAND: {
    EpsSaveDlg *d = (EpsSaveDlg *)PlugDlgParamFind((WORD)dialog, 0);
    if (!d)
      return FALSE;
    switch (wParam) {
    case kAscii:
    case kBinary:
      d->pendingAscii = wParam == kAscii;
      CheckRadioButton(dialog, kAscii, kBinary, (int)wParam);
      return TRUE;
    case kPreview:
      d->pendingPreview = !d->pendingPreview;
      CheckDlgButton(dialog, kPreview, d->pendingPreview);
      return TRUE;
    case IDOK:
      d->ascii = d->pendingAscii;
      d->preview = d->pendingPreview;
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
  }
  }
  return FALSE;
}

/* 1 after OK with the choices in the tail (made when the record has
 * none); 0 after Cancel, which leaves the record as it was, or after a
 * report. The INI path is not used. */
short KFEPSSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(EPS_MOD_WRITE, 1, 4, PLUG_MSG_BADPARAM);
  LPEPSTAIL tail = EpsTail(fileData, fd);
  BOOL hasTail = tail != nullptr;
  WORD ascii = 1, preview = 1;
  if (tail && tail->asciiHex <= 1 && tail->tiffPreview <= 1)
    ascii = tail->asciiHex, preview = tail->tiffPreview;
  GlobalUnlock(fileData);

  EpsSaveDlg *d = (EpsSaveDlg *)PlugDlgParamAlloc(sizeof(EpsSaveDlg));
  if (!d)
    return 0;
  d->base.callerWord = callerWord;
  d->base.fileData = fileData;
  d->ascii = d->pendingAscii = ascii;
  d->preview = d->pendingPreview = preview;
  const PLUGDLGREPORT report = {EPS_MOD_WRITE, 1, 1, 2};
  int result = PlugDialogBox(kSaveDialog, parent, DLGPROCSAVEOPTION, d, &report);
  ascii = d->ascii;
  preview = d->preview;
  PlugDlgParamFree(d);
  if (result != 1)
    return 0;

  /* A record of another format (or none) gets a fresh tail of its own. */
  if (!hasTail && !PlugResizeFileData(fileData, EPS_TAIL_SIZE))
    return PlugReportError(EPS_MOD_WRITE, 1, 3, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  tail = (LPEPSTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  if (!hasTail)
    memset(tail, 0, sizeof *tail);
  tail->asciiHex = ascii;
  tail->tiffPreview = preview;
  GlobalUnlock(fileData);
  return 1;
}
}
