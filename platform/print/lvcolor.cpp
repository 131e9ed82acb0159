/* LVCOLOR.DRV, "Color Raster Printer": 24 bits, whole pages, 75, 150 or
 * 300 dpi (150); it makes no copies itself. */
#include "prndrv.h"

namespace lv {

Personality DriverPersonality(const char *) {
  Personality p;
  p.driver = "LVCOLOR";
  p.planes = 1;
  p.bitsPixel = 24;
  p.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
                 RC_STRETCHBLT | RC_STRETCHDIB;
  p.resolutions = {75, 150, 300};
  p.defaultRes = 150;
  p.escapes = StandardEscapes(false, false);
  return p;
}

} // namespace lv
