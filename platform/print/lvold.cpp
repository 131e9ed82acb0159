/* LVOLD.DRV: a printer of the older kind, set up through DEVICEMODE only
 * (no ExtDeviceMode, no DeviceCapabilities): one bit, whole pages, 300 dpi. */
#include "prndrv.h"

namespace lv {

Personality DriverPersonality(const char *) {
  Personality p;
  p.driver = "LVOLD";
  p.planes = p.bitsPixel = 1;
  p.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT;
  p.resolutions = {300};
  p.defaultRes = 300;
  p.escapes = StandardEscapes(false, false);
  return p;
}

} // namespace lv
