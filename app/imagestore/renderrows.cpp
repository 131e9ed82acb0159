/* RenderRows: one band of image rows cut to its source and drawn by the
 * renderer that the display class, the image type, the display settings
 * and the active view call for. The choice is one table per type; the
 * renderers are reached through one table of procedures. */
#include "render.h"
#include "renderint.h"

#include "disp.h"
#include "doc.h"
#include "view.h"

#include "prefsettings.h"
#include "standins.h"
#include "viewwnd.h"

RENDERTRACE RenderTrace;

namespace {

typedef short (*RENDERPROC)(LPCRENDERBLOCK b);
/* By RENDER_... id. */
const RENDERPROC kRenderers[] = {
    nullptr,           RenderDib8Rows,      RenderDitherToCube,    RenderIndexedToCube,
    RenderDib24,       RenderDib24Dithered, RenderGrayAs1Bit,      RenderColorPlanes16,
    RenderIndexedPlanes16, RenderGrayPlanesDac, RenderMonoRows};

/* The document of the active view is a mask layer or is tinted. */
bool ActiveDocOverlaid(void) {
  HWND view = ViewActiveWindow();
  short doc = view && IsWindow(view) ? ViewGetDocId(view) : 0;
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return false;
  bool overlaid = d->owner > 0 || d->tintMode != 0;
  DocUnlock(doc);
  return overlaid;
}

short ChooseGray(void) {
  switch (DisplayClass) {
  case DISP_VGA16:
    /* The DAC holds the gray ramp only while it is entered. */
    return DISP_VGA_ACTIVE() && VgaDacState.entered ? RENDER_GRAY_PLANES_DAC : RENDER_GRAY_AS_1BIT;
  case DISP_PALETTE: return ActiveDocOverlaid() ? RENDER_DITHER_TO_CUBE : RENDER_DIB8;
  case DISP_TRUECOLOR: return RENDER_DIB24;
  case DISP_HICOLOR: return PrefsBlock.dither ? RENDER_DIB24_DITHERED : RENDER_DIB24;
  default: return RENDER_GRAY_AS_1BIT;
  }
}

short ChooseColor(void) {
  switch (DisplayClass) {
  case DISP_COLOR8: /* as the VGA: the cube's tables exist on 0 and 3 only */
  case DISP_VGA16: return RENDER_COLOR_PLANES;
  case DISP_TRUECOLOR: return RENDER_DIB24;
  case DISP_HICOLOR: return PrefsBlock.dither ? RENDER_DIB24_DITHERED : RENDER_DIB24;
  default: return RENDER_DITHER_TO_CUBE;
  }
}

short ChooseIndexed(void) {
  switch (DisplayClass) {
  case DISP_COLOR8:
  case DISP_VGA16: return RENDER_INDEXED_PLANES;
  case DISP_MONO:
  case DISP_PALETTE: return PrefsBlock.systemPalette ? RENDER_INDEXED_TO_CUBE : RENDER_DIB8;
  default: return RENDER_DIB8;
  }
}

/* Bytes of one source row of that many pixels. */
long SourceRowBytes(short type, short width) {
  return type == DOC_BW ? ((long)width + 7) / 8 : (long)width * RenderPixelSize(type);
}

} // namespace

short RenderChoose(short type) {
  switch (type) {
  case DOC_BW: return RENDER_MONO_ROWS;
  case DOC_GRAY: return ChooseGray();
  case DOC_RGB:
  case DOC_CMYK: return ChooseColor();
  case DOC_INDEXED:
  case DOC_INDEXED16:
  case 7: return ChooseIndexed();
  default: return RENDER_NONE;
  }
}

short RenderRows(HDC dc, short x, short y, short width, short rows, const BYTE FAR *source, short sourceX,
                 short sourceWidth, short sourceRows, WORD stride, HPALETTE palette, BOOL background,
                 short type) {
  HWND active = ViewActiveWindow();
  if (!active || !IsWindow(active))
    background = FALSE;
  /* A stride of 0 draws its one row as often as asked. */
  if (rows > sourceRows && (stride != 0 || sourceRows <= 0))
    rows = sourceRows;
  if (sourceX < 0 || !source)
    return RENDER_FAILED;
  if (width > sourceWidth - sourceX)
    width = (short)(sourceWidth - sourceX);
  if (width > RENDER_MAX_WIDTH)
    width = RENDER_MAX_WIDTH;
  if (width <= 0 || rows <= 0)
    return RENDER_DRAWN;
  short renderer = RenderChoose(type);
  if (renderer == RENDER_NONE)
    return RENDER_FAILED;
  /* Rows that overlap would be read past what the source holds. */
  if (stride != 0 && stride < SourceRowBytes(type, sourceWidth))
    return RENDER_FAILED;

  RENDERBLOCK b{dc, x, y, width, rows, source, sourceX, stride, palette, background,
                type == DOC_INDEXED16 || type == 7 ? (short)DOC_INDEXED : type, RENDER_CODE_INDEX, palette};
  if (renderer == RENDER_DIB8 && type == DOC_GRAY) {
    bool sixteen = DisplayClass == DISP_PALETTE && PrefsBlock.systemPalette;
    b.code = sixteen ? RENDER_CODE_GRAY16 : RENDER_CODE_GRAY128;
    b.drawPalette = sixteen ? Gray16Palette : GrayRampPalette;
  } else if (renderer == RENDER_DITHER_TO_CUBE || renderer == RENDER_INDEXED_TO_CUBE) {
    b.drawPalette = HalftonePalette;
  }
  RenderTrace.renderer = renderer;
  return kRenderers[renderer](&b);
}
