/* Motion Blur against the trail walked here: the end point from the
 * length and angle, the line's points from the pixel to it, and each
 * pixel the mean of itself and the following points inside the image,
 * combined by mode. Also the trail table and the line points. */
#include "kernfixture.h"

#include <algorithm>
#include <cmath>

namespace {

/* The trail's offsets, the pixel first. */
std::vector<std::pair<int, int>> Trail(int len, int angle) {
  const double t = angle * 0.017453293, x = len * std::cos(t), y = len * std::sin(t);
  const int dx = (int)(x >= 0 ? x + 0.5 : x - 0.5), dy = (int)(std::fabs(y) + 0.5);
  const int ex = -dx, ey = angle > 0 ? dy : -dy;
  std::vector<std::pair<int, int>> pts;
  const int major = std::max(std::abs(ex), std::abs(ey)), minor = std::min(std::abs(ex), std::abs(ey));
  const bool horizontal = std::abs(ex) >= std::abs(ey);
  int px = 0, py = 0, d = 2 * minor - major;
  for (int i = 0; i <= major; i++) {
    pts.push_back({px, py});
    if (d >= 0) {
      (horizontal ? py : px) += horizontal ? (ey < 0 ? -1 : 1) : (ex < 0 ? -1 : 1);
      d -= 2 * major;
    }
    (horizontal ? px : py) += horizontal ? (ex < 0 ? -1 : 1) : (ey < 0 ? -1 : 1);
    d += 2 * minor;
  }
  return pts;
}

int Combine(int mean, int self, int mode) { return mode == 1 ? std::max(mean, self) : mode == 2 ? std::min(mean, self) : mean; }

PlaneRef MotionRef(int len, int angle, int mode) {
  return [=](const KernPlane &p, int w, int h) {
    KernPlane out(p.size());
    auto v = [&](int x, int y) { return (int)p[(size_t)y * w + x]; };
    const auto pts = Trail(len, angle);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int sum = 0, k = 0;
        if (angle == 0 || angle == 180 || angle == -180) {
          const int a = angle == 0 ? std::max(0, x - len + 1) : x, b = angle == 0 ? x : std::min(w - 1, x + len - 1);
          for (int i = a; i <= b; i++)
            sum += v(i, y), k++;
        } else if (angle < 0 && y == 0) {
          sum = v(x, y), k = 1;
        } else {
          size_t usable = 1;
          while (usable < pts.size() && y + pts[usable].second >= 0 && y + pts[usable].second < h)
            usable++;
          sum = v(x, y), k = 1;
          for (size_t i = 1; i < usable; i++) {
            const int col = x + pts[i].first;
            if (col < 0 || col >= w)
              break;
            sum += v(col, y + pts[i].second), k++;
          }
        }
        out[(size_t)y * w + x] = (BYTE)Combine(sum / k, v(x, y), mode);
      }
    return out;
  };
}

using Motion = KernTest;

TEST_F(Motion, EqualsItsTrailAtEveryAngleLengthAndMode) {
  for (short angle : {0, 1, 10, 30, 45, 90, 135, 179, 180, -180, -1, -30, -45, -90, -135})
    for (short len : {2, 5, 50})
      for (short mode : {0, 1, 2})
        ExpectPlanes(("angle " + std::to_string(angle) + " length " + std::to_string(len) + " mode " +
                      std::to_string(mode))
                         .c_str(),
                     [=] { return FilterMotionBlur(len, angle, mode); }, MotionRef(len, angle, mode));
}

TEST_F(Motion, TheTrailTable) {
  struct Case {
    int angle, ex, ey, count;
  } cases[] = {{10, -5, 1, 6}, {30, -4, 3, 5}, {45, -4, 4, 5}, {90, 0, 5, 6}, {135, 4, 4, 5}, {1, -5, 0, 6}};
  for (const Case &c : cases) {
    const auto pts = Trail(5, c.angle);
    EXPECT_EQ((int)pts.size(), c.count) << c.angle;
    EXPECT_EQ(pts.back(), std::make_pair(c.ex, c.ey)) << c.angle;
    short got[64];
    EXPECT_EQ(FilterLinePoints(0, 0, (short)c.ex, (short)c.ey, got), c.count) << c.angle;
    for (int i = 0; i < c.count; i++)
      EXPECT_EQ(std::make_pair((int)got[2 * i], (int)got[2 * i + 1]), pts[i]) << c.angle << " point " << i;
  }
  /* Angle 0 averages five pixels, angle 1 six: a white pixel at x = 2 of
   * a black row reaches x = 6 (51) and x = 7 (42) respectively. */
  KernImage row{12, 1, 1, KernPlane(12, 0)};
  row.At(2, 0, 0) = 255;
  KernImage a0 = Run(row, KIND_GRAY, [] { return FilterMotionBlur(5, 0, 0); });
  KernImage a1 = Run(row, KIND_GRAY, [] { return FilterMotionBlur(5, 1, 0); });
  EXPECT_EQ(a0.At(6, 0, 0), 51);
  EXPECT_EQ(a0.At(7, 0, 0), 0);
  EXPECT_EQ(a1.At(7, 0, 0), 42);
}

} // namespace
