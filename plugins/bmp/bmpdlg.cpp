/* KF2BMP's dialogs: format info, Information (both light grey), and the
 * save options that choose a Windows or an OS/2 header. */
#include "bmp.h"

#include "plugdlg.h"

namespace {

enum { kFormatInfo = 103, kInfo = 104, kSaveOptions = 107 };

const PLUGINFOTYPE kTypes[] = {{FIO_BW, 110}, {FIO_INDEX16, 112}, {FIO_INDEX256, 113}, {FIO_TRUECOLOR, 116}};

const PLUGINFODESC kInfoDesc = {
    kInfo, {BMP_MOD_FILEDATA, 2, 1, 2}, 201, 202, {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131},
    121, 118, 119, 120, 125, 105, 106, 122, 0, 103, kTypes, sizeof kTypes / sizeof kTypes[0],
    PLUG_RES_ROUNDED, PLUG_SHORTEN_BYTES, PLUG_COMPTEXT_NONE, PLUG_SIZE_TRUNCATED, TRUE, nullptr,
};

const PLUGDLGREPORT kSaveReport = {BMP_MOD_WRITE, 1, 1, 2};

} // namespace

extern "C" {

short KFBMPSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfo(callerWord, parent, kFormatInfo, 9);
}

BOOL CALLBACK DLGPROCBMPINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfoDesc, dialog, message, wParam, lParam);
}

short KFBMPSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfoDesc, DLGPROCBMPINFO, callerWord, parent, fileData, enablePrev, enableNext);
}

BOOL CALLBACK DLGPROCSAVEOPTIONBMP(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugChoiceDlgProc(dialog, message, wParam, lParam);
}

/* The record's header kind (Windows for a record without the BMP tail)
 * becomes the library's choice and the dialog's start; OK stores the
 * choice made in both, Cancel leaves them. */
short KFBMPSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(BMP_MOD_WRITE, 1, 3, PLUG_MSG_BADPARAM);
  LPBMPTAIL tail = (LPBMPTAIL)PlugTail(fileData, fd, sizeof(BMPTAIL));
  gBmpHeaderKind = tail && tail->headerKind == BMP_KIND_OS2 ? BMP_KIND_OS2 : BMP_KIND_WINDOWS;
  GlobalUnlock(fileData);

  WORD choice = gBmpHeaderKind == BMP_KIND_WINDOWS ? PLUG_CHOICE_FIRST : PLUG_CHOICE_SECOND;
  if (PlugShowChoiceDialog(kSaveOptions, DLGPROCSAVEOPTIONBMP, callerWord, parent, fileData, &choice, TRUE,
                           &kSaveReport) != 1)
    return 0;
  gBmpHeaderKind = choice == PLUG_CHOICE_FIRST ? BMP_KIND_WINDOWS : BMP_KIND_OS2;
  return BmpSetTail(fileData, TRUE) ? 1 : 0;
}
}
