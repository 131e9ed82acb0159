/* KF2TGA's entry, format record and the entries without a format job. */
#include "tga.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    101, 103, 0x3C, 0x3C, 0, 1, 1, FIO_BIT_TRUECOLOR, TGA_MOD_SKELETON, 1000, 6, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFTGAGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFTGASHOWDLGOPENOPTION(void) { return 0; }
short KFTGAFILEREADVECTOR(void) { return 0; }
short KFTGAFILEWRITEVECTOR(void) { return 0; }
short KFTGAGETOFFSETTABLE(void) { return 0; }
short KFTGAGETPREVIEWIMAGE(void) { return 0; }
}
