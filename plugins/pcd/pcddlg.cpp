/* The Photo CD Information dialog of one file and the format-info
 * dialog, on the plug-ins' shared dialogs. */
#include "pcd.h"

#include "plugdlg.h"

namespace {

const PLUGINFOTYPE kTypes[] = {
    {FIO_BW, 110}, {FIO_INDEX16, 111}, {FIO_INDEX256, 112}, {FIO_GRAY, 113}, {FIO_HICOLOR, 114}, {FIO_TRUECOLOR, 115},
};

/* The preview the file holds is not named: Preview shows "None" as
 * Compression does. */
const PLUGINFODESC kInfo = {
    102, {PCD_MOD_FILEDATA, 3, 1, 2}, 40, 41,
    {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    123, 120, 121, 122, 124, 103, 104, 118, 0, 102,
    kTypes, sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_TRUNCATED, PLUG_SHORTEN_ANSI, PLUG_COMPTEXT_NONE, PLUG_SIZE_TRUNCATED, 0, nullptr,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCPCDINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFPCDSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCPCDINFO, callerWord, parent, fileData, enablePrev, enableNext);
}

short KFPCDSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, 101, 9);
}
}
