/* KF2PCX's entry, format record and the entries without a format job. */
#include "pcx.h"

#include "plugdlg.h"

namespace {
const PLUGDESC kDesc = {
    102, 104, 0x3F, 0x3F, 0, 0, 0, 0, PCX_MOD_SKELETON, PCX_MOD_SKELETON, 5, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  PlugSetGreyDialogs(TRUE);
  return PlugLibEntry(instance, &kDesc);
}

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFPCXGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFPCXSHOWDLGOPENOPTION(void) { return 0; }
short KFPCXFILEREADVECTOR(void) { return 0; }
short KFPCXFILEWRITEVECTOR(void) { return 0; }
short KFPCXGETOFFSETTABLE(void) { return 0; }
short KFPCXGETPREVIEWIMAGE(void) { return -1; }
}
