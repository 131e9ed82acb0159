/* KF2MAC's entry, format record and the entries without a format job. */
#include "mac.h"

#include "plugdlg.h"

namespace {
const PLUGDESC kDesc = {
    101, 111, FIO_BIT_BW, FIO_WRITE_LOSSY | FIO_BIT_BW, 0, 0, 0, 0, MAC_MOD_SKELETON, MAC_MOD_SKELETON, 4, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  PlugSetGreyDialogs(TRUE);
  return PlugLibEntry(instance, &kDesc);
}

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFMACGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFMACGETOFFSETTABLE(void) { return 0; }
short KFMACGETPREVIEWIMAGE(void) { return -1; }
}
