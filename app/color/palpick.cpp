/* Picking a set of colours from the pixels of an image. */
#include "pal.h"

PalPickSettings PalPick = {256, 0, PAL_PICK_AVERAGE, 0, 10};

short PalPickColours(short, short, short, short, LPBYTE, short FAR *found) {
  if (found)
    *found = 0;
  return PAL_ERR_INVALID;
}

short PalPickFromSelection(WORD, short) {
  return 0;
}
