/* KF2PSD's dialogs: format info, Information, and the save options: one
 * choice, PackBits or no compression, kept in the record's tail (or, for
 * a record without the tail, in its Compression) for the next FILEWRITE. */
#include "psd.h"

#include "plugdlg.h"

namespace {

enum { kFormatInfo = 101, kInfo = 102, kSaveOptions = 103 };

const PLUGINFOTYPE kTypes[] = {
    {FIO_BW, 110},   {FIO_INDEX16, 111},   {FIO_INDEX256, 112},
    {FIO_GRAY, 113}, {FIO_TRUECOLOR, 115}, {FIO_CMYK, 116},
};

const PLUGINFODESC kInfoDesc = {
    kInfo, {PSD_MOD_FILEDATA, 2, 1, 2}, 40, 41, {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    133, 130, 131, 132, 134, 103, 104, 119, 120, 102, kTypes, sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_TRUNCATED, PLUG_SHORTEN_ANSI, PLUG_COMPTEXT_BYCODE, PLUG_SIZE_TRUNCATED, FALSE, nullptr,
};

const PLUGDLGREPORT kSaveReport = {PSD_MOD_WRITE, 1, 1, 2};

/* The types the writer packs. */
bool RleAllowed(FioType type) {
  return type == FIO_BW || type == FIO_INDEX16 || type == FIO_INDEX256 || type == FIO_GRAY || type == FIO_TRUECOLOR ||
         type == FIO_CMYK;
}

} // namespace

extern "C" {

short KFPSDSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfo, 8);
}

BOOL CALLBACK DLGPROCPSDINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfoDesc, dialog, message, wParam, lParam);
}

short KFPSDSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfoDesc, DLGPROCPSDINFO, callerWord, parent, fileData, enablePrev, enableNext);
}

BOOL CALLBACK DLGPROCSAVEOPTIONPSD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugChoiceDlgProc(dialog, message, wParam, lParam);
}

short KFPSDSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(PSD_MOD_WRITE, 1, 3, PLUG_MSG_BADPARAM);
  LPPSDTAIL tail = (LPPSDTAIL)PlugTail(fileData, fd, sizeof(PSDTAIL));
  WORD choice = tail && tail->psdCompression == FIO_COMP_RLE ? PLUG_CHOICE_FIRST : PLUG_CHOICE_SECOND;
  BOOL rleAllowed = RleAllowed(fd->Image.Type);
  GlobalUnlock(fileData);

  if (PlugShowChoiceDialog(kSaveOptions, DLGPROCSAVEOPTIONPSD, callerWord, parent, fileData, &choice, rleAllowed,
                           &kSaveReport) != 1)
    return 0;
  fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(PSD_MOD_WRITE, 1, 3, PLUG_MSG_BADPARAM);
  WORD compression = choice == PLUG_CHOICE_FIRST ? FIO_COMP_RLE : FIO_COMP_NONE;
  tail = (LPPSDTAIL)PlugTail(fileData, fd, sizeof(PSDTAIL));
  if (tail)
    tail->psdCompression = compression;
  else
    fd->Compression = compression;
  GlobalUnlock(fileData);
  return 1;
}

short ABOUT(WORD, WORD, WORD, WORD, WORD, WORD) { return 0; }
}
