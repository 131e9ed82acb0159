/* The fixed palettes' least stand-in, until "Interactive transforms, size
 * commands, Convert To, ..." brings the conversions' palette maker; kept
 * apart from the documents' stand-ins so that the display set-up can use
 * it alone. See docstandins.h. */
#include "docstandins.h"

HPALETTE ConvMakeFixedPalette(short, short entries) {
  static const BYTE k16[16][3] = {{0, 0, 0},          {0xAA, 0, 0},       {0, 0xAA, 0},
                                  {0xAA, 0xAA, 0},    {0, 0, 0xAA},       {0xAA, 0, 0xAA},
                                  {0, 0xAA, 0xAA},    {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA},
                                  {0xFF, 0, 0},       {0, 0xFF, 0},       {0xFF, 0xFF, 0},
                                  {0, 0, 0xFF},       {0xFF, 0, 0xFF},    {0, 0xFF, 0xFF},
                                  {0xFF, 0xFF, 0xFF}};
  struct {
    WORD version, count;
    PALETTEENTRY e[256];
  } lp{};
  lp.version = 0x300;
  lp.count = (WORD)entries;
  for (int i = 0; i < entries && i < 256; i++) {
    BYTE r, g, b;
    if (entries == 2)
      r = g = b = i ? 255 : 0;
    else if (entries == 8)
      r = (i & 1) ? 255 : 0, g = (i & 2) ? 255 : 0, b = (i & 4) ? 255 : 0;
    else if (entries == 16)
      r = k16[i][0], g = k16[i][1], b = k16[i][2];
    else
      r = (BYTE)((i >> 5) * 255 / 7), g = (BYTE)(((i >> 2) & 7) * 255 / 7), b = (BYTE)((i & 3) * 255 / 3);
    lp.e[i] = PALETTEENTRY{r, g, b, 0};
  }
  if (entries != 2 && entries != 8 && entries != 16 && entries != 256)
    return 0;
  return CreatePalette((const LOGPALETTE *)&lp);
}
