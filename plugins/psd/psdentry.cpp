/* KF2PSD's entry, format record and the entries without a format job. */
#include "psd.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    101, 102, 0x6D, 0x7D, 0, 1, 1, 0x7C, PSD_MOD_SKELETON, 1500, 4, 3, 5, 6, 7,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFPSDGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFPSDGETOFFSETTABLE(void) { return 0; }
short KFPSDGETPREVIEWIMAGE(void) { return 0; }
}
