/* Drawing primitives: lines with the current pen, filled shapes with the
 * current brush and pen, rectangles with a given brush, pixels and flood
 * fills. Shapes are rasterised in device coordinates, then clipped and
 * painted under the DC's binary raster operation. */
#include "blt.h"
#include "dc.h"
#include "metafile.h"
#include "rop.h"
#include "shapes.h"
#include "vecdraw.h"

#include <algorithm>
#include <cmath>

namespace lv {
namespace {

/* Dash patterns: lengths of alternating on and off runs, in pixels. */
const std::vector<int> &Dashes(int style) {
  // Even positions are drawn runs and odd ones gaps. Each list has an even length, so wrapping
  // round to position 0 always starts a drawn run again. An empty list means an unbroken line.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6},
      dashdotdot{9, 3, 3, 3, 3, 3}, solid{};
  switch (style) {
  case PS_DASH: return dash;
  case PS_DOT: return dot;
  case PS_DASHDOT: return dashdot;
  case PS_DASHDOTDOT: return dashdotdot;
  }
  return solid;
}

/* The current pen realised for drawing. */
struct Pen {
  bool none = true;
  int width = 1; /* device pixels */
  int style = PS_SOLID;
  uint32_t value = 0;
};

// An invalid handle and a PS_NULL pen both give a pen with none set, which every user must test
// before drawing.
Pen DcPen(const Dc *dc) {
  Pen p;
  const PenObj *o = ObjAs<PenObj>(dc->st.pen, ObjType::Pen);
  if (!o || o->style == PS_NULL)
    return p;
  p.none = false;
  p.style = o->style;
  // Width 0, or a width the mapping shrinks to nothing, still draws one pixel.
  p.width = std::max(1, DevLenX(dc, o->width));
  p.value = DcValue(dc, o->color);
  return p;
}

// Takes the region by value because it shifts it from device to surface coordinates. Shapes here
// reach the surface through this step, so they must not add the origin themselves.
void Fill(Dc *dc, Region r, const lv::Paint &p, int rop2) {
  if (!dc->surf || p.none)
    return;
  r.Offset(dc->origin.x, dc->origin.y);
  FillRegion(*dc->surf, Combine(r, EffectiveClip(dc), RGN_AND), p, rop2);
}

// solid keeps its default of true, so a region painted with a pen is one flat value; dash styles
// have no effect on it.
lv::Paint PenPaint(const Pen &pen) {
  lv::Paint p;
  p.none = pen.none;
  p.value = pen.value;
  return p;
}

/* Thin or wide line segments in device coordinates. */
class LineDrawer {
public:
  // The pen is read once, at construction, and the clip once, at the first thin segment. One
  // drawer should therefore serve a single call, with Finish after the last segment, since wide
  // lines appear only then.
  LineDrawer(Dc *dc) : dc_(dc), pen_(DcPen(dc)) {}
  bool Wide() const { return pen_.width > 1; }
  void Segment(POINT a, POINT b) {
    if (pen_.none)
      return;
    // Wide segments are merged into one region instead of being painted, so joints where two
    // segments overlap are not combined with the destination twice.
    if (Wide()) {
      wide_ = Combine(wide_, WideLineRgn(a, b, pen_.width), RGN_OR);
      return;
    }
    if (!dc_->surf)
      return;
    if (!clipReady_) {
      clip_ = EffectiveClip(dc_);
      clipReady_ = true;
    }
    const std::vector<int> &dash = Dashes(pen_.style);
    uint32_t bk = DcValue(dc_, dc_->st.bk), mask = ValueMask(dc_->surf->fmt);
    bool opaque = dc_->st.bkMode == OPAQUE;
    LinePixels(a, b, [&](int x, int y) {
      bool on = true;
      // run_ and step_ live in the object, so the pattern runs on from one segment to the next.
      // With {18, 6}, pixels 0 to 17 are drawn, 18 to 23 are the gap and pixel 24 starts over. The
      // count advances before the clip test, so the dashes do not shift when part of the line is
      // hidden.
      if (!dash.empty()) {
        on = (run_ & 1) == 0;
        if (++step_ >= dash[run_]) {
          step_ = 0;
          run_ = (run_ + 1) % dash.size();
        }
        // Gaps are left alone in transparent mode; in opaque mode they are drawn in the background
        // colour under the same raster operation.
        if (!on && !opaque)
          return;
      }
      int sx = x + dc_->origin.x, sy = y + dc_->origin.y;
      if (!clip_.Contains(sx, sy))
        return;
      uint32_t d = GetPx(*dc_->surf, sx, sy);
      // Operations such as inversion set bits above the pixel's depth, so the result is cut to the
      // format's mask before it is stored.
      SetPx(*dc_->surf, sx, sy, Rop2(dc_->st.rop2, on ? pen_.value : bk, d) & mask);
    });
  }
  /* Paints the wide segments gathered so far as one shape, so that an
   * inverting operation meets every pixel once. */
  void Finish() {
    if (Wide() && !wide_.Empty())
      Fill(dc_, wide_, PenPaint(pen_), dc_->st.rop2);
    wide_ = Region();
  }

private:
  Dc *dc_;
  Pen pen_;
  Region wide_, clip_;
  bool clipReady_ = false;
  size_t run_ = 0;
  int step_ = 0;
};

/* The device rectangle of a shape and the pen that frames it. */
struct Frame {
  RECT outer, inner;
};

// Outer is the shape's edge including the pen and inner is what the brush fills. A 1-pixel pen on
// 10 to 50 gives outer 10 to 50 and inner 11 to 49.
Frame ShapeFrame(const Dc *dc, const Pen &pen, int l, int t, int r, int b) {
  RECT d = DevRect(dc, l, t, r, b);
  Frame f{d, d};
  // With no pen both rectangles are the same and lose the last column and row: 10 to 20 becomes 10
  // to 19.
  if (pen.none) {
    f.inner = RECT{d.left, d.top, d.right - 1, d.bottom - 1};
    f.outer = f.inner;
    return f;
  }
  int w = pen.width;
  // A wide pen straddles the edge: width 5 on 10 to 50 grows by 2 to 8 to 52, and the inner
  // rectangle is 13 to 47. PS_INSIDEFRAME skips the growth and so keeps the whole stroke within
  // the given rectangle.
  if (w > 1 && pen.style != PS_INSIDEFRAME) {
    int grow = (w - 1) / 2;
    f.outer = RECT{d.left - grow, d.top - grow, d.right + grow, d.bottom + grow};
  }
  f.inner = RECT{f.outer.left + w, f.outer.top + w, f.outer.right - w, f.outer.bottom - w};
  return f;
}

Region RectRgn(const RECT &r) { return Region::Rect(r.left, r.top, r.right, r.bottom); }

/* Fills the interior and strokes the ring of a closed shape. */
void FillAndFrame(Dc *dc, const Pen &pen, const Region &outer, const Region &inner) {
  // The brush covers the inner shape and the pen only the difference, so the two never overlap and
  // no pixel goes through the raster operation twice. Without a pen the brush takes the whole
  // outer shape.
  Fill(dc, pen.none ? outer : inner, BrushPaint(dc, dc->st.brush, false), dc->st.rop2);
  if (!pen.none)
    Fill(dc, Combine(outer, inner, RGN_DIFF), PenPaint(pen), dc->st.rop2);
}

// Corner sizes equal to the full width and height turn the rounded rectangle into an ellipse,
// which is how the ellipse and arc code calls it.
Region Oval(const RECT &r, int ew, int eh) {
  return RoundRectRgn(r.left, r.top, r.right, r.bottom, ew, eh);
}

enum class ArcKind { Arc, Chord, Pie };

// Common body of Arc, Chord and Pie. The brush fills a sector of the inner ellipse, then the pen
// paints the matching part of the ring together with any straight edges. A plain arc is never
// filled, so with a null pen it draws nothing and still returns TRUE.
BOOL ArcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind k) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, k == ArcKind::Arc ? "Arc" : k == ArcKind::Pie ? "Pie" : "Chord", {l, t, r, b, xs, ys, xe, ye});
  if (!dc)
    return FALSE;
  if (dc->meta) {
    WORD fn = k == ArcKind::Arc ? kMetaArc : k == ArcKind::Pie ? kMetaPie : kMetaChord;
    // Parameters are recorded last first, in logical units, before any mapping takes place.
    MetaRec(dc, fn, {ye, xe, ys, xs, b, r, t, l});
    return TRUE;
  }
  Pen pen = DcPen(dc);
  Frame f = ShapeFrame(dc, pen, l, t, r, b);
  POINT s = ToDevice(dc, xs, ys), e = ToDevice(dc, xe, ye);
  const RECT &o = f.outer;
  int ow = o.right - o.left, oh = o.bottom - o.top;
  Region outer = Oval(o, ow, oh);
  Region inner = pen.none ? outer : Oval(f.inner, f.inner.right - f.inner.left,
                                         f.inner.bottom - f.inner.top);
  bool chord = k == ArcKind::Chord;
  if (k != ArcKind::Arc)
    Fill(dc, SectorRgn(inner, o.left, o.top, o.right, o.bottom, s, e, chord),
          BrushPaint(dc, dc->st.brush, false), dc->st.rop2);
  if (pen.none)
    return TRUE;
  Region ring = SectorRgn(Combine(outer, inner, RGN_DIFF), o.left, o.top, o.right, o.bottom, s,
                          e, chord);
  // The right and bottom edges are exclusive, so the last pixel is one less. The centre follows
  // the same rule: 10 to 21 covers pixels 10 to 20 and has its centre at 15.
  POINT ps = EllipsePoint(o.left, o.top, o.right - 1, o.bottom - 1, s);
  POINT pe = EllipsePoint(o.left, o.top, o.right - 1, o.bottom - 1, e);
  POINT c{(o.left + o.right - 1) / 2, (o.top + o.bottom - 1) / 2};
  // Adds a straight edge to ring instead of painting it, so the pixels it shares with the arc are
  // painted once.
  auto edge = [&](POINT a, POINT z) {
    if (pen.width > 1) {
      ring = Combine(ring, WideLineRgn(a, z, pen.width), RGN_OR);
      return;
    }
    // Collects the thin line as one list of half-open spans per row, indexed from the upper end's
    // y; a pixel at x = 7 becomes the pair 7, 8. The end point z is added explicitly so that the
    // edge includes it.
    std::vector<std::vector<int>> rows;
    int y0 = std::min(a.y, z.y);
    rows.resize((size_t)(std::abs(a.y - z.y) + 1));
    LinePixels(a, z, [&](int x, int y) { rows[(size_t)(y - y0)].insert(rows[(size_t)(y - y0)].end(), {x, x + 1}); });
    rows[(size_t)(z.y - y0)].insert(rows[(size_t)(z.y - y0)].end(), {z.x, z.x + 1});
    ring = Combine(ring, RegionFromRows(y0, rows), RGN_OR);
  };
  if (k == ArcKind::Pie) {
    edge(c, ps);
    edge(c, pe);
  } else if (k == ArcKind::Chord) {
    edge(ps, pe);
  }
  Fill(dc, ring, PenPaint(pen), dc->st.rop2);
  return TRUE;
}

/* A point list record: count, then x and y of each point. */
void RecPoints(Dc *dc, WORD fn, const std::vector<int> &head, const POINT *pts, int n) {
  // Each value is cut to a 16-bit word, the size of metafile parameters. head comes first and
  // holds the counts a reader needs to split up the points.
  std::vector<WORD> w;
  for (int v : head)
    w.push_back((WORD)v);
  for (int i = 0; i < n; ++i) {
    w.push_back((WORD)pts[i].x);
    w.push_back((WORD)pts[i].y);
  }
  MetaRecWords(dc, fn, w);
}

std::vector<POINT> ToDevicePoints(const Dc *dc, const POINT *pts, int n) {
  std::vector<POINT> d((size_t)n);
  for (int i = 0; i < n; ++i)
    d[(size_t)i] = ToDevice(dc, pts[i].x, pts[i].y);
  return d;
}

} // namespace
} // namespace lv

using namespace lv;

extern "C" {

DWORD MoveTo(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0;
  if (dc->meta)
    MetaRec(dc, kMetaMoveTo, {y, x});
  // The position is kept in logical units, so a later mapping change affects where the next line
  // starts. The old one is returned with x in the low word and y in the high word, 16 bits each.
  // It is tracked for metafile DCs too.
  DWORD old = MAKELONG(dc->st.cur.x, dc->st.cur.y);
  dc->st.cur = POINT{x, y};
  return old;
}

DWORD GetCurrentPosition(HDC hdc) {
  Dc *dc = DcGet(hdc);
  return dc ? MAKELONG(dc->st.cur.x, dc->st.cur.y) : 0;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "LineTo", {x, y});
  if (!dc)
    return FALSE;
  BOOL ok = TRUE;
  if (dc->meta) {
    MetaRec(dc, kMetaLineTo, {y, x});
  } else if (DcVector(dc)) {
    POINT seg[2] = {dc->st.cur, POINT{x, y}};
    ok = VecPolyline(dc, seg, 2) ? TRUE : FALSE;
  } else {
    // A new drawer for each call means the dash pattern starts afresh with every LineTo, whereas
    // Polyline carries it through all its segments.
    LineDrawer ld(dc);
    ld.Segment(ToDevice(dc, dc->st.cur.x, dc->st.cur.y), ToDevice(dc, x, y));
    ld.Finish();
  }
  // The position moves on in every mode, even when the vector device reports failure.
  dc->st.cur = POINT{x, y};
  return ok;
}

BOOL Polyline(HDC hdc, const POINT *pts, int n) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "Polyline", {n});
  if (!dc || !pts || n < 2)
    return FALSE;
  if (dc->meta) {
    RecPoints(dc, kMetaPolyline, {n}, pts, n);
    return TRUE;
  }
  if (DcVector(dc))
    return VecPolyline(dc, pts, n) ? TRUE : FALSE;
  std::vector<POINT> d = ToDevicePoints(dc, pts, n);
  // One drawer for all segments continues the dashes round corners and merges wide joints. The
  // current position is neither used nor changed.
  LineDrawer ld(dc);
  for (int i = 0; i + 1 < n; ++i)
    ld.Segment(d[(size_t)i], d[(size_t)i + 1]);
  ld.Finish();
  return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT *pts, const int *counts, int polys) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "PolyPolygon", {polys});
  if (!dc || !pts || !counts || polys < 1)
    return FALSE;
  int total = 0;
  for (int i = 0; i < polys; ++i) {
    // All counts are checked before anything is recorded or drawn, so one bad polygon leaves the
    // surface untouched.
    if (counts[i] < 2)
      return FALSE;
    total += counts[i];
  }
  if (dc->meta) {
    std::vector<int> head{polys};
    head.insert(head.end(), counts, counts + polys);
    RecPoints(dc, kMetaPolyPolygon, head, pts, total);
    return TRUE;
  }
  if (DcVector(dc))
    return VecPolyPolygon(dc, pts, counts, polys) ? TRUE : FALSE;
  std::vector<POINT> d = ToDevicePoints(dc, pts, total);
  // The interior is painted first and the outline over it; the reverse order would let the brush
  // cover the inner part of the pen's line.
  Fill(dc, PolygonRgn(d.data(), counts, polys, dc->st.polyFill),
        BrushPaint(dc, dc->st.brush, false), dc->st.rop2);
  LineDrawer ld(dc);
  const POINT *p = d.data();
  for (int k = 0; k < polys; ++k) {
    // The modulo closes each polygon: with 4 points the last segment runs from point 3 back to
    // point 0, so callers need not repeat the first point.
    for (int i = 0; i < counts[k]; ++i)
      ld.Segment(p[i], p[(i + 1) % counts[k]]);
    p += counts[k];
  }
  ld.Finish();
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT *pts, int n) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "Polygon", {n});
  // Only recording is done here, so that a single polygon gets its own record type. All else,
  // including the refusal of bad arguments, falls to PolyPolygon with a list of one.
  if (dc && dc->meta && pts && n >= 2) {
    RecPoints(dc, kMetaPolygon, {n}, pts, n);
    return TRUE;
  }
  return PolyPolygon(hdc, pts, &n, 1);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "Rectangle", {l, t, r, b});
  if (!dc)
    return FALSE;
  if (dc->meta) {
    MetaRec(dc, kMetaRectangle, {b, r, t, l});
    return TRUE;
  }
  if (DcVector(dc))
    return VecRectangle(dc, l, t, r, b) ? TRUE : FALSE;
  Pen pen = DcPen(dc);
  Frame f = ShapeFrame(dc, pen, l, t, r, b);
  // Only a dashed or dotted pen one pixel wide needs real lines; the other pens are painted as the
  // region between the two rectangles.
  if (pen.none || pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME || pen.width > 1) {
    FillAndFrame(dc, pen, RectRgn(f.outer), RectRgn(f.inner));
    return TRUE;
  }
  Fill(dc, RectRgn(f.inner), BrushPaint(dc, dc->st.brush, false), dc->st.rop2);
  const RECT &o = f.outer;
  // Corners are pixel positions, so 10 to 20 uses 10 and 19. The fifth repeats the first to close
  // the outline, and a single drawer lets the dashes run on round the corners.
  POINT c[5] = {{o.left, o.top}, {o.right - 1, o.top}, {o.right - 1, o.bottom - 1},
                {o.left, o.bottom - 1}, {o.left, o.top}};
  LineDrawer ld(dc);
  for (int i = 0; i < 4; ++i)
    ld.Segment(c[i], c[i + 1]);
  ld.Finish();
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "RoundRect", {l, t, r, b, ew, eh});
  if (!dc)
    return FALSE;
  if (dc->meta) {
    MetaRec(dc, kMetaRoundRect, {eh, ew, b, r, t, l});
    return TRUE;
  }
  Pen pen = DcPen(dc);
  Frame f = ShapeFrame(dc, pen, l, t, r, b);
  int w = DevLenX(dc, ew), h = DevLenY(dc, eh);
  // The inner corners lose the pen's width on both sides so that the ring stays even: a 20-pixel
  // corner with a 3-pixel pen leaves 14. Corners smaller than twice the pen become square.
  int pw = pen.none ? 0 : pen.width;
  FillAndFrame(dc, pen, Oval(f.outer, w, h),
               Oval(f.inner, std::max(0, w - 2 * pw), std::max(0, h - 2 * pw)));
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "Ellipse", {l, t, r, b});
  if (!dc)
    return FALSE;
  if (dc->meta) {
    MetaRec(dc, kMetaEllipse, {b, r, t, l});
    return TRUE;
  }
  Pen pen = DcPen(dc);
  Frame f = ShapeFrame(dc, pen, l, t, r, b);
  FillAndFrame(dc, pen, Oval(f.outer, f.outer.right - f.outer.left, f.outer.bottom - f.outer.top),
               Oval(f.inner, f.inner.right - f.inner.left, f.inner.bottom - f.inner.top));
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

int FillRect(HDC hdc, const RECT *rc, HBRUSH brush) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "FillRect", {rc ? rc->left : 0, rc ? rc->top : 0, rc ? rc->right : 0, rc ? rc->bottom : 0});
  if (!dc || !rc || !ObjAs<BrushObj>(brush, ObjType::Brush))
    return 0;
  if (dc->meta) {
    // PatBlt draws with the selected brush, so the given one is selected for the recording and the
    // caller's is put back afterwards.
    HGDIOBJ old = SelectObject(hdc, brush);
    PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, PATCOPY);
    SelectObject(hdc, old);
    return 1;
  }
  if (DcVector(dc))
    return VecFillRect(dc, rc, brush) ? 1 : 0;
  lv::Paint p = BrushPaint(dc, brush, true);
  RECT d = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  // The paint is handed over directly, so the DC's selected brush is neither used nor disturbed. A
  // null brush draws nothing and still counts as success.
  if (!p.none)
    BltCore(dc, d, nullptr, nullptr, d, PATCOPY, &p);
  return 1;
}

int FrameRect(HDC hdc, const RECT *rc, HBRUSH brush) {
  Dc *dc = DcGet(hdc);
  if (!dc || !rc || !ObjAs<BrushObj>(brush, ObjType::Brush))
    return 0;
  if (dc->meta) {
    HGDIOBJ old = SelectObject(hdc, brush);
    int l = rc->left, t = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
    // The recorded frame is one logical unit thick, while the one drawn below is one device pixel
    // thick under any mapping. The upright sides leave out the rows already covered by the top and
    // bottom.
    PatBlt(hdc, l, t, w, 1, PATCOPY);
    PatBlt(hdc, l, t + h - 1, w, 1, PATCOPY);
    PatBlt(hdc, l, t + 1, 1, h - 2, PATCOPY);
    PatBlt(hdc, l + w - 1, t + 1, 1, h - 2, PATCOPY);
    SelectObject(hdc, old);
    return 1;
  }
  lv::Paint p = BrushPaint(dc, brush, true);
  RECT d = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  if (p.none || d.right <= d.left || d.bottom <= d.top)
    return 1;
  RECT sides[4] = {{d.left, d.top, d.right, d.top + 1},
                   {d.left, d.bottom - 1, d.right, d.bottom},
                   {d.left, d.top + 1, d.left + 1, d.bottom - 1},
                   {d.right - 1, d.top + 1, d.right, d.bottom - 1}};
  for (const RECT &s : sides)
    BltCore(dc, s, nullptr, nullptr, s, PATCOPY, &p);
  return 1;
}

void InvertRect(HDC hdc, const RECT *rc) {
  Dc *dc = DcGet(hdc);
  if (!dc || !rc)
    return;
  if (dc->meta) {
    PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
    return;
  }
  // DSTINVERT needs neither source nor brush, so both are passed as null; inverting the same
  // rectangle again restores it.
  RECT d = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  BltCore(dc, d, nullptr, nullptr, d, DSTINVERT, nullptr);
}

void DrawFocusRect(HDC hdc, const RECT *rc) {
  Dc *dc = DcGet(hdc);
  if (!dc || !rc || !dc->surf)
    return;
  RECT d = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  if (d.right <= d.left || d.bottom <= d.top)
    return;
  /* Every other pixel of the outline, inverted: drawing twice removes it. */
  std::vector<std::vector<int>> rows((size_t)(d.bottom - d.top));
  // Whether a pixel is a dot depends on its device coordinates, not on its distance from the
  // corner: a rectangle from (0, 0) to (4, 4) has dots at x = 0 and 2 in its top row, and at y = 1
  // and 3 in its right column.
  for (int y = d.top; y < d.bottom; ++y) {
    std::vector<int> &row = rows[(size_t)(y - d.top)];
    bool edge = y == d.top || y == d.bottom - 1;
    for (int x = d.left; x < d.right; ++x)
      if ((edge || x == d.left || x == d.right - 1) && ((x + y) & 1) == 0)
        row.insert(row.end(), {x, x + 1});
  }
  // The value stays 0 because R2_NOT uses only the destination; none must be cleared or Fill would
  // return at once.
  lv::Paint p;
  p.none = false;
  Fill(dc, RegionFromRows(d.top, rows), p, R2_NOT);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "SetPixel", {x, y, (int)color});
  if (dc && dc->meta) {
    MetaRec(dc, kMetaSetPixel, {Lo(color), Hi(color), y, x});
    return color;
  }
  if (!dc || !dc->surf)
    return CLR_INVALID;
  POINT p = ToDevice(dc, x, y);
  int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
  if (!EffectiveClip(dc).Contains(sx, sy))
    return CLR_INVALID;
  // The pixel is stored directly, without the DC's raster operation. The result is the colour the
  // device value stands for, which may differ from the one asked for; a metafile DC returns the
  // colour unchanged.
  uint32_t v = DcValue(dc, color);
  SetPx(*dc->surf, sx, sy, v);
  return ValueToRgb(dc->surf->fmt, v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  if (!dc || !dc->surf)
    return CLR_INVALID;
  POINT p = ToDevice(dc, x, y);
  int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
  if (!EffectiveClip(dc).Contains(sx, sy))
    return CLR_INVALID;
  return ValueToRgb(dc->surf->fmt, GetPx(*dc->surf, sx, sy));
}

// Finds the whole area first and paints it at the end. As the surface does not change during the
// search, the brush's own pixels can never be mistaken for the border or the colour being
// replaced.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "ExtFloodFill", {x, y, (int)color, (int)type});
  if (dc && dc->meta && (type == FLOODFILLBORDER || type == FLOODFILLSURFACE)) {
    MetaRec(dc, kMetaExtFloodFill, {(int)type, Lo(color), Hi(color), y, x});
    return TRUE;
  }
  if (!dc || !dc->surf || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE))
    return FALSE;
  Surface &s = *dc->surf;
  POINT p = ToDevice(dc, x, y);
  int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
  Region clip = EffectiveClip(dc);
  if (!clip.Contains(sx, sy))
    return FALSE;
  uint32_t target = DcValue(dc, color);
  // The colour argument is where the fill stops for FLOODFILLBORDER and what it replaces for
  // FLOODFILLSURFACE. Device values are compared, so colours the device cannot tell apart count as
  // equal.
  auto inside = [&](int px, int py) {
    bool same = GetPx(s, px, py) == target;
    return (type == FLOODFILLBORDER ? !same : same) && clip.Contains(px, py);
  };
  if (!inside(sx, sy))
    return FALSE;
  RECT box = clip.Box();
  int h = box.bottom - box.top, w = box.right - box.left;
  // One flag for each pixel of the clip's bounding box, indexed from its corner. Every marked
  // pixel is skipped later, which is what makes the loop end.
  std::vector<BYTE> seen((size_t)w * h, 0);
  std::vector<std::vector<int>> rows((size_t)h);
  std::vector<POINT> stack{{sx, sy}};
  while (!stack.empty()) {
    POINT q = stack.back();
    stack.pop_back();
    // A seed may have been covered by a span found after it was pushed.
    if (seen[(size_t)(q.y - box.top) * w + (q.x - box.left)])
      continue;
    int l = q.x, r = q.x;
    while (l > box.left && inside(l - 1, q.y))
      --l;
    while (r + 1 < box.right && inside(r + 1, q.y))
      ++r;
    for (int i = l; i <= r; ++i)
      seen[(size_t)(q.y - box.top) * w + (i - box.left)] = 1;
    rows[(size_t)(q.y - box.top)].insert(rows[(size_t)(q.y - box.top)].end(), {l, r + 1});
    for (int ny : {q.y - 1, q.y + 1}) {
      if (ny < box.top || ny >= box.bottom)
        continue;
      // Pushes one seed for each run of fillable pixels next to the span, not one per pixel: after
      // the push, i skips to the end of the run. The seed's own turn widens it beyond l and r
      // where the area continues.
      for (int i = l; i <= r; ++i)
        if (!seen[(size_t)(ny - box.top) * w + (i - box.left)] && inside(i, ny)) {
          stack.push_back(POINT{i, ny});
          while (i + 1 <= r && inside(i + 1, ny))
            ++i;
        }
    }
  }
  // The spans are already clipped and in surface coordinates, so FillRegion is called directly;
  // Fill would add the DC origin a second time.
  FillRegion(s, RegionFromRows(box.top, rows), BrushPaint(dc, dc->st.brush, false),
             dc->st.rop2);
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) {
  return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER);
}

} // extern "C"
