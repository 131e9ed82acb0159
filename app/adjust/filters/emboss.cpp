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

inline BYTE Limit(int v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

/* Each channel's output by the difference of the two samples' channel
 * sums (-255 C to 255 C): the coating shifted by the mean difference
 * (truncated towards zero) and limited, looked up rather than divided. */
struct Shades {
  static constexpr int kSpan = 255 * 4;
  BYTE out[4][2 * kSpan + 1];
  Shades(int channels, const BYTE *coat) {
    for (int k = 0; k < channels; k++)
      for (int s = -kSpan; s <= kSpan; s++)
        out[k][s + kSpan] = Limit(coat[k] + s / channels);
  }
};

/* The output at x from the samples p and m, the channels written out. */
template <int C> inline void Emboss(BYTE *o, const BYTE *p, const BYTE *m, const Shades &t) {
  constexpr int span = Shades::kSpan;
  if constexpr (C == 1) {
    o[0] = t.out[0][p[0] - m[0] + span];
  } else if constexpr (C == 3) {
    const int s = p[0] + p[1] + p[2] - m[0] - m[1] - m[2] + span;
    o[0] = t.out[0][s], o[1] = t.out[1][s], o[2] = t.out[2][s];
  } else {
    const int s = p[0] + p[1] + p[2] + p[3] - m[0] - m[1] - m[2] - m[3] + span;
    o[0] = t.out[0][s], o[1] = t.out[1][s], o[2] = t.out[2][s], o[3] = t.out[3][s];
  }
}

/* One row; where both samples lie inside the row their columns need no
 * limiting, and RGB and CMYK pixels are C bytes apart. */
template <int C>
void EmbossRow(LPBYTE out, const LPBYTE *rows, int b, const int *off, const Shades &coat, int base, int step) {
  const int w = FilterGeometry.width;
  const BYTE *rowP = rows[b + off[1]] + base, *rowM = rows[b + off[3]] + base;
  const int x0 = std::min(w, std::max({0, -off[0], -off[2]})), x1 = std::max(x0, std::min({w, w - off[0], w - off[2]}));
  auto edge = [&](int x) {
    const int xp = std::clamp(x + off[0], 0, w - 1), xm = std::clamp(x + off[2], 0, w - 1);
    Emboss<C>(out + base + (size_t)x * step, rowP + (size_t)xp * step, rowM + (size_t)xm * step, coat);
  };
  for (int x = 0; x < x0; x++)
    edge(x);
  const int st = C > 1 ? C : step;
  const BYTE *p = rowP + (ptrdiff_t)(x0 + off[0]) * st, *m = rowM + (ptrdiff_t)(x0 + off[2]) * st;
  BYTE *o = out + base + (size_t)x0 * st;
  for (int x = x0; x < x1; x++, p += st, m += st, o += st)
    Emboss<C>(o, p, m, coat);
  for (int x = x1; x < w; x++)
    edge(x);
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
    const Shades shades(decltype(channels)::value, coat);
    return FilterWindowLoop((short)(depth + 1), FALSE, [&](LPBYTE out, const LPBYTE *rows, short, short) {
      EmbossRow<decltype(channels)::value>(out, rows, b, off, shades, base, step);
    });
  });
}
