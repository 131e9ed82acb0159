/* Gray to one bit through a halftone screen while resampling to a new
 * resolution, for Convert To > Black & White: no transfer, no phases,
 * rows aligned to 4 bytes. */
#include "htint.h"

#include "convint.h"

short HtScreenToBwResampled(short doc, short width, short height, float resolution, short frequency,
                            short angle, short shape) {
  HtTile tile;
  short r = HtMakeTile(angle, frequency, (short)resolution, shape, tile);
  if (r == 0)
    return DitherGrayToBwScaled(doc, width, height, resolution, resolution, 3);
  if (r < 0)
    return r;
  BYTE identity[256];
  for (int v = 0; v < 256; v++)
    identity[v] = (BYTE)v;
  ConvFrame f{};
  r = ConvFrameBegin(f, doc);
  ScreenJob job{width, height, resolution, resolution, 4, 0, 0, identity};
  if (r > 0)
    r = HtScreenFrame(f, tile, job);
  return ConvFrameEnd(f, r, 0);
}
