/* Painting a view's canvas band by band: the band renderer chosen by the
 * display class, the document's type and the channel shown, the band
 * height from the band budget, and the loop that hands each band to the
 * renderer at its place on the zoomed image. */
#include "renderband.h"

#include "bufstore.h"
#include "disp.h"
#include "prefsettings.h"
#include "view.h"

namespace {

/* Band limits of the painters that need them. */
const short kTintedBandRows = 48;
const short kCmykBandRows = 36;

/* Bits a pixel of the band arithmetic, by display class. */
short ClassBits(short displayClass) {
  switch (displayClass) {
  case DISP_MONO: return 1;
  case DISP_COLOR8: return 3;
  case DISP_VGA16: return 4;
  case DISP_PALETTE: return 8;
  default: return 24;
  }
}

/* What the view shows, as the painter choice sees it. */
struct Shown {
  short type;   /* DocType, 5 as 3 */
  BOOL gray;    /* a gray image or one channel */
  BOOL tinted;  /* a mask layer shown with its tint */
  BOOL cmyk;    /* a CMYK composite */
};

bool ReadShown(HWND view, Shown *s) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return false;
  const short doc = v->doc, code = v->channel;
  ViewUnlock(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  s->type = d->type == DOC_INDEXED16 ? DOC_INDEXED : d->type;
  s->tinted = d->type == DOC_GRAY && d->overlaidDoc > 0 && d->tintMode != 0;
  DocUnlock(doc);
  const bool colour = s->type == DOC_RGB || s->type == DOC_CMYK;
  const bool channel = (s->type == DOC_RGB && code >= VIEW_CH_RED && code < VIEW_CH_RED + 3) ||
                       (s->type == DOC_CMYK && code >= VIEW_CH_CYAN && code < VIEW_CH_CYAN + 4);
  s->gray = s->type == DOC_GRAY || (colour && channel);
  s->cmyk = s->type == DOC_CMYK && !channel;
  return true;
}

RENDERBANDPROC GrayPainter(const Shown &s, short kind) {
  switch (DisplayClass) {
  case DISP_MONO: return RenderBandMono;
  case DISP_COLOR8:
  case DISP_VGA16:
    if (s.tinted)
      return RenderBandColorPlanar;
    if (kind == VIEW_PAINT_SELF && s.type == DOC_GRAY)
      return RenderBandMono;
    /* The DAC holds the gray ramp only while it is entered; otherwise
     * the ramp's register values would show as the VGA's own colours. */
    return DISP_VGA_ACTIVE() && VgaDacState.entered ? RenderBandVgaGray : RenderBandMono;
  case DISP_PALETTE:
    if (s.tinted)
      return RenderBandCubeOverlay;
    return kind == VIEW_PAINT_SELF && s.type == DOC_GRAY ? RenderBandMono : RenderBandDib8;
  case DISP_HICOLOR: return PrefsBlock.dither ? RenderBandHiColorDither : RenderBandTrueColor;
  default: return RenderBandTrueColor;
  }
}

RENDERBANDPROC ColourPainter(void) {
  switch (DisplayClass) {
  case DISP_COLOR8:
  case DISP_VGA16: return RenderBandColorPlanar;
  case DISP_TRUECOLOR: return RenderBandTrueColor;
  case DISP_HICOLOR: return PrefsBlock.dither ? RenderBandHiColorDither : RenderBandTrueColor;
  default: return RenderBandCubeOverlay;
  }
}

} // namespace

RENDERBANDPROC ViewChoosePainter(HWND view, short kind, short FAR *bandLimit) {
  Shown s;
  if (bandLimit)
    *bandLimit = 0;
  if (!ReadShown(view, &s))
    return nullptr;
  if (bandLimit && s.tinted)
    *bandLimit = kTintedBandRows;
  if (bandLimit && s.cmyk && DisplayClass <= DISP_PALETTE)
    *bandLimit = kCmykBandRows;
  if (s.type == DOC_BW)
    return RenderBandDib8;
  if (s.gray)
    return GrayPainter(s, kind);
  if (s.type == DOC_RGB || s.type == DOC_CMYK)
    return ColourPainter();
  if (s.type == DOC_INDEXED)
    return DisplayClass == DISP_COLOR8 || DisplayClass == DISP_VGA16 ? RenderBandIndexedPlanar : RenderBandDib8;
  return nullptr;
}

short ViewBandRows(HWND view, short width, short height, short bandLimit) {
  if (width <= 0 || height <= 0)
    return 0;
  LPVIEWRECORD v = ViewLock(view);
  long divisor = 1;
  if (v) {
    if (v->zoomMode == ZOOM_REDUCE && v->zoomFactor > 1)
      divisor = v->zoomFactor;
    ViewUnlock(view);
  }
  const long m = (((long)width * ClassBits(DisplayClass) + 31) & ~31L) / 8;
  long band = height;
  if ((long)height * divisor * m >= 16384) {
    band = (long)VmBandKb * 1024 / (divisor * m);
    if (band < 1)
      band = 1;
    if (band > height)
      band = height;
  }
  if (bandLimit > 0 && band > bandLimit)
    band = bandLimit;
  return (short)band;
}

short ViewPaintBands(HDC dc, HWND view, const RECT FAR *update, short scrollX, short scrollY, short kind) {
  if (!update)
    return 0;
  const short width = (short)(update->right - update->left), height = (short)(update->bottom - update->top);
  if (width <= 0 || height <= 0)
    return 1;
  short limit;
  RENDERBANDPROC painter = ViewChoosePainter(view, kind, &limit);
  if (!painter)
    return 0;
  const short band = ViewBandRows(view, width, height, limit);
  short all = 1;
  for (short top = (short)update->top; top < update->bottom; top = (short)(top + band)) {
    const short rows = (short)(update->bottom - top < band ? update->bottom - top : band);
    if (painter(dc, (short)update->left, top, width, rows, view, (short)(scrollX + update->left),
                (short)(scrollY + top)) != 1)
      all = 0;
  }
  return all;
}
