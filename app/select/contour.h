/* The boundary follower shared by the polygon fill and Remove Holes: an
 * 8-direction walk round the outer contour of a region, marking the left
 * (192) and right (80) boundary pixel of every run in the high bits of a
 * mark buffer, and the pass that turns a row's marks into filled runs. */
#pragma once

#include "bufstore.h"

/* Marks in the high bits of a byte. */
#define CONTOUR_RIGHT 80
#define CONTOUR_LEFT 192
#define CONTOUR_BOTH 208

/* One 8-bit buffer read and written pixel by pixel through a row cursor;
 * pixels outside read 0 and are never written. */
struct ContourGrid {
  ROWCURSOR *cursor;
  short width, height;
};
BYTE ContourGet(ContourGrid &g, short x, short y);
void ContourPut(ContourGrid &g, short x, short y, BYTE value);

/* Step of direction d (0 east, counting anticlockwise to 7 south-east). */
void ContourStep(short d, short &x, short &y);
