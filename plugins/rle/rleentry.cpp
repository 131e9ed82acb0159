/* KF2RLE's entry, format record and the entries without a format job. */
#include "rle.h"

#include "plugdlg.h"

namespace {
const PLUGDESC kDesc = {
    102, 112, 0x06, 0x06, 1, 0, 0, 0, RLE_MOD_SKELETON, 720, 4, 10, 5, 6, 7,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  PlugSetGreyDialogs(TRUE);
  return PlugLibEntry(instance, &kDesc);
}

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFRLEGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFRLEGETOFFSETTABLE(void) { return 0; }
short KFRLEGETPREVIEWIMAGE(void) { return -1; }
}
