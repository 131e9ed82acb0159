/* RenderBuffer: the top rows of a paged image buffer drawn into a
 * rectangle strip by strip, each strip locked only while its rows are
 * drawn, in three parts so that a large strip shows as it goes. */
#include "render.h"

#include "bufstore.h"

namespace {

/* Words of the public buffer header. */
enum { HDR_WIDTH = 1, HDR_HEIGHT = 2, HDR_STRIPS = 7, HDR_ROWS_PER_STRIP = 8, HDR_ROWS_LAST = 9, HDR_STRIDE = 10 };
const short kNoBuffer = -51;

} // namespace

short RenderBuffer(HDC dc, short left, short top, short right, short bottom, short type, short buffer,
                   HPALETTE palette, BOOL background) {
  if (buffer <= 0)
    return kNoBuffer;
  WORD h[14];
  short r = BufGetHeader(buffer, h);
  if (r < 0)
    return r;
  short width = (short)(right - left);
  long height = bottom - top;
  if (height > (short)h[HDR_HEIGHT])
    height = (short)h[HDR_HEIGHT];
  short y = top;
  for (short s = 0; s < (short)h[HDR_STRIPS] && y - top < height; s++) {
    long rows = s == (short)h[HDR_STRIPS] - 1 ? (short)h[HDR_ROWS_LAST] : (short)h[HDR_ROWS_PER_STRIP];
    if (rows > height - (y - top))
      rows = height - (y - top);
    LPBYTE strip = BufLockStrip(buffer, s, 0);
    short error = BufLockError(strip);
    if (error)
      return error;
    /* A third, a third and the rest. */
    short parts[3] = {(short)(rows / 3), (short)(rows / 3), (short)(rows - 2 * (rows / 3))};
    long first = 0;
    for (short n : parts) {
      if (n > 0)
        RenderBands(dc, left, y, width, n, strip + first * h[HDR_STRIDE], 0, (short)h[HDR_WIDTH], n,
                    h[HDR_STRIDE], palette, background, type);
      first += n;
      y = (short)(y + n);
    }
    BufUnlockStrip(buffer, s);
  }
  return RENDER_DRAWN;
}
