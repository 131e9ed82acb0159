/* The gradient fill computation: the run geometry of the drag, the
 * colours of each run position and the rows of the three shape classes,
 * each colour merged into the pixel by the fill mode. Linear rows follow
 * the projection of each pixel on the drag; radial and rectangular rows
 * look their colours up in tables built once per run position. Products
 * of positions and colours are 64-bit: long drags pass 32 bits.
 *
 * Speed: a run position's colour is a few divisions, too slow per pixel.
 * Linear fills list once the stretches of run positions that share a
 * colour (each colour component, or the HSB values it comes from, moves
 * one way between the rules' turning points, so a search finds each
 * stretch's end) and step through that list as the row's projection
 * moves, or, where a stretch spans a column or more, write each row as
 * runs of columns of one colour; radial rows follow the integer root from
 * pixel to pixel, and in the copy mode the rows below the centre are
 * copies of those above it; the plain copy mode stores the colour without
 * the merge switch. */
#include "gradfill.h"

#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "paint.h"
#include "progress.h"
#include "rowhsb.h"
#include "rowops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

typedef int64_t i64;

enum : WORD { IDS_GRADFILLING = 2008 };
enum { CLASS_LINEAR = 0, CLASS_RADIAL = 1, CLASS_RECT = 2 };
const i64 kLineLimit = 9000000;
const long kTableBytes = 64000;
const short kCmykWideLow = 7278, kCmykWideHigh = 13103;
const i64 kFixed = 65536;
const uint32_t kMixedCell = 0x80000000u;
const i64 kRepeatedMax = 1 << 20;  /* entries of the radial table over all runs */

struct Colour {
  BYTE b[4];
};

/* 16 bytes of a colour repeated from its first byte. */
struct Pattern {
  BYTE b[16];
};

/* A stretch start s as q |dx| + r. */
struct StartDiv {
  i64 q, r;
};

struct Grad {
  short shapeClass = CLASS_LINEAR;
  short kind = GRAD_KIND_RGB, mode = 2, bpp = 3, offset = 0;
  short bytes = 3;      /* bytes of a computed colour: 1 gray, 3 RGB, 4 CMYK */
  bool viaRgb = false;  /* CMYK computed in RGB (HSB models) */
  bool hsb = false, pingPong = false, banding = false, expand = true;
  i64 sx = 0, sy = 0, dx = 0, dy = 0;
  i64 runs = 1;
  i64 L2 = 0, pStart = 0, pFar = 0;   /* linear */
  i64 a = 0, b = 0, extX = 0, extY = 0; /* radial and rectangular */
  bool xMajor = true;
  i64 run = 1, half = 1, C = 0, M = 0, D = 0;
  Colour c1{}, c2{}, mid{};
  Colour far1{}, far2{}; /* outside colours of the tables' form */
  HSBPIXEL h1{}, h2{}, hmid{};
  short n = 0;          /* custom colours, 0 the two-colour rules */
  Colour list[GRAD_CUSTOM_MAX]{};
  i64 pos[GRAD_CUSTOM_MAX + 1]{};
  short npos = 0;
  i64 scale = 1;
  std::unique_ptr<Colour[]> major, minor;
  std::unique_ptr<i64[]> diag;
  /* Radial: the major table over all runs, when that is not too long. */
  std::vector<Colour> repeated;
  /* Linear: stretches of run positions of one colour, each from starts[i]
   * (starts[count] = the run length), and for each cell of 2^cellShift
   * positions the stretch its first position lies in, with kMixedCell
   * when a later one starts inside the cell. */
  std::vector<int32_t> starts;
  std::vector<Colour> stretch;
  std::vector<uint32_t> cells;
  short cellShift = 0;
  /* Linear rows by runs of columns, when a stretch spans a column or more
   * on average: each start divided by |dx| once, so that the column where
   * a row leaves a stretch is a subtraction and a comparison. */
  bool byRuns = false;
  std::vector<StartDiv> startDiv;
  /* For each stretch 16 bytes of its colour repeated, for runs' stores. */
  std::vector<Pattern> pattern;
};

i64 Abs(i64 v) { return v < 0 ? -v : v; }

BYTE Cap(i64 v) { return (BYTE)(v > 255 ? 255 : v < 0 ? 0 : v); }

i64 RoundDiv(i64 num, i64 den) { return den ? (num + den / 2) / den : 0; }

i64 Isqrt(i64 v) {
  if (v <= 0)
    return 0;
  i64 r = (i64)std::sqrt((double)v);
  while (r * r > v)
    r--;
  while ((r + 1) * (r + 1) <= v)
    r++;
  return r;
}

void ToHsb(HSBPIXEL *h, const BYTE *rgb) {
  ColorRgbToHsb(h, rgb);
  if (h->hue == HSB_GRAY_HUE || h->hue >= 360)
    h->hue = 0;
}

void FromHsb(BYTE *rgb, HSBPIXEL h) {
  if (h.hue < 0)
    h.hue = (short)(h.hue + 360);
  else if (h.hue > 360)
    h.hue = (short)(h.hue - 360);
  ColorHsbToRgb(&h, rgb);
}

/* key, when given, gets the HSB values an HSB colour was made from. */
Colour Interpolate(const Grad &g, i64 t, i64 len, const Colour &from, const Colour &to, const HSBPIXEL *fh,
                   const HSBPIXEL *th, uint64_t *key = nullptr) {
  if (t <= 0)
    return from;
  if (t >= len)
    return to;
  Colour c{};
  if (fh && th) {
    HSBPIXEL h;
    h.sat = Cap((t * th->sat + (len - t) * fh->sat) / len);
    h.bri = Cap((t * th->bri + (len - t) * fh->bri) / len);
    h.hue = (short)(((i64)fh->hue * (len - t) + t * th->hue) / len);
    if (key)
      *key = (uint64_t)(uint16_t)h.hue << 48 | (uint64_t)(uint16_t)h.sat << 40 | (uint64_t)(uint16_t)h.bri << 32;
    FromHsb(c.b, h);
    return c;
  }
  for (short k = 0; k < g.bytes; k++)
    c.b[k] = Cap((t * to.b[k] + (len - t) * from.b[k]) / len);
  return c;
}

/* The colour of run position t, 0 <= t < the run length; key, when
 * given, gets what the colour was made from. */
Colour ColourAt(const Grad &g, i64 t, uint64_t *key = nullptr) {
  if (g.pingPong && t > g.half)
    t = g.run - t;
  if (t <= g.C)
    return g.c1;
  if (t >= g.D)
    return g.c2;
  if (g.n) {
    const i64 u = (t - g.C) * g.scale;
    for (short k = 1; k < g.npos; k++)
      if (g.pos[k] > u) {
        if (g.banding)
          return g.list[k - 1];
        return Interpolate(g, u - g.pos[k - 1], g.pos[k] - g.pos[k - 1], g.list[k - 1], g.list[k], nullptr,
                           nullptr);
      }
    return g.list[g.n - 1];
  }
  if (g.banding)
    return t <= g.M ? g.c1 : g.c2;
  const bool hsb = g.hsb;
  if (t <= g.M)
    return Interpolate(g, t - g.C, g.M - g.C, g.c1, g.mid, hsb ? &g.h1 : nullptr, hsb ? &g.hmid : nullptr, key);
  return Interpolate(g, t - g.M, g.D - g.M, g.mid, g.c2, hsb ? &g.hmid : nullptr, hsb ? &g.h2 : nullptr, key);
}

uint64_t KeyAt(const Grad &g, i64 t) {
  uint64_t key = 0;
  const Colour c = ColourAt(g, t, &key);
  uint32_t bytes;
  std::memcpy(&bytes, c.b, 4);
  return key | bytes;
}

/* The run positions where the rules turn: the start, middle and end
 * points, the custom colours' positions, the fold of a ping-pong run,
 * each with its neighbours and mirrored. Between two of them every
 * component of KeyAt moves one way only. */
std::vector<i64> TurningPoints(const Grad &g) {
  std::vector<i64> v{g.C, g.M, g.D, g.half};
  for (short k = 0; g.n && k < g.npos; k++)
    v.push_back(g.C + g.pos[k] / g.scale);
  std::vector<i64> out{0, g.run};
  for (i64 p : v)
    for (i64 q : {p - 1, p, p + 1, p + 2}) {
      out.push_back(q);
      if (g.pingPong)
        out.push_back(g.run - q);
    }
  std::vector<i64> kept;
  for (i64 q : out)
    if (q >= 0 && q <= g.run)
      kept.push_back(q);
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  return kept;
}

/* The linear stretches and their cells. Within [lo, hi) of one way the
 * positions of one key form a single stretch, found by doubling steps
 * and halving. */
short LinearStretches(Grad &g) {
  const std::vector<i64> turns = TurningPoints(g);
  for (size_t i = 0; i + 1 < turns.size(); i++) {
    for (i64 s = turns[i], hi = turns[i + 1]; s < hi;) {
      const uint64_t key = KeyAt(g, s);
      i64 e = s, step = 1;
      while (e + step < hi && KeyAt(g, e + step) == key)
        e += step, step *= 2;
      for (i64 top = e + step < hi ? e + step : hi; top - e > 1;) {
        const i64 mid = e + (top - e) / 2;
        (KeyAt(g, mid) == key ? e : top) = mid;
      }
      const Colour c = ColourAt(g, s);
      if (g.stretch.empty() || std::memcmp(g.stretch.back().b, c.b, 4) != 0) {
        g.starts.push_back((int32_t)s);
        g.stretch.push_back(c);
      }
      s = e + 1;
    }
  }
  g.starts.push_back((int32_t)g.run);
  while ((g.run - 1) >> g.cellShift >= 65536)
    g.cellShift++;
  g.cells.resize((size_t)((g.run - 1) >> g.cellShift) + 1);
  uint32_t k = 0;
  for (size_t c = 0; c < g.cells.size(); c++) {
    const i64 first = (i64)c << g.cellShift, next = first + ((i64)1 << g.cellShift);
    while (g.starts[k + 1] <= first)
      k++;
    g.cells[c] = k | (g.starts[k + 1] < next ? kMixedCell : 0);
  }
  const i64 step = Abs(g.dx);
  g.byRuns = step > 0 && g.run / (i64)g.stretch.size() >= step;
  for (size_t i = 0; g.byRuns && i < g.starts.size(); i++)
    g.startDiv.push_back(StartDiv{g.starts[i] / step, g.starts[i] % step});
  for (size_t i = 0; g.byRuns && i < g.stretch.size(); i++) {
    Pattern p;
    for (int k = 0; k < 16; k++)
      p.b[k] = g.stretch[i].b[k % g.bytes];
    g.pattern.push_back(p);
  }
  return GRAD_OK;
}


/* A colour in the computation's form from RGB bytes. */
Colour FormOf(const Grad &g, const BYTE *rgb) {
  Colour c{};
  if (g.kind == GRAD_KIND_GRAY)
    c.b[0] = (BYTE)((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000);
  else if (g.kind == GRAD_KIND_CMYK && !g.viaRgb)
    ColorRgbToCmykBytes(c.b, rgb);
  else
    std::memcpy(c.b, rgb, 3);
  return c;
}

void CustomPositions(Grad &g) {
  const i64 first = (g.M - g.C) * g.scale, second = (g.D - g.M) * g.scale;
  const short a = (short)(g.banding ? g.n : g.n - 1);
  g.npos = (short)(a + 1);
  if (a % 2 == 0) {
    const short k = (short)(a / 2);
    for (short i = 0; i <= k; i++)
      g.pos[i] = RoundDiv(i * first, k);
    for (short j = 1; j <= a - k; j++)
      g.pos[k + j] = first + RoundDiv(j * second, a - k);
  } else {
    const short k = (short)((a + 1) / 2);
    for (short i = 0; i < k; i++)
      g.pos[i] = RoundDiv(2 * i * first, a);
    for (short j = 0; j < k; j++)
      g.pos[k + j] = first + RoundDiv((2 * j + 1) * second, a);
  }
}

void Colours(Grad &g, const GradientOptions &o, const GradColorSet &s) {
  const BYTE *one = o.colors == GRAD_BACK_TO_FORE ? s.bg : s.fg, *two = o.colors == GRAD_BACK_TO_FORE ? s.fg : s.bg;
  g.hsb = o.space != 0 && g.kind != GRAD_KIND_GRAY && o.colors != GRAD_CUSTOM;
  g.viaRgb = g.kind == GRAD_KIND_CMYK && g.hsb;
  if (o.colors == GRAD_CUSTOM && s.customCount >= 2) {
    one = s.custom[0], two = s.custom[s.customCount - 1];
    if (s.customCount >= 3) {
      g.n = (short)(s.customCount > GRAD_CUSTOM_MAX ? GRAD_CUSTOM_MAX : s.customCount);
      for (short i = 0; i < g.n; i++)
        g.list[i] = FormOf(g, s.custom[i]);
    }
  }
  g.bytes = g.kind == GRAD_KIND_GRAY ? 1 : g.kind == GRAD_KIND_CMYK && !g.viaRgb ? 4 : 3;
  g.c1 = FormOf(g, one), g.c2 = FormOf(g, two);
  for (short k = 0; k < g.bytes; k++)
    g.mid.b[k] = (BYTE)((g.c1.b[k] + g.c2.b[k] + 1) >> 1);
  if (!g.hsb)
    return;
  ToHsb(&g.h1, one), ToHsb(&g.h2, two);
  if (o.space == 1 && g.h2.hue <= g.h1.hue)
    g.h2.hue = (short)(g.h2.hue + 360);
  else if (o.space == 2 && g.h2.hue >= g.h1.hue)
    g.h2.hue = (short)(g.h2.hue - 360);
  g.hmid.hue = (short)((g.h1.hue + g.h2.hue + 1) / 2);
  g.hmid.sat = (short)((g.h1.sat + g.h2.sat + 1) / 2);
  g.hmid.bri = (short)((g.h1.bri + g.h2.bri + 1) / 2);
  FromHsb(g.mid.b, g.hmid);
}

void Positions(Grad &g, i64 run, const GradientOptions &o) {
  g.run = run < 1 ? 1 : run;
  g.half = (g.run + 1) / 2;
  const i64 h = g.pingPong ? g.half : g.run;
  g.C = (h * o.start + 50) / 100;
  g.M = (h * o.midpoint + 50) / 100;
  g.D = (h * o.end + 50) / 100;
}

/* CMYK tables computed in RGB are turned into CMYK at the end. */
void TableToCmyk(const Grad &g, Colour *t, i64 count) {
  if (!g.viaRgb)
    return;
  for (i64 i = 0; i < count; i++) {
    BYTE rgb[3] = {t[i].b[0], t[i].b[1], t[i].b[2]};
    ColorRgbToCmykBytes(t[i].b, rgb);
  }
}

short Tables(Grad &g) {
  const i64 major = g.a, minor = g.b;
  const i64 cb = g.bytes;
  if (g.shapeClass == CLASS_RADIAL) {
    if (major * cb >= kTableBytes)
      return GRAD_ERR_NOMEM;
  } else if (major * 2 + (major + minor) * cb >= kTableBytes) {
    return GRAD_ERR_NOMEM;
  }
  g.major.reset(new (std::nothrow) Colour[major + 1]);
  if (!g.major)
    return GRAD_ERR_NOMEM;
  for (i64 i = 0; i <= major; i++)
    g.major[i] = ColourAt(g, i < g.run ? i : i % g.run);
  if (g.shapeClass == CLASS_RECT) {
    g.minor.reset(new (std::nothrow) Colour[minor + 1]);
    g.diag.reset(new (std::nothrow) i64[major + 1]);
    if (!g.minor || !g.diag)
      return GRAD_ERR_NOMEM;
    std::memset(g.minor.get(), 0, sizeof(Colour) * (size_t)(minor + 1));
    for (i64 k = major; k >= 0; k--) {
      g.diag[k] = (k * minor + major / 2) / major;
      g.minor[g.diag[k]] = g.major[k];
    }
    TableToCmyk(g, g.minor.get(), minor + 1);
  }
  TableToCmyk(g, g.major.get(), major + 1);
  if (g.shapeClass == CLASS_RADIAL && g.runs * major <= kRepeatedMax) {
    g.repeated.resize((size_t)(g.runs * major));
    for (size_t r = 0; r < g.repeated.size(); r++)
      g.repeated[r] = g.major[(i64)r % major];
  }
  g.far1 = g.c1, g.far2 = g.c2;
  TableToCmyk(g, &g.far1, 1);
  TableToCmyk(g, &g.far2, 1);
  /* One entry more past the runs: the outside colour. */
  if (!g.repeated.empty())
    g.repeated.push_back(g.pingPong ? g.far1 : g.far2);
  if (g.viaRgb)
    g.bytes = 4;
  return GRAD_OK;
}

short Prepare(Grad &g, POINT start, POINT end, short w, short h, const GradientOptions &o,
              const GradColorSet &s) {
  g.shapeClass = o.shape == GRAD_LINEAR ? CLASS_LINEAR : o.shape <= GRAD_ELLIPTICAL ? CLASS_RADIAL : CLASS_RECT;
  g.pingPong = o.pingPong != 0, g.banding = o.banding != 0, g.expand = o.expand != 0;
  g.sx = start.x, g.sy = start.y;
  g.dx = (i64)end.x - start.x, g.dy = (i64)end.y - start.y;
  if (g.shapeClass != CLASS_LINEAR && (g.dx == 0 || g.dy == 0))
    return GRAD_ERR_PARAM;
  const i64 m = w > h ? w : h;
  i64 gmin = Abs(g.dx) < Abs(g.dy) ? Abs(g.dx) : Abs(g.dy);
  if (gmin < 1)
    gmin = 1;
  const i64 cap = ((2 * m < 5460 ? 2 * m : 5460) / gmin) + 2;
  g.runs = o.repeat < 1 ? 1 : o.repeat;
  if (g.runs > cap)
    g.runs = cap;
  Colours(g, o, s);
  if (g.shapeClass == CLASS_LINEAR) {
    g.L2 = g.dx * g.dx + g.dy * g.dy;
    g.pStart = g.dx * g.sx + g.dy * g.sy;
    const i64 pEnd = g.dx * end.x + g.dy * end.y;
    if (Abs(g.pStart) > kLineLimit || Abs(pEnd) > kLineLimit || g.L2 > kLineLimit)
      return GRAD_ERR_LONG;
    g.pFar = g.runs * g.L2 + g.pStart;
    Positions(g, g.L2, o);
    g.scale = 1;
    if (g.n)
      CustomPositions(g);
    return LinearStretches(g);
  }
  const i64 ax = Abs(g.dx), ay = Abs(g.dy);
  g.xMajor = ax >= ay;
  g.a = g.xMajor ? ax : ay, g.b = g.xMajor ? ay : ax;
  g.extX = g.runs * ax, g.extY = g.runs * ay;
  Positions(g, g.a, o);
  g.scale = kFixed;
  if (g.n)
    CustomPositions(g);
  return Tables(g);
}

i64 Luminance(const BYTE *rgb) { return (30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2]) / 100; }

/* Merges RGB colour c into RGB pixel p. */
void MergeRgb(BYTE *p, const BYTE *c, short mode) {
  HSBPIXEL scratch;
  switch (mode) {
  case 0:
    if (Luminance(c) < Luminance(p))
      std::memcpy(p, c, 3);
    break;
  case 1:
    if (Luminance(c) > Luminance(p))
      std::memcpy(p, c, 3);
    break;
  case 3:
  case 4:
  case 5: RowPixelMixHsb(p, c, &scratch, mode); break;
  case 6:
    for (int k = 0; k < 3; k++)
      p[k] = Cap((int)p[k] + c[k]);
    break;
  case 7:
    for (int k = 0; k < 3; k++)
      p[k] = Cap((int)p[k] - c[k]);
    break;
  default: std::memcpy(p, c, 3); break;
  }
}

void MergeCmyk(BYTE *p, const BYTE *c, short mode) {
  BYTE pr[3], cr[3];
  HSBPIXEL scratch;
  switch (mode) {
  case 0:
  case 1: {
    ColorCmykToRgbBytes(p, pr), ColorCmykToRgbBytes(c, cr);
    const i64 lc = Luminance(cr), lp = Luminance(pr);
    if (mode == 0 ? lc < lp : lc > lp)
      std::memcpy(p, c, 4);
    break;
  }
  case 3:
  case 4: RowPixelMixHsb(p, c, &scratch, mode); break;
  case 5:
    ColorCmykToRgbBytes(p, pr), ColorCmykToRgbBytes(c, cr);
    RowPixelMixHsb(pr, cr, &scratch, mode);
    ColorRgbToCmykBytes(p, pr);
    break;
  case 6:
    for (int k = 0; k < 4; k++)
      p[k] = Cap((int)p[k] + c[k] - 255);
    break;
  case 7:
    for (int k = 0; k < 4; k++)
      p[k] = (BYTE)(255 - Cap((int)c[k] - p[k]));
    break;
  default: std::memcpy(p, c, 4); break;
  }
}

void Put(const Grad &g, BYTE *pixel, const Colour &c) {
  if (g.kind == GRAD_KIND_GRAY) {
    BYTE &p = pixel[g.offset];
    p = g.mode == 0 ? (c.b[0] < p ? c.b[0] : p) : g.mode == 1 ? (c.b[0] > p ? c.b[0] : p) : c.b[0];
  } else if (g.kind == GRAD_KIND_RGB) {
    MergeRgb(pixel, c.b, g.mode);
  } else {
    MergeCmyk(pixel, c.b, g.mode);
  }
}

/* A linear CMYK row of an HSB model is computed in RGB, where additive
 * and subtractive exchange roles. */
void PutViaRgb(const Grad &g, BYTE *pixel, const Colour &rgbColour) {
  BYTE rgb[3];
  ColorCmykToRgbBytes(pixel, rgb);
  const short mode = g.mode == 6 ? (short)7 : g.mode == 7 ? (short)6 : g.mode;
  MergeRgb(rgb, rgbColour.b, mode);
  ColorRgbToCmykBytes(pixel, rgb);
}

/* Pixel writers: the merge by fill mode, or a plain store of the
 * colour's bytes (the copy mode), at the channel's byte for gray. Each
 * also writes a run of n pixels of one colour. */
struct PutMerged {
  const Grad &g;
  void operator()(BYTE *pixel, const Colour &c) const {
    if (g.viaRgb)
      PutViaRgb(g, pixel, c);
    else
      Put(g, pixel, c);
  }
  void fill(BYTE *pixel, const Colour &c, long n) const {
    for (long i = 0; i < n; i++, pixel += g.bpp)
      (*this)(pixel, c);
  }
  void run(BYTE *pixel, const Colour &c, const Pattern &, long n, long) const { fill(pixel, c, n); }
};
template <int N, int BPP = 0> struct PutCopy {
  short offset, stride;
  /* The pixel size, fixed when BPP is given. */
  short bpp() const { return BPP ? (short)BPP : stride; }
  void operator()(BYTE *pixel, const Colour &c) const { std::memcpy(pixel + offset, c.b, N); }
  void fill(BYTE *pixel, const Colour &c, long n) const {
    if (n <= 0)
      return;
    if (N == 3 && bpp() == 3)
      RowReplicate24(pixel, c.b, 1, (WORD)n);
    else if (N == 4 && bpp() == 4)
      RowReplicate32(pixel, c.b, 1, (WORD)n);
    else if (N == 1 && bpp() == 1)
      std::memset(pixel, c.b[0], (size_t)n);
    else
      for (long i = 0; i < n; i++, pixel += bpp())
        (*this)(pixel, c);
  }
  /* n pixels of a row's run, room pixels left to its end (room >= n):
   * whole pixels of the colour in 16-byte stores of its pattern. A short
   * run with room after it takes two stores, the pixels past it written
   * again by the runs that follow. */
  void run(BYTE *pixel, const Colour &c, const Pattern &p, long n, long room) const {
    constexpr long kStep = N == 3 ? 15 : 16;           /* whole pixels of a store */
    constexpr long kCovered = (kStep + 16 + N - 1) / N; /* pixels two stores touch */
    if (BPP != N || N == 2) {
      fill(pixel, c, n);
      return;
    }
    if (n * N <= 2 * kStep && room >= kCovered) {
      std::memcpy(pixel, p.b, 16);
      std::memcpy(pixel + kStep, p.b, 16);
      return;
    }
    const long bytes = n * N;
    long i = 0;
    for (; i + 16 <= bytes; i += kStep)
      std::memcpy(pixel + i, p.b, 16);
    for (; i < bytes; i += N)
      std::memcpy(pixel + i, p.b, N);
  }
};

/* a / b rounded towards minus and plus infinity (b != 0). */
i64 FloorDiv(i64 a, i64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
i64 CeilDiv(i64 a, i64 b) { return -FloorDiv(-a, b); }

/* The stretch of run position t. */
size_t StretchOf(const Grad &g, i64 t) {
  uint32_t k = g.cells[t >> g.cellShift] & ~kMixedCell;
  while (g.starts[k + 1] <= t)
    k++;
  return k;
}

/* Columns [xa, xb) of a linear row by runs, t the run position at xa.
 * With t = qa |dx| + ra, the row leaves stretch k, rising, after
 * ceil((s - t) / dx) columns for its end s = q dx + r, that is q - qa + (r
 * > ra); falling, after floor((t - s) / |dx|) + 1 for its start s, that
 * is qa - q + (ra >= r). Past the run's end t wraps and starts again. */
template <class Writer> void LinearRuns(const Grad &g, BYTE *row, i64 xa, i64 xb, i64 t, Writer put) {
  const i64 step = Abs(g.dx), L2 = g.L2;
  const size_t count = g.stretch.size();
  const StartDiv *div = g.startDiv.data();
  const Colour *stretch = g.stretch.data();
  const short bpp = g.bpp;
  for (i64 x = xa; x < xb;) {
    size_t k = StretchOf(g, t);
    const i64 qa = t / step, ra = t % step, first = x;
    for (;;) {
      const i64 end =
          g.dx > 0 ? first + div[k + 1].q - qa + (div[k + 1].r > ra) : first + qa - div[k].q + (ra >= div[k].r);
      const i64 to = end < xb ? end : xb;
      if (to > x) {
        put.run(row + x * bpp, stretch[k], g.pattern[k], (long)(to - x), (long)(xb - x));
        x = to;
      }
      if (x >= xb)
        return;
      if (g.dx > 0 ? ++k == count : k-- == 0)
        break;
    }
    t = g.dx > 0 ? t + (x - first) * step - L2 : t - (x - first) * step + L2;
  }
}

/* A linear row: the projection p = y dy + x dx runs inside (pStart,
 * pFar) over one stretch of columns [xa, xb); before and after it the
 * outside colours (or nothing without expand). */
template <class Writer> void RowLinear(const Grad &g, BYTE *row, short width, short y, Writer put) {
  const i64 p0 = (i64)y * g.dy;
  auto inside = [&](i64 x) {
    const i64 p = p0 + x * g.dx;
    return p > g.pStart && p < g.pFar;
  };
  i64 xa = 0, xb = width;
  if (g.dx > 0)
    xa = FloorDiv(g.pStart - p0, g.dx) + 1, xb = CeilDiv(g.pFar - p0, g.dx);
  else if (g.dx < 0)
    xa = FloorDiv(g.pFar - p0, g.dx) + 1, xb = CeilDiv(g.pStart - p0, g.dx);
  else if (!inside(0))
    xa = xb = width;
  xa = xa < 0 ? 0 : xa > width ? width : xa;
  xb = xb < xa ? xa : xb > width ? width : xb;
  const auto outside = [&](i64 from, i64 to) {
    if (from >= to || !g.expand)
      return;
    const i64 p = p0 + from * g.dx;
    put.fill(row + from * g.bpp, g.pingPong || p <= g.pStart ? g.c1 : g.c2, (long)(to - from));
  };
  outside(0, xa);
  outside(xb, width);
  if (xa >= xb)
    return;
  i64 t = (p0 + xa * g.dx - g.pStart) % g.L2;
  if (g.dx == 0) {
    put.fill(row + xa * g.bpp, g.stretch[StretchOf(g, t)], (long)(xb - xa));
    return;
  }
  if (g.byRuns) {
    LinearRuns(g, row, xa, xb, t, put);
    return;
  }
  /* Each position's stretch: its cell's, or in a mixed cell that one or a
   * later one; |dx| <= L2, so one step wraps at most once. */
  const i64 dx = g.dx, L2 = g.L2;
  const short bpp = g.bpp, shift = g.cellShift;
  const int32_t *starts = g.starts.data();
  const uint32_t *cells = g.cells.data();
  const Colour *stretch = g.stretch.data();
  BYTE *pixel = row + xa * bpp;
  for (i64 x = xa; x < xb; x++, pixel += bpp) {
    uint32_t k = cells[t >> shift];
    if (k & kMixedCell)
      for (k &= ~kMixedCell; starts[k + 1] <= t;)
        k++;
    put(pixel, stretch[k]);
    t += dx;
    t += t >= L2 ? -L2 : t < 0 ? L2 : 0;
  }
}

/* The colour of an outside pixel of the radial and rectangular shapes. */
const Colour *Outside(const Grad &g) {
  if (!g.expand)
    return nullptr;
  return g.pingPong ? &g.far1 : &g.far2;
}

/* The minor axis's share of the squared distance, a^2 ((d^2 + b/2) / b) / b. */
i64 MinorTerm(const Grad &g, i64 d) { return g.a * g.a * ((d * d + g.b / 2) / g.b) / g.b; }

/* Whether rows store whole pixels of the colour's bytes: the copy mode
 * into pixels of the computed form. */
bool PlainCopy(const Grad &g) { return g.mode == 2 && !g.viaRgb && g.bytes == g.bpp && g.offset == 0; }

/* Radial and rectangular rows read a share computed once per fill:
 * radial for each distance from the centre the column's part of the
 * squared distance, rectangular for each column its distance within its
 * run (-1 outside). */
struct ColumnRun {
  short x0;
  long n;
  i64 ax0;  /* the first column's distance, -1 outside */
  short dir; /* +1 or -1 */
};
struct ColumnTerms {
  std::unique_ptr<i64[]> term;
  /* Rectangular fills in the copy mode: the columns in runs of monotone
   * distance, and each column's colour from the column table. */
  std::vector<ColumnRun> runs;
  std::unique_ptr<BYTE[]> colour;
  /* Radial fills: term and root are per distance ax from axLo to axHi,
   * the distances the row's columns have. */
  std::unique_ptr<int32_t[]> root;
  i64 axLo = 0, axHi = 0;
  /* In the copy mode, the colours of a row's distances as pixels (with
   * room for a last 4-byte store). */
  std::unique_ptr<BYTE[]> packed;
};

/* The runs of ColumnTerms and the column colours. */
bool MakeColumnRuns(const Grad &g, short width, ColumnTerms &out) {
  out.colour.reset(new (std::nothrow) BYTE[(size_t)(width > 0 ? width : 1) * g.bpp]);
  if (!out.colour)
    return false;
  for (short x = 0; x < width; x++) {
    const i64 ax = out.term[x];
    if (ax >= 0)
      std::memcpy(out.colour.get() + (long)x * g.bpp, (g.xMajor ? g.major[ax] : g.minor[ax]).b, g.bpp);
    if (!out.runs.empty()) {
      ColumnRun &last = out.runs.back();
      const i64 prev = out.term[x - 1];
      if (ax < 0 && last.ax0 < 0) {
        last.n++;
        continue;
      }
      if (ax >= 0 && last.ax0 >= 0 && (ax - prev == last.dir || (last.n == 1 && (ax - prev == 1 || ax - prev == -1)))) {
        last.dir = (short)(ax - prev);
        last.n++;
        continue;
      }
    }
    out.runs.push_back(ColumnRun{x, 1, ax < 0 ? -1 : ax, 1});
  }
  return true;
}

bool MakeColumnTerms(const Grad &g, short width, ColumnTerms &out) {
  const i64 w = Abs(g.dx);
  if (g.shapeClass == CLASS_RADIAL) {
    const i64 left = Abs(0 - g.sx), right = Abs(width - 1 - g.sx);
    out.axLo = g.sx >= 0 && g.sx < width ? 0 : left < right ? left : right;
    out.axHi = left > right ? left : right;
    const i64 n = out.axHi - out.axLo + 1;
    out.term.reset(new (std::nothrow) i64[n]);
    out.root.reset(new (std::nothrow) int32_t[n]);
    if (!out.term || !out.root)
      return false;
    if (PlainCopy(g)) {
      out.packed.reset(new (std::nothrow) BYTE[(size_t)n * g.bpp + 4]);
      if (!out.packed)
        return false;
    }
    for (i64 i = 0; i < n; i++) {
      const i64 ax = out.axLo + i;
      out.term[i] = ax < g.extX ? (g.xMajor ? ax * ax : MinorTerm(g, ax)) : -1;
    }
    return true;
  }
  out.term.reset(new (std::nothrow) i64[width > 0 ? width : 1]);
  if (!out.term)
    return false;
  for (short x = 0; x < width; x++) {
    const i64 ax = Abs(x - g.sx);
    out.term[x] = ax < g.extX ? (g.runs > 1 ? ax % w : ax) : -1;
  }
  return true;
}

/* A radial row. A pixel's squared distance is v = column term + row term,
 * the column term a function of ax = |x - sx| that never falls as ax
 * grows (-1 from the distance where the shape ends); so the integer root
 * r of v, followed from ax to ax + 1 with hi = (r + 1)^2, only rises.
 * The roots are made once per distance (a row has each distance on both
 * sides of the centre), then each pixel takes the colour of its root
 * from the major table repeated over the runs (or r mod a without that
 * table). */
template <class Writer>
void RowRadial(const Grad &g, ColumnTerms &cols, BYTE *row, short width, short y, Writer put) {
  const i64 ay = Abs(y - g.sy), limit = g.runs * g.a;
  const Colour *outside = Outside(g);
  if (ay >= g.extY) {
    if (outside)
      put.fill(row, *outside, width);
    return;
  }
  /* With x major the minor term is the row's; else each column's. */
  const i64 rowTerm = g.xMajor ? MinorTerm(g, ay) : ay * ay;
  const i64 *term = cols.term.get();
  int32_t *root = cols.root.get();
  const i64 n = cols.axHi - cols.axLo + 1;
  const Colour *major = g.major.get(), *repeated = g.repeated.empty() ? nullptr : g.repeated.data();
  const short bpp = g.bpp;
  /* In the copy mode with the repeated table the colours are packed as
   * the roots are made (4-byte stores, each overwritten by the next; the
   * table's last entry is the outside colour), else the roots kept. */
  const bool packing = PlainCopy(g) && outside && repeated;
  BYTE *packed = cols.packed.get();
  i64 i = 0;
  /* r from the root of the distance before, one step without a branch
   * (with x major v grows by 2 ax + 1 <= 2 r + 1, so one is all there
   * is), then any further ones. */
  for (i64 r = -1, hi = 0; i < n && term[i] >= 0; i++) {
    const i64 v = term[i] + rowTerm;
    if (r < 0)
      r = Isqrt(v), hi = (r + 1) * (r + 1);
    const i64 next = hi + 2 * r + 3;
    const bool up = v >= hi;
    hi = up ? next : hi;
    r += up;
    while (v >= hi)
      r++, hi += 2 * r + 1;
    const int32_t rx = (int32_t)(r < limit ? r : limit);
    if (packing)
      std::memcpy(packed + i * bpp, repeated[rx].b, 4);
    else
      root[i] = rx;
  }
  const auto colourOf = [&](i64 i) {
    const i64 rx = root[i];
    return term[i] < 0 || rx >= limit ? outside : repeated ? &repeated[rx] : &major[rx % g.a];
  };
  if (cols.packed && outside) {
    /* Every pixel written with a plain copy: the colours of the distances
     * packed once (4-byte stores, each overwritten by the next), copied to
     * the right of the centre and read backwards to its left. */
    for (i64 k = packing ? i : 0; k < n; k++)
      std::memcpy(packed + k * bpp, packing ? outside->b : colourOf(k)->b, 4);
    const i64 sx = g.sx, lo = cols.axLo;
    if (sx < width) {
      const i64 x0 = sx > 0 ? sx : 0;
      std::memcpy(row + x0 * bpp, packed + (x0 - sx - lo) * bpp, (size_t)(width - x0) * bpp);
    }
    if (sx > 0) {
      /* Left of the centre the distances fall from sx: packed read
       * backwards. */
      const i64 xl = sx - 1 < width - 1 ? sx - 1 : width - 1;
      const BYTE *from = packed + (sx - lo) * bpp;
      if (bpp == 1) {
        for (i64 x = 0; x <= xl; x++)
          row[x] = from[-x];
      } else {
        /* A 4-byte store overwrites one byte of the next pixel at most,
         * which that pixel's store writes again. */
        for (i64 x = 0; x < xl; x++, from -= bpp)
          std::memcpy(row + x * bpp, from, 4);
        std::memcpy(row + xl * bpp, from, bpp);
      }
    }
    return;
  }
  BYTE *pixel = row;
  for (short x = 0; x < width; x++, pixel += bpp) {
    const Colour *c = colourOf(Abs(x - g.sx) - cols.axLo);
    if (c)
      put(pixel, *c);
  }
}

template <class Writer>
void RowRect(const Grad &g, const ColumnTerms &cols, BYTE *row, short width, short y, Writer put) {
  const i64 h = Abs(g.dy);
  i64 ay = Abs(y - g.sy);
  const bool inY = ay < g.extY;
  if (g.runs > 1)
    ay %= h;
  const Colour *outside = Outside(g);
  for (short x = 0; x < width; x++) {
    BYTE *pixel = row + (long)x * g.bpp;
    const i64 ax = cols.term[x];
    const Colour *c = outside;
    if (inY && ax >= 0) {
      const i64 dmaj = g.xMajor ? ax : ay, dmin = g.xMajor ? ay : ax;
      c = dmin < g.diag[dmaj] ? &g.major[dmaj] : &g.minor[dmin];
    }
    if (c)
      put(pixel, *c);
  }
}

/* Rectangular rows in the copy mode, by runs. A column's distance within
 * its run, ax, is monotone between the centre and the run ends; a pixel
 * takes the row's colour where ax < K (K from the row) and its column's
 * colour (cols.colour) elsewhere. */
template <class Writer>
void RowRectRuns(const Grad &g, const ColumnTerms &cols, BYTE *row, short width, short y, Writer put) {
  const i64 h = Abs(g.dy);
  i64 ay = Abs(y - g.sy);
  const Colour *outside = Outside(g);
  if (ay >= g.extY) {
    if (outside)
      put.fill(row, *outside, width);
    return;
  }
  if (g.runs > 1)
    ay %= h;
  i64 K;
  Colour rowColour;
  if (g.xMajor) {
    K = std::upper_bound(g.diag.get(), g.diag.get() + g.a + 1, ay) - g.diag.get();
    rowColour = g.minor[ay];
  } else {
    K = g.diag[ay];
    rowColour = g.major[ay];
  }
  const short bpp = g.bpp;
  for (const ColumnRun &run : cols.runs) {
    BYTE *at = row + (long)run.x0 * bpp;
    if (run.ax0 < 0) {
      if (outside)
        put.fill(at, *outside, run.n);
      continue;
    }
    /* ax = ax0 + dir (x - x0): the row's colour on the part below K. */
    long same;
    if (run.dir > 0) {
      same = (long)(K - run.ax0);
      same = same < 0 ? 0 : same > run.n ? run.n : same;
      put.fill(at, rowColour, same);
      std::memcpy(at + same * bpp, cols.colour.get() + ((long)run.x0 + same) * bpp, (size_t)(run.n - same) * bpp);
    } else {
      long copied = (long)(run.ax0 - K + 1);
      copied = copied < 0 ? 0 : copied > run.n ? run.n : copied;
      std::memcpy(at, cols.colour.get() + (long)run.x0 * bpp, (size_t)copied * bpp);
      put.fill(at + copied * bpp, rowColour, run.n - copied);
    }
  }
}

template <class Writer>
void FillRow(const Grad &g, ColumnTerms &cols, BYTE *row, short width, short y, Writer put) {
  if (g.shapeClass == CLASS_LINEAR)
    RowLinear(g, row, width, y, put);
  else if (g.shapeClass == CLASS_RADIAL)
    RowRadial(g, cols, row, width, y, put);
  else
    RowRect(g, cols, row, width, y, put);
}

/* One row with the cheapest writer the fill mode allows. */
void Row(const Grad &g, ColumnTerms &cols, BYTE *row, short width, short y) {
  if (g.mode != 2 || g.viaRgb)
    FillRow(g, cols, row, width, y, PutMerged{g});
  else if (g.shapeClass == CLASS_RECT && PlainCopy(g))
    g.bpp == 1   ? RowRectRuns(g, cols, row, width, y, PutCopy<1, 1>{0, 1})
    : g.bpp == 3 ? RowRectRuns(g, cols, row, width, y, PutCopy<3, 3>{0, 3})
                 : RowRectRuns(g, cols, row, width, y, PutCopy<4, 4>{0, 4});
  else if (PlainCopy(g))
    g.bpp == 1   ? FillRow(g, cols, row, width, y, PutCopy<1, 1>{0, 1})
    : g.bpp == 3 ? FillRow(g, cols, row, width, y, PutCopy<3, 3>{0, 3})
                 : FillRow(g, cols, row, width, y, PutCopy<4, 4>{0, 4});
  else if (g.kind == GRAD_KIND_GRAY)
    FillRow(g, cols, row, width, y, PutCopy<1>{g.offset, g.bpp});
  else if (g.kind == GRAD_KIND_RGB)
    FillRow(g, cols, row, width, y, PutCopy<3>{0, g.bpp});
  else
    FillRow(g, cols, row, width, y, PutCopy<4>{0, g.bpp});
}

/* Radial rows depend on the distance from the centre row alone; where
 * every pixel is stored outright (the copy mode, outside pixels
 * expanded), the rows below the centre repeat those above it. */
bool Mirrored(const Grad &g, short buffer, short h) {
  return g.shapeClass == CLASS_RADIAL && PlainCopy(g) && Outside(g) && BufGetInfo(buffer, 0) >= 8 && g.sy > 0 &&
         g.sy < h - 1;
}

/* The rows outwards from the centre: each row above it made and copied to
 * its twin below while both are at hand, then the rows beyond the
 * shorter side made. */
short FillMirrored(short buffer, const Grad &g, ColumnTerms &cols, short w, short h) {
  ROWPAIR pair;
  short r = BufOpenRowPair(buffer, BUF_READWRITE, &pair);
  if (r < 0)
    return r;
  const short cy = (short)g.sy, reach = (short)(cy < h - 1 - cy ? cy : h - 1 - cy);
  const size_t bytes = (size_t)w * g.bpp;
  ProgressBegin(MAKEINTRESOURCE(IDS_GRADFILLING), h, TRUE);
  r = GRAD_OK;
  short done = 0;
  const auto step = [&](short count) {
    done = (short)(done + count);
    if (ProgressStep(done))
      r = GRAD_ERR_CANCEL;
    return r == GRAD_OK;
  };
  const auto make = [&](short y) {
    LPBYTE row = nullptr;
    if (BufGetRowPair(y, y, &row, nullptr, &pair) < 0 || !row)
      return (r = GRAD_ERR_NOMEM), false;
    Row(g, cols, row, w, y);
    return step(1);
  };
  bool going = make(cy);
  for (short d = 1; going && d <= reach; d++) {
    LPBYTE above = nullptr, below = nullptr;
    if (!make((short)(cy - d)))
      break;
    if (BufGetRowPair((short)(cy - d), (short)(cy + d), &above, &below, &pair) < 0 || !above || !below) {
      r = GRAD_ERR_NOMEM;
      break;
    }
    std::memcpy(below, above, bytes);
    going = step(1);
  }
  for (short y = (short)(cy - reach - 1); going && y >= 0; y--)
    going = make(y);
  for (short y = (short)(cy + reach + 1); going && y < h; y++)
    going = make(y);
  ProgressEnd(TRUE);
  BufCloseRowPair(&pair);
  return r;
}

} // namespace

void GradColorsFromState(GradColorSet *out) {
  DWORD fg = 0, bg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  ColorAccessFgBg(COLOR_GET_BG, &bg);
  out->fg[0] = GetRValue(fg), out->fg[1] = GetGValue(fg), out->fg[2] = GetBValue(fg);
  out->bg[0] = GetRValue(bg), out->bg[1] = GetGValue(bg), out->bg[2] = GetBValue(bg);
  DWORD custom[COLOR_CUSTOM_COUNT];
  WORD count = 0;
  ColorAccessFgBg(COLOR_GET_CUSTOM, (LPARAM)&count, 0, 0, (LPARAM)custom);
  out->customCount = (short)(count > GRAD_CUSTOM_MAX ? GRAD_CUSTOM_MAX : count);
  for (short i = 0; i < out->customCount; i++) {
    out->custom[i][0] = GetRValue(custom[i]);
    out->custom[i][1] = GetGValue(custom[i]);
    out->custom[i][2] = GetBValue(custom[i]);
  }
}

short GradFillImageWith(short buffer, POINT start, POINT end, short kind, short channel, GradientOptions *o,
                        const GradColorSet *colors) {
  short w = 0, h = 0, bpp = 0;
  short r = BufGetSize(buffer, &w, &h, &bpp);
  if (r < 0)
    return r;
  if (kind == GRAD_KIND_GRAY && o->mode > 2)
    o->mode = 2;
  Grad g;
  g.kind = kind, g.mode = o->mode, g.bpp = bpp < 1 ? (short)1 : bpp;
  g.offset = kind == GRAD_KIND_GRAY && channel < g.bpp ? channel : (short)0;
  if (kind == GRAD_KIND_CMYK && g.mode <= 5 && w > (g.mode <= 1 ? kCmykWideLow : kCmykWideHigh))
    return GRAD_ERR_WIDE;
  r = Prepare(g, start, end, w, h, *o, *colors);
  if (r < 0)
    return r;
  if (g.shapeClass != CLASS_LINEAR && g.viaRgb)
    g.viaRgb = false;
  ColumnTerms cols;
  if (g.shapeClass != CLASS_LINEAR && !MakeColumnTerms(g, w, cols))
    return GRAD_ERR_NOMEM;
  if (g.shapeClass == CLASS_RECT && PlainCopy(g) && !MakeColumnRuns(g, w, cols))
    return GRAD_ERR_NOMEM;
  if (Mirrored(g, buffer, h))
    return FillMirrored(buffer, g, cols, w, h);
  ROWCURSOR rows;
  r = BufOpenRows(buffer, 0, BUF_READWRITE, -1, &rows);
  if (r < 0)
    return r;
  ProgressBegin(MAKEINTRESOURCE(IDS_GRADFILLING), h, TRUE);
  r = GRAD_OK;
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufNextRow(&rows);
    if (!row) {
      r = GRAD_ERR_NOMEM;
      break;
    }
    Row(g, cols, row, w, y);
    if (ProgressStep(y + 1)) {
      r = GRAD_ERR_CANCEL;
      break;
    }
  }
  ProgressEnd(TRUE);
  BufCloseRows(&rows);
  return r;
}

short GradFillImage(short buffer, POINT start, POINT end, short kind, short channel) {
  ToolOptionRecord FAR *rec = ToolOptions[OPT_SLOT_GRADIENT];
  if (!rec)
    return GRAD_ERR_PARAM;
  GradColorSet colors;
  GradColorsFromState(&colors);
  return GradFillImageWith(buffer, start, end, kind, channel, &rec->gradient, &colors);
}
