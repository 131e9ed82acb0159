/* The palette files: opening and telling the binary palette image file
 * ("ZW_PALETTE") from the text colour list ("ZWPAL"), reading and writing
 * the text list, writing the binary file, and the palette file names. */
#include "pal.h"

short PalOpenFile(LPCSTR, HFILE FAR *file, OFSTRUCT FAR *, LPBYTE) {
  if (file)
    *file = HFILE_ERROR;
  return PAL_ERR_NOTFOUND;
}

short PalReadTextFile(HFILE, short FAR *, short FAR *, HGLOBAL FAR *colours, short FAR *count) {
  if (colours)
    *colours = 0;
  if (count)
    *count = 0;
  return PAL_ERR_UNKNOWN;
}

short PalSaveFile(short, HPALETTE, const BYTE FAR *, LPCSTR, HWND) {
  return PAL_ERR_CREATE;
}

short PalSaveImageFile(HWND, LPCSTR, short, WORD) {
  return PAL_ERR_CREATE;
}

short PalSetFileName(LPCSTR, short) {
  return 1;
}

LPCSTR PalGetFileName(short) {
  return "";
}
