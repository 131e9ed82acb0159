/* Photo YCC conversion by tables in 16.16 fixed point (pcdcolor.h). */
#include "pcdcolor.h"

#include <cmath>

namespace lv::pcd {
namespace {

constexpr double kLuma = 1.3584, kC1 = 2.2179, kC2 = 1.8215;
constexpr int kNeutral1 = 156, kNeutral2 = 137;

int Fixed(double v) { return (int)std::lround(v * 65536.0); }

/* One set of terms per scale: display (clipped) and whole range. */
struct Terms {
  int luma[256], blue[256], greenC1[256], greenC2[256], red[256];
  explicit Terms(double scale) {
    for (int i = 0; i < 256; i++) {
      luma[i] = Fixed(kLuma * i * scale);
      blue[i] = Fixed(kC1 * (i - kNeutral1) * scale);
      greenC1[i] = Fixed(-0.194 * kC1 * (i - kNeutral1) * scale);
      greenC2[i] = Fixed(-0.509 * kC2 * (i - kNeutral2) * scale);
      red[i] = Fixed(kC2 * (i - kNeutral2) * scale);
    }
  }
};

const Terms &Display() {
  static const Terms t(1.0);
  return t;
}

const Terms &WholeRange() {
  static const Terms t(1.0 / kLuma);
  return t;
}

uint8_t Clamp(int fixed) {
  int v = (fixed + 32768) >> 16;
  return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

/* Levels of the indexed format's channels. */
int Level(int v, int top) { return (v * top + 127) / 255; }

} // namespace

void YccToRgb(int y, int c1, int c2, bool clipWhite, uint8_t rgb[3]) {
  const Terms &t = clipWhite ? Display() : WholeRange();
  int l = t.luma[y & 255];
  rgb[0] = Clamp(l + t.red[c2 & 255]);
  rgb[1] = Clamp(l + t.greenC1[c1 & 255] + t.greenC2[c2 & 255]);
  rgb[2] = Clamp(l + t.blue[c1 & 255]);
}

uint8_t YccToGray(int y) { return Clamp(Display().luma[y & 255]); }

uint8_t RgbToIndex(const uint8_t rgb[3]) {
  return (uint8_t)(Level(rgb[0], 7) << 5 | Level(rgb[1], 7) << 2 | Level(rgb[2], 3));
}

void IndexToRgb(int index, uint8_t rgb[3]) {
  rgb[0] = (uint8_t)(((index >> 5) & 7) * 255 / 7);
  rgb[1] = (uint8_t)(((index >> 2) & 7) * 255 / 7);
  rgb[2] = (uint8_t)((index & 3) * 255 / 3);
}

} // namespace lv::pcd
