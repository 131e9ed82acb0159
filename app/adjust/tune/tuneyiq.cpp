/* YIQ, the colour space of Balance to Sample and Tonal Correction, and
 * the balance ramps made from a sample colour.
 *
 * One arithmetic path: Y, I and Q are the integer sums of the matrix rows
 * (299 R + 587 G + 114 B, 595 R - 274 G - 321 B, 211 R - 522 G + 311 B)
 * divided by 1000.0, so that Y truncated is the luminance every other
 * Tune command uses (FillLuminance); back to RGB each component is rounded
 * to the nearest integer, then clamped. Every RGB colour comes back
 * unchanged from the round trip (the error of the inverse matrix stays
 * below one half). */
#include "tuneeng.h"

namespace {

inline BYTE RoundClamp(double v) {
  int n = (int)(v + 0.5);
  return (BYTE)(n < 0 ? 0 : n > 255 ? 255 : n);
}

inline void ToRgb(double y, double i, double q, LPBYTE rgb) {
  rgb[0] = RoundClamp(y + 0.9562 * i + 0.621 * q);
  rgb[1] = RoundClamp(y - 0.2717 * i - 0.6485 * q);
  rgb[2] = RoundClamp(y - 1.1053 * i + 1.702 * q);
}

} // namespace

void TuneRgbToYiq(const BYTE FAR *rgb, YIQCOLOR FAR *yiq) {
  const long r = rgb[0], g = rgb[1], b = rgb[2];
  yiq->y = TUNE_LUMA_SUM(r, g, b) / 1000.0;
  yiq->i = (595 * r - 274 * g - 321 * b) / 1000.0;
  yiq->q = (211 * r - 522 * g + 311 * b) / 1000.0;
}

void TuneYiqToRgb(const YIQCOLOR FAR *yiq, LPBYTE rgb) { ToRgb(yiq->y, yiq->i, yiq->q, rgb); }

/* The correction is full at the sample's luminance and fades linearly to
 * none at black and at white. Above the sample the factor is clamped to
 * 0..1: with a fractional Ys, 255 - Ys is below the distance from the
 * truncated y0 to 255, and the unclamped factor would leave that range. */
void TuneBalanceRamps(const YIQCOLOR FAR *sample, float FAR *rampI, float FAR *rampQ) {
  const double ys = sample->y;
  if (ys == 0.0 || ys == 255.0) {
    for (int v = 0; v < 256; v++) {
      rampI[v] = (float)-sample->i;
      rampQ[v] = (float)-sample->q;
    }
    return;
  }
  const int y0 = (int)ys;
  for (int v = 0; v < 256; v++) {
    double f;
    if (v < y0)
      f = v / ys;
    else {
      f = 1.0 - (v - y0) / (255.0 - ys);
      f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
    }
    rampI[v] = (float)(-sample->i * f);
    rampQ[v] = (float)(-sample->q * f);
  }
}

void TuneBalancePixel(LPBYTE rgb, const float FAR *rampI, const float FAR *rampQ) {
  const long r = rgb[0], g = rgb[1], b = rgb[2];
  const long sum = TUNE_LUMA_SUM(r, g, b);
  const int v = (int)(sum / 1000) & 255;
  ToRgb(sum / 1000.0, (595 * r - 274 * g - 321 * b) / 1000.0 + rampI[v], (211 * r - 522 * g + 311 * b) / 1000.0 + rampQ[v],
        rgb);
}
