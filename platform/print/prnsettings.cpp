/* A driver's settings: paper, orientation, resolution and copies, kept in
 * WIN.INI [device,port] (or in the profile a caller names), the device
 * mode that carries them, and the paper geometry they give.
 *
 * Paper is Letter unless A4. The printable area lies 0.25 inch inside
 * each edge: at R dots per inch the offset is R / 4 (rounded down) and a
 * Letter page is 8 R by 10.5 R pixels; the page file holds the paper. */
#include "prndrv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lv {
namespace {

/* Paper sizes in tenths of a millimetre, portrait. */
void PaperTenthsMm(int paper, int *w, int *h) {
  // Every value but DMPAPER_A4 gets the Letter size, 8.5 by 11 inches.
  if (paper == DMPAPER_A4) {
    *w = 2100;
    *h = 2970;
  } else {
    *w = 2159;
    *h = 2794;
  }
}

// A null name or port becomes empty text, but the comma stays, so reading and writing agree on the
// section.
std::string Section(const char *device, const char *port) {
  return std::string(device ? device : "") + "," + (port ? port : "");
}

// A missing key reads as empty text, which ParseInt turns into the caller's fallback.
std::string ReadKey(const std::string &sec, const char *key, const char *profile) {
  char buf[64] = "";
  if (profile && *profile)
    GetPrivateProfileString(sec.c_str(), key, "", buf, sizeof buf, profile);
  else
    GetProfileString(sec.c_str(), key, "", buf, sizeof buf);
  return buf;
}

void WriteKey(const std::string &sec, const char *key, int v, const char *profile) {
  std::string text = std::to_string(v);
  if (profile && *profile)
    WritePrivateProfileString(sec.c_str(), key, text.c_str(), profile);
  else
    WriteProfileString(sec.c_str(), key, text.c_str());
}

} // namespace

// Blanks around the number are skipped; empty text gives the fallback. Base 0 lets strtol take the
// 0x prefix, so "0x12C" reads as 300.
int ParseInt(const std::string &text, int fallback) {
  const char *s = text.c_str();
  while (*s == ' ' || *s == '\t')
    ++s;
  if (!*s)
    return fallback;
  char *end = nullptr;
  long v = strtol(s, &end, 0);
  while (end && (*end == ' ' || *end == '\t'))
    ++end;
  // Anything left after the number rejects the whole text, so "300dpi" gives the fallback and not
  // 300. The range admits both signed and unsigned 16-bit values.
  if (!end || *end || v < -32768 || v > 65535)
    return fallback;
  return (int)v;
}

int NearestResolution(const Personality &p, int dpi) {
  if (p.resolutions.empty())
    return p.defaultRes;
  const std::vector<int> &r = p.resolutions;
  // The DMRES codes are negative and name a rank, not a density. With 150, 300 and 600 on offer,
  // medium takes index 1, which is 300. This relies on the list being in ascending order.
  switch (dpi) {
  case DMRES_HIGH: return r.back();
  case DMRES_MEDIUM: return r[r.size() / 2];
  case DMRES_LOW:
  case DMRES_DRAFT: return r.front();
  }
  if (dpi <= 0)
    return p.defaultRes;
  // The strict comparison keeps the earlier entry on a tie: 225 lies 75 from both 150 and 300, and
  // gives 150.
  int best = r.front();
  for (int v : r)
    if (std::abs(v - dpi) < std::abs(best - dpi))
      best = v;
  return best;
}

// Each value is checked as it is read, so a damaged or missing entry yields a usable setting:
// unknown paper becomes Letter, unknown orientation portrait, and the resolution one the driver
// offers.
PrnSettings ReadSettings(const Personality &p, const char *device, const char *port,
                         const char *profile) {
  std::string sec = Section(device, port);
  PrnSettings s;
  s.paper = ParseInt(ReadKey(sec, "PaperSize", profile), DMPAPER_LETTER) == DMPAPER_A4
                ? DMPAPER_A4 : DMPAPER_LETTER;
  s.orientation = ParseInt(ReadKey(sec, "Orientation", profile), DMORIENT_PORTRAIT) ==
                          DMORIENT_LANDSCAPE
                      ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  s.resolution = NearestResolution(p, ParseInt(ReadKey(sec, "Resolution", profile), p.defaultRes));
  int copies = ParseInt(ReadKey(sec, "Copies", profile), 1);
  // A count outside 1 to 99 becomes 1, not the nearest limit, and a driver that makes no copies
  // always gets 1.
  s.copies = p.copies && copies >= 1 && copies <= 99 ? copies : 1;
  return s;
}

void WriteSettings(const PrnSettings &s, const Personality &p, const char *device,
                   const char *port, const char *profile) {
  std::string sec = Section(device, port);
  WriteKey(sec, "PaperSize", s.paper, profile);
  WriteKey(sec, "Orientation", s.orientation, profile);
  WriteKey(sec, "Resolution", s.resolution, profile);
  // A driver without copies leaves any Copies key already in the section untouched.
  if (p.copies)
    WriteKey(sec, "Copies", s.copies, profile);
}

DWORD DevModeFields(const Personality &p) {
  DWORD f = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
  if (p.copies)
    f |= DM_COPIES;
  if (p.yResolution != 0)
    f |= DM_YRESOLUTION;
  return f;
}

// Changes only the settings that the device mode marks as present and the driver supports; an
// invalid value leaves the earlier setting in place. A null device mode changes nothing.
void MergeDevMode(PrnSettings &s, const Personality &p, const DEVMODE *dm) {
  if (!dm)
    return;
  DWORD f = dm->dmFields & DevModeFields(p);
  if ((f & DM_ORIENTATION) &&
      (dm->dmOrientation == DMORIENT_PORTRAIT || dm->dmOrientation == DMORIENT_LANDSCAPE))
    s.orientation = dm->dmOrientation;
  if ((f & DM_PAPERSIZE) && (dm->dmPaperSize == DMPAPER_LETTER || dm->dmPaperSize == DMPAPER_A4))
    s.paper = dm->dmPaperSize;
  // Quality may be a density or a negative DMRES code, since NearestResolution takes both. The
  // separate Y resolution is not read, as the settings hold one density for both axes.
  if ((f & DM_PRINTQUALITY) && dm->dmPrintQuality != 0)
    s.resolution = NearestResolution(p, dm->dmPrintQuality);
  if ((f & DM_COPIES) && dm->dmCopies >= 1 && dm->dmCopies <= 99)
    s.copies = dm->dmCopies;
}

void FillDevMode(DEVMODE &dm, const PrnSettings &s, const Personality &p, const char *device) {
  // Clearing first also ends the device name, because the copy below never writes its last byte.
  memset(&dm, 0, sizeof dm);
  if (device)
    strncpy(dm.dmDeviceName, device, CCHDEVICENAME - 1);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = 0x0100;
  dm.dmSize = sizeof(DEVMODE);
  dm.dmDriverExtra = 0;
  dm.dmFields = DevModeFields(p);
  dm.dmOrientation = (short)s.orientation;
  dm.dmPaperSize = (short)s.paper;
  dm.dmScale = 100;
  dm.dmCopies = (short)s.copies;
  // A fixed quality in the personality overrides the real resolution in what is reported, but not
  // in the settings themselves.
  dm.dmPrintQuality = (short)(p.printQuality ? p.printQuality : s.resolution);
  dm.dmColor = p.bitsPixel * p.planes > 1 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  dm.dmYResolution = (short)(p.yResolution > 0 ? p.yResolution : p.yResolution < 0 ? s.resolution : 0);
}

// An inch is 254 tenths of a millimetre, so Letter at 300 dpi gives paper of 2550 by 3300 pixels
// and a printable area of 2400 by 3150. Fractions are dropped: A4 is 2480 wide, not 2480.3.
PrnGeometry Geometry(const PrnSettings &s) {
  int w, h;
  PaperTenthsMm(s.paper, &w, &h);
  long long r = s.resolution;
  PrnGeometry g;
  g.paperW = (int)(w * r / 254);
  g.paperH = (int)(h * r / 254);
  // 127 is half an inch, the two quarter-inch margins together.
  g.printW = (int)((w - 127) * r / 254);
  g.printH = (int)((h - 127) * r / 254);
  g.offX = g.offY = (int)(r / 4);
  // Only the sizes are swapped; the offsets are equal on both axes and need no change.
  if (s.orientation == DMORIENT_LANDSCAPE) {
    std::swap(g.paperW, g.paperH);
    std::swap(g.printW, g.printH);
  }
  return g;
}

} // namespace lv
