/* RGB to and from hue, luminance and saturation on the 0..240 scale. */
#include "colormath.h"

#include <algorithm>

namespace cd {

const COLORREF kBasicColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 64, 64),    RGB(255, 255, 255),
};

Hls RgbToHls(COLORREF c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hls o{0, ((mx + mn) * kHlsMax + 255) / 510, 0};
  if (mx == mn) {
    o.h = 160; /* grays keep the hue the dialog starts with */
    return o;
  }
  int d = mx - mn;
  int sum = mx + mn;
  o.s = o.l <= kHlsMax / 2 ? (d * kHlsMax + sum / 2) / sum
                           : (d * kHlsMax + (510 - sum) / 2) / (510 - sum);
  /* Hue in sixths of the circle, each 40 steps. */
  double h;
  if (mx == r)
    h = (double)(g - b) / d;
  else if (mx == g)
    h = 2.0 + (double)(b - r) / d;
  else
    h = 4.0 + (double)(r - g) / d;
  int hue = (int)(h * kHlsMax / 6.0 + (h < 0 ? -0.5 : 0.5));
  o.h = (hue % kHlsMax + kHlsMax) % kHlsMax;
  return o;
}

namespace {

double Channel(double m1, double m2, double hue) {
  if (hue < 0)
    hue += kHlsMax;
  if (hue >= kHlsMax)
    hue -= kHlsMax;
  if (hue < kHlsMax / 6.0)
    return m1 + (m2 - m1) * hue / (kHlsMax / 6.0);
  if (hue < kHlsMax / 2.0)
    return m2;
  if (hue < kHlsMax * 2 / 3.0)
    return m1 + (m2 - m1) * (kHlsMax * 2 / 3.0 - hue) / (kHlsMax / 6.0);
  return m1;
}

BYTE Byte(double v) {
  int i = (int)(v * 255.0 + 0.5);
  return (BYTE)std::clamp(i, 0, 255);
}

} // namespace

COLORREF HlsToRgb(Hls c) {
  double l = std::clamp(c.l, 0, kHlsMax) / (double)kHlsMax;
  double s = std::clamp(c.s, 0, kHlsMax) / (double)kHlsMax;
  double h = std::clamp(c.h, 0, kHlsMax - 1);
  if (s == 0)
    return RGB(Byte(l), Byte(l), Byte(l));
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  return RGB(Byte(Channel(m1, m2, h + kHlsMax / 3.0)), Byte(Channel(m1, m2, h)),
             Byte(Channel(m1, m2, h - kHlsMax / 3.0)));
}

} // namespace cd
