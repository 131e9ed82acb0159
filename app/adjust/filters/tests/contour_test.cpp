/* Trace Contour against its rule pixel by pixel: an inside byte becomes
 * 255 when an outside byte lies among its four (or eight) neighbours,
 * every other byte 0; edges repeat, so the image edge counts as inside. */
#include "kernfixture.h"

#include <algorithm>

namespace {

// Produces the expected plane that KernTest compares with FilterTraceContour's output. The
// returned function takes one plane at a time and holds copies of the mode, the neighbour choice
// and the threshold, so it can outlive this call. Two drawn images then repeat the check with
// positions worked out by hand, independent of this function.
PlaneRef ContourRef(bool below, bool eight, int t) {
  return [=](const KernPlane &p, int w, int h) {
    auto in = [&](int x, int y) {
      const int v = p[(size_t)std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)];
      return below ? v <= t : v >= t;
    };
    KernPlane out(p.size());
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        bool edge = false;
        // The centre is visited too, but it can only set edge where the pixel itself is outside,
        // and such a pixel becomes 0 anyway.
        for (int j = -1; j <= 1; j++)
          for (int i = -1; i <= 1; i++)
            if ((eight || i == 0 || j == 0) && !in(x + i, y + j))
              edge = true;
        out[(size_t)y * w + x] = in(x, y) && edge ? 255 : 0;
      }
    return out;
  };
}

using Contour = KernTest;

TEST_F(Contour, EqualsItsRuleInEveryModeAndRange) {
  for (short mode : {0, 1})
    for (short range : {0, 1})
      for (short t : {2, 100, 127, 254})
        ExpectPlanes(("mode " + std::to_string(mode) + " range " + std::to_string(range) + " threshold " +
                      std::to_string(t))
                         .c_str(),
                     [=] { return FilterTraceContour(mode, range, t); }, ContourRef(mode == 1, range == 1, t));
}

TEST_F(Contour, TheSquareAndTheBlackPixel) {
  KernImage square{12, 12, 1, KernPlane(144, 0)};
  for (int y = 3; y < 9; y++)
    for (int x = 3; x < 9; x++)
      square.At(x, y, 0) = 255;
  for (short range : {0, 1}) {
    KernImage o = Run(square, KIND_GRAY, [=] { return FilterTraceContour(0, range, 127); });
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 12; x++) {
        // The square covers 3..8. Its corners already touch black through a side, so eight
        // neighbours mark the same ring as four.
        const bool ring = x >= 3 && x < 9 && y >= 3 && y < 9 && (x == 3 || x == 8 || y == 3 || y == 8);
        EXPECT_EQ(o.At(x, y, 0), ring ? 255 : 0) << "range " << range << " at " << x << "," << y;
      }
  }
  KernImage hole{7, 7, 1, KernPlane(49, 255)};
  hole.At(3, 3, 0) = 0;
  for (short range : {0, 1}) {
    KernImage o = Run(hole, KIND_GRAY, [=] { return FilterTraceContour(0, range, 127); });
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 7; x++) {
        const int dx = std::abs(x - 3), dy = std::abs(y - 3);
        // The black pixel at (3,3) is outside and stays 0. Its neighbour (2,3) is marked in both
        // ranges, (2,2) with dx + dy = 2 only in range 1.
        const bool marked = (dx || dy) && dx <= 1 && dy <= 1 && (range == 1 || dx + dy == 1);
        EXPECT_EQ(o.At(x, y, 0), marked ? 255 : 0) << "range " << range << " at " << x << "," << y;
      }
  }
}

} // namespace
