/* KF2BMP's entry, format record, tail and the entries without a format job. */
#include "bmp.h"

#include "plugdlg.h"

namespace {
const PLUGDESC kDesc = {
    101, 103, 0x27, 0x27, 1, 1, 0, 0, BMP_MOD_SKELETON, 810, 5, 4, 6, 7, 8,
};
}

WORD gBmpHeaderKind;

BOOL BmpSetTail(HGLOBAL fileData, BOOL store) {
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  bool hadTail = PlugTail(fileData, fd, sizeof(BMPTAIL)) != nullptr;
  GlobalUnlock(fileData);
  if (!hadTail && !PlugResizeFileData(fileData, sizeof(BMPTAIL))) {
    PlugReportError(BMP_MOD_WRITE, 2, 1, PLUG_MSG_NOGLOBALMEM);
    return FALSE;
  }
  fd = (LPFILEDATA)GlobalLock(fileData);
  LPBMPTAIL tail = (LPBMPTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  fd->HasMainImage = 1;
  fd->CanReadRegion = fd->CanWriteRegion = 0;
  if (store || !hadTail)
    tail->headerKind = gBmpHeaderKind;
  else
    gBmpHeaderKind = tail->headerKind ? BMP_KIND_WINDOWS : BMP_KIND_OS2;
  GlobalUnlock(fileData);
  return TRUE;
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  gBmpHeaderKind = BMP_KIND_WINDOWS;
  PlugSetGreyDialogs(TRUE);
  return PlugLibEntry(instance, &kDesc);
}

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFBMPGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFBMPSHOWDLGOPENOPTION(void) { return 0; }
short KFBMPFILEREADVECTOR(void) { return 0; }
short KFBMPFILEWRITEVECTOR(void) { return 0; }
short KFBMPGETOFFSETTABLE(void) { return 0; }
short KFBMPGETPREVIEWIMAGE(void) { return -1; }
}
