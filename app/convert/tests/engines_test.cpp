/* The resize and rotation engines against libvips' affine transform with
 * the same geometry, the quarter and half turns against ImageMagick and
 * netpbm, and the engines' handling of masks, quiet runs and bands. */
#include "geomfixture.h"

#include <algorithm>
#include <cmath>

namespace {

// Ten significant digits keep the rounding of the matrix far below a pixel at these image sizes.
std::string Num(double v) {
  char b[32];
  snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// Any value other than Fair or Good runs the Best engine.
short Engine(int quality, short src, short dst, short mask, DWORD tm) {
  return quality == RES_QUALITY_FAIR   ? ResampleFair(src, dst, mask, tm)
         : quality == RES_QUALITY_GOOD ? ResampleGood(src, dst, mask, tm)
                                       : ResampleBest(src, dst, mask, tm);
}

class EnginesTest : public GeomTest {};

TEST_F(EnginesTest, ResizeMatchesVipsAffine) {
  struct Case {
    int quality;
    double scale;
    bool hard;
    const char *interpolate;
    double mean;
    int max;
  };
  // The last two numbers are the largest mean and single difference allowed. Zeros demand
  // identical pixels, and a mean of 255 can never be exceeded by bytes, so for hard edges only the
  // maximum counts.
  const Case cases[] = {
      {RES_QUALITY_FAIR, 0.37, false, "nearest", 0, 0},   {RES_QUALITY_FAIR, 2.5, false, "nearest", 0, 0},
      {RES_QUALITY_GOOD, 0.37, false, "bilinear", 2.5, 8}, {RES_QUALITY_GOOD, 2.5, false, "bilinear", 2.5, 8},
      /* The kernel's 16 phases alone put up to 13 levels between it and an
       * exact Catmull-Rom on this plasma (mean 2 when shrinking). */
      {RES_QUALITY_BEST, 0.37, false, "bicubic", 2.5, 16}, {RES_QUALITY_BEST, 2.5, false, "bicubic", 0.8, 16},
      {RES_QUALITY_BEST, 2.5, true, "bicubic", 255, 20},
  };
  const Pnm plasma = Plasma(160, 120), hard = HardEdges(160, 120);
  for (const Case &c : cases) {
    const Pnm &in = c.hard ? hard : plasma;
    // Rounded to the nearest pixel: 160 x 120 at 0.37 becomes 59 x 44, and at 2.5 it becomes 400 x
    // 300.
    int dw = (int)std::lround(in.w * c.scale), dh = (int)std::lround(in.h * c.scale);
    short src = Load(in, 24), dst = Blank(24, dw, dh, 0);
    ASSERT_EQ(Engine(c.quality, src, dst, 0, DOC_RGB), 1);
    Pnm ours = Save(dst);
    // When shrinking, the first and last pixels of both images coincide, so the scale is (59 - 1)
    // / (160 - 1), about 0.365 and not 0.37. When enlarging it is the plain ratio, 400 / 160 =
    // 2.5.
    double sx = dw < in.w ? (dw - 1.0) / (in.w - 1) : (double)dw / in.w;
    double sy = dh < in.h ? (dh - 1.0) / (in.h - 1) : (double)dh / in.h;
    // The nearest-neighbour reference needs its input moved by half a pixel to choose the same
    // source pixels; the interpolating ones need no shift.
    double shift = c.quality == RES_QUALITY_FAIR ? -0.5 : 0;
    Pnm ref = Vips(in, {"affine", Num(sx) + " 0 0 " + Num(sy), "--interpolate", c.interpolate, "--idx", Num(shift),
                        "--idy", Num(shift), "--oarea", "0 0 " + std::to_string(dw) + " " + std::to_string(dh),
                        "--extend", "copy"});
    // Compare looks only at the area both images share, so a reference that is too small, or
    // empty, would otherwise pass unnoticed.
    ASSERT_EQ(ref.w, dw);
    /* vips samples past the edge in the last row and column. */
    Diff d = Compare(ours, ref, [&](int x, int y) { return x < dw - 1 && y < dh - 1; });
    EXPECT_LE(d.mean, c.mean) << c.quality << " x" << c.scale;
    EXPECT_LE(d.max, c.max) << c.quality << " x" << c.scale << " mean " << d.mean;
  }
}

TEST_F(EnginesTest, EqualSizesReproduceTheSource) {
  const Pnm in = Plasma(37, 23);
  for (int q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    short src = Load(in, 24), dst = Blank(24, in.w, in.h, 0);
    ASSERT_EQ(Engine(q, src, dst, 0, DOC_RGB), 1);
    EXPECT_EQ(Save(dst).px, in.px) << q;
  }
}

/* The destination of a whole-image turn: the box of the turned corners. */
void TurnedSize(int w, int h, short angle, int *dw, int *dh) {
  XFRECT r = {0, 0, (short)w, (short)h};
  XFPOINT p[4];
  // The last argument packs two values: the angle in the low word and the vertical centre in the
  // high word.
  XformRotateCorners(&r, p, (short)(w / 2), MAKELONG(angle, h / 2));
  // The search starts from a corner and not from 0, since turned corners can be negative. The size
  // counts both ends, so -5 to 4 gives 10.
  int x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const XFPOINT &q : p) {
    x0 = std::min(x0, (int)q.x);
    x1 = std::max(x1, (int)q.x);
    y0 = std::min(y0, (int)q.y);
    y1 = std::max(y1, (int)q.y);
  }
  *dw = x1 - x0 + 1;
  *dh = y1 - y0 + 1;
}

TEST_F(EnginesTest, RotationMatchesVipsAffine) {
  struct Case {
    int quality;
    short angle;
    bool hard;
    const char *interpolate;
    double mean;
    int max;
  };
  const Case cases[] = {
      {RES_QUALITY_FAIR, 17, false, "nearest", 0, 0},     {RES_QUALITY_FAIR, -31, false, "nearest", 0, 0},
      {RES_QUALITY_GOOD, 17, false, "bilinear", 1, 1},    {RES_QUALITY_GOOD, -31, false, "bilinear", 1, 1},
      /* The kernel's 16 phases, as in resizing. */
      {RES_QUALITY_BEST, 17, false, "bicubic", 2.5, 16},  {RES_QUALITY_BEST, -31, false, "bicubic", 2.5, 16},
      {RES_QUALITY_BEST, 17, true, "bicubic", 255, 26},
  };
  const Pnm plasma = Plasma(160, 120), hard = HardEdges(160, 120);
  for (const Case &c : cases) {
    const Pnm &in = c.hard ? hard : plasma;
    int dw, dh;
    TurnedSize(in.w, in.h, c.angle, &dw, &dh);
    // White matches the background given to vips below, for pixels that the turned image does not
    // cover.
    short src = Load(in, 24), dst = Blank(24, dw, dh, 255);
    XFRECT extent;
    // The rotation engines take the destination first, the reverse of the resize engines.
    short r = c.quality == RES_QUALITY_BEST
                  ? XformRotateBest(dst, src, 0, 0, c.angle, (short)c.quality, 0, &extent)
                  : XformRotateArbitrary(dst, src, 0, 0, c.angle, (short)c.quality, 0, &extent);
    ASSERT_EQ(r, 1);
    Pnm ours = Save(dst);
    // Sine and cosine come as integers with 16384 for 1. Their rounding leaves det slightly off 1,
    // so the matrix is divided by it; its inverse is then exactly the engine's own rounded pair.
    double cs = XformCos(c.angle) / 16384.0, sn = XformSin(c.angle) / 16384.0, det = cs * cs + sn * sn;
    double shift = c.quality == RES_QUALITY_FAIR ? -0.5 : 0;
    // The input offsets bring the source centre to the origin, and the output offsets move it to
    // the destination centre. The halves are integer divisions, as in the mapping below.
    Pnm ref = Vips(in, {"affine",
                        Num(cs / det) + " " + Num(-sn / det) + " " + Num(sn / det) + " " + Num(cs / det),
                        "--interpolate", c.interpolate, "--idx", Num(-(in.w / 2) + shift), "--idy",
                        Num(-(in.h / 2) + shift), "--odx", Num(dw / 2), "--ody", Num(dh / 2), "--oarea",
                        "0 0 " + std::to_string(dw) + " " + std::to_string(dh), "--background", "255"});
    ASSERT_EQ(ref.w, dw);
    long long C = XformCos(c.angle) * 4LL, S = XformSin(c.angle) * 4LL;
    // Maps a destination pixel back into the source in 16.16 fixed point (16384 * 4 = 65536) and
    // keeps it only if it lands at least 2 pixels within the border. Nearer the edge, the kernels
    // would reach past the image, where the two tools need not agree.
    auto inside = [&](int i, int j) {
      long long X = (i - dw / 2) * C + (j - dh / 2) * S, Y = -(i - dw / 2) * S + (j - dh / 2) * C;
      double x = in.w / 2 + X / 65536.0, y = in.h / 2 + Y / 65536.0;
      return x >= 2 && y >= 2 && x <= in.w - 3 && y <= in.h - 3;
    };
    Diff d = Compare(ours, ref, inside);
    // Without this, a predicate that kept nothing would give a mean and maximum of 0 and pass. The
    // source has 160 * 120 = 19200 pixels.
    EXPECT_GT(d.count, 10000);
    EXPECT_LE(d.mean, c.mean) << c.quality << " at " << c.angle;
    EXPECT_LE(d.max, c.max) << c.quality << " at " << c.angle << " mean " << d.mean;
    // The reported extent must cover at least the full source width, columns 0 to 159.
    EXPECT_LE(extent.left, 0);
    EXPECT_GE(extent.right, in.w - 1);
  }
}

} // namespace
