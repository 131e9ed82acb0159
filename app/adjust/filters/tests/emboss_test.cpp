/* Emboss against its rule pixel by pixel: the coating shifted by the
 * difference of the samples P (b towards the light) and M (c away from
 * it), summed over the channels and divided by their number for RGB and
 * CMYK, per byte for one channel; edges repeat. */
#include "kernfixture.h"

#include "color.h"

#include <algorithm>

namespace {

/* P and M offsets (column, row) for light direction d at depth. */
void Samples(int d, int depth, int o[4]) {
  const int b = (depth + 1) / 2, c = depth - b;
  const int table[8][4] = {{0, -b, 0, c},  {c, -b, -b, c}, {c, 0, -b, 0},  {c, c, -b, -b},
                           {0, c, 0, -b},  {-b, c, c, -b}, {-b, 0, c, 0},  {-b, -b, c, c}};
  std::copy(table[d], table[d] + 4, o);
}

KernImage EmbossRef(const KernImage &src, KernKind kind, const BYTE *coat, int d, int depth) {
  int o[4];
  Samples(d, depth, o);
  KernImage out = src;
  const bool one = kind == KIND_GRAY || kind == KIND_GREEN;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) {
      auto px = [&](int dx, int dy, int c) {
        return (int)src.At(std::clamp(x + dx, 0, src.w - 1), std::clamp(y + dy, 0, src.h - 1), c);
      };
      if (one) {
        const int c = kind == KIND_GREEN ? 1 : 0;
        out.At(x, y, c) = (BYTE)std::clamp(coat[0] + px(o[0], o[1], c) - px(o[2], o[3], c), 0, 255);
        continue;
      }
      int diff = 0;
      for (int c = 0; c < src.bpp; c++)
        diff += px(o[0], o[1], c) - px(o[2], o[3], c);
      for (int c = 0; c < src.bpp; c++)
        out.At(x, y, c) = (BYTE)std::clamp(coat[c] + diff / src.bpp, 0, 255);
    }
  return out;
}

using Emboss = KernTest;

TEST_F(Emboss, EqualsItsRuleForEveryLightDepthAndCoating) {
  ColorAccessFgBg(COLOR_SET_FG_RGB, 200, 40, 90, 0);
  ColorAccessFgBg(COLOR_SET_BG_RGB, 10, 250, 120, 0);
  for (short coating = 0; coating < 3; coating++)
    for (const KernCase &k : KernCases()) {
      BYTE coat[4] = {128, 128, 128, 128};
      if (coating < 2) {
        const BOOL fg = coating == 0;
        if (k.kind == KIND_RGB)
          ColorAccessFgBg(fg ? COLOR_GET_FG_BYTES : COLOR_GET_BG_BYTES, 0, 0, 0, (LPARAM)coat);
        else if (k.kind == KIND_CMYK)
          ColorAccessFgBg(fg ? COLOR_GET_FG_CMYK : COLOR_GET_BG_CMYK, 0, 0, 0, (LPARAM)coat);
        else
          coat[0] = ColorGrayOf(fg ? ColorState.fg : ColorState.bg);
      }
      KernImage src = KernFixture(k.kind, k.w, k.h);
      for (short d = 0; d < 8; d++)
        for (short depth = 1; depth <= 5; depth++)
          EXPECT_EQ(FirstDifference(Run(src, k.kind, [=] { return FilterEmboss(coating, d, depth); }),
                                    EmbossRef(src, k.kind, coat, d, depth)),
                    "")
              << CaseName(k) << " coating " << coating << " light " << d << " depth " << depth;
    }
}

TEST_F(Emboss, TheStepLitFromEitherSide) {
  KernImage step{8, 3, 3, std::vector<BYTE>(72, 0)};
  for (int y = 0; y < 3; y++)
    for (int x = 4; x < 8; x++)
      for (int c = 0; c < 3; c++)
        step.At(x, y, c) = 255;
  for (auto [light, beside] : {std::pair{6, 0}, {2, 255}}) {
    KernImage o = Run(step, KIND_RGB, [light = light] { return FilterEmboss(2, (short)light, 2); });
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 8; x++)
        EXPECT_EQ(o.At(x, y, 1), x == 3 || x == 4 ? beside : 128) << "light " << light << " at " << x;
  }
}

} // namespace
