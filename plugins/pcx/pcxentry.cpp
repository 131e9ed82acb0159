/* KF2PCX's entry, format record and the entries without a format job. */
#include "pcx.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    102, 104, 0x3F, 0x3F, 0, 0, 0, 0, PCX_MOD_FILEDATA, 821, 6, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFPCXGETFORMATINFO(void) { return PlugGetFormatInfo(); }

/* The dialogs wait for the window layer. */
short KFPCXSHOWDLGFORMATINFO(WORD, HWND, WORD) {
  return PlugReportError(PCX_MOD_FILEDATA, 10, 2, PLUG_MSG_NODIALOG);
}

short KFPCXSHOWDLGFILEDATA(WORD, HWND, HGLOBAL, WORD, WORD, WORD) { return 0; }

short KFPCXSHOWDLGOPENOPTION(void) { return 0; }
short KFPCXFILEREADVECTOR(void) { return 0; }
short KFPCXFILEWRITEVECTOR(void) { return 0; }
short KFPCXGETOFFSETTABLE(void) { return 0; }
short KFPCXGETPREVIEWIMAGE(void) { return -1; }
}
