/* One transferred row into the image's row: black and white as bits
 * (vanilla sources inverted back), gray and palette as bytes, RGB as
 * triples; the packed depths widened to 8 bits per sample. */
#include "scan.h"

#include <cstring>

namespace {

void Bits(LPBYTE to, const BYTE *from, long columns, BOOL vanilla) {
  const long bytes = (columns + 7) / 8;
  for (long i = 0; i < bytes; i++)
    to[i] = vanilla ? (BYTE)~from[i] : from[i];
}

/* Two pixels a byte: high nibble first, times 17. */
void Gray4(LPBYTE to, const BYTE *from, long columns) {
  for (long x = 0; x < columns; x++) {
    const BYTE b = from[x / 2];
    to[x] = (BYTE)(((x & 1) ? (b & 15) : (b >> 4)) * 17);
  }
}

/* Three bytes give eight pixels of the fixed 8-colour palette: bit 7 - k
 * of byte 0 adds 4, of byte 1 adds 2, of byte 2 adds 1. */
void Rgb3(LPBYTE to, const BYTE *from, long columns) {
  for (long x = 0; x < columns; x++) {
    const BYTE *g = from + (x / 8) * 3;
    const int bit = 7 - (int)(x & 7);
    to[x] = (BYTE)(((g[0] >> bit) & 1) * 4 + ((g[1] >> bit) & 1) * 2 + ((g[2] >> bit) & 1));
  }
}

/* Three bytes give two pixels: the six nibbles from the high nibble of
 * byte 0 are red, green, blue, red, green, blue; v becomes v * 16 + 15.
 * An odd last pixel is left out. */
void Rgb12(LPBYTE to, const BYTE *from, long columns) {
  for (long p = 0; p + 1 < columns; p += 2) {
    const BYTE *g = from + (p / 2) * 3;
    const BYTE nibble[6] = {(BYTE)(g[0] >> 4), (BYTE)(g[0] & 15), (BYTE)(g[1] >> 4),
                            (BYTE)(g[1] & 15), (BYTE)(g[2] >> 4), (BYTE)(g[2] & 15)};
    for (int i = 0; i < 6; i++)
      to[p * 3 + i] = (BYTE)(nibble[i] * 16 + 15);
  }
}

/* One 6-bit sample a byte, times 4. */
void Rgb18(LPBYTE to, const BYTE *from, long columns) {
  for (long i = 0; i < columns * 3; i++)
    to[i] = (BYTE)(from[i] * 4);
}

/* Two pixels a byte, low nibble first. */
void Palette4(LPBYTE to, const BYTE *from, long columns) {
  for (long x = 0; x < columns; x++) {
    const BYTE b = from[x / 2];
    to[x] = (BYTE)((x & 1) ? (b >> 4) : (b & 15));
  }
}

} // namespace

void TwainConvertRow(LPBYTE to, const BYTE *from, const TW_IMAGEINFO *info, long columns) {
  if (columns <= 0)
    return;
  const short bits = info->BitsPerPixel, samples = info->SamplesPerPixel;
  switch (info->PixelType) {
  case TWPT_BW:
    if (bits == 1)
      Bits(to, from, columns, TwainState.flavour == TWPF_VANILLA);
    break;
  case TWPT_GRAY:
    if (bits == 8)
      std::memcpy(to, from, (size_t)columns);
    else if (bits == 4)
      Gray4(to, from, columns);
    break;
  case TWPT_RGB:
    if (samples != 3)
      break;
    if (bits == 24)
      std::memcpy(to, from, (size_t)columns * 3);
    else if (bits == 3)
      Rgb3(to, from, columns);
    else if (bits == 12)
      Rgb12(to, from, columns);
    else if (bits == 18)
      Rgb18(to, from, columns);
    break;
  case TWPT_PALETTE:
    if (bits == 8)
      std::memcpy(to, from, (size_t)columns);
    else if (bits == 4 && samples == 1)
      Palette4(to, from, columns);
    break;
  default:
    break;
  }
}

long TwainSourceRowBytes(const TW_IMAGEINFO *info, long columns) {
  switch (info->BitsPerPixel) {
  case 3:
    return ((columns + 7) / 8) * 3;
  case 18:
    return columns * 3;
  default:
    return ((long)info->BitsPerPixel * columns + 7) / 8;
  }
}
