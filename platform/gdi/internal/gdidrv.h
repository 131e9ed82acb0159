/* The printer driver table that CreateDC and CreateIC reach.
 *
 * A driver describes its page; CreateDC gives a DC drawing on a page
 * surface of that size and format, which the driver's owner reads back
 * through DcPage. The built-in driver "TEST" (any device and port) is a
 * 24-bit page of 1275 x 1650 pixels at 150 dots per inch, for tests. */
#pragma once

#include <windows.h>

namespace lv {

struct Surface;

struct GdiDriver {
  const char *name; /* the driver name CreateDC takes, matched ignoring case */
  int width, height;
  int planes, bitsPixel;
  int logPixX, logPixY;
  int technology;  /* DT_RASPRINTER, ... */
  int rasterCaps;  /* RC_* */
};

/* Adds a driver; a later one of the same name hides an earlier one. */
void GdiRegisterDriver(const GdiDriver *drv);
/* The page a printer DC draws on; nullptr for other DCs. */
Surface *DcPage(HDC hdc);

} // namespace lv
