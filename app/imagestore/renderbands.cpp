/* RenderBands: the entry of every picture drawn outside the canvases. The
 * block is cut to the screen and into bands whose converted pixels stay
 * within 48,000 bytes, each drawn by RenderRows. */
#include "render.h"

#include "disp.h"

#include "appstate.h"

short RenderBands(HDC dc, short x, short y, short width, short rows, const BYTE FAR *source, short sourceX,
                  short sourceWidth, short sourceRows, WORD stride, HPALETTE palette, BOOL background,
                  short type) {
  if (width > AppScreen.width)
    width = (short)AppScreen.width;
  if (rows > AppScreen.height)
    rows = (short)AppScreen.height;
  if (width <= 0 || rows <= 0)
    return RENDER_DRAWN;
  long b = DisplayClass == DISP_TRUECOLOR || DisplayClass == DISP_HICOLOR ? 3 : 1;
  long band = rows;
  if (b * width * rows > RENDER_BAND_BYTES) {
    band = RENDER_BAND_BYTES / (b * width);
    if (band < 1)
      band = 1;
  }
  RenderTrace.bandRows = (short)band;
  short result = RENDER_DRAWN;
  for (long done = 0; done < rows && sourceRows > 0; done += band) {
    short n = (short)(rows - done < band ? rows - done : band);
    result = RenderRows(dc, x, (short)(y + done), width, n, source, sourceX, sourceWidth, sourceRows, stride,
                        palette, background, type);
    RenderTrace.bands++;
    if (stride) {
      source += (long)n * stride;
      sourceRows = (short)(sourceRows - n);
    }
  }
  return result;
}
