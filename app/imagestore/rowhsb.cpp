/* RGB to HSB and back in integer arithmetic. The order of the components
 * settles ties: red wins the maximum over blue, green takes the middle. */
#include "rowhsb.h"

/* Which component holds the maximum and which the middle. */
enum { RED, GREEN, BLUE };

// Sorts the three components while tracking which is largest and which is in the middle. That pair
// selects one of six 60-degree sectors, and the middle value gives the position inside it.
void RowPixelRgbToHsbFast(HSBPIXEL *dst, const BYTE FAR *rgb) {
  int r = rgb[0], g = rgb[1], b = rgb[2];
  int max, min, mid, maxIs, midIs;
  if (r < b) {
    min = r, max = b, maxIs = BLUE;
    midIs = RED; /* until green is placed */
  } else {
    max = r, min = b, maxIs = RED;
    midIs = BLUE;
  }
  if (g < min) {
    mid = min; /* the old minimum, whose name is midIs */
    min = g;
  } else if (g > max) {
    mid = max;
    // The old maximum becomes the middle, so its name must be copied before maxIs is overwritten.
    midIs = maxIs;
    max = g;
    maxIs = GREEN;
  } else {
    mid = g;
    midIs = GREEN;
  }
  dst->bri = (short)max;
  int delta = max - min;
  // Grays, black included, leave here; past this point delta and max are at least 1, so neither
  // can divide by zero.
  if (delta == 0) {
    dst->sat = 0;
    dst->hue = HSB_GRAY_HUE;
    return;
  }
  dst->sat = (short)((255 * delta + max / 2) / max);
  auto part = [delta](int x) { return (60 * x + delta / 2) / delta; };
  int hue;
  switch (maxIs) {
  // Rounding can reach the end of the last sector: 255, 0, 1 gives 300 + 60 = 360, which
  // RowPixelToHsb lowers to 359.
  case RED: hue = midIs == BLUE ? 300 + part(max - mid) : part(mid - min); break;
  case GREEN: hue = midIs == RED ? 60 + part(max - mid) : 120 + part(mid - min); break;
  default: hue = midIs == GREEN ? 180 + part(max - mid) : 240 + part(mid - min); break;
  }
  dst->hue = (short)hue;
}

void RowPixelToHsb(HSBPIXEL *dst, const BYTE FAR *rgb) {
  RowPixelRgbToHsbFast(dst, rgb);
  if (dst->hue != HSB_GRAY_HUE && dst->hue > 359)
    dst->hue = 359;
}

static BYTE Clamp(int v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

void RowPixelFromHsb(LPBYTE rgb, const HSBPIXEL *src) {
  int v = src->bri, s = src->sat, hue = src->hue;
  if (s == 0 || hue == HSB_GRAY_HUE) {
    rgb[0] = rgb[1] = rgb[2] = Clamp(v);
    return;
  }
  // Corrects by one turn only. A hue of exactly 360 passes through as sector 6 with f = 0, and the
  // default case treats it like hue 0.
  if (hue < 0)
    hue += 360;
  else if (hue > 360)
    hue -= 360;
  int sector = hue / 60, f = hue % 60;
  // c is the spread between the largest and smallest channel, and x the part of it covered within
  // the sector. Hue 90, saturation 255, brightness 200 gives sector 1, f = 30, c = 200, m = 0, x =
  // 100, hence RGB 100, 200, 0.
  int c = (s * v + 127) / 255;
  int m = v - c;
  int x = (f * c + 30) / 60;
  int r, g, b;
  switch (sector) {
  case 1: r = v - x, g = v, b = m; break;
  case 2: r = m, g = v, b = m + x; break;
  case 3: r = m, g = v - x, b = v; break;
  case 4: r = m + x, g = m, b = v; break;
  case 5: r = v, g = m, b = v - x; break;
  default: r = v, g = m + x, b = m; break;
  }
  /* Out-of-range records (a hue beyond one turn, a negative brightness)
   * give some colour, never a wrapped byte. */
  rgb[0] = Clamp(r);
  rgb[1] = Clamp(g);
  rgb[2] = Clamp(b);
}

void RowRgbToHsb(HSBPIXEL *dst, const BYTE FAR *src, WORD count) {
  for (WORD i = 0; i < count; i++, src += 3)
    RowPixelToHsb(dst + i, src);
}

void RowHsbToRgb(LPBYTE dst, const HSBPIXEL *src, WORD count) {
  for (WORD i = 0; i < count; i++, dst += 3)
    RowPixelFromHsb(dst, src + i);
}

// A gray still converts back to gray without the marker, because its saturation is 0.
void RowPixelRgbToHsb(HSBPIXEL *dst, const BYTE FAR *rgb) {
  RowPixelToHsb(dst, rgb);
  if (dst->hue == HSB_GRAY_HUE)
    dst->hue = 0;
}

void RowPixelHsbToRgb(LPBYTE rgb, const HSBPIXEL *src) { RowPixelFromHsb(rgb, src); }

void RowRgbToHsbOffset(HSBPIXEL *dst, const BYTE FAR *src, WORD count, short hueOffset, short satOffset) {
  for (WORD i = 0; i < count; i++, src += 3) {
    HSBPIXEL *p = dst + i;
    RowPixelRgbToHsbFast(p, src);
    // The gray marker must not be shifted, or RowPixelFromHsb would no longer recognise it. A gray
    // whose saturation is raised below therefore still converts back to gray.
    if (p->hue != HSB_GRAY_HUE)
      p->hue = (short)(p->hue + hueOffset);
    p->sat = Clamp(p->sat + satOffset);
  }
}

/* Mix modes of the two pixel mixers. */
#define MIX_HUE 3
#define MIX_HUESAT 4

void RowPixelMixHsb(LPBYTE b, const BYTE FAR *a, HSBPIXEL *scratch, short mode) {
  HSBPIXEL from;
  RowPixelToHsb(&from, a);
  RowPixelToHsb(scratch, b);
  if (mode == MIX_HUE || mode == MIX_HUESAT) {
    // If a is gray, its marker is copied too, and b turns gray at its own brightness.
    scratch->hue = from.hue;
    if (mode == MIX_HUESAT)
      scratch->sat = from.sat;
  } else {
    scratch->bri = from.bri;
  }
  RowPixelFromHsb(b, scratch);
}

// Changes color in place. A given mode overwrites the same fields on each call, so reusing color
// for further pixels in that mode carries nothing over from the previous pixel.
void RowPixelMixHsbColor(LPBYTE b, HSBPIXEL *color, HSBPIXEL *scratch, short mode) {
  RowPixelToHsb(scratch, b);
  if (mode == MIX_HUE || mode == MIX_HUESAT) {
    color->hue = scratch->hue;
    if (mode == MIX_HUESAT)
      color->sat = scratch->sat;
  } else {
    color->bri = scratch->bri;
  }
  RowPixelFromHsb(b, color);
}
