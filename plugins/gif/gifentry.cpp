/* KF2GIF's entry, format record and the entries without a format job. */
#include "gif.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    100, 101, 0x07, 0x07, 0, 0, 0, 0, GIF_MOD_FILEDATA, 1001, 6, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFGIFGETFORMATINFO(void) { return PlugGetFormatInfo(); }

/* The dialogs wait for the window layer. */
short KFGIFSHOWDLGFORMATINFO(WORD, HWND, WORD) {
  return PlugReportError(GIF_MOD_FILEDATA, 10, 2, PLUG_MSG_NODIALOG);
}

short KFGIFSHOWDLGFILEDATA(WORD, HWND, HGLOBAL, WORD, WORD, WORD) { return 0; }

/* There are no save options. */
short KFGIFSHOWDLGSAVEOPTION(WORD, HWND, HGLOBAL, LPCSTR, WORD) { return 1; }

short KFGIFSHOWDLGOPENOPTION(void) { return 0; }
short KFGIFFILEREADVECTOR(void) { return 0; }
short KFGIFFILEWRITEVECTOR(void) { return 0; }
short KFGIFGETOFFSETTABLE(void) { return 0; }
short KFGIFGETPREVIEWIMAGE(void) { return 0; }
short ABOUT(void) { return 0; }
}
