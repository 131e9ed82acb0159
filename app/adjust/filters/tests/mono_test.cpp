/* Monochrome: the luminance (38 R + 75 G + 15 B) / 128 as gray, or with
 * the tint colour's hue and saturation; CMYK through RGB and back. */
#include "kernfixture.h"

#include "cmstable.h"
#include "color.h"
#include "rowhsb.h"

namespace {

// tint 0 gives plain gray, 1 the foreground colour and 2 the background colour. The source must
// have 3 or 4 bytes per pixel, as anything but 4 is read as RGB.
KernImage MonoRef(const KernImage &src, int tint) {
  HSBPIXEL color{};
  if (tint) {
    BYTE rgb[3];
    ColorAccessFgBg(tint == 1 ? COLOR_GET_FG_BYTES : COLOR_GET_BG_BYTES, 0, 0, 0, (LPARAM)rgb);
    RowRgbToHsb(&color, rgb, 1);
  }
  KernImage out = src;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) {
      BYTE rgb[3];
      if (src.bpp == 4)
        ColorCmykRowToRgb(&src.px[((size_t)y * src.w + x) * 4], rgb, 1);
      else
        std::copy(&src.px[((size_t)y * src.w + x) * 3], &src.px[((size_t)y * src.w + x) * 3 + 3], rgb);
      // The weights add up to 128, so white stays 255 and the sum needs no clamping.
      const BYTE g = (BYTE)((38 * rgb[0] + 75 * rgb[1] + 15 * rgb[2]) / 128);
      rgb[0] = rgb[1] = rgb[2] = g;
      if (tint) {
        // Works on a copy, so the tint's hue and saturation serve every pixel while the brightness
        // is replaced by the luminance.
        HSBPIXEL p = color;
        p.bri = g;
        RowHsbToRgb(rgb, &p, 1);
      }
      if (src.bpp == 4)
        ColorRgbRowToCmyk(rgb, &out.px[((size_t)y * src.w + x) * 4], 1);
      else
        std::copy(rgb, rgb + 3, &out.px[((size_t)y * src.w + x) * 3]);
    }
  return out;
}

using Mono = KernTest;

TEST_F(Mono, EqualsTheLuminanceInEveryTint) {
  // Two clearly different colours, so that mixing up foreground and background would show.
  ColorAccessFgBg(COLOR_SET_FG_RGB, 200, 40, 90, 0);
  ColorAccessFgBg(COLOR_SET_BG_RGB, 10, 250, 120, 0);
  for (short tint : {0, 1, 2})
    for (const KernCase &c : KernCases()) {
      if (c.kind != KIND_RGB && c.kind != KIND_CMYK)
        continue;
      KernImage src = KernFixture(c.kind, c.w, c.h);
      EXPECT_EQ(FirstDifference(Run(src, c.kind, [=] { return FilterMonochrome(tint); }), MonoRef(src, tint)), "")
          << "tint " << tint << " on " << CaseName(c);
    }
}

TEST_F(Mono, PrimariesAndAGrayTint) {
  KernImage prim{4, 1, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}};
  KernImage o = Run(prim, KIND_RGB, [] { return FilterMonochrome(0); });
  // Truncated, red gives 38 * 255 / 128 = 75, green 149 and blue 29.
  EXPECT_EQ(o.px, (std::vector<BYTE>{75, 75, 75, 149, 149, 149, 29, 29, 29, 255, 255, 255}));
  // A gray tint has no saturation, so only the luminance is left and the result must equal tint 0.
  ColorAccessFgBg(COLOR_SET_FG_RGB, 90, 90, 90, 0);
  KernImage src = KernFixture(KIND_RGB, 31, 17);
  EXPECT_EQ(Run(src, KIND_RGB, [] { return FilterMonochrome(1); }), Run(src, KIND_RGB, [] { return FilterMonochrome(0); }));
}

} // namespace
