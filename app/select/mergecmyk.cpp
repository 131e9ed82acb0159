/* The compositor's CMYK path: four-byte pixels holding 255 minus the ink.
 * If Darker and If Lighter compare the luminances of the pixels' RGB
 * conversions; Hue Only and Color Only work on the C, M, Y bytes as if
 * they were colour channels, Brightness Only on the RGB conversions, all
 * three through a row of working colours in the job's work block that is
 * written back after the row; Additive and Subtractive add and remove ink.
 * A pixel that keeps its value is restored exactly, whatever the
 * conversions back from RGB would make of it. */
#include "mergeint.h"

#include "cmstable.h"
#include "rowhsb.h"

#include <cstring>

namespace {

/* The work block: the RGB row, the copy of the target span, the flags
 * (non-zero: the pixel changes). */
struct Work {
  LPBYTE rgb, copy, flags;
};

BOOL Opaque(const MERGEROWJOB *job, const BYTE *t, const BYTE *f) {
  const MERGESETTINGS &s = job->settings;
  if (job->floatTableUsed && MergeTransparent(f, 4, s.floatTable, s.test))
    return FALSE;
  return !(job->targetTableUsed && MergeTransparent(t, 4, s.targetTable, s.test));
}

/* Modes 3 to 5: f takes the working colour of t with f's hue, hue and
 * saturation, or brightness. */
void HsbReplace(WORD mode, const BYTE *t, LPBYTE f) {
  HSBPIXEL th, fh;
  RowRgbToHsb(&th, t, 1);
  RowRgbToHsb(&fh, f, 1);
  if (mode == MERGE_BRIGHTNESS)
    th.bri = fh.bri;
  else {
    th.hue = fh.hue;
    if (mode == MERGE_COLOR)
      th.sat = fh.sat;
  }
  RowPixelHsbToRgb(f, &th);
}

/* Additive and Subtractive on ink amounts. */
void InkPixel(WORD mode, LPBYTE t, const BYTE *f, unsigned a) {
  for (int k = 0; k < 4; k++) {
    int ink = 255 - f[k];
    if (a < 255)
      ink = (int)((ink * a + 127) / 255);
    const int have = 255 - t[k];
    int sum = mode == MERGE_ADDITIVE ? have + ink : have - ink;
    sum = sum > 255 ? 255 : sum < 0 ? 0 : sum;
    t[k] = (BYTE)(255 - sum);
  }
}

/* One pixel at weight a (1 to 255); FALSE when it keeps its value. */
BOOL Pixel(const MERGEROWJOB *job, LPBYTE target, const BYTE *floating, unsigned a, LPBYTE rgbOut) {
  const WORD mode = job->settings.mode;
  const unsigned opacity = job->settings.opacity;
  const BOOL hsb = mode >= MERGE_HUE && mode <= MERGE_BRIGHTNESS;
  const WORD written = job->settings.limitChannels ? job->channelMask : 0xFFFF;
  BYTE t[4], f[4];
  memcpy(t, target, 4);
  memcpy(f, floating, 4);
  if (!Opaque(job, t, f) || (hsb && memcmp(t, f, 4) == 0))
    return FALSE;
  if (mode == MERGE_ADDITIVE || mode == MERGE_SUBTRACTIVE) {
    if (opacity < 100)
      a = MergeOpacity(opacity, a);
    InkPixel(mode, target, f, a);
    return TRUE;
  }
  if (mode > MERGE_SUBTRACTIVE)
    return FALSE;
  BYTE tw[3], fw[3];
  if (mode == MERGE_HUE || mode == MERGE_COLOR) {
    memcpy(tw, t, 3);
    memcpy(fw, f, 3);
  } else if (mode != MERGE_ALWAYS) {
    ColorCmykRowToRgb(t, tw, 1);
    ColorCmykRowToRgb(f, fw, 1);
  }
  if (mode == MERGE_IF_DARKER && !(MergeLuminance(fw) < MergeLuminance(tw)))
    return FALSE;
  if (mode == MERGE_IF_LIGHTER && !(MergeLuminance(fw) > MergeLuminance(tw)))
    return FALSE;
  if (opacity != 100)
    a = MergeOpacity(opacity, a);
  if (!hsb) {
    for (int k = 0; k < 4; k++)
      if (written & (1u << k))
        target[k] = MergeMix(f[k], t[k], a);
    return TRUE;
  }
  HsbReplace(mode, tw, fw);
  for (int k = 0; k < 3; k++)
    rgbOut[k] = written & (1u << k) ? MergeMix(fw[k], tw[k], a) : tw[k];
  return TRUE;
}

} // namespace

void MergeRowsCmyk(LPMERGEROWJOB job, const MergeSpan &s) {
  const WORD mode = job->settings.mode;
  if (!job->floatTableUsed && !job->targetTableUsed && mode == MERGE_ALWAYS) {
    MergeRowsGeneral(job, s, 4, FALSE);
    return;
  }
  const BOOL hsb = mode >= MERGE_HUE && mode <= MERGE_BRIGHTNESS;
  Work w = {};
  if (hsb) {
    LPBYTE block = job->cmykBlock ? (LPBYTE)GlobalLock(job->cmykBlock) : nullptr;
    if (!block)
      return;
    w.rgb = block;
    w.copy = block + 3 * (size_t)job->width;
    w.flags = w.copy + 4 * (size_t)job->width;
    memcpy(w.copy, s.t, 4 * (size_t)s.width);
    memcpy(w.flags, s.m, (size_t)s.width);
  }
  BOOL any = FALSE;
  for (int x = 0; x < s.width; x++) {
    unsigned a = s.m[x];
    BOOL changed = a != 0 && (!s.modulate || MergeModulate(job, s, x, &a)) && a != 0 &&
                   Pixel(job, s.t + 4 * x, s.f + 4 * x, a, hsb ? w.rgb + 3 * x : nullptr);
    if (hsb && !changed)
      w.flags[x] = 0;
    any |= changed;
  }
  if (!hsb)
    return;
  if (any && mode == MERGE_BRIGHTNESS) {
    ColorRgbRowToCmyk(w.rgb, s.t, (WORD)s.width);
    for (int x = 0; x < s.width; x++)
      if (!w.flags[x])
        memcpy(s.t + 4 * x, w.copy + 4 * x, 4);
  } else if (any) {
    for (int x = 0; x < s.width; x++)
      if (w.flags[x])
        memcpy(s.t + 4 * x, w.rgb + 3 * x, 3);
  }
  GlobalUnlock(job->cmykBlock);
}
