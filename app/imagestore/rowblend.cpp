/* Masked colour blends of the painting tools. Pixels whose mask is 0 are
 * skipped; the row pointers still advance past them. */
#include "rowhsb.h"

/* The source byte scaled by the coverage; full coverage keeps it whole. */
static int Scaled(int s, int m) { return m == 255 ? s : s * m / 255; }

static BYTE Clamp(int v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

/* One pass of a per-channel blend over channels-byte pixels. */
template <int Channels, typename Op>
static void BlendChannels(ROWMASKARGS *a, WORD count, Op op) {
  for (WORD i = 0; i < count; i++, a->dst += Channels, a->src += Channels, a->mask++) {
    int m = *a->mask;
    if (m == 0)
      continue;
    for (int k = 0; k < Channels; k++)
      a->dst[k] = Clamp(op(a->dst[k], Scaled(a->src[k], m), m));
  }
}

void RowSubColorMasked(ROWMASKARGS *a, WORD count) {
  BlendChannels<3>(a, count, [](int d, int s, int) { return d - s; });
}

void RowAddColorMasked(ROWMASKARGS *a, WORD count) {
  BlendChannels<3>(a, count, [](int d, int s, int) { return d + s; });
}

void RowSubColorMaskedCmyk(ROWMASKARGS *a, WORD count) {
  BlendChannels<4>(a, count, [](int d, int s, int m) { return d + m - s; });
}

void RowAddColorMaskedCmyk(ROWMASKARGS *a, WORD count) {
  BlendChannels<4>(a, count, [](int d, int s, int m) { return d + s - m; });
}

/* One pixel of an HSB blend: the source colour's part put into the
 * pixel's HSB, then mixed with the old pixel by m / 255. A gray keeps its
 * gray in the hue modes. */
static void BlendHsbPixel(ROWMASKARGS *a, LPBYTE px, int m, short mode) {
  RowPixelToHsb(&a->dstHsb, px);
  if (mode == HSB_MODE_BRIGHTNESS) {
    a->dstHsb.bri = a->srcHsb.bri;
  } else {
    if (a->dstHsb.sat == 0)
      return;
    a->dstHsb.hue = a->srcHsb.hue;
    if (mode == HSB_MODE_HUESAT)
      a->dstHsb.sat = a->srcHsb.sat;
  }
  RowPixelFromHsb(a->result, &a->dstHsb);
  for (int k = 0; k < 3; k++)
    px[k] = (BYTE)((a->result[k] * m + px[k] * (255 - m)) / 255);
}

void RowBlendHsbMasked(ROWMASKARGS *a, WORD count, short mode) {
  for (WORD i = 0; i < count; i++, a->dst += 3, a->mask++)
    if (*a->mask)
      BlendHsbPixel(a, a->dst, *a->mask, mode);
}

void RowBlendHsbMaskedSrc(ROWMASKARGS *a, WORD count, short mode, LPBYTE row) {
  for (WORD i = 0; i < count; i++, row += 3, a->mask++)
    if (*a->mask)
      BlendHsbPixel(a, row, *a->mask, mode);
}
