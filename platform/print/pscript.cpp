/* PSCRIPT.DRV, the PostScript printer: "PostScript Printer" (eight
 * colours) and "PostScript Mono Printer" (black and white), one plane of
 * one bit each, 75 to 2,400 dpi (300), copies through #copies. It writes a
 * Level 1 PostScript file per job instead of pixels (psdev.h). */
#include "prndrv.h"
#include "psdev.h"

#include <strings.h>

namespace lv {

Personality DriverPersonality(const char *device) {
  Personality p;
  p.driver = "PSCRIPT";
  p.planes = p.bitsPixel = 1;
  p.numColors = device && !strcasecmp(device, "PostScript Mono Printer") ? 2 : 8;
  p.technology = "PostScript";
  p.rasterCaps = RC_BITBLT | RC_DIBTODEV | RC_STRETCHDIB;
  p.resolutions = {75, 150, 300, 600, 1200, 2400};
  p.defaultRes = 300;
  p.copies = true;
  p.escapes = StandardEscapes(false, true);
  p.escapes.insert(PASSTHROUGH);
  return p;
}

} // namespace lv

extern "C" lv::PrnDevice *PsEnable(LPCSTR device, LPCSTR port, const DEVMODE *dm, BOOL info) {
  return lv::OpenPsDevice(lv::DriverPersonality(device), device, port, dm, info != FALSE);
}
