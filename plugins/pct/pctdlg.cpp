/* The PICT Information dialog of one file, which names the picture's kind
 * as its data type, and the format-info dialog, on the plug-ins' shared
 * dialogs. */
#include "pct.h"

#include "plugdlg.h"

namespace {

void FillKind(HWND dialog, LPFILEDATA fd, HGLOBAL) {
  PlugSetDlgString(dialog, 121, fd->Word502 == PICT_KIND_RASTER ? 108 : 109);
}

const PLUGINFODESC kInfo = {
    102, {PICT_MOD_FILEDATA, 3, 1, 2}, 40, 41,
    {0, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    123, 120, 121, 122, 124, 103, 104, 117, 119, 102,
    nullptr, 0,
    PLUG_RES_TRUNCATED, PLUG_SHORTEN_ANSI, PLUG_COMPTEXT_BYCODE, PLUG_SIZE_TRUNCATED, 0, FillKind,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCPICTINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFPICTSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCPICTINFO, callerWord, parent, fileData, enablePrev, enableNext);
}

short KFPICTSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, 101, PICT_PLACE_FORMATINFO);
}
}
