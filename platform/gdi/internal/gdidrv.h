/* What GDI and a printer driver module tell each other.
 *
 * CreateDC and CreateIC load the driver module <DRIVER>.DRV through the
 * module search and call its "ENABLE" export, which opens a device for the
 * device name, port and device mode and answers a PrnDevice: the device's
 * facts, which GetDeviceCaps reports, and the escapes. Drawing on a printer
 * DC lands on the surface the device names after each escape (a band, or
 * the whole page), at the origin that makes page coordinates fall on it;
 * the surface bounds clip drawing to the band; each drawing call is told
 * to the device (DcNoteScope, dc.h). GDI keeps the abort
 * procedure and calls it after every NEXTBAND and NEWFRAME. DeleteDC
 * deletes the device (which drops a job still open) and frees the module. */
#pragma once

#include <windows.h>

namespace lv {

struct Surface;
struct PrnVector;

/* A device's facts, as GetDeviceCaps reports them. */
struct GdiDriver {
  const char *name; /* the driver module's name */
  int width, height; /* HORZRES, VERTRES: the printable area in pixels */
  int planes, bitsPixel;
  int logPixX, logPixY;
  int technology;  /* DT_RASPRINTER, ... */
  int rasterCaps;  /* RC_* */
  int numColors;   /* NUMCOLORS; 0 takes what the pixel format shows */
};

/* One device opened by a driver. */
struct PrnDevice {
  GdiDriver facts{};
  virtual ~PrnDevice() = default;
  /* An escape the application sent (SETABORTPROC included, for the
   * driver's record); the result is Escape's. */
  virtual int Control(HDC hdc, int escape, int cbIn, const void *in, void *out) = 0;
  /* The surface drawing lands on now and the origin (surface coordinates
   * of the page's (0, 0)); null for an information context. */
  virtual Surface *Target(POINT *origin) = 0;
  /* A device that draws by description (internal/gdivector.h) instead of
   * on a surface; null for the raster devices. */
  virtual PrnVector *Vector() { return nullptr; }
  /* The abort procedure answered 0: the job is dropped. */
  virtual void Cancel() = 0;
  /* A drawing call on the DC with its arguments (and text), as the
   * application made it; a device may journal it. */
  virtual void Note(const char *call, const int *args, size_t n, const char *text, int len) {
    (void)call, (void)args, (void)n, (void)text, (void)len;
  }
};

/* The "ENABLE" export of a driver module: a device for a DC (info false)
 * or an information context (info true); null when it cannot be made. */
typedef PrnDevice *(*PrnEnableProc)(LPCSTR device, LPCSTR port, const DEVMODE *dm, BOOL info);

/* The page a printer DC draws on now (a band or the whole page); nullptr
 * for other DCs. */
Surface *DcPage(HDC hdc);

} // namespace lv
