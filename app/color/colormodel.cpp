/* The colour models: RGB to HSB and HLS and back in 16-bit integer
 * arithmetic, the percentage form of HSB for the status readout, and the
 * percent memo that lets a value shown as a percentage come back exact.
 * Every hue function orders the components the same way, so ties between
 * equal components resolve alike everywhere. */
#include "color.h"

#include "pick.h"
#include "standins.h"

namespace {

// One slot for each percentage from 0 to 100. Eight rows of 101 two-byte values need 1616 bytes,
// which kMemoBytes covers.
const WORD kMemoWords = 101;
const DWORD kMemoBytes = 1620;
const short kTraceBadByte = 25500;
const short kTracePercentBad = 10255;

/* Largest, middle and smallest component and which of them (0 red,
 * 1 green, 2 blue) are the largest and the middle. */
struct Order {
  WORD max, mid, min;
  short maxIs, midIs;
};

// Sorts red against blue first and then places green. The strict comparisons settle ties: for
// (200,200,50) red is the largest and green the middle, which leads HueOf to 0 + 60, yellow.
Order OrderOf(const BYTE FAR *rgb) {
  Order o;
  WORD r = rgb[0], g = rgb[1], b = rgb[2];
  short minIs;
  if (b > r) {
    o.max = b, o.maxIs = 2, o.min = r, minIs = 0;
  } else {
    o.max = r, o.maxIs = 0, o.min = b, minIs = 2;
  }
  if (g < o.min) {
    o.mid = o.min, o.midIs = minIs, o.min = g;
  } else if (g > o.max) {
    o.mid = o.max, o.midIs = o.maxIs, o.max = g, o.maxIs = 1;
  } else {
    o.mid = g, o.midIs = 1;
  }
  return o;
}

// Gives the part of a 60 degree sector that x takes of delta, rounded to nearest. x must not
// exceed delta, and delta must not be 0.
WORD HueStep(WORD x, WORD delta) { return (WORD)((x * 60 + delta / 2) / delta); }

WORD HueStepFloat(WORD x, WORD delta) { return (WORD)((BYTE)(int)((double)x / delta * 60.0 + 0.5)); }

/* The hue of the ordered components (delta > 0) with the step function. */
short HueOf(const Order &o, WORD (*step)(WORD, WORD)) {
  WORD delta = o.max - o.min;
  WORD rising = step(o.mid - o.min, delta);
  WORD falling = step(o.max - o.mid, delta);
  // The largest and middle component select the sector. (255,128,0) has red then green and gives
  // the rising step 30; (255,0,128) has red then blue and gives 300 + 30.
  switch (o.maxIs * 3 + o.midIs) {
  case 0 * 3 + 1: return (short)rising;
  case 0 * 3 + 2: return (short)(300 + falling);
  case 1 * 3 + 0: return (short)(60 + falling);
  case 1 * 3 + 2: return (short)(120 + rising);
  case 2 * 3 + 1: return (short)(180 + falling);
  default: return (short)(240 + rising);
  }
}

// Rounding can bring a hue up to 360: (255,0,1) gives 300 + 60. Callers that need 0 to 359 pass it
// through here.
short ClampHue(short hue) { return hue < 0 ? 0 : hue > 359 ? 359 : hue; }

/* The sector table shared by HSB and HLS. */
void FromSector(short hue, WORD v, WORD p, WORD c, LPBYTE rgb) {
  // The gray marker must be handled before this call. A hue of exactly 360 is not reduced; it
  // becomes sector 6 with f = 0 and takes the default case, which is red as for 0.
  if (hue > 360)
    hue -= 360;
  else if (hue < 0)
    hue += 360;
  WORD sector = (WORD)hue / 60, f = (WORD)hue % 60;
  // t is the share of the span c that the middle component has moved within the sector. Hue 30
  // with v = 255, p = 0 and c = 255 gives t = 128, so (255,128,0).
  WORD t = (WORD)((c * f + 30) / 60);
  WORD r, g, b;
  switch (sector) {
  case 1: r = v - t, g = v, b = p; break;
  case 2: r = p, g = v, b = p + t; break;
  case 3: r = p, g = v - t, b = v; break;
  case 4: r = p + t, g = p, b = v; break;
  case 5: r = v, g = p, b = v - t; break;
  default: r = v, g = p + t, b = p; break;
  }
  rgb[0] = (BYTE)r, rgb[1] = (BYTE)g, rgb[2] = (BYTE)b;
}

void FillGray(LPBYTE rgb, short value) { rgb[0] = rgb[1] = rgb[2] = (BYTE)value; }

/* The memo: 8 rows of 101 words, -1 where no value was seen. */
short FAR *Memo;
// The allocation is tried once. If it fails, Memo stays null and the percent functions work
// without it.
BOOL MemoTried;

short FAR *MemoBlock(void) {
  if (MemoTried)
    return Memo;
  MemoTried = TRUE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMemoBytes);
  if (!block)
    return 0;
  // The block stays locked because Memo keeps the pointer. The slots need -1 since 0 is a valid
  // byte value.
  Memo = (short FAR *)GlobalLock(block);
  if (Memo)
    for (WORD i = 0; i < COLOR_PCT_CHANNELS * kMemoWords; i++)
      Memo[i] = -1;
  return Memo;
}

short PlainPercentToByte(short percent) { return (short)((percent * 255 + 50) / 100); }

}  // namespace

void ColorRgbToHsb(HSBPIXEL *hsb, const BYTE FAR *rgb) {
  Order o = OrderOf(rgb);
  WORD delta = o.max - o.min;
  hsb->bri = (short)o.max;
  if (delta == 0) {
    hsb->sat = 0, hsb->hue = HSB_GRAY_HUE;
    return;
  }
  // A delta above 0 means that o.max is above 0 too, so black never reaches this division. The
  // largest sum, 255 * 255 + 127 = 65152, still fits a WORD.
  hsb->sat = (short)((delta * 255 + o.max / 2) / o.max);
  hsb->hue = HueOf(o, HueStep);
}

void ColorRgbToHsbPicker(const BYTE *rgb, HSBPIXEL *hsb) {
  ColorRgbToHsb(hsb, rgb);
  // The gray marker is kept out of the clamp, because ColorHsbToRgb recognises gray by that exact
  // value.
  if (hsb->hue != HSB_GRAY_HUE)
    hsb->hue = ClampHue(hsb->hue);
  PickAdjustHsb(hsb);
}

void ColorHsbToRgb(const HSBPIXEL *hsb, LPBYTE rgb) {
  if (hsb->hue == HSB_GRAY_HUE || hsb->sat == 0) {
    FillGray(rgb, hsb->bri);
    return;
  }
  WORD v = (WORD)hsb->bri;
  WORD c = (WORD)((WORD)(v * (WORD)hsb->sat + 127) / 255);
  FromSector(hsb->hue, v, v - c, c, rgb);
}

void ColorRgbToHls(const BYTE *rgb, HLSPIXEL *hls) {
  Order o = OrderOf(rgb);
  WORD delta = o.max - o.min, sum = o.max + o.min;
  hls->light = (short)(sum / 2);
  if (delta == 0) {
    hls->sat = 0, hls->hue = HSB_GRAY_HUE;
    return;
  }
  // The divisor is the widest delta possible at this lightness, so saturation ends at 255. It
  // cannot be 0 here: unequal components keep the sum between 1 and 509.
  WORD div = sum < 256 ? sum : 510 - sum;
  hls->sat = (short)((delta * 255 + div / 2) / div);
  hls->hue = ClampHue(HueOf(o, HueStep));
}

void ColorHlsToRgb(const HLSPIXEL *hls, LPBYTE rgb) {
  if (hls->hue == HSB_GRAY_HUE || hls->sat == 0) {
    FillGray(rgb, hls->light);
    return;
  }
  // Reverses ColorRgbToHls from the halved sum, so an odd sum can come back one step off.
  // (255,128,128) has lightness 191; here l2 = 382, c = 128 and v = 255, which gives
  // (255,127,127).
  WORD l2 = (WORD)(2 * hls->light);
  WORD m = l2 < 256 ? l2 : (WORD)(510 - l2);
  WORD c = (WORD)((WORD)(m * (WORD)hls->sat + 127) / 255);
  WORD v = (WORD)((l2 + c + 1) / 2);
  FromSector(hls->hue, v, v - c, c, rgb);
}

void ColorRgbToHsbScaled(const BYTE FAR *rgb, HSBPIXEL FAR *hsb, short scale) {
  Order o = OrderOf(rgb);
  WORD delta = o.max - o.min;
  hsb->bri = (short)(scale == 100 ? (o.max * 100 + 127) / 255 : o.max);
  if (delta == 0) {
    hsb->sat = 0, hsb->hue = HSB_GRAY_HUE;
    return;
  }
  // Truncates where ColorRgbToHsb rounds: (200,100,100) gives 127 here and 128 there. With scale
  // 100 the truncated value is then turned into 50 percent.
  WORD s = (WORD)((delta * 255) / o.max);
  if (scale == 100)
    s = (WORD)((s * 100 + 127) / 255);
  hsb->sat = (short)s;
  hsb->hue = ClampHue(HueOf(o, HueStepFloat));
}

short ColorByteToPercent(short channel, short value) {
  if (channel < 0 || channel >= COLOR_PCT_CHANNELS || value < 0 || value > 255) {
    DbgTrace(kTraceBadByte);
    return 0;
  }
  short FAR *memo = MemoBlock();
  short percent = (short)((value * 100 + 127) / 255);
  // Remembers the exact byte behind the percentage, per channel; a later byte with the same
  // percentage replaces it. 100 becomes 39 percent, which alone would convert back to 99, but the
  // memo returns 100.
  if (memo)
    memo[channel * kMemoWords + percent] = value;
  return percent;
}

short ColorPercentToByte(short channel, short percent) {
  if (channel < 0 || channel >= COLOR_PCT_CHANNELS || percent < 0 || percent > 100) {
    DbgTrace(kTracePercentBad);
    return 0;
  }
  // Tests Memo directly, so a call before the first ColorByteToPercent uses the plain formula and
  // allocates nothing.
  if (!Memo)
    return PlainPercentToByte(percent);
  short FAR *slot = &Memo[channel * kMemoWords + percent];
  if (*slot == -1)
    *slot = PlainPercentToByte(percent);
  return *slot;
}
