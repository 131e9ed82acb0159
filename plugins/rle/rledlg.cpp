/* KF2RLE's dialogs: format info and Information, both light grey. */
#include "rle.h"

#include "plugdlg.h"

namespace {

enum { kFormatInfo = 102, kInfo = 110 };

const PLUGINFOTYPE kTypes[] = {{FIO_INDEX16, 125}, {FIO_INDEX256, 126}};

const PLUGINFODESC kInfoDesc = {
    kInfo, {RLE_MOD_FILEDATA, 2, 1, 2}, 201, 202, {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    134, 131, 132, 133, 136, 121, 122, 135, 137, 112, kTypes, sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_ROUNDED, PLUG_SHORTEN_BYTES, PLUG_COMPTEXT_RLE, PLUG_SIZE_TRUNCATED, TRUE, nullptr,
};

} // namespace

extern "C" {

short KFRLESHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfo, 8);
}

BOOL CALLBACK DLGPROCRLEINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfoDesc, dialog, message, wParam, lParam);
}

short KFRLESHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfoDesc, DLGPROCRLEINFO, callerWord, parent, fileData, enablePrev, enableNext);
}
}
