/* Hue, luminance and saturation as the colour dialog shows them: each
 * from 0 to 240 (hue below 240, where it wraps round to red). */
#pragma once

#include <windows.h>

namespace cd {

constexpr int kHlsMax = 240;

struct Hls {
  int h, l, s;
};

Hls RgbToHls(COLORREF c);
COLORREF HlsToRgb(Hls hls);

/* The 48 basic colours, row by row in an 8 x 6 grid. */
extern const COLORREF kBasicColors[48];

} // namespace cd
