/* Mosaic against its cells taken one by one: X unit by Y unit from the
 * top-left corner, the last column and band of cells taking what remains,
 * each the truncated mean of its own pixels. */
#include "kernfixture.h"

#include <algorithm>

namespace {

PlaneRef MosaicRef(int ux, int uy) {
  return [=](const KernPlane &p, int w, int h) {
    KernPlane out(p.size());
    for (int y0 = 0; y0 < h; y0 += uy)
      for (int x0 = 0; x0 < w; x0 += ux) {
        const int x1 = std::min(w, x0 + ux), y1 = std::min(h, y0 + uy);
        int sum = 0;
        for (int y = y0; y < y1; y++)
          for (int x = x0; x < x1; x++)
            sum += p[(size_t)y * w + x];
        for (int y = y0; y < y1; y++)
          for (int x = x0; x < x1; x++)
            out[(size_t)y * w + x] = (BYTE)(sum / ((x1 - x0) * (y1 - y0)));
      }
    return out;
  };
}

using Mosaic = KernTest;

TEST_F(Mosaic, EqualsItsCells) {
  for (auto [x, y] : {std::pair{2, 2}, {3, 4}, {4, 3}, {5, 5}, {50, 50}, {2, 50}}) {
    const short ux = (short)x, uy = (short)y;
    ExpectPlanes(("units " + std::to_string(ux) + " x " + std::to_string(uy)).c_str(),
                 [=] { return FilterMosaic(ux, uy); }, MosaicRef(ux, uy));
  }
}

TEST_F(Mosaic, TwelveBySevenInFiveByFive) {
  KernImage im = KernFixture(KIND_GRAY, 12, 7, 3);
  KernImage o = Run(im, KIND_GRAY, [] { return FilterMosaic(5, 5); });
  /* Six cells: 5 x 5, 5 x 5, 2 x 5 above, 5 x 2, 5 x 2, 2 x 2 below. */
  for (auto [x0, y0, cw, ch] : {std::tuple{0, 0, 5, 5}, {5, 0, 5, 5}, {10, 0, 2, 5}, {0, 5, 5, 2}, {5, 5, 5, 2},
                                {10, 5, 2, 2}}) {
    int sum = 0;
    for (int y = y0; y < y0 + ch; y++)
      for (int x = x0; x < x0 + cw; x++)
        sum += im.At(x, y, 0);
    for (int y = y0; y < y0 + ch; y++)
      for (int x = x0; x < x0 + cw; x++)
        EXPECT_EQ(o.At(x, y, 0), sum / (cw * ch)) << "cell at " << x0 << "," << y0;
  }
}

} // namespace
