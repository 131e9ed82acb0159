/* Loading a palette file of either kind into a palette image. */
#include "pal.h"

short PalLoadPaletteImage(short, LPCSTR, short, BOOL) {
  return 0;
}
