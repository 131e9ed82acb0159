/* Emboss: a relief lit from one of eight directions. Each output byte is
 * the coating colour shifted by the brightness difference of two source
 * samples on opposite sides of the pixel along the light direction, b
 * towards the light and c away from it (b + c = depth). */
#include "filterkern.h"

#include "color.h"

#include <algorithm>

namespace {

/* The column and row offsets of P (towards the light) and M by light
 * direction: -1 stands for -b, 1 for +c. */
const signed char OFFSETS[8][4] = {
    {0, -1, 0, 1}, {1, -1, -1, 1}, {1, 0, -1, 0}, {1, 1, -1, -1},
    {0, 1, 0, -1}, {-1, 1, 1, -1}, {-1, 0, 1, 0}, {-1, -1, 1, 1},
};

int Offset(int code, int b, int c) { return code < 0 ? -b : code > 0 ? c : 0; }

template <int C>
void EmbossRow(LPBYTE out, const LPBYTE *rows, int b, const int *off, const BYTE *coat, int base, int step) {
  const int w = FilterGeometry.width;
  const BYTE *rowP = rows[b + off[1]], *rowM = rows[b + off[3]];
  for (int x = 0; x < w; x++) {
    const int xp = std::clamp(x + off[0], 0, w - 1), xm = std::clamp(x + off[2], 0, w - 1);
    const BYTE *p = rowP + base + (size_t)xp * step, *m = rowM + base + (size_t)xm * step;
    int d = 0;
    for (int ch = 0; ch < C; ch++)
      d += p[ch] - m[ch];
    d /= C;
    BYTE *o = out + base + (size_t)x * step;
    for (int ch = 0; ch < C; ch++)
      o[ch] = (BYTE)std::clamp(coat[ch] + d, 0, 255);
  }
}

/* The coating colour in the layout's form. */
void Coating(short coating, short layout, LPBYTE coat) {
  memset(coat, 128, 4);
  if (coating != 0 && coating != 1)
    return;
  const BOOL fg = coating == 0;
  if (layout == FILTER_LAYOUT_RGB)
    ColorAccessFgBg(fg ? COLOR_GET_FG_BYTES : COLOR_GET_BG_BYTES, 0, 0, 0, (LPARAM)coat);
  else if (layout == FILTER_LAYOUT_CMYK)
    ColorAccessFgBg(fg ? COLOR_GET_FG_CMYK : COLOR_GET_BG_CMYK, 0, 0, 0, (LPARAM)coat);
  else
    ColorAccessFgBg(fg ? COLOR_GET_FG_GRAY : COLOR_GET_BG_GRAY, 0, 0, 0, (LPARAM)coat);
}

} // namespace

short FilterEmboss(short coating, short light, short depth) {
  if (light < 0 || light > 7 || depth < 1 || depth > 5)
    return FILTER_ERR_INVALID;
  const int b = (depth + 1) / 2, c = depth - b;
  int off[4];
  for (int i = 0; i < 4; i++)
    off[i] = Offset(OFFSETS[light][i], b, c);
  BYTE coat[4];
  Coating(coating, FilterGeometry.layout, coat);
  return FilterByLayout([&](auto channels, int base, int step) {
    return FilterWindowLoop((short)(depth + 1), FALSE, [&](LPBYTE out, const LPBYTE *rows, short, short) {
      EmbossRow<decltype(channels)::value>(out, rows, b, off, coat, base, step);
    });
  });
}
