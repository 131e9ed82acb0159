/* KF2GIF's entry, format record and the entries without a format job. */
#include "gif.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    100, 101, 0x07, 0x07, 0, 0, 0, 0, GIF_MOD_SKELETON, GIF_MOD_SKELETON, 6, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFGIFGETFORMATINFO(void) { return PlugGetFormatInfo(); }

/* There are no save options. */
short KFGIFSHOWDLGSAVEOPTION(WORD, HWND, HGLOBAL, LPCSTR, WORD) { return 1; }

short KFGIFSHOWDLGOPENOPTION(void) { return 0; }
short KFGIFFILEREADVECTOR(void) { return 0; }
short KFGIFFILEWRITEVECTOR(void) { return 0; }
short KFGIFGETOFFSETTABLE(void) { return 0; }
short KFGIFGETPREVIEWIMAGE(void) { return 0; }
short ABOUT(void) { return 0; }
}
