/* KF2TGA's dialogs: format info, Information, and the save options that
 * choose run-length encoding or none for the next FILEWRITE. */
#include "tga.h"

#include "plugdlg.h"

#include <cstring>

namespace {

enum { kFormatInfo = 102, kInfo = 104, kSaveOptions = 105 };

const PLUGINFOTYPE kTypes[] = {
    {FIO_BW, 110},      {FIO_RGB8, 111},    {FIO_INDEX16, 112},   {FIO_INDEX256, 113},
    {FIO_GRAY, 114},    {FIO_HICOLOR, 115}, {FIO_TRUECOLOR, 116},
};

const PLUGINFODESC kInfoDesc = {
    kInfo, {TGA_MOD_FILEDATA, 2, 1, 2}, 40, 41, {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    123, 120, 121, 122, 124, 105, 106, 117, 119, 103, kTypes, sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_TRUNCATED, PLUG_SHORTEN_ANSI, PLUG_COMPTEXT_BYCODE, PLUG_SIZE_TRUNCATED, FALSE, nullptr,
};

const PLUGDLGREPORT kSaveReport = {TGA_MOD_WRITE, 1, 2, 3};

} // namespace

extern "C" {

short KFTGASHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfo, 10);
}

BOOL CALLBACK DLGPROCTGAINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfoDesc, dialog, message, wParam, lParam);
}

short KFTGASHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfoDesc, DLGPROCTGAINFO, callerWord, parent, fileData, enablePrev, enableNext);
}

BOOL CALLBACK DLGPROCSAVEOPTIONTGA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugChoiceDlgProc(dialog, message, wParam, lParam);
}

/* A record without the Targa tail (another format's) is given one first,
 * set to no compression, so that the choice has a place to go. */
short KFTGASHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(TGA_MOD_WRITE, 1, 1, PLUG_MSG_BADPARAM);
  bool hasTail = PlugTail(fileData, fd, sizeof(TGATAIL)) != nullptr;
  GlobalUnlock(fileData);
  if (!hasTail) {
    if (!PlugResizeFileData(fileData, sizeof(TGATAIL)))
      return PlugReportError(TGA_MOD_WRITE, 1, 1, PLUG_MSG_NOGLOBALMEM);
    fd = (LPFILEDATA)GlobalLock(fileData);
    memset((LPBYTE)fd + FILEDATA_SIZE, 0, sizeof(TGATAIL));
    GlobalUnlock(fileData);
  }
  fd = (LPFILEDATA)GlobalLock(fileData);
  LPTGATAIL tail = (LPTGATAIL)((LPBYTE)fd + FILEDATA_SIZE);
  WORD choice = tail->saveCompression == FIO_COMP_RLE ? PLUG_CHOICE_FIRST : PLUG_CHOICE_SECOND;
  GlobalUnlock(fileData);

  int result = PlugShowChoiceDialog(kSaveOptions, DLGPROCSAVEOPTIONTGA, callerWord, parent, fileData, &choice, TRUE,
                                    &kSaveReport);
  if (result != 1)
    return 0;
  fd = (LPFILEDATA)GlobalLock(fileData);
  tail = (LPTGATAIL)((LPBYTE)fd + FILEDATA_SIZE);
  tail->saveCompression = choice == PLUG_CHOICE_FIRST ? FIO_COMP_RLE : FIO_COMP_NONE;
  GlobalUnlock(fileData);
  return 1;
}

short ABOUT(WORD, WORD, WORD, WORD, WORD, WORD) { return 0; }
}
