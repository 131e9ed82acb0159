/* KF2MAC's entry, format record and the entries without a format job. */
#include "mac.h"

#include "plugskel.h"

namespace {
const PLUGDESC kDesc = {
    101, 111, FIO_BIT_BW, FIO_WRITE_LOSSY | FIO_BIT_BW, 0, 0, 0, 0, MAC_MOD_FILEDATA, 711, 6, 4, 7, 8, 9,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFMACGETFORMATINFO(void) { return PlugGetFormatInfo(); }

/* The dialogs wait for the window layer. */
short KFMACSHOWDLGFORMATINFO(WORD, HWND, WORD) {
  return PlugReportError(MAC_MOD_FILEDATA, 10, 2, PLUG_MSG_NODIALOG);
}

short KFMACSHOWDLGFILEDATA(WORD, HWND, HGLOBAL, WORD, WORD, WORD) { return 0; }

short KFMACGETOFFSETTABLE(void) { return 0; }
short KFMACGETPREVIEWIMAGE(void) { return -1; }
}
