/* Until the plug-in host is in this branch: the host's operations that
 * saving calls, each as the least stand-in (no formats, every write
 * refused). This file goes when the host lands. */
#include "fhost.h"

short FioFormatCount(void) { return 0; }

HGLOBAL FioGetFormatInfo(short) { return 0; }

short FioWriteFile(HGLOBAL, LPFILEREQUEST, LPFNWRITELINE) { return 0; }
