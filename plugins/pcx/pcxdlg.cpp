/* KF2PCX's dialogs: the format-info dialog and the Information dialog,
 * which names the data type by the plug-in's own classification of the
 * file (kept in the record's tail). */
#include "pcx.h"

#include "plugdlg.h"

namespace {

const UINT kFormatInfoDialog = 102;
const WORD kFormatInfoPlace = 10;
const int kTypeField = 121;

/* Data type names by PCX kind. */
const PLUGINFOTYPE kKinds[] = {
    {PCX_KIND_BW, 110},  {PCX_KIND_8, 111},    {PCX_KIND_16, 112},
    {PCX_KIND_256, 113}, {PCX_KIND_GRAY, 114}, {PCX_KIND_RGB, 116},
};

void FillType(HWND dialog, LPFILEDATA fd, HGLOBAL fileData) {
  LPPCXTAIL tail = (LPPCXTAIL)PlugTail(fileData, fd, sizeof(PCXTAIL));
  UINT id = 0;
  for (const PLUGINFOTYPE &k : kKinds) {
    if (tail && tail->kind == k.type)
      id = k.nameId;
  }
  if (id)
    PlugSetDlgString(dialog, kTypeField, id);
  else
    SetDlgItemText(dialog, kTypeField, "");
}

const PLUGINFODESC kInfo = {
    104, {PCX_MOD_FILEDATA, 2, 1, 2}, 201, 202,
    {0, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    121, 118, 119, 120, 125, 105, 106, 122, 124, 104,
    nullptr, 0,
    PLUG_RES_ROUNDED, PLUG_SHORTEN_BYTES, PLUG_COMPTEXT_RLE, PLUG_SIZE_PIXELBYTES, TRUE,
    FillType,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCPCXINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFPCXSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfoDialog, kFormatInfoPlace);
}

short KFPCXSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCPCXINFO, callerWord, parent, fileData, enablePrev, enableNext);
}
}
