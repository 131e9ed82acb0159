/* The per-pixel similarity tests: table lookups on the current source row
 * (the HSB family converts the pixel first). */
#include "wandint.h"

#include "color.h"

// These tests tell whether pixel x of the current row matches the sample, nonzero meaning yes.
// Apart from this one, which compares with the seed value, they read tables that
// WandBuildMembership must have filled, and WandState.src must point to a row.
short WandTestEqual(short x) { return WandState.src[x] == WandState.seedValue; }

short WandTestChannel(short x) {
  const WANDSTATE &s = WandState;
  return s.membership[s.src[x * s.bytesPerPixel + s.channel]];
}

short WandTestRgb(short x) {
  const WANDSTATE &s = WandState;
  const BYTE FAR *p = s.src + x * s.bytesPerPixel;
  const BYTE FAR *m = s.membership;
  return m[p[0]] && m[256 + p[1]] && m[512 + p[2]];
}

short WandTestHsb(short x) {
  const WANDSTATE &s = WandState;
  const BYTE FAR *p = s.src + x * s.bytesPerPixel;
  const BYTE FAR *m = s.membership;
  HSBPIXEL hsb;
  ColorRgbToHsbScaled(p, &hsb, 100);
  // Greys are judged here too, since saturation alone decides and no hue is needed.
  if (WandSettings.colorComparedBy == WAND_CMP_SAT)
    return m[WAND_T_SAT + hsb.sat];
  if (WandSettings.colorComparedBy == WAND_CMP_BRI)
    return m[WAND_T_BRI + hsb.bri];
  // Must match how the sample was marked: colours without hue are found by their red byte.
  if (hsb.hue == 0x7FFF)
    return m[WAND_T_GRAY + p[0]];
  return m[WAND_T_HUE + hsb.hue] && m[WAND_T_SAT + hsb.sat] && m[WAND_T_BRI + hsb.bri];
}

short WandTestCmyk(short x) {
  const BYTE FAR *p = WandState.src + x * 4;
  const BYTE FAR *m = WandState.membership;
  return m[p[0]] && m[256 + p[1]] && m[512 + p[2]] && m[768 + p[3]];
}

// Reads the answer WandBuildMembership stored for the palette entry.
short WandTestPalette(short x) { return WandState.palette[WandState.src[x] * 4 + 3]; }
