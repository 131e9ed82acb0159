/* KF2GIF's dialogs: the format-info dialog and the Information dialog,
 * whose Compression line tells LZW data from none. */
#include "gif.h"

#include "plugdlg.h"

namespace {

const UINT kFormatInfoDialog = 103;
const WORD kFormatInfoPlace = 10;

const PLUGINFOTYPE kTypes[] = {
    {FIO_BW, 104},       {FIO_RGB8, 105},    {FIO_INDEX16, 106},   {FIO_INDEX256, 107},
    {FIO_GRAY, 108},     {FIO_HICOLOR, 109}, {FIO_TRUECOLOR, 110},
};

const PLUGINFODESC kInfo = {
    104, {GIF_MOD_FILEDATA, 2, 1, 2}, 150, 151,
    {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    123, 120, 121, 122, 124, 102, 103, 111, 112, 101,
    kTypes, sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_TRUNCATED, PLUG_SHORTEN_ANSI, PLUG_COMPTEXT_NONZERO, PLUG_SIZE_TRUNCATED, FALSE,
    nullptr,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCGIFINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFGIFSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfoDialog, kFormatInfoPlace);
}

short KFGIFSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCGIFINFO, callerWord, parent, fileData, enablePrev, enableNext);
}
}
