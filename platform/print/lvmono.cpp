/* LVMONO.DRV, "Mono Raster Printer": one bit, bands of 256 rows, 150, 300
 * or 600 dpi (300), copies. DIBs are halftoned by the driver. */
#include "prndrv.h"

namespace lv {

Personality DriverPersonality(const char *) {
  Personality p;
  p.driver = "LVMONO";
  p.planes = p.bitsPixel = 1;
  p.rasterCaps = RC_BITBLT | RC_BANDING | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP |
                 RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  p.resolutions = {150, 300, 600};
  p.defaultRes = 300;
  p.bandHeight = 256;
  p.copies = true;
  p.dither = true;
  p.escapes = StandardEscapes(true, false);
  return p;
}

} // namespace lv
