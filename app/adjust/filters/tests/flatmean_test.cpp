/* Despeckle against its rule taken pixel by pixel: the gradient of the
 * 3 x 3 neighbourhood below the strength's threshold gives the mean of
 * the 3 x 3 or 5 x 5 neighbourhood, edge rows and columns repeated. */
#include "kernfixture.h"

#include <algorithm>

namespace {

// The strength picks both the threshold and the window: 3 x 3 for 1 and 2, 5 x 5 from 3 up. It
// indexes the table less one, so it must lie in 1 to 5. The lambda captures by value because it
// runs after this function has returned.
PlaneRef DespeckleRef(int strength) {
  const int thresholds[] = {180, 300, 180, 300, 420};
  const int threshold = thresholds[strength - 1], size = strength <= 2 ? 3 : 5;
  return [=](const KernPlane &p, int w, int h) {
    auto v = [&](int x, int y) { return (int)p[(size_t)std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
    KernPlane out(p.size());
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int g = 2 * std::abs(v(x, y - 1) - v(x, y + 1)) + std::abs(v(x - 1, y - 1) - v(x + 1, y + 1)) +
                      std::abs(v(x + 1, y - 1) - v(x - 1, y + 1)) + 2 * std::abs(v(x - 1, y) - v(x + 1, y));
        int r = v(x, y);
        if (g < threshold) {
          int sum = 0;
          // Division truncates towards zero, so the window runs from -1 to 1 or from -2 to 2,
          // centred on the pixel.
          for (int j = -size / 2; j <= size / 2; j++)
            for (int i = -size / 2; i <= size / 2; i++)
              sum += v(x + i, y + j);
          r = sum / (size * size);
        }
        out[(size_t)y * w + x] = (BYTE)r;
      }
    return out;
  };
}

using Despeckle = KernTest;

TEST_F(Despeckle, EqualsItsRuleAtEveryStrength) {
  for (short st = 1; st <= 5; st++)
    ExpectPlanes(("strength " + std::to_string(st)).c_str(), [=] { return FilterDespeckle(st); }, DespeckleRef(st));
}

TEST_F(Despeckle, TheSinglePixel) {
  // The dot's own gradient is 0, so it becomes 255 / 9 = 28 or 255 / 25 = 10. Beside it the
  // gradient is 2 * 255 = 510, above every threshold, so 0 stays. Diagonally it is 255, which
  // passes 300 and 420 but not 180. Two away it is 0, yet only the 5 x 5 window reaches the dot.
  struct Case {
    short strength;
    int centre, side, diagonal, two; /* the pixel, beside it, diagonal, two away */
  } cases[] = {{1, 28, 0, 0, 0}, {2, 28, 0, 28, 0}, {3, 10, 0, 0, 10}, {4, 10, 0, 10, 10}, {5, 10, 0, 10, 10}};
  KernImage dot{11, 11, 1, KernPlane(121, 0)};
  dot.At(5, 5, 0) = 255;
  for (const Case &c : cases) {
    KernImage o = Run(dot, KIND_GRAY, [&] { return FilterDespeckle(c.strength); });
    EXPECT_EQ(o.At(5, 5, 0), c.centre) << "strength " << c.strength;
    EXPECT_EQ(o.At(5, 4, 0), c.side) << "strength " << c.strength;
    EXPECT_EQ(o.At(6, 5, 0), c.side) << "strength " << c.strength;
    EXPECT_EQ(o.At(6, 6, 0), c.diagonal) << "strength " << c.strength;
    EXPECT_EQ(o.At(7, 5, 0), c.two) << "strength " << c.strength;
  }
}

} // namespace
