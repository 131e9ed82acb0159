/* LVTEST.DRV, the test printer: every fact comes from WIN.INI's
 * [LvTest <device>] section, it fails where that section says, and it
 * journals every call (see journal.h and README.md).
 *
 *   Planes=1 BitsPixel=1 NumColors=0 (0: what the format shows)
 *   Technology=           GETTECHNOLOGY's text; empty: not answered
 *   RasterCaps=0x2A99     (default: bitmaps, DIBs, stretching; banding added)
 *   Resolutions=300       dpi, a comma list; Resolution= the default
 *   BandHeight=0          rows of a band; 0: whole pages, no NEXTBAND
 *   Copies=1              the driver makes copies (DM_COPIES)
 *   Escapes=              the escapes answered, a comma list (default: all)
 *   PrintQuality= YResolution=   what its device mode reports
 *   FailIC=1  FailStartDoc=-1  FailBand=n  FailNewFrame=n  FailCode=-4
 *   CallbackBand=n        NEXTBAND n runs the call-back (LVTESTCALLBACK),
 *                         or without one presses Cancel in the active window */
#include "prndrv.h"

#include <algorithm>
#include <sstream>

namespace {

void (*gCallback)(HDC, int) = nullptr;

std::string Key(const std::string &sec, const char *key) {
  char buf[256] = "";
  GetProfileString(sec.c_str(), key, "", buf, sizeof buf);
  return buf;
}

std::vector<int> List(const std::string &text) {
  std::vector<int> v;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (int n = lv::ParseInt(item, 0); n != 0)
      v.push_back(n);
  return v;
}

} // namespace

namespace lv {

Personality DriverPersonality(const char *device) {
  std::string sec = std::string("LvTest ") + (device ? device : "");
  auto num = [&](const char *key, int fallback) { return ParseInt(Key(sec, key), fallback); };
  Personality p;
  p.driver = "LVTEST";
  p.planes = num("Planes", 1);
  p.bitsPixel = num("BitsPixel", 1);
  p.numColors = num("NumColors", 0);
  p.technology = Key(sec, "Technology");
  p.bandHeight = std::max(0, num("BandHeight", 0));
  p.rasterCaps = num("RasterCaps", RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP |
                                       RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB);
  p.resolutions = List(Key(sec, "Resolutions"));
  std::erase_if(p.resolutions, [](int r) { return r <= 0; });
  if (p.resolutions.empty())
    p.resolutions = {300};
  std::sort(p.resolutions.begin(), p.resolutions.end());
  p.defaultRes = NearestResolution(p, num("Resolution", p.resolutions.back()));
  p.copies = num("Copies", 1) != 0;
  std::string esc = Key(sec, "Escapes");
  if (esc.empty()) {
    p.escapes = StandardEscapes(p.bandHeight > 0, !p.technology.empty());
  } else {
    std::vector<int> v = List(esc);
    p.escapes.insert(v.begin(), v.end());
  }
  p.journal = true;
  p.printQuality = num("PrintQuality", 0);
  p.yResolution = num("YResolution", -1);
  p.failIC = num("FailIC", 0) != 0;
  p.failStartDoc = num("FailStartDoc", 0);
  p.failBand = num("FailBand", 0);
  p.failFrame = num("FailNewFrame", 0);
  p.failCode = num("FailCode", SP_ERROR);
  p.callbackBand = num("CallbackBand", 0);
  p.callback = gCallback;
  return p;
}

} // namespace lv

extern "C" {

/* Sets the procedure NEXTBAND number CallbackBand calls (null: none). */
void LvTestSetCallback(void (*proc)(HDC hdc, int band)) { gCallback = proc; }

} // extern "C"
