/* KF2JPEG's entry, format record and the entries without a format job. */
#include "jpeg.h"

#include "plugdlg.h"

namespace {
const PLUGDESC kDesc = {
    101, 115, 0x68, 0x4068, 1, 1, 0, 0, JPEG_MOD_SKELETON, JPEG_MOD_SKELETON, 5, 4, 6, 7, 8,
};
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  PlugSetGreyDialogs(TRUE);
  return PlugLibEntry(instance, &kDesc);
}

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFJPEGGETFORMATINFO(void) { return PlugGetFormatInfo(); }

short KFJPEGSHOWDLGOPENOPTION(void) { return 0; }
short KFJPEGFILEREADVECTOR(void) { return 0; }
short KFJPEGFILEWRITEVECTOR(void) { return 0; }
short KFJPEGGETOFFSETTABLE(void) { return 0; }
short KFJPEGGETPREVIEWIMAGE(void) { return -1; }
}
