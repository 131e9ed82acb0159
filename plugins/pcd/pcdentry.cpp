/* KF2PCD's entry, format record, escape and the entries without a format
 * job. */
#include "pcd.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    101, 102, FIO_READ_BYNAME | FIO_BIT_INDEX256 | FIO_BIT_GRAY | FIO_BIT_TRUECOLOR, 0, 0, 0, 0, 0,
    PCD_MOD_SKELETON, PCD_MOD_SKELETON, 5, 4, 7, 8, 9,
};
} // namespace

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFPCDGETFORMATINFO(void) {
  HGLOBAL h = PlugGetFormatInfo();
  if (LPFORMATINFO fi = h ? (LPFORMATINFO)GlobalLock(h) : nullptr) {
    fi->HasOpenOptions = 1;
    GlobalUnlock(h);
  }
  return h;
}

/* The host asks whether code 6 is served, then hands over its colour
 * setting with it; every other code is not served and answers 0, so that
 * the host never takes an unfilled buffer for data. */
short KFESCAPE(HFILE, HGLOBAL fileData, WORD code, LONG value, LPVOID pointer, WORD, WORD) {
  if (code == KF_ESC_QUERY) {
    if (!pointer)
      return 0;
    WORD answer = LOWORD(value) == KF_ESC_HOSTCOLOR ? 1 : 0;
    *(WORD FAR *)pointer = answer;
    return 1;
  }
  if (code != KF_ESC_HOSTCOLOR)
    return 0;
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return 0;
  LPPCDTAIL tail = (LPPCDTAIL)PlugTail(fileData, fd, sizeof(PCDTAIL));
  if (tail)
    tail->colourTransform = (WORD)(uintptr_t)pointer;
  GlobalUnlock(fileData);
  return tail ? 1 : 0;
}


/* Photo CD files are read-only. */
short KFPCDSHOWDLGSAVEOPTION(WORD, HWND, HGLOBAL, LPCSTR, WORD) { return 0; }
short KFPCDFILEWRITE(HFILE, HGLOBAL, LPFILEREQUEST, LPFNWRITELINE) { return 0; }

short KFPCDFILEREADVECTOR(void) { return 0; }
short KFPCDFILEWRITEVECTOR(void) { return 0; }
short KFPCDGETOFFSETTABLE(void) { return 0; }
short KFPCDGETPREVIEWIMAGE(void) { return 0; }
short ABOUT(void) { return 0; }
}
