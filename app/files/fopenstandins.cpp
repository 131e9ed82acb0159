/* Least stand-ins of the plug-in host; see fopenstandins.h. */
#include "fopenstandins.h"

#include "fhost.h"
#include "kmisc.h"

/* The plug-in host's operations; see fopenstandins.h. */
HGLOBAL FioIdentifyFile(LPCSTR) {
  KXERRSETERRSTRING(FIO_MODULE, FIO_PLACE_IDENTIFY, 0, 7020, "Unknown file format. [Y015]");
  return 0;
}

short FioReadFile(HGLOBAL, LPFILEREQUEST, LPFNREADLINE) { return 0; }

HGLOBAL FioGetFormatInfo(short) { return 0; }

void FioReport(WORD place, WORD detail, WORD id, LPCSTR) { KXERRSETERRSTRING(FIO_MODULE, place, detail, id, ""); }
