/* KF2RLE's entry, format record and the entries without a format job. */
#include "rle.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    102, 112, 0x06, 0x06, 1, 0, 0, 0, RLE_MOD_SKELETON, 720, 4, 10, 5, 6, 7,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFRLEGETFORMATINFO(void) { return PlugGetFormatInfo(); }

/* The dialogs wait for the window layer. */
short KFRLESHOWDLGFORMATINFO(WORD, HWND, WORD) {
  return PlugReportError(RLE_MOD_SKELETON, 8, 2, PLUG_MSG_NODIALOG);
}

short KFRLESHOWDLGFILEDATA(WORD, HWND, HGLOBAL, WORD, WORD, WORD) { return 0; }

short KFRLEGETOFFSETTABLE(void) { return 0; }
short KFRLEGETPREVIEWIMAGE(void) { return -1; }
}
