/* Drawing calls on a printer that draws by description. See vecdraw.h.
 *
 * The device has no pixels to combine, so only what a printer can do by
 * itself is offered: painting with one colour (the brush, the pen, black
 * or white) and copying a source or a DIB, straight or inverted. Other
 * raster operations answer FALSE. Rectangles are painted as the pixels
 * the raster drivers fill (a frame is the outer rectangle less the inner),
 * so both kinds of printer put a shape on the same pixels. Pattern and
 * hatch brushes paint as the mean colour of their cell. */
#include "vecdraw.h"

#include "fontengine.h"
#include "gdiobj.h"
#include "internal/gdidrv.h"
#include "internal/gdivector.h"
#include "surface.h"

#include <algorithm>
#include <vector>

namespace lv {
namespace {

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

/* The mean of 64 colours. */
COLORREF MeanColor(const COLORREF *c) {
  int r = 0, g = 0, b = 0;
  for (int i = 0; i < 64; ++i) {
    r += GetRValue(c[i]);
    g += GetGValue(c[i]);
    b += GetBValue(c[i]);
  }
  return RGB((r + 32) / 64, (g + 32) / 64, (b + 32) / 64);
}

/* A brush as one colour; false for a null brush. */
bool BrushColor(const Dc *dc, HBRUSH h, COLORREF *out) {
  const BrushObj *b = ObjAs<BrushObj>(h, ObjType::Brush);
  if (!b || b->style == BS_NULL)
    return false;
  if (b->style == BS_SOLID) {
    *out = DcResolve(dc, b->color);
    return true;
  }
  COLORREF cell[64];
  for (int i = 0; i < 64; ++i) {
    bool on = (b->monoBits[i / 8] >> (7 - i % 8)) & 1;
    if (b->style == BS_HATCHED)
      cell[i] = on ? b->color : dc->st.bk;
    else if (b->monoPattern)
      cell[i] = on ? dc->st.bk : dc->st.text;
    else
      cell[i] = b->colors[i];
    cell[i] = DcResolve(dc, cell[i]);
  }
  *out = MeanColor(cell);
  return true;
}

struct VecPen {
  bool none = true;
  int width = 1;
  COLORREF color = 0;
};

VecPen DcVecPen(const Dc *dc) {
  VecPen p;
  const PenObj *o = ObjAs<PenObj>(dc->st.pen, ObjType::Pen);
  if (!o || o->style == PS_NULL)
    return p;
  p.none = false;
  p.width = std::max(1, DevLenX(dc, o->width));
  p.color = DcResolve(dc, o->color);
  return p;
}

bool Fill(PrnVector *v, RECT r, COLORREF c) {
  if (r.right <= r.left || r.bottom <= r.top)
    return true;
  return v->FillRects(&r, 1, c);
}

/* The colour a pattern-only operation paints; false for the operations
 * a printer cannot do. */
bool PatternColor(const Dc *dc, DWORD rop, bool *paints, COLORREF *c) {
  *paints = true;
  switch (rop) {
  case BLACKNESS: *c = kBlack; return true;
  case WHITENESS: *c = kWhite; return true;
  case PATCOPY:
    *paints = BrushColor(dc, dc->st.brush, c);
    return true;
  }
  return false;
}

/* A thin horizontal or vertical run as the rectangle of its pixels, the
 * end point left out; false for other lines. */
bool StraightRun(POINT a, POINT b, RECT *r) {
  if (a.y == b.y) {
    *r = a.x <= b.x ? RECT{a.x, a.y, b.x, a.y + 1} : RECT{b.x + 1, a.y, a.x + 1, a.y + 1};
    return true;
  }
  if (a.x == b.x) {
    *r = a.y <= b.y ? RECT{a.x, a.y, a.x + 1, b.y} : RECT{a.x, b.y + 1, a.x + 1, a.y + 1};
    return true;
  }
  return false;
}

/* Sample rows of a surface area, packed for the image. */
class SurfaceRows {
public:
  SurfaceRows(const Surface &s, RECT area, bool invert)
      : s_(s), area_(area), invert_(invert), mono_(s.fmt == PixFmt::Mono) {
    int n = area.right - area.left;
    values_.resize((size_t)n);
    row_.resize(mono_ ? ((size_t)n + 7) / 8 : (size_t)n * 3);
  }
  int Bits() const { return mono_ ? 1 : 24; }
  const BYTE *Row(int y) {
    int n = area_.right - area_.left;
    ReadRow(s_, area_.left, area_.top + y, n, values_.data());
    std::fill(row_.begin(), row_.end(), 0);
    for (int x = 0; x < n; ++x) {
      COLORREF c = ValueToRgb(s_.fmt, values_[(size_t)x]);
      if (invert_)
        c = ~c & 0xFFFFFF;
      if (mono_) {
        if (c == kWhite)
          row_[(size_t)x >> 3] |= (BYTE)(0x80 >> (x & 7));
      } else {
        BYTE *o = &row_[(size_t)x * 3];
        o[0] = GetRValue(c);
        o[1] = GetGValue(c);
        o[2] = GetBValue(c);
      }
    }
    return row_.data();
  }

private:
  const Surface &s_;
  RECT area_;
  bool invert_, mono_;
  std::vector<uint32_t> values_;
  std::vector<BYTE> row_;
};

/* Normalises a transfer's extent as the raster transfer reads it: a
 * reversed one runs from one pixel in. Answers whether it was reversed. */
bool Normalise(int &a, int &b) {
  if (b >= a)
    return false;
  std::swap(a, b);
  ++a;
  ++b;
  return true;
}

bool IsGray(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

} // namespace

PrnVector *DcVector(const Dc *dc) {
  return dc && dc->kind == DcKind::Printer && dc->prn ? dc->prn->Vector() : nullptr;
}

bool VecPatBlt(Dc *dc, int x, int y, int w, int h, DWORD rop) {
  bool paints;
  COLORREF c;
  if (!PatternColor(dc, rop, &paints, &c))
    return false;
  return !paints || Fill(DcVector(dc), DevRect(dc, x, y, x + w, y + h), c);
}

bool VecStretchBlt(Dc *dd, int x, int y, int w, int h, const Dc *sd, int sx, int sy, int sw,
                   int sh, DWORD rop) {
  if (rop != SRCCOPY && rop != NOTSRCCOPY)
    return VecPatBlt(dd, x, y, w, h, rop);
  if (!sd || !sd->surf)
    return false;
  POINT a = ToDevice(dd, x, y), b = ToDevice(dd, x + w, y + h);
  POINT c = ToDevice(sd, sx, sy), e = ToDevice(sd, sx + sw, sy + sh);
  RECT dr{a.x, a.y, b.x, b.y}, sr{c.x, c.y, e.x, e.y};
  bool mx = Normalise(dr.left, dr.right) != Normalise(sr.left, sr.right);
  bool my = Normalise(dr.top, dr.bottom) != Normalise(sr.top, sr.bottom);
  sr = RECT{sr.left + sd->origin.x, sr.top + sd->origin.y, sr.right + sd->origin.x,
            sr.bottom + sd->origin.y};
  /* Source pixels outside the bitmap are not drawn: the areas shrink
   * together. */
  const Surface &s = *sd->surf;
  RECT in{std::max<int>(sr.left, 0), std::max<int>(sr.top, 0), std::min<int>(sr.right, s.w),
          std::min<int>(sr.bottom, s.h)};
  int sW = sr.right - sr.left, sH = sr.bottom - sr.top, dW = dr.right - dr.left,
      dH = dr.bottom - dr.top;
  if (in.right <= in.left || in.bottom <= in.top || dW <= 0 || dH <= 0)
    return true;
  auto map = [](int v0, int len, int dLen, int v) { return (int)((long long)(v - v0) * dLen / len); };
  int l = map(sr.left, sW, dW, in.left), r = map(sr.left, sW, dW, in.right);
  int t = map(sr.top, sH, dH, in.top), bt = map(sr.top, sH, dH, in.bottom);
  PrnImage im;
  im.w = in.right - in.left;
  im.h = in.bottom - in.top;
  im.mirrorX = mx;
  im.mirrorY = my;
  im.dst = RECT{mx ? dr.right - r : dr.left + l, my ? dr.bottom - bt : dr.top + t,
                mx ? dr.right - l : dr.left + r, my ? dr.bottom - t : dr.top + bt};
  SurfaceRows rows(s, in, rop == NOTSRCCOPY);
  im.bits = rows.Bits();
  im.row = [&rows](int row) { return rows.Row(row); };
  return DcVector(dd)->Image(im);
}

bool VecDib(Dc *dc, const DibView &v, const std::function<const BYTE *(int)> &rowBits, RECT src,
            RECT dst, DWORD rop) {
  if (rop != SRCCOPY && rop != NOTSRCCOPY)
    return false;
  int sw = src.right - src.left, sh = src.bottom - src.top;
  if (sw <= 0 || sh <= 0)
    return true;
  bool mx = Normalise(dst.left, dst.right), my = Normalise(dst.top, dst.bottom);
  bool invert = rop == NOTSRCCOPY;
  /* Each table entry as RGB; one bit black and white stays one bit, gray
   * tables become 8-bit gray, the rest RGB. */
  COLORREF table[256] = {};
  bool gray = v.bpp <= 8;
  for (int i = 0; i < v.nColors && i < 256; ++i) {
    table[i] = DcResolve(dc, v.colors[i]);
    if (invert)
      table[i] = ~table[i] & 0xFFFFFF;
    gray = gray && IsGray(table[i]);
  }
  bool oneBit = v.bpp == 1 && gray && ((table[0] == kBlack && table[1] == kWhite) ||
                                        (table[0] == kWhite && table[1] == kBlack));
  PrnImage im;
  im.w = sw;
  im.bits = oneBit ? 1 : gray ? 8 : 24;
  im.mirrorX = mx;
  im.mirrorY = my;
  std::vector<BYTE> out(oneBit ? ((size_t)sw + 7) / 8 : (size_t)sw * (gray ? 1 : 3));
  int first = 0;
  im.row = [&](int y) -> const BYTE * {
    const BYTE *row = rowBits(src.top + first + y);
    std::fill(out.begin(), out.end(), 0);
    for (int x = 0; x < sw; ++x) {
      int sx = src.left + x;
      COLORREF c;
      if (v.bpp == 24) {
        const BYTE *p = row + (size_t)sx * 3;
        c = RGB(p[2], p[1], p[0]);
        if (invert)
          c = ~c & 0xFFFFFF;
      } else {
        int shift = 8 - v.bpp - (sx * v.bpp) % 8;
        int index = (row[(size_t)sx * v.bpp / 8] >> shift) & ((1 << v.bpp) - 1);
        c = table[index];
      }
      if (oneBit) {
        if (c == kWhite)
          out[(size_t)x >> 3] |= (BYTE)(0x80 >> (x & 7));
      } else if (gray) {
        out[(size_t)x] = GetRValue(c);
      } else {
        out[(size_t)x * 3] = GetRValue(c);
        out[(size_t)x * 3 + 1] = GetGValue(c);
        out[(size_t)x * 3 + 2] = GetBValue(c);
      }
    }
    return out.data();
  };
  /* Rows the caller did not give stay out: each run of given rows is one
   * image over its share of the destination. */
  int dh = dst.bottom - dst.top;
  for (int y = 0; y < sh;) {
    if (!rowBits(src.top + y)) {
      ++y;
      continue;
    }
    int y1 = y;
    while (y1 < sh && rowBits(src.top + y1))
      ++y1;
    int t = (int)((long long)y * dh / sh), b = (int)((long long)y1 * dh / sh);
    im.h = y1 - y;
    im.dst = RECT{dst.left, my ? dst.bottom - b : dst.top + t, dst.right,
                  my ? dst.bottom - t : dst.top + b};
    first = y;
    if (!DcVector(dc)->Image(im))
      return false;
    y = y1;
  }
  return true;
}

bool VecFillRect(Dc *dc, const RECT *rc, HBRUSH brush) {
  COLORREF c;
  if (!BrushColor(dc, brush, &c))
    return true;
  return Fill(DcVector(dc), DevRect(dc, rc->left, rc->top, rc->right, rc->bottom), c);
}

bool VecRectangle(Dc *dc, int l, int t, int r, int b) {
  PrnVector *v = DcVector(dc);
  VecPen pen = DcVecPen(dc);
  RECT d = DevRect(dc, l, t, r, b);
  COLORREF fill;
  bool filled = BrushColor(dc, dc->st.brush, &fill);
  if (pen.none)
    return !filled || Fill(v, RECT{d.left, d.top, d.right - 1, d.bottom - 1}, fill);
  RECT o = d;
  const PenObj *po = ObjAs<PenObj>(dc->st.pen, ObjType::Pen);
  if (pen.width > 1 && po->style != PS_INSIDEFRAME) {
    int grow = (pen.width - 1) / 2;
    o = RECT{d.left - grow, d.top - grow, d.right + grow, d.bottom + grow};
  }
  int w = pen.width;
  RECT in{o.left + w, o.top + w, o.right - w, o.bottom - w};
  if (filled && !Fill(v, in, fill))
    return false;
  if (in.right <= in.left || in.bottom <= in.top)
    return Fill(v, o, pen.color);
  RECT ring[4] = {{o.left, o.top, o.right, in.top}, {o.left, in.bottom, o.right, o.bottom},
                  {o.left, in.top, in.left, in.bottom}, {in.right, in.top, o.right, in.bottom}};
  return v->FillRects(ring, 4, pen.color);
}

bool VecPolyline(Dc *dc, const POINT *pts, int n) {
  VecPen pen = DcVecPen(dc);
  if (pen.none || n < 2)
    return true;
  PrnVector *v = DcVector(dc);
  std::vector<POINT> d((size_t)n);
  for (int i = 0; i < n; ++i)
    d[(size_t)i] = ToDevice(dc, pts[i].x, pts[i].y);
  if (pen.width == 1) {
    /* Straight thin runs go on the raster drivers' pixels exactly. */
    bool straight = true;
    std::vector<RECT> runs;
    for (int i = 0; i + 1 < n && straight; ++i) {
      RECT r;
      straight = StraightRun(d[(size_t)i], d[(size_t)i + 1], &r);
      runs.push_back(r);
    }
    if (straight)
      return v->FillRects(runs.data(), (int)runs.size(), pen.color);
  }
  return v->StrokeLine(d.data(), n, false, pen.width, pen.color);
}

bool VecPolyPolygon(Dc *dc, const POINT *pts, const int *counts, int polys) {
  PrnVector *v = DcVector(dc);
  int total = 0;
  for (int i = 0; i < polys; ++i)
    total += counts[i];
  std::vector<POINT> d((size_t)total);
  for (int i = 0; i < total; ++i)
    d[(size_t)i] = ToDevice(dc, pts[i].x, pts[i].y);
  COLORREF fill;
  if (BrushColor(dc, dc->st.brush, &fill) &&
      !v->FillPolygons(d.data(), counts, polys, dc->st.polyFill == WINDING, fill))
    return false;
  VecPen pen = DcVecPen(dc);
  if (pen.none)
    return true;
  const POINT *p = d.data();
  for (int k = 0; k < polys; p += counts[k], ++k)
    if (!v->StrokeLine(p, counts[k], true, pen.width, pen.color))
      return false;
  return true;
}

void VecFillDevRect(Dc *dc, RECT r, COLORREF c) { Fill(DcVector(dc), r, DcResolve(dc, c)); }

void VecTextRun(Dc *dc, int x, int baseline, const char *s, int n, const int *advances) {
  if (n <= 0)
    return;
  const RealFont &f = DcFont(dc);
  int em = std::max(1, f.Height() - f.internalLeading);
  DcVector(dc)->Text(x, baseline, s, n, em, advances, DcResolve(dc, dc->st.text));
}

} // namespace lv
