/* The gradient fill against the formulas written out here pixel by
 * pixel (projections, radial distances, the rectangles' diagonal, run
 * positions, custom-colour positions, interpolation in 64 bits, the
 * merge of each fill mode), on RGB, gray, one channel of RGB and CMYK;
 * the refusals -52, -63 and -35; and the gradient tool's drags with
 * Shift, undo and redo, the selection and Esc. */
#include "strokefixture.h"

#include "gradfill.h"
#include "bufstore.h"
#include "docrows.h"
#include "docfixture.h"
#include "progress.h"
#include "rowhsb.h"
#include "status.h"
#include "uisettings.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

typedef int64_t i64;

// Colours are held as ints so that sums and products can pass 255 before they are stored. The
// fourth entry stays 0 for forms of fewer than four bytes.
struct Col {
  int b[4] = {0, 0, 0, 0};
};

/* The fill written out from the rules, per pixel. */
struct Reference {
  GradientOptions o;
  GradColorSet s;
  // bpp is the step between pixels in the buffer, not the count of bytes written: a channel of an
  // RGB image has kind GRAD_KIND_GRAY with bpp 3, and offset picks the one byte of each pixel that
  // may change.
  short kind, bpp, offset;
  int w, h;
  // S is the start of a linear drag and the centre of the other shapes; E fixes the direction and
  // length, or the extents along both axes. Either may lie outside the image.
  POINT S, E;

  int bytes() const { return kind == GRAD_KIND_GRAY ? 1 : kind == GRAD_KIND_CMYK && hsb() ? 3 : kind == 11 ? 4 : 3; }
  // Custom colour lists and gray are interpolated in bytes whatever the colour space asked for, so
  // they count as not HSB here.
  bool hsb() const { return o.space != 0 && kind != GRAD_KIND_GRAY && o.colors != GRAD_CUSTOM; }
  // A custom list of two needs no positions: one() and two() already return its ends and the
  // ordinary two-colour path handles it.
  bool custom() const { return o.colors == GRAD_CUSTOM && s.customCount >= 3; }

  // Gives a colour in the form the interpolation works on. Gray is weighted in integers and cut
  // off, so {200, 40, 90} gives 93540 / 1000 = 93. A CMYK fill through HSB keeps RGB here, and
  // merge() converts it afterwards.
  Col form(const BYTE *rgb) const {
    Col c;
    if (kind == GRAD_KIND_GRAY) {
      c.b[0] = (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000;
    } else if (kind == GRAD_KIND_CMYK && !hsb()) {
      BYTE k[4];
      ColorRgbToCmykBytes(k, rgb);
      for (int i = 0; i < 4; i++)
        c.b[i] = k[i];
    } else {
      for (int i = 0; i < 3; i++)
        c.b[i] = rgb[i];
    }
    return c;
  }
  // The colour at the start of a run. A custom list shorter than two falls back to the foreground
  // colour.
  const BYTE *one() const {
    if (o.colors == GRAD_CUSTOM && s.customCount >= 2)
      return s.custom[0];
    return o.colors == GRAD_BACK_TO_FORE ? s.bg : s.fg;
  }
  const BYTE *two() const {
    if (o.colors == GRAD_CUSTOM && s.customCount >= 2)
      return s.custom[s.customCount - 1];
    return o.colors == GRAD_BACK_TO_FORE ? s.fg : s.bg;
  }
  // A gray has no hue, and ColorRgbToHsb marks that with HSB_GRAY_HUE; it becomes 0 here so that
  // the marker never enters the hue arithmetic.
  static HSBPIXEL toHsb(const BYTE *rgb) {
    HSBPIXEL x;
    ColorRgbToHsb(&x, rgb);
    if (x.hue == HSB_GRAY_HUE || x.hue >= 360)
      x.hue = 0;
    return x;
  }
  // One turn of correction is enough, because hsbEnds() moves the second hue by at most 360, which
  // keeps hues between -360 and 719.
  static Col fromHsb(i64 hue, i64 sat, i64 bri) {
    if (hue < 0)
      hue += 360;
    else if (hue > 360)
      hue -= 360;
    HSBPIXEL x{(short)hue, (short)sat, (short)bri};
    BYTE rgb[3];
    ColorHsbToRgb(&x, rgb);
    Col c;
    for (int i = 0; i < 3; i++)
      c.b[i] = rgb[i];
    return c;
  }
  // Unwraps the second hue so that plain interpolation goes the chosen way round the circle. Equal
  // hues make a full turn: red to red in space 1 becomes 0 to 360, which passes 180, cyan, at the
  // middle.
  void hsbEnds(HSBPIXEL &a, HSBPIXEL &b) const {
    a = toHsb(one()), b = toHsb(two());
    if (o.space == 1 && b.hue <= a.hue)
      b.hue += 360;
    if (o.space == 2 && b.hue >= a.hue)
      b.hue -= 360;
  }
  // The colour at the middle point, rounded up on a half. In bytes, {200, 40, 90} and {20, 180,
  // 250} give {110, 110, 170}. In HSB the unwrapped hues are averaged, so the middle lies on the
  // chosen side of the circle.
  Col mid() const {
    if (hsb()) {
      HSBPIXEL a, b;
      hsbEnds(a, b);
      return fromHsb((a.hue + b.hue + 1) / 2, (a.sat + b.sat + 1) / 2, (a.bri + b.bri + 1) / 2);
    }
    Col a = form(one()), b = form(two()), m;
    for (int i = 0; i < 4; i++)
      m.b[i] = (a.b[i] + b.b[i] + 1) >> 1;
    return m;
  }
  /* (t to + (len - t) from) / len per byte, or in HSB. */
  Col lerp(i64 t, i64 len, Col from, Col to, int part) const {
    // The two early returns give the end colours exactly, and they also cover a len of 0, so the
    // divisions below never see it.
    if (t <= 0)
      return from;
    if (t >= len)
      return to;
    // Between the ends, HSB ignores from and to and works from the unwrapped end colours again,
    // since a hue taken back from RGB would have lost its turn. part tells which half of the run
    // this is: first colour to middle, or middle to second colour.
    if (hsb()) {
      HSBPIXEL a, b;
      hsbEnds(a, b);
      i64 m[3] = {(a.hue + b.hue + 1) / 2, (a.sat + b.sat + 1) / 2, (a.bri + b.bri + 1) / 2};
      i64 f[3] = {a.hue, a.sat, a.bri}, g[3] = {m[0], m[1], m[2]};
      if (part == 2)
        f[0] = m[0], f[1] = m[1], f[2] = m[2], g[0] = b.hue, g[1] = b.sat, g[2] = b.bri;
      i64 sat = std::min<i64>(255, (t * g[1] + (len - t) * f[1]) / len);
      i64 bri = std::min<i64>(255, (t * g[2] + (len - t) * f[2]) / len);
      return fromHsb((f[0] * (len - t) + t * g[0]) / len, sat, bri);
    }
    Col c;
    for (int i = 0; i < 4; i++)
      c.b[i] = (int)std::min<i64>(255, (t * to.b[i] + (len - t) * from.b[i]) / len);
    return c;
  }
  /* The colour at run position t of a run of length run. */
  Col at(i64 t, i64 run, i64 scale) const {
    // Ping-pong puts the whole gradient into half the run and mirrors the rest. For a run of
    // 10000, half is 5000 and t = 9900 folds back to 100, close to the first colour again.
    const i64 half = (run + 1) / 2, hh = o.pingPong ? half : run;
    if (o.pingPong && t > half)
      t = run - t;
    // The start, middle and end percentages become run positions, rounded to nearest. With
    // ping-pong they are shares of the half run.
    const i64 C = (hh * o.start + 50) / 100, M = (hh * o.midpoint + 50) / 100, D = (hh * o.end + 50) / 100;
    const Col c1 = form(one()), c2 = form(two());
    // Testing C and D first leaves C < t < D below, so the first colour holds up to C and the
    // second from D on, even where a segment between them is empty.
    if (t <= C)
      return c1;
    if (t >= D)
      return c2;
    if (custom()) {
      // a is the number of intervals between C and D. Banding gives each colour an interval of its
      // own, n in all; a smooth gradient has one between each pair of neighbours, n - 1.
      const int n = s.customCount, a = o.banding ? n : n - 1;
      std::vector<i64> pos;
      // The parts before and after the middle point are divided separately. scale keeps fractions
      // of a position for radial runs, which are counted in pixels; linear runs are in squared
      // pixels and fine enough with 1.
      const i64 first = (M - C) * scale, second = (D - M) * scale;
      auto rnd = [](i64 num, i64 den) { return (num + den / 2) / den; };
      // An even count puts a position exactly on the middle point. Five smooth colours with C =
      // 2000, M = 5000, D = 10000 and scale 1 lie at 0, 1500, 3000, 5500 and 8000 past C, so the
      // third colour falls on M.
      if (a % 2 == 0) {
        for (int i = 0; i <= a / 2; i++)
          pos.push_back(rnd(i * first, a / 2));
        for (int j = 1; j <= a - a / 2; j++)
          pos.push_back(first + rnd(j * second, a - a / 2));
      } else {
        // With an odd count the middle point falls inside an interval instead. Four smooth colours
        // lie at 0 and 2/3 of the first part, then at 1/3 and the end of the second.
        for (int i = 0; i < (a + 1) / 2; i++)
          pos.push_back(rnd(2 * i * first, a));
        for (int j = 0; j < (a + 1) / 2; j++)
          pos.push_back(first + rnd((2 * j + 1) * second, a));
      }
      const i64 u = (t - C) * scale;
      // The first position beyond u closes the interval that holds it, so a pixel exactly on a
      // position already belongs to the interval starting there.
      for (size_t k = 1; k < pos.size(); k++)
        if (pos[k] > u) {
          if (o.banding)
            return form(s.custom[k - 1]);
          Reference plain = *this;
          plain.o.space = 0;
          return plain.lerp(u - pos[k - 1], pos[k] - pos[k - 1], form(s.custom[k - 1]), form(s.custom[k]), 1);
        }
      return form(s.custom[n - 1]);
    }
    // Two-colour banding is a hard change just after the middle point, which itself still has the
    // first colour.
    if (o.banding)
      return t <= M ? c1 : c2;
    // A smooth gradient is two separate ramps meeting in the rounded middle colour, not one ramp
    // from end to end; a middle point other than 50 makes their slopes differ.
    const Col m = mid();
    return t <= M ? lerp(t - C, M - C, c1, m, 1) : lerp(t - M, D - M, m, c2, 2);
  }
  // Limits the repeats to what the image can show. The bound divides by the smaller drag extent,
  // at least 1: on 200 by 50 pixels a drag of 30 by 30 allows 400 / 30 + 2 = 15 runs, and a
  // horizontal one 402.
  i64 runs(i64 dx, i64 dy) const {
    const i64 m = std::max(w, h), g = std::max<i64>(1, std::min(std::abs(dx), std::abs(dy)));
    return std::min<i64>(std::max<short>(1, o.repeat), std::min<i64>(5460, 2 * m) / g + 2);
  }
  /* The colour for pixel (x, y); false for a pixel left alone. */
  bool colour(int x, int y, Col &c, bool &startSide) const {
    const i64 dx = E.x - S.x, dy = E.y - S.y, n = runs(dx, dy);
    // startSide matters only when the result is false: it says which end colour fill() uses there
    // if expand is on.
    startSide = false;
    if (o.shape == GRAD_LINEAR) {
      // Projections stay multiplied by the drag's length, so no square root is needed and
      // positions run from 0 to L2. For a drag from x = 10 to x = 110, L2 is 10000, p0 is 1000,
      // and x = 11 is at position 100.
      const i64 L2 = dx * dx + dy * dy, p0 = dx * S.x + dy * S.y, p = dx * x + dy * y;
      // Both limits are outside the run. In that drag x = 10 gives p = p0 and takes the start
      // colour, and x = 110 gives p = 11000 = L2 + p0 and takes the end colour.
      if (p >= n * L2 + p0 || p <= p0) {
        // A ping-pong run ends on the colour it began with, so both sides are then filled with the
        // start colour.
        startSide = o.pingPong || p <= p0;
        return false;
      }
      c = at((p - p0) % L2, L2, 1);
      return true;
    }
    const i64 ax = std::abs(x - S.x), ay = std::abs(y - S.y), adx = std::abs(dx), ady = std::abs(dy);
    // Distances are measured along the longer axis of the drag, so a is at least b and the shorter
    // axis is stretched to match.
    const bool xm = adx >= ady;
    const i64 a = xm ? adx : ady, b = xm ? ady : adx;
    startSide = o.pingPong;
    // Cuts off whatever lies outside the box of n extents each way. A drag without width or height
    // also ends here, because any distance reaches 0, so the divisions by a and b below are never
    // by 0.
    if (ax >= n * adx || ay >= n * ady)
      return false;
    if (o.shape <= GRAD_ELLIPTICAL) {
      const i64 dj = xm ? ax : ay, dn = xm ? ay : ax;
      // The order of rounding is part of the rule: the squared short distance is divided by b to
      // nearest, then scaled by the squared long extent and cut off. With a = 40, b = 20 and dn =
      // 10 that is 5, then 1600 * 5 / 20 = 400, a radius of 20.
      const i64 v = dj * dj + a * a * ((dn * dn + b / 2) / b) / b;
      // The floating-point root is only an estimate; the two loops move it to the exact whole
      // root, the largest r whose square does not pass v.
      i64 r = (i64)std::sqrt((double)v);
      while (r * r > v)
        r--;
      while ((r + 1) * (r + 1) <= v)
        r++;
      // The box test above lets its corners through; this leaves out what lies beyond the ellipse.
      if (r >= n * a)
        return false;
      c = at(r % a, a, 65536);
      return true;
    }
    // Repeated squares and rectangles wrap each axis by its own extent, so they repeat as tiles
    // and not as growing rings. A single run is within the extents already.
    const i64 rx = n > 1 ? ax % adx : ax, ry = n > 1 ? ay % ady : ay;
    const i64 dj = xm ? rx : ry, dn = xm ? ry : rx;
    // Compares the pixel with the rectangle's diagonal. With a = 60 and b = 20, dj = 30 meets the
    // diagonal at 10, so a pixel with dn = 5 is on the long-axis side and takes position 30.
    if (dn < (dj * b + a / 2) / a) {
      c = at(dj, a, 65536);
    } else {
      // On the other side the position is the first step along the long axis at which the rounded
      // diagonal reaches dn: for a = 60, b = 20 and dn = 5 that is k = 14. As b is at most a, the
      // diagonal rises by 0 or 1 a step and skips no value, so the search ends.
      i64 k = 0;
      while ((k * b + a / 2) / a != dn)
        k++;
      c = at(k, a, 65536);
    }
    return true;
  }
  static int lum(const BYTE *p) { return (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100; }
  void merge(BYTE *p, Col c) const {
    BYTE cb[4] = {(BYTE)c.b[0], (BYTE)c.b[1], (BYTE)c.b[2], (BYTE)c.b[3]};
    HSBPIXEL scratch;
    // Gray has only the modes 0 to 2; a higher mode counts as 2, which replaces the byte.
    const int mode = kind == GRAD_KIND_GRAY ? std::min<int>(o.mode, 2) : o.mode;
    if (kind == GRAD_KIND_GRAY) {
      BYTE &q = p[offset];
      q = mode == 0 ? std::min(q, cb[0]) : mode == 1 ? std::max(q, cb[0]) : cb[0];
      return;
    }
    const bool cmyk = kind == GRAD_KIND_CMYK;
    // The HSB colour is still RGB at this point. The shapes other than linear convert it to CMYK
    // first and merge the CMYK bytes.
    if (cmyk && hsb() && o.shape != GRAD_LINEAR) {
      BYTE rgb[3] = {cb[0], cb[1], cb[2]};
      ColorRgbToCmykBytes(cb, rgb);
    }
    // Linear fills go the other way: the pixel is taken to RGB, merged there with the unconverted
    // colour and taken back. The two orders round differently, so they can't be made one.
    if (cmyk && hsb() && o.shape == GRAD_LINEAR) {
      BYTE rgb[3];
      ColorCmykToRgbBytes(p, rgb);
      Reference r = *this;
      r.kind = GRAD_KIND_RGB;
      // CMYK bytes are stored inverted, so adding ink darkens. Modes 6 and 7 therefore change
      // places when the merge is done in RGB.
      r.o.mode = o.mode == 6 ? 7 : o.mode == 7 ? 6 : o.mode;
      r.merge(rgb, c);
      ColorRgbToCmykBytes(p, rgb);
      return;
    }
    const int n = cmyk ? 4 : 3;
    BYTE pr[3], cr[3];
    switch (mode) {
    case 0:
    case 1:
      if (cmyk)
        ColorCmykToRgbBytes(p, pr), ColorCmykToRgbBytes(cb, cr);
      else
        memcpy(pr, p, 3), memcpy(cr, cb, 3);
      // The comparison is made on the luminance of RGB forms, but the fill's own bytes are copied.
      // It is strict, so at equal luminance the pixel stays.
      if (mode == 0 ? lum(cr) < lum(pr) : lum(cr) > lum(pr))
        memcpy(p, cb, n);
      break;
    case 3:
    case 4: RowPixelMixHsb(p, cb, &scratch, mode); break;
    case 5:
      if (cmyk) {
        ColorCmykToRgbBytes(p, pr), ColorCmykToRgbBytes(cb, cr);
        RowPixelMixHsb(pr, cr, &scratch, 5);
        ColorRgbToCmykBytes(p, pr);
      } else {
        RowPixelMixHsb(p, cb, &scratch, 5);
      }
      break;
    case 6:
      // In CMYK this adds inks on inverted bytes: 200 and 155 are inks of 55 and 100, and 200 +
      // 155 - 255 = 100 is an ink of 155. Mode 7 below takes the fill's ink away from the pixel's
      // in the same way.
      for (int i = 0; i < n; i++)
        p[i] = (BYTE)(cmyk ? std::max(0, p[i] + cb[i] - 255) : std::min(255, p[i] + cb[i]));
      break;
    case 7:
      for (int i = 0; i < n; i++)
        p[i] = (BYTE)(cmyk ? 255 - std::max(0, cb[i] - p[i]) : std::max(0, p[i] - cb[i]));
      break;
    default: memcpy(p, cb, n);
    }
  }
  std::vector<BYTE> fill(std::vector<BYTE> px) const {
    Reference far = *this;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        Col c;
        bool startSide;
        // Pixels outside the runs are either left alone or given a flat end colour, which still
        // goes through merge() and so obeys the fill mode.
        if (!colour(x, y, c, startSide)) {
          if (!o.expand)
            continue;
          c = startSide ? form(one()) : form(two());
          if (hsb() && kind == GRAD_KIND_CMYK && o.shape == GRAD_LINEAR)
            c = far.formRgb(startSide ? one() : two());
        }
        merge(&px[((size_t)y * w + x) * bpp], c);
      }
    return px;
  }
  Col formRgb(const BYTE *rgb) const {
    Col c;
    for (int i = 0; i < 3; i++)
      c.b[i] = rgb[i];
    return c;
  }
};

// Reads a buffer into one block without gaps between rows, so pixel (x, y) starts at (y * w + x) *
// bpp. The fixture and the reference both index it that way.
std::vector<BYTE> Pixels(short buffer) {
  short w = 0, h = 0, bpp = 0;
  BufGetSize(buffer, &w, &h, &bpp);
  std::vector<BYTE> out((size_t)w * h * bpp);
  ROWCURSOR c;
  BufOpenRows(buffer, 0, BUF_READ, -1, &c);
  for (short y = 0; y < h; y++)
    memcpy(&out[(size_t)y * w * bpp], BufNextRow(&c), (size_t)w * bpp);
  BufCloseRows(&c);
  return out;
}

// Makes a buffer whose bytes differ by column, row and channel, so that the merge modes meet both
// darker and lighter pixels and a misplaced write shows. Byte 4 of row 1 at 24 bits is 28 + 29 +
// 61 = 118. The caller frees it.
short Patterned(short bits, short w, short h) {
  short b = BufCreate(bits, w, h, 1, 4, 0);
  ROWCURSOR c;
  BufOpenRows(b, 0, BUF_READWRITE, -1, &c);
  const int p = bits / 8;
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int i = 0; i < w * p; i++)
      row[i] = (BYTE)((i * 7 + y * 29 + (i % p) * 61) & 255);
  }
  BufCloseRows(&c);
  return b;
}

// All eight custom colours are filled in whatever the count; the count decides how many of them a
// fill uses.
GradColorSet Colours(int custom) {
  GradColorSet s{{200, 40, 90}, {20, 180, 250}, (short)custom, {}};
  const BYTE list[GRAD_CUSTOM_MAX][3] = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255},   {0, 255, 0},
                                         {255, 0, 0},   {255, 255, 0},   {255, 0, 255}, {0, 255, 255}};
  memcpy(s.custom, list, sizeof list);
  return s;
}

// The values stand in the order shape, space, colors, start, midpoint, end, repeat, expand,
// pingPong, banding, mode. The case tables below rely on the same order.
GradientOptions Linear() { return GradientOptions{0, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}; }

class GradTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    // The tool reads its settings through this slot. The old pointer has to be put back in
    // TearDown(), as grad_ goes away with the fixture.
    kept_ = ToolOptions[OPT_SLOT_GRADIENT];
    ToolOptions[OPT_SLOT_GRADIENT] = &grad_;
    grad_.gradient = Linear();
  }
  void TearDown() override {
    ToolOptions[OPT_SLOT_GRADIENT] = kept_;
    StrokeTest::TearDown();
  }
  /* The fill of a patterned buffer and the reference's; false on a
   * result other than 1. */
  void Check(const char *what, short kind, short bits, short w, short h, POINT s, POINT e, GradientOptions o,
             const GradColorSet &colours, short channel = 0) {
    short b = Patterned(bits, w, h);
    const std::vector<BYTE> before = Pixels(b);
    // The fill may write to its options, so it gets a copy and the reference still sees the case
    // as it was given.
    GradientOptions run = o;
    ASSERT_EQ(GradFillImageWith(b, s, e, kind, channel, &run, &colours), 1) << what;
    Reference ref{o, colours, kind, (short)(bits / 8), channel, w, h, s, e};
    const std::vector<BYTE> want = ref.fill(before), got = Pixels(b);
    size_t bad = 0;
    // Stops at the first differing byte, or at the size when there is none; the message turns that
    // index into a pixel position.
    while (bad < got.size() && got[bad] == want[bad])
      bad++;
    EXPECT_EQ(bad, got.size()) << what << ": first difference at pixel " << bad / (bits / 8) << " ("
                               << (bad / (bits / 8)) % w << ", " << (bad / (bits / 8)) / w << ")";
    BufFree(b);
  }
  // Walks the buffers by passing each index found back in as the place to go on from. Only
  // differences between two counts mean something, since the open views hold buffers as well.
  static int LiveBuffers() {
    int n = 0;
    for (short i = 0; (i = BufEnumNext(0, i, nullptr, 0)) > 0;)
      n++;
    return n;
  }
  /* A status bar for the progress meter, which notices Esc. */
  bool StatusBarForEsc() {
    HDC screen = GetDC(0);
    const bool made = StatusCreate(screen) == 1;
    ReleaseDC(0, screen);
    UiSettings.showStatus = 1;
    // The window class lasts for the whole process, and registering the name again would fail, so
    // a second test reuses it.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = WNDPROCSTATUS;
      wc.lpszClassName = "Status";
      RegisterClass(&wc);
      registered = true;
    }
    AppStatusWindow = CreateWindow("Status", "", WS_CHILD | WS_VISIBLE, 0, 560, 800, StatusBarHeight, frame_,
                                   (HMENU)3, 0, nullptr);
    return made && AppStatusWindow;
  }
  ToolOptionRecord grad_{};
  ToolOptionRecord FAR *kept_ = nullptr;
};

TEST_F(GradTest, RowsFollowTheFormulas) {
  struct Case {
    const char *what;
    GradientOptions o;
    POINT s, e;
    int custom;
  } cases[] = {
      {"linear, one run", Linear(), {10, 5}, {110, 5}, 0},
      {"linear, expand off", {0, 0, 0, 0, 50, 100, 1, 0, 0, 0, 2}, {10, 5}, {110, 5}, 0},
      {"linear diagonal backwards, 3 runs", {0, 0, 1, 10, 30, 90, 3, 1, 0, 0, 2}, {150, 40}, {120, 10}, 0},
      {"linear ping-pong, 1 run", {0, 0, 0, 0, 50, 100, 1, 1, 1, 0, 2}, {20, 0}, {120, 0}, 0},
      {"linear ping-pong, 2 runs", {0, 0, 0, 0, 50, 100, 2, 1, 1, 0, 2}, {20, 0}, {80, 30}, 0},
      {"linear banding", {0, 0, 0, 0, 40, 100, 1, 1, 0, 1, 2}, {0, 0}, {150, 0}, 0},
      {"custom N = 2", {0, 0, 2, 0, 50, 100, 1, 1, 0, 0, 2}, {0, 0}, {150, 20}, 2},
      {"custom N = 3", {0, 0, 2, 0, 50, 100, 1, 1, 0, 0, 2}, {0, 0}, {150, 20}, 3},
      {"custom N = 5, start 20", {0, 0, 2, 20, 50, 100, 1, 1, 0, 0, 2}, {0, 0}, {190, 0}, 5},
      {"custom N = 4 banding", {0, 0, 2, 0, 60, 90, 1, 1, 0, 1, 2}, {5, 5}, {150, 30}, 4},
      {"custom N = 5 banding ping-pong", {0, 0, 2, 0, 50, 100, 2, 1, 1, 1, 2}, {5, 5}, {90, 30}, 5},
      {"HSB increasing", {0, 1, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {0, 0}, {199, 0}, 0},
      {"linear long HSB, 2 runs", {0, 1, 0, 5, 35, 95, 2, 1, 0, 0, 2}, {0, 0}, {300, 200}, 0},
      {"linear long custom 5 ping-pong", {0, 0, 2, 10, 40, 90, 2, 1, 1, 0, 2}, {190, 45}, {-200, -250}, 5},
      {"HSB decreasing, back to fore", {0, 2, 1, 0, 50, 100, 1, 1, 0, 0, 2}, {0, 0}, {100, 49}, 0},
      {"circular, 2 runs", {1, 0, 0, 0, 50, 100, 2, 1, 0, 0, 2}, {100, 25}, {130, 55}, 0},
      {"elliptical ping-pong", {2, 0, 0, 10, 50, 90, 1, 1, 1, 0, 2}, {60, 20}, {100, 35}, 0},
      {"elliptical tall, expand off", {2, 0, 0, 0, 50, 100, 1, 0, 0, 0, 2}, {60, 20}, {75, 5}, 0},
      {"square, 3 runs", {3, 0, 0, 0, 50, 100, 3, 1, 0, 0, 2}, {100, 25}, {115, 40}, 0},
      {"rectangular wide", {4, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {100, 25}, {160, 45}, 0},
      {"rectangular wide, 3 runs, expand off", {4, 0, 0, 0, 50, 100, 3, 0, 0, 0, 2}, {90, 20}, {120, 28}, 0},
      {"linear vertical, expand off", {0, 0, 0, 0, 50, 100, 1, 0, 0, 0, 2}, {30, 5}, {30, 45}, 0},
      {"rectangular tall, 2 runs ping-pong", {4, 0, 0, 0, 50, 100, 2, 1, 1, 0, 2}, {100, 25}, {110, 45}, 0},
      {"rectangular HSB custom 5", {4, 1, 2, 20, 50, 100, 1, 1, 0, 0, 2}, {100, 25}, {160, 45}, 5},
      {"circular HSB", {1, 1, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {100, 25}, {140, 45}, 0},
      {"circular, centre left of the image", {1, 0, 0, 0, 50, 100, 2, 1, 0, 0, 2}, {-30, 20}, {40, 60}, 0},
      {"elliptical, centre right of the image", {2, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {230, 25}, {300, 45}, 0},
  };
  for (const Case &c : cases)
    Check(c.what, GRAD_KIND_RGB, 24, 200, 50, c.s, c.e, c.o, Colours(c.custom));
}

TEST_F(GradTest, FillModesOnEveryKind) {
  for (short mode = 0; mode < 8; mode++) {
    GradientOptions lin{0, 0, 0, 0, 50, 100, 2, 1, 0, 0, mode}, rect{4, 0, 0, 0, 50, 100, 1, 1, 0, 0, mode};
    GradientOptions hsb{0, 1, 0, 0, 50, 100, 1, 1, 0, 0, mode}, hsbRadial{1, 2, 0, 0, 50, 100, 1, 1, 0, 0, mode};
    const std::string m = " mode " + std::to_string(mode);
    Check(("RGB linear" + m).c_str(), GRAD_KIND_RGB, 24, 120, 30, {0, 0}, {100, 20}, lin, Colours(0));
    Check(("CMYK linear" + m).c_str(), GRAD_KIND_CMYK, 32, 120, 30, {0, 0}, {100, 20}, lin, Colours(0));
    Check(("CMYK rectangular" + m).c_str(), GRAD_KIND_CMYK, 32, 120, 30, {60, 15}, {90, 25}, rect, Colours(0));
    Check(("CMYK HSB linear" + m).c_str(), GRAD_KIND_CMYK, 32, 120, 30, {0, 0}, {100, 20}, hsb, Colours(0));
    Check(("CMYK HSB circular" + m).c_str(), GRAD_KIND_CMYK, 32, 120, 30, {60, 15}, {80, 25}, hsbRadial,
          Colours(0));
    // A one-byte fill has no modes above 2, so only the first three are compared for gray and for
    // a channel.
    if (mode > 2)
      continue;
    Check(("gray" + m).c_str(), GRAD_KIND_GRAY, 8, 120, 30, {0, 0}, {100, 20}, lin, Colours(0));
    // The reference changes only byte 1 of each pixel and Check() compares them all, so a fill
    // that touched red or blue would fail here.
    Check(("green channel of RGB" + m).c_str(), GRAD_KIND_GRAY, 24, 120, 30, {60, 15}, {90, 25}, rect, Colours(0),
          1);
  }
  GradientOptions o = Linear();
  o.mode = 6;
  short b = Patterned(8, 20, 2);
  const GradColorSet c = Colours(0);
  EXPECT_EQ(GradFillImageWith(b, {0, 0}, {10, 0}, GRAD_KIND_GRAY, 0, &o, &c), 1);
  EXPECT_EQ(o.mode, 2) << "a gray fill stores its mode back as Always";
  BufFree(b);
}

TEST_F(GradTest, EdgeCasesOfTheRules) {
  const GradColorSet c = Colours(5);
  // The same row serves all the fills below without being cleared: mode 2 with expand on
  // overwrites each of its pixels.
  short b = BufCreate(24, 200, 1, 1, 4, BUF_CREATE_ZERO);
  GradientOptions o = Linear();
  ASSERT_EQ(GradFillImageWith(b, {10, 0}, {110, 0}, GRAD_KIND_RGB, 0, &o, &c), 1);
  std::vector<BYTE> p = Pixels(b);
  auto px = [&](int x) { return std::vector<int>{p[x * 3], p[x * 3 + 1], p[x * 3 + 2]}; };
  EXPECT_EQ(px(10), (std::vector<int>{200, 40, 90})) << "left of x = 11 holds colour 1";
  EXPECT_EQ(px(110), (std::vector<int>{20, 180, 250})) << "from x = 110 on colour 2";
  EXPECT_EQ(px(60), (std::vector<int>{110, 110, 170})) << "the middle colour at the middle point";
  o = GradientOptions{0, 0, 0, 0, 50, 100, 1, 1, 1, 0, 2};
  ASSERT_EQ(GradFillImageWith(b, {10, 0}, {110, 0}, GRAD_KIND_RGB, 0, &o, &c), 1);
  p = Pixels(b);
  EXPECT_EQ(px(60), (std::vector<int>{20, 180, 250})) << "ping-pong: colour 2 halfway";
  // Position 9900 of 10000 folds back to 100 of 5000. Between the first colour and the middle at
  // 2500, red is (100 * 110 + 2400 * 200) / 2500 = 196, cut off from 196.4.
  EXPECT_EQ(px(109), (std::vector<int>{196, 42, 93})) << "ping-pong: back to colour 1 at the end";
  o = GradientOptions{0, 0, 2, 20, 50, 100, 1, 1, 0, 0, 2};
  ASSERT_EQ(GradFillImageWith(b, {0, 0}, {100, 0}, GRAD_KIND_RGB, 0, &o, &c), 1);
  p = Pixels(b);
  EXPECT_EQ(px(20), (std::vector<int>{0, 0, 0})) << "the first custom colour holds up to 20 %";
  EXPECT_EQ(px(50), (std::vector<int>{0, 0, 255})) << "the third custom colour at the middle point";
  o = GradientOptions{0, 1, 2, 0, 50, 100, 1, 1, 0, 0, 2};
  // Both ends are the same red, so only the full turn of the hue can produce another colour.
  // o.colors is set back to 0 below because a custom list would switch HSB off.
  GradColorSet red = Colours(0);
  red.fg[0] = 255, red.fg[1] = 0, red.fg[2] = 0;
  memcpy(red.bg, red.fg, 3);
  o.colors = 0;
  ASSERT_EQ(GradFillImageWith(b, {0, 0}, {120, 0}, GRAD_KIND_RGB, 0, &o, &red), 1);
  p = Pixels(b);
  EXPECT_EQ(px(60)[2], 255) << "red to red with increasing hue passes cyan at the middle";
  EXPECT_EQ(px(60)[0], 0);
  BufFree(b);
}

TEST_F(GradTest, SlowGradientsFollowTheFormulas) {
  /* Close colours over long drags: each colour spans several pixels of a
   * row, in every direction, across run ends, ping-ponged, without
   * expand, on every pixel form and through the merge. */
  GradColorSet close{{100, 100, 100}, {112, 106, 121}, 0, {}};
  struct Case {
    const char *what;
    GradientOptions o;
    POINT s, e;
  } cases[] = {
      {"rising", Linear(), {10, 5}, {290, 5}},
      {"rising at an angle, 3 runs", {0, 0, 0, 0, 50, 100, 3, 1, 0, 0, 2}, {20, 10}, {120, 40}},
      {"falling, 2 runs ping-pong", {0, 0, 0, 10, 40, 90, 2, 1, 1, 0, 2}, {280, 50}, {150, 20}},
      {"falling steeply, expand off", {0, 0, 0, 0, 50, 100, 1, 0, 0, 0, 2}, {200, 60}, {180, -40}},
      {"vertical, 4 runs", {0, 0, 0, 0, 50, 100, 4, 1, 0, 0, 2}, {50, 0}, {50, 20}},
      {"banding", {0, 0, 0, 0, 30, 100, 1, 1, 0, 1, 2}, {0, 0}, {299, 30}},
      {"HSB", {0, 1, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {0, 30}, {299, 0}},
  };
  for (const Case &c : cases) {
    Check(c.what, GRAD_KIND_RGB, 24, 300, 60, c.s, c.e, c.o, close);
    Check((std::string(c.what) + ", gray").c_str(), GRAD_KIND_GRAY, 8, 300, 60, c.s, c.e, c.o, close);
    Check((std::string(c.what) + ", CMYK").c_str(), GRAD_KIND_CMYK, 32, 300, 60, c.s, c.e, c.o, close);
    Check((std::string(c.what) + ", red channel").c_str(), GRAD_KIND_GRAY, 24, 300, 60, c.s, c.e, c.o, close, 0);
    // If Lighter depends on the pixel underneath, so even where the gradient holds one colour over
    // several pixels the results differ from pixel to pixel.
    GradientOptions lighter = c.o;
    lighter.mode = 1;
    Check((std::string(c.what) + ", If Lighter").c_str(), GRAD_KIND_RGB, 24, 300, 60, c.s, c.e, lighter, close);
  }
}

TEST_F(GradTest, RadialRowsAroundTheCentreRow) {
  /* Rows an equal distance above and below the centre row are alike;
   * centre rows near either edge and in a later strip of a tall image,
   * on every pixel form, and the fills that keep some pixels. */
  struct Case {
    const char *what;
    GradientOptions o;
    POINT s, e;
  } cases[] = {
      {"circle in the middle", {1, 0, 0, 0, 50, 100, 2, 1, 0, 0, 2}, {60, 150}, {100, 190}},
      {"circle on the second row", {1, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {30, 1}, {90, 61}},
      {"circle on the last row but one", {1, 0, 0, 0, 50, 100, 3, 1, 1, 0, 2}, {80, 298}, {120, 338}},
      {"circle on the first row", {1, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {30, 0}, {90, 60}},
      {"ellipse low in the image", {2, 0, 0, 10, 40, 90, 1, 1, 0, 0, 2}, {-20, 240}, {60, 200}},
      {"tall ellipse, expand off", {2, 0, 0, 0, 50, 100, 1, 0, 0, 0, 2}, {60, 120}, {80, 220}},
  };
  const GradColorSet colours = Colours(0);
  for (const Case &c : cases) {
    Check(c.what, GRAD_KIND_RGB, 24, 120, 300, c.s, c.e, c.o, colours);
    Check((std::string(c.what) + ", gray").c_str(), GRAD_KIND_GRAY, 8, 120, 300, c.s, c.e, c.o, colours);
    Check((std::string(c.what) + ", CMYK").c_str(), GRAD_KIND_CMYK, 32, 120, 300, c.s, c.e, c.o, colours);
    // If Darker looks at the old pixels, and these differ from row to row, so two rows with the
    // same gradient colours still have to be merged separately.
    GradientOptions darker = c.o;
    darker.mode = 0;
    Check((std::string(c.what) + ", If Darker").c_str(), GRAD_KIND_RGB, 24, 120, 300, c.s, c.e, darker, colours);
  }
}

TEST_F(GradTest, LongDragsComputeIn64Bits) {
  /* t x colour passes 2^31 for a 2,950-pixel drag with the middle at 99;
   * the radial distance does for radius 1,000 beyond 1,465 pixels. */
  GradientOptions o{0, 0, 0, 0, 99, 100, 1, 1, 0, 0, 2};
  Check("2950-pixel linear drag", GRAD_KIND_RGB, 24, 3000, 1, {0, 0}, {2950, 0}, o, Colours(0));
  o = GradientOptions{1, 0, 0, 0, 50, 100, 2, 1, 0, 0, 2};
  Check("radius 1000, two runs", GRAD_KIND_RGB, 24, 1, 2000, {0, 0}, {1000, 1000}, o, Colours(0));
  short b = BufCreate(24, 1, 2000, 1, 4, BUF_CREATE_ZERO);
  const GradColorSet c = Colours(0);
  ASSERT_EQ(GradFillImageWith(b, {0, 0}, {1000, 1000}, GRAD_KIND_RGB, 0, &o, &c), 1);
  const std::vector<BYTE> p = Pixels(b);
  // The squared distance 2,250,000 is first 2250 * 1000 * 1000, beyond 2^31. Radius 1500 is
  // position 500 of the second run, its middle point, where red is (200 + 20 + 1) / 2 = 110.
  EXPECT_EQ(p[1500 * 3], 110) << "radius 1,500 takes the middle colour of the second run";
  BufFree(b);
}

TEST_F(GradTest, Refusals) {
  const GradColorSet c = Colours(0);
  struct Case {
    const char *what;
    GradientOptions o;
    short bits, w, kind;
    POINT s, e;
    // The value the fill returns: 1 when it is done, negative when it refuses. The first -63 comes
    // from 3001 squared, 9,006,001; in the second the squared length is only 9,000,000, but the
    // end projects to 18,000,000.
    short want;
  } cases[] = {
      {"circular without height", {1, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, 24, 100, 1, {10, 10}, {40, 10}, -52},
      {"square without width", {3, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, 24, 100, 1, {10, 10}, {10, 40}, -52},
      {"linear of 9,006,001", Linear(), 24, 100, 1, {0, 0}, {3001, 0}, -63},
      {"linear end projection too far", Linear(), 24, 100, 1, {3000, 0}, {6000, 0}, -63},
      {"CMYK 7,279 wide If Darker", {0, 0, 0, 0, 50, 100, 1, 1, 0, 0, 0}, 32, 7279, 11, {0, 0}, {9, 0}, -35},
      {"CMYK 13,104 wide Always", Linear(), 32, 13104, 11, {0, 0}, {9, 0}, -35},
      {"CMYK 13,104 wide Additive", {0, 0, 0, 0, 50, 100, 1, 1, 0, 0, 6}, 32, 13104, 11, {0, 0}, {9, 0}, 1},
      {"circle of radius 21,334: the table", {1, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, 24, 10, 1, {0, 0}, {21334, 21334}, -1},
  };
  for (const Case &k : cases) {
    short b = BufCreate(k.bits, k.w, 2, 1, 4, BUF_CREATE_ZERO);
    GradientOptions o = k.o;
    EXPECT_EQ(GradFillImageWith(b, k.s, k.e, k.kind, 0, &o, &c), k.want) << k.what;
    BufFree(b);
  }
}

TEST_F(GradTest, ShiftConstrainsTheDrag) {
  struct Case {
    short shape;
    BOOL shift;
    POINT e, want;
  } cases[] = {
      {GRAD_LINEAR, TRUE, {100, 30}, {100, 0}},   {GRAD_LINEAR, TRUE, {100, 80}, {80, 80}},
      {GRAD_LINEAR, TRUE, {-20, 90}, {0, 90}},    {GRAD_LINEAR, FALSE, {100, 30}, {100, 30}},
      {GRAD_CIRCULAR, FALSE, {40, 70}, {40, 40}}, {GRAD_ELLIPTICAL, TRUE, {-40, 70}, {40, 40}},
      {GRAD_LINEAR, FALSE, {9000, -6000}, {5000, -5000}},
  };
  for (const Case &c : cases) {
    // With Shift, a linear drag goes to the nearest of horizontal, vertical and diagonal. Circles
    // are made equal-sided without Shift, at the smaller extent, so {40, 70} becomes {40, 40}.
    // Each direction is limited to 5000.
    POINT got = GradConstrainEnd(POINT{0, 0}, c.e, c.shape, c.shift);
    EXPECT_EQ(got.x, c.want.x) << c.shape << " " << c.e.x << "," << c.e.y;
    EXPECT_EQ(got.y, c.want.y) << c.shape << " " << c.e.x << "," << c.e.y;
  }
}

TEST_F(GradTest, ToolFillsUndoesRedoesAndLeavesNothingOnEsc) {
  HWND view = OpenPattern(DOC_RGB, 120, 80);
  SetForeground(RGB(255, 0, 0));
  const std::vector<BYTE> before = Pixels(Image(view));
  Stroke(view, GradToolMouse, {{10, 10}, {110, 10}});
  const std::vector<BYTE> after = Pixels(Image(view));
  EXPECT_NE(after, before);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  // The same call undoes and redoes, since it exchanges the image with the kept one; two calls in
  // a row bring the fill back.
  DocUndoSwap();
  EXPECT_EQ(Pixels(Image(view)), before) << "undo";
  DocUndoSwap();
  EXPECT_EQ(Pixels(Image(view)), after) << "redo";
  Stroke(view, GradToolMouse, {{30, 30}, {30, 30}});
  EXPECT_EQ(Pixels(Image(view)), after) << "a click without movement does nothing";
  grad_.gradient.shape = GRAD_ELLIPTICAL;
  Stroke(view, GradToolMouse, {{30, 10}, {30, 60}});
  EXPECT_EQ(Pixels(Image(view)), after) << "an elliptical drag of width 1 does nothing";
  ASSERT_TRUE(StatusBarForEsc());
  grad_.gradient.shape = GRAD_LINEAR;
  const short image = Image(view);
  SetFocus(frame_);
  lvt::Key(VK_ESCAPE);
  // Esc has to be queued before the stroke, because the fill runs inside it and leaves the test no
  // later moment to send the key.
  PostMessage(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  Stroke(view, GradToolMouse, {{0, 0}, {60, 70}});
  EXPECT_EQ(Image(view), image) << "Esc keeps the image buffer";
  EXPECT_EQ(Pixels(Image(view)), after) << "Esc leaves the pixels";

  /* Into a selection the target is a copy of its rectangle: Esc frees it. */
  short mask = BufCreate(8, 40, 30, 1, 4, 0);
  const BYTE full = 255;
  BufFill(mask, &full);
  TestDocs::Edit(ViewGetDocId(view), [&](DOCRECORD &d) {
    d.mask = mask, d.selX = 20, d.selY = 20, d.selWidth = 40, d.selHeight = 30, d.selKind = 1;
  });
  // Counted after the mask is made, so the mask is in both counts and only a buffer left behind by
  // the stopped fill makes them differ.
  const int live = LiveBuffers();
  SetFocus(frame_);
  lvt::Key(VK_ESCAPE);
  PostMessage(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  Stroke(view, GradToolMouse, {{30, 30}, {60, 50}});
  DestroyWindow(AppStatusWindow);
  AppStatusWindow = 0;
  StatusDestroy();
  EXPECT_EQ(LiveBuffers(), live) << "no copy of the selection's rectangle is left behind";
  DOCRECORD d;
  DocCopyRecord(ViewGetDocId(view), &d);
  // -1 means that the document has no floating selection: the stopped fill must not have turned
  // its copy into one.
  EXPECT_EQ(d.floating, -1);
}

TEST_F(GradTest, EscDuringAFillOfA6000By4000ImageLeavesIt) {
  HWND view = OpenDoc(docs_->Make(DOC_RGB, 6000, 4000));
  const short image = Image(view);
  ASSERT_TRUE(StatusBarForEsc());
  grad_.gradient = GradientOptions{1, 0, 0, 0, 50, 100, 2, 0, 0, 0, 0};
  SetFocus(frame_);
  lvt::Key(VK_ESCAPE);
  PostMessage(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  Stroke(view, GradToolMouse, {{100, 100}, {300, 250}});
  DestroyWindow(AppStatusWindow);
  AppStatusWindow = 0;
  StatusDestroy();
  EXPECT_EQ(Image(view), image) << "the image buffer stays";
  std::vector<BYTE> row(6000 * 3), zero(6000 * 3, 0);
  // The first row, a row through the area of the drag and the last row are sampled. Only 80 pixels
  // from the left edge are read, so 240 bytes of each row are compared.
  for (short y : {0, 150, 3999}) {
    StrokeReadPixels(image, 0, y, 80, 1, row.data());
    EXPECT_EQ(std::vector<BYTE>(row.begin(), row.begin() + 240), std::vector<BYTE>(zero.begin(), zero.begin() + 240)) << y;
  }
}

} // namespace
