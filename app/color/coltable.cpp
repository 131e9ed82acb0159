/* Loading a text palette file into the entries of a Color Table. */
#include "pal.h"

short PalLoadIntoTable(HWND, LPCSTR, short, HPALETTE, short, short) {
  return PAL_ERR_UNKNOWN;
}
