/* A list of colours drawn as a grid of swatches into a palette image. */
#include "pal.h"

short PalFillFromColours(short, short, short, short, const BYTE FAR *, short, BYTE) {
  return 0;
}
