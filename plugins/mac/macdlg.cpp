/* KF2MAC's dialogs: the format-info dialog and the Information dialog of
 * a picture that is always black and white. */
#include "mac.h"

#include "plugdlg.h"

namespace {

const UINT kFormatInfoDialog = 101;
const WORD kFormatInfoPlace = 10;
const int kTypeField = 121;
const UINT kBlackWhiteId = 123;

void FillType(HWND dialog, LPFILEDATA, HGLOBAL) { PlugSetDlgString(dialog, kTypeField, kBlackWhiteId); }

const PLUGINFODESC kInfo = {
    110, {MAC_MOD_FILEDATA, 2, 1, 2}, 201, 202,
    {0, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    134, 131, 132, 133, 136, 121, 122, 135, 137, 111,
    nullptr, 0,
    PLUG_RES_ROUNDED, PLUG_SHORTEN_BYTES, PLUG_COMPTEXT_RLE, PLUG_SIZE_TRUNCATED, TRUE,
    FillType,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCMACINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFMACSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfoDialog, kFormatInfoPlace);
}

short KFMACSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCMACINFO, callerWord, parent, fileData, enablePrev, enableNext);
}
}
