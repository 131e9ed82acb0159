/* The raster printer engine that every driver module of ours is built on.
 *
 * A driver module (LVMONO, LVCOLOR, LVTEST, LVOLD) is a personality: the
 * facts it reports, the resolutions and paper it offers, whether it bands
 * and makes copies, and the kind of page file it writes. The engine does
 * the rest: the device mode and the settings kept in WIN.INI [device,port],
 * the setup dialog, the escapes, bands and pages, and the spooler. */
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace lv {

struct PrnDevice;

/* What a driver is. */
struct Personality {
  std::string driver;          /* module name, "LVMONO" */
  int planes = 1, bitsPixel = 1;
  int numColors = 0;           /* 0: what the pixel format shows */
  std::string technology;      /* GETTECHNOLOGY's text; empty: not answered */
  int rasterCaps = 0;
  std::vector<int> resolutions; /* dots per inch, ascending */
  int defaultRes = 300;
  int bandHeight = 0;          /* rows of a band; 0: whole pages, no NEXTBAND */
  bool copies = false;         /* honours DM_COPIES */
  bool dither = false;         /* draws in colour and halftones each band to one bit */
  std::set<int> escapes;       /* the escapes it answers */
  bool journal = false;        /* writes every call to the journal */
  /* The device mode it reports (LVTEST can say anything here). */
  int printQuality = 0;        /* 0: the resolution */
  int yResolution = -1;        /* -1: the resolution; 0: no DM_YRESOLUTION */
  /* Failures to inject (LVTEST). */
  bool failIC = false;         /* no DC or information context at all */
  int failStartDoc = 0;        /* STARTDOC's result when not 0 */
  int failBand = 0;            /* NEXTBAND number n of the job fails ... */
  int failFrame = 0;           /* ... or NEWFRAME number n ... */
  int failCode = SP_ERROR;     /* ... with this result */
  int callbackBand = 0;        /* NEXTBAND number n runs the call-back ... */
  void (*callback)(HDC hdc, int band) = nullptr; /* ... or, without one, presses Cancel */
};

/* The settings a device mode or WIN.INI holds. */
struct PrnSettings {
  int paper = DMPAPER_LETTER;        /* DMPAPER_LETTER or DMPAPER_A4 */
  int orientation = DMORIENT_PORTRAIT;
  int resolution = 300;              /* one of the personality's */
  int copies = 1;
};

/* The paper and printable area in pixels at the settings' resolution. */
struct PrnGeometry {
  int paperW, paperH;   /* the page file's size */
  int offX, offY;       /* the printable area's corner: R / 4 */
  int printW, printH;   /* HORZRES, VERTRES */
};

/* Each driver module defines its personality for a device name. */
Personality DriverPersonality(const char *device);

/* The module's instance (for its dialog), set by its library entry
 * (LibMain, which the engine holds for every module). */
void DrvSetInstance(HINSTANCE inst);
HINSTANCE DrvInstance();

/* Settings: WIN.INI [device,port] (or the profile named), a device mode
 * merged over them, and back. */
PrnSettings ReadSettings(const Personality &p, const char *device, const char *port,
                         const char *profile);
void WriteSettings(const PrnSettings &s, const Personality &p, const char *device,
                   const char *port, const char *profile);
void MergeDevMode(PrnSettings &s, const Personality &p, const DEVMODE *dm);
DWORD DevModeFields(const Personality &p);
void FillDevMode(DEVMODE &dm, const PrnSettings &s, const Personality &p, const char *device);
int NearestResolution(const Personality &p, int dpi);
PrnGeometry Geometry(const PrnSettings &s);

/* The setup dialog over s; true on OK (s then holds the choice). */
bool RunSetupDialog(HWND owner, const Personality &p, const char *device, PrnSettings &s);

/* The device a DC or information context of this driver opens. */
PrnDevice *OpenRasterDevice(const Personality &p, const char *device, const char *port,
                            const DEVMODE *dm, bool info);

/* The driver exports every module shares. */
int DrvExtDeviceMode(HWND hwnd, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                     LPSTR profile, WORD mode);
DWORD DrvDeviceCapabilities(LPSTR device, LPSTR port, WORD index, LPSTR output,
                            LPDEVMODE devmode);
void DrvDeviceMode(HWND hwnd, LPSTR device, LPSTR port);

/* The escapes a raster driver answers: the job's, the page-size ones,
 * NEXTBAND when it bands and GETTECHNOLOGY when it has a technology text. */
std::set<int> StandardEscapes(bool banding, bool technology);

/* Reads an integer the way the settings write them: decimal, or 0x hex. */
int ParseInt(const std::string &text, int fallback);

} // namespace lv
