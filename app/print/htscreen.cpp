/* Gray to one bit through a halftone screen for the printer, with the
 * print transfer and the plates' phases. */
#include "htint.h"

#include "convint.h"

short HtScreenGray(short doc, short width, short height, short resolution, short frequency, short angle,
                   short shape, short xPhase, short yPhase) {
  HtTile tile;
  short r = HtMakeTile(angle, frequency, resolution, shape, tile);
  if (r == 0)
    return DitherGrayToBwForPrint(doc, width, height, resolution, resolution, 3);
  if (r < 0)
    return r;
  BYTE transfer[256];
  HtGrayTransfer(transfer);
  ConvFrame f{};
  r = ConvFrameBegin(f, doc);
  ScreenJob job{width, height, (float)resolution, (float)resolution, 2, xPhase < 0 ? (short)0 : xPhase,
                yPhase < 0 ? (short)0 : yPhase, transfer};
  if (r > 0)
    r = HtScreenFrame(f, tile, job);
  return ConvFrameEnd(f, r, 0);
}
