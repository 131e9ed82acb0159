/* The soft-tip generator: a Gaussian profile tuned by brush size and
 * softness (and the smudge tool's soft edge), laid out as an ellipse or
 * as four triangles cut by the rectangle's diagonals, then divided or
 * hardened by kind; kept in a one-entry cache keyed on the builder's
 * arguments. Values are computed in floating point and truncated to
 * bytes. */
#include "stroke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr WORD kShapeLock = 0x8000;
constexpr WORD kCustom = 7;
constexpr double kPi = 3.14159265358979323846;

// Limits to 0..255 and drops the fraction, so 8.75 is stored as 8.
BYTE ToByte(double v) { return (BYTE)(v <= 0 ? 0 : v >= 255 ? 255 : (int)v); }

BOOL Elliptical(WORD shape) { return shape == 1 || shape == 5; }

/* The Gaussian profile of a tip whose shorter side is P. */
struct Profile {
  // T is the peak, f the width of the Gaussian, N the level where the bell gives way to a straight
  // tail, t the value at the tail's outer end. X is the last whole-pixel distance still on the
  // bell, V and W are the half-axes, and each has its own tail slope.
  double T, f, t, N, X, slopeW, slopeH, V, W;
  int P;
  // The factors cancel to T * exp(-(s/f)^2 / 2), rounded and at least 1. With T = 166 the centre
  // gives 166 and s = f gives 101.
  double G(double s) const {
    const double Tp = T * f / 0.3989423;
    double g = std::floor(Tp * 0.3989423 * std::exp(-0.5 * (s / f) * (s / f)) / f + 0.5);
    return g < 1 ? 1 : g;
  }
};

// J is the softness. The peak falls in a straight line from 166 at J = 0 to a at J = 100; for P =
// 24 and J = 50, a is 60 and T is 113.
Profile MakeProfile(short w, short h, double J) {
  Profile p{};
  const int P = std::min(w, h);
  p.P = P;
  double a;
  if (P < 20)
    a = (std::trunc(0.1 * P) + 1) * 10 + 0.2 * J;
  else
    a = P < 30 ? 60 : P < 40 ? 70 : P < 50 ? 80 : P < 60 ? 87 : 90;
  p.T = 166 - 0.01 * J * (166 - a);
  if (P < 20) {
    p.f = J <= 0 ? 25 : 25 - 0.05 * J;
  } else {
    // Each row holds the first and last side of a band, then the ends between which Q and S are
    // interpolated by P. The width f equals S at J = 1 and Q at J = 100. For P = 24, S is 28.4 +
    // 3.6 * 4 / 9 = 30.
    static const double kBands[6][6] = {{20, 29, 29, 22, 28.4, 32}, {30, 39, 27.5, 22.5, 32.5, 29.5},
                                        {40, 49, 25, 21, 33, 31},   {50, 59, 23, 21, 33, 31},
                                        {60, 69, 24, 22, 34, 32},   {70, 80, 25, 23, 35, 33}};
    const int band = P >= 70 ? 5 : (P - 20) / 10;
    const double *b = kBands[band];
    const double v = b[0], w0 = b[1], g = b[2], A = b[3], B = b[4], u = b[5];
    const double S = B + (u - B) * (P - v) / (w0 - v), Q = g + (A - g) * (P - v) / (w0 - v);
    p.f = (100 * S - Q + J * (Q - S)) / 99;
  }
  if (P < 20)
    p.t = J <= 50 ? 5.0 : 9 - 0.08 * J;
  else if (P < 30)
    p.t = J <= 50 ? 7.5 : 10 - 0.05 * J;
  else if (P < 40)
    p.t = J <= 50 ? 10 - 0.05 * J : 7.5;
  else
    p.t = P < 60 ? 5.0 : P < 70 ? 3.5 : 3.0;
  if (P < 20)
    p.N = 20 - 0.1 * J;
  else if (P < 30)
    p.N = 10 + 0.05 * J;
  else if (P < 40)
    p.N = J > 50 ? 25 - 0.1 * J : 20;
  else
    p.N = P < 50 ? 23 : P < 60 ? 25 : P < 70 ? 27 : 27.5;
  p.V = (w - 1) * 0.5;
  p.W = (h - 1) * 0.5;
  const int longer = w > h ? w : h;
  const double L = (longer - 1) * 0.5;
  // Distances are scaled so that the half-axis measures 80 whatever the size. A 21 x 21 tip at
  // softness 0 has steps of 8 and N = 10, and the bell last reaches N at i = 8, so X = 8. The tail
  // then falls from 10 to t = 7.5 over two pixels, a slope of 1.25.
  p.X = 0;
  for (int i = 0; i < L; i++)
    if (p.G(i * 160.0 / (longer - 1)) >= p.N)
      p.X = i;
  // A half-axis equal to X leaves no room for a tail, and the test avoids a division by zero.
  p.slopeW = p.V - p.X != 0 ? (p.N - p.t) / (p.V - p.X) : 0;
  p.slopeH = p.W - p.X != 0 ? (p.N - p.t) / (p.W - p.X) : 0;
  return p;
}

/* Rule of the profile at distance r (pixels) along an axis of the given
 * side, half-axis and tail slope. */
double ProfileValue(const Profile &p, double r, int side, double half, double slope) {
  const double s = side > 1 ? r * 160.0 / (side - 1) : 0;
  // Past 80 lies outside the tip, such as the corners around an ellipse. Tips with a shorter side
  // of 4 or less skip this cut, and their outer pixels keep the tail's end value t.
  if (std::trunc(s) > 80 && p.P > 4)
    return 0;
  if (r <= p.X)
    return p.G(s);
  return p.t + slope * (half - std::min(r, half));
}

/* The smudge tool's three-way rule at distance r. */
/* Without softness the inner radius is the outer one, where the soft
 * edge gives 0: such a tip is hard (255 inside), not empty, or a smudge
 * at Soft Edge 0 would smear nothing. */
double SmudgeValue(double r, double R, double U, double h0, double Z) {
  if (r <= R)
    return U >= R ? 255 : BrushSoftEdge(r, R, U, h0);
  // A one-pixel feather outside the radius, running from the edge value Z towards 1.
  if (r < R + 1)
    return (R + 1 - r) * Z + (r - R);
  return 0;
}

/* The elliptical distance of (x, y) from the centre, on the longer axis. */
double EllipseDistance(short w, short h, int x, int y) {
  // Offsets on the shorter axis are stretched by the ratio of the half-axes, so the whole rim lies
  // at the longer half-axis. For 21 x 11, k is 4 and the top centre, 5 pixels up, is at distance
  // 10, just like the left end.
  const double V = (w - 1) * 0.5, W = (h - 1) * 0.5;
  double dx = x - V, dy = y - W;
  const BOOL wide = w > h;
  const double longHalf = wide ? V : W, shortSide = wide ? h : w;
  double shortHalf = wide ? W : V;
  if (shortSide == 2)
    shortHalf = 1;
  const double k = shortHalf > 0 ? (longHalf / shortHalf) * (longHalf / shortHalf) : 0;
  return wide ? std::sqrt(k * dy * dy + dx * dx) : std::sqrt(k * dx * dx + dy * dy);
}

/* Four triangles: the longer axis's lines first (distance across them
 * from the centre line, on the shorter axis), then the shorter axis's
 * lines overwriting (distance on the longer axis). value(pass, offset)
 * gives a pixel's value from its offset to the centre line. */
template <class Value> void Triangles(LPBYTE tip, short w, short h, Value value) {
  const BOOL wide = w > h;
  const int longSide = wide ? w : h, shortSide = wide ? h : w;
  const double lh = (longSide - 1) * 0.5, sh = (shortSide - 1) * 0.5;
  auto put = [&](int l, int s, BYTE v) {
    const int x = wide ? l : s, y = wide ? s : l;
    tip[y * w + x] = v;
  };
  for (int s = 0; s < shortSide; s++) {
    // a and b are where the two diagonals cross this line, and the pixels between them belong to
    // the first pair of triangles. With sides 5 and 3, the outer lines fill 0 to 4 and the middle
    // line only pixel 2. Rounding outwards leaves no gaps, and the second pass takes back the
    // shared pixels.
    double a = shortSide > 1 ? (double)s * (longSide - 1) / (shortSide - 1) : 0;
    double b = (longSide - 1) - a;
    if (shortSide == 1) {
      a = 0;
      b = longSide - 1;
    }
    const int from = (int)std::trunc(std::min(a, b));
    int to = (int)std::ceil(std::max(a, b));
    if (to > longSide - 1)
      to = longSide - 1;
    for (int l = from; l <= to; l++)
      put(l, s, value(0, std::fabs(s - sh)));
  }
  // The first pass has already filled a one-pixel-wide tip from end to end, and the diagonals have
  // no second pair of triangles to cut.
  if (shortSide == 1)
    return;
  for (int l = 0; l < longSide; l++) {
    const double a = longSide > 1 ? (double)l * (shortSide - 1) / (longSide - 1) : 0, b = (shortSide - 1) - a;
    const int from = (int)std::trunc(std::min(a, b)), to = (int)std::trunc(std::max(a, b));
    for (int s = from; s <= to && s < shortSide; s++)
      put(l, s, value(1, std::fabs(l - lh)));
  }
}

// Unlike the other kinds, this one works the opacity o into the pixels. A shape code above 7
// leaves a tip larger than 2 x 2 empty.
void Smudge(LPBYTE tip, short w, short h, WORD shape, double o, double J, short d) {
  double h0 = 5.0;
  const int n = w * h;
  if (w <= 2 && h <= 2) {
    if (d == 0)
      h0 = 255;
    const double P = (255 + (h0 - 255) * 0.01 * J) * o * 0.01;
    memset(tip, ToByte(h0), (size_t)n);
    tip[0] = ToByte(P);
    return;
  }
  // U is the radius of the full-strength core: all of R at softness 0, nothing at 100. Z is the
  // value at R itself, where the feather starts.
  const double V = (w - 1) * 0.5, W = (h - 1) * 0.5, R = std::max(V, W), U = (100 - J) * 0.01 * R;
  const double Z = BrushSoftEdge(R, R, U, h0);
  memset(tip, 0, (size_t)n);
  if (Elliptical(shape)) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        tip[y * w + x] = ToByte(SmudgeValue(EllipseDistance(w, h, x, y), R, U, h0, Z) * o * 0.01);
  } else if (shape <= 7) {
    const BOOL wide = w > h;
    const double longHalf = wide ? V : W, shortHalf = wide ? W : V;
    Triangles(tip, w, h, [&](int pass, double off) {
      const double half = pass == 0 ? shortHalf : longHalf;
      // Both pairs of triangles are rescaled to R, so the soft edge ends at the border on the
      // short sides as well as on the long ones.
      const double r = half > 0 ? off * R / half : 0;
      return ToByte(SmudgeValue(r, R, U, h0, Z) * o * 0.01);
    });
  }
}

void Harden(LPBYTE tip, short w, short h, double J) {
  const int m = (h - 1) / 2;
  const double I = tip[m * w], H = tip[m * w + (w - 1) / 2];
  const double g0 = I < 15 ? 15 + (I - 15) * (J - 1) / 18 : I;
  const double Hp = H - 0.95 * (H - I);
  const double e = (255 - Hp) * (J - 1) / 18 + Hp;
  // A flat tip has no range to stretch, and the division below would be by zero.
  if (e == I)
    return;
  for (int i = 0; i < w * h; i++)
    if (tip[i])
      tip[i] = tip[i] > e ? 255 : ToByte(g0 + (tip[i] - I) * (255 - g0) / (e - I));
}

} // namespace

// Gives 255 up to the inner radius c, then a bell down to the outer radius s. The constants are
// fitted to h = 5: the result is 255 at c and 5 at s.
double BrushSoftEdge(double x, double s, double c, double h) {
  if (s <= 0 || c == s)
    return 0;
  if (x <= c)
    return 255;
  const double u = (x - c) / (s - c), t = u * std::sqrt(2 * kPi);
  const double g = std::exp(-0.5 * t * t);
  return ((255 - h) * g + h - 11.019549) / 243.98045 * 255;
}

// Tips up to 4 x 4 are too small for the profile and get fixed patterns; larger ones are laid out
// from it. The opacity o is used only by kind 3, and for the others it reaches the caller as the
// strength BrushTipSet returns.
short BrushTipGenerate(LPBYTE tip, short w, short h, short kind, WORD shape, short o, short d) {
  // Kind 5 squeezes softness 0..100 into 0..15, so its elliptical tips always fall under the
  // hardening limit of 19 below.
  const double J = kind == 5 ? 0.15 * d : d;
  const int n = w * h;
  if (kind == 3) {
    Smudge(tip, w, h, shape, o, J, d);
    return 1;
  }
  if (w == 1 && h == 1) {
    tip[0] = ToByte(255 - 0.01 * J * (255 - (0.2 * J + 10)));
    return 1;
  }
  if (w <= 2 && h <= 2) {
    const double O = 166 - 0.01 * J * (166 - (0.2 * J + 10));
    memset(tip, ToByte(O / 5.5), (size_t)n);
    tip[(h - 1) * w] = ToByte(O);
    return 1;
  }
  // One strong pixel, a weak surround and weaker corners: at softness 0 these are 127, 12 and 6.
  // In a 3 x 3 tip the strong pixel is the centre; a one-pixel-wide tip uses index 1.
  if (w <= 4 && h <= 4) {
    const double O = 127 - 0.01 * J * (127 - (0.2 * J + 10));
    memset(tip, ToByte(O / 10), (size_t)n);
    const BYTE e = ToByte(0.05 * O);
    tip[0] = tip[w - 1] = tip[(h - 1) * w] = tip[(h - 1) * w + w - 1] = e;
    tip[w == 1 || h == 1 ? 1 : (h - 2) * w + 1] = ToByte(O);
    return 1;
  }
  const Profile p = MakeProfile(w, h, J);
  const BOOL wide = w > h;
  const int longSide = wide ? w : h;
  // With a shorter side of 1 or 2 there is no cross-section to shape, so the profile runs along
  // the longer axis only, and two-pixel tips are weakened by 1.95.
  if (p.P <= 2) {
    const double L = (longSide - 1) * 0.5, by = p.P == 2 ? 1.95 : 1;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const double r = std::fabs((wide ? x : y) - L);
        tip[y * w + x] = ToByte(std::clamp(ProfileValue(p, r, longSide, L, wide ? p.slopeW : p.slopeH), 0.0, 255.0) / by);
      }
    return 1;
  }
  memset(tip, 0, (size_t)n);
  if (Elliptical(shape)) {
    const double L = wide ? p.V : p.W;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        tip[y * w + x] = ToByte(ProfileValue(p, EllipseDistance(w, h, x, y), longSide, L, wide ? p.slopeW : p.slopeH));
  } else if (shape <= 7) {
    const int shortSide = wide ? h : w;
    Triangles(tip, w, h, [&](int pass, double off) {
      /* pass 0 measures across the shorter axis, pass 1 along the longer. */
      const BOOL acrossHeight = (pass == 0) == (BOOL)wide;
      const int side = pass == 0 ? shortSide : longSide;
      return ToByte(ProfileValue(p, off, side, acrossHeight ? p.W : p.V, acrossHeight ? p.slopeH : p.slopeW));
    });
  }
  // Dividing must come before hardening, because for kind 4 Harden takes its rim and centre values
  // from the divided tip.
  if (kind == 1 || kind == 4)
    TipDivide(tip, (short)((int)std::trunc(J) / 2), (WORD)n);
  if ((kind == 2 || kind == 4 || kind == 5) && Elliptical(shape) && J <= 19)
    Harden(tip, w, h, J);
  return 1;
}

// Limits the arguments, reuses or rebuilds the tip, and copies it to both the work tip and the
// dab. The returned strength is 0..255, so opacity 50 gives 127.
short BrushTipSet(short width, short height, short kind, WORD shape, short opacity, short softness) {
  PAINTWORKBLOCK *w = PaintWork();
  width = width < 1 ? (short)1 : width > PAINT_TILE_SIDE ? (short)PAINT_TILE_SIDE : width;
  height = height < 1 ? (short)1 : height > PAINT_TILE_SIDE ? (short)PAINT_TILE_SIDE : height;
  opacity = opacity < 1 ? (short)1 : opacity > 100 ? (short)100 : opacity;
  softness = softness < 0 ? (short)0 : softness > 100 ? (short)100 : softness;
  shape &= (WORD)~kShapeLock;
  if (shape == kCustom && ToolShapeImage <= 0)
    shape = 4;
  const WORD n = (WORD)(width * height);
  w->width = width;
  w->height = height;
  w->count = n;
  // Custom shapes are rebuilt at each call, since the key cannot tell one shape image from
  // another.
  auto &key = BrushEngine.softKey;
  if (key.valid && key.width == width && key.height == height && key.kind == kind && key.shape == (short)shape &&
      key.opacity == opacity && key.softness == softness && shape != kCustom) {
    memcpy(w->tip, BrushEngine.soft, n);
  } else {
    BrushEngine.builds++;
    BrushTipGenerate(w->tip, width, height, kind, shape, opacity, softness);
    const short strength = opacity < 100 ? (short)(opacity * 255 / 100) : (short)255;
    // Shape 7 was generated with the triangle layout, and the custom image now clears the pixels
    // it does not paint. The cut has to follow the generator, which overwrites the whole tip.
    if (shape == kCustom)
      BrushTipCustom(TRUE, w->tip, width, height);
    key = {width, height, kind, (short)shape, opacity, softness, strength, TRUE};
    memcpy(BrushEngine.soft, w->tip, n);
  }
  memcpy(w->dab, w->tip, n);
  return key.strength;
}
