/* Region handles, clip regions of DCs, and painting regions. Region
 * coordinates are device coordinates of the DC they are used with. */
#include "blt.h"
#include "dc.h"
#include "metafile.h"
#include "shapes.h"

#include <algorithm>

namespace lv {
namespace {

RegionObj *RgnGet(HRGN h) { return ObjAs<RegionObj>(h, ObjType::Region); }

// Takes the region by value and moves it in, so the new object shares nothing with the caller's.
HRGN NewRgn(Region r) {
  auto *o = new RegionObj;
  o->rgn = std::move(r);
  return (HRGN)ObjNew(o);
}

/* The DC's clip region, or the whole device when it has none. */
Region ClipOrAll(const Dc *dc) {
  if (dc->st.clip)
    return *dc->st.clip;
  // Without a surface the device has no size, so the result is an empty region.
  int w = dc->surf ? dc->surf->w : 0, h = dc->surf ? dc->surf->h : 0;
  // Clip regions are in device coordinates, where the surface starts at minus the DC's origin:
  // with origin (10,20) and a 100 by 50 surface this is -10, -20 to 90, 30.
  return Region::Rect(-dc->origin.x, -dc->origin.y, w - dc->origin.x, h - dc->origin.y);
}

int ClipKind(const Dc *dc) { return EffectiveClip(dc).Kind(); }

/* A region in device coordinates made surface coordinates and clipped. */
Region OnSurface(const Dc *dc, Region r) {
  // Works on its own copy, so the region behind the caller's handle is not moved. The shift must
  // come first, because the effective clip is in surface coordinates.
  r.Offset(dc->origin.x, dc->origin.y);
  return Combine(r, EffectiveClip(dc), RGN_AND);
}

} // namespace

// The pointer is into the region object, which keeps ownership; a handle of another type gives
// nullptr.
Region *RegionOf(HRGN h) {
  RegionObj *r = RgnGet(h);
  return r ? &r->rgn : nullptr;
}

} // namespace lv

using namespace lv;

extern "C" {

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRgn(Region::Rect(l, t, r, b)); }

HRGN CreateRectRgnIndirect(const RECT *rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  // An ellipse is a rounded rectangle whose corner ellipses are as wide and as high as the whole
  // rectangle.
  return NewRgn(RoundRectRgn(l, t, r, b, std::abs(r - l), std::abs(b - t)));
}

HRGN CreateEllipticRgnIndirect(const RECT *rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) {
  return NewRgn(RoundRectRgn(l, t, r, b, ew, eh));
}

HRGN CreatePolygonRgn(const POINT *pts, int count, int mode) {
  if (!pts || count < 2)
    return 0;
  // A single polygon is passed as a list of one, with count serving as the array of counts.
  return NewRgn(PolygonRgn(pts, &count, 1, mode));
}

HRGN CreatePolyPolygonRgn(const POINT *pts, const int *counts, int polys, int mode) {
  if (!pts || !counts || polys < 1)
    return 0;
  // One polygon with fewer than two points rejects the whole call, before any region is built.
  for (int i = 0; i < polys; ++i)
    if (counts[i] < 2)
      return 0;
  return NewRgn(PolygonRgn(pts, counts, polys, mode));
}

// The second source is needed for every mode except RGN_COPY. On ERROR the destination keeps its
// old region.
int CombineRgn(HRGN hd, HRGN ha, HRGN hb, int mode) {
  RegionObj *d = RgnGet(hd), *a = RgnGet(ha), *b = RgnGet(hb);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY || (mode != RGN_COPY && !b))
    return ERROR;
  // The result is complete before it is assigned, so the destination may also be one of the
  // sources.
  d->rgn = mode == RGN_COPY ? a->rgn : Combine(a->rgn, b->rgn, mode);
  return d->rgn.Kind();
}

int OffsetRgn(HRGN h, int dx, int dy) {
  RegionObj *r = RgnGet(h);
  if (!r)
    return ERROR;
  r->rgn.Offset(dx, dy);
  return r->rgn.Kind();
}

// Compares the band lists directly, which works because equal areas are kept in the same merged
// form. An invalid handle equals nothing, not even itself.
BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObj *ra = RgnGet(a), *rb = RgnGet(b);
  return (ra && rb && ra->rgn == rb->rgn) ? TRUE : FALSE;
}

BOOL PtInRegion(HRGN h, int x, int y) {
  RegionObj *r = RgnGet(h);
  return (r && r->rgn.Contains(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT *rc) {
  RegionObj *r = RgnGet(h);
  return (r && rc && r->rgn.Touches(*rc)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN h, RECT *rc) {
  RegionObj *r = RgnGet(h);
  if (!r || !rc)
    return ERROR;
  *rc = r->rgn.Box();
  return r->rgn.Kind();
}

// Reuses the existing object, so the handle stays the same; with an invalid handle nothing
// happens.
void SetRectRgn(HRGN h, int l, int t, int r, int b) {
  if (RegionObj *o = RgnGet(h))
    o->rgn = Region::Rect(l, t, r, b);
}

int SelectClipRgn(HDC hdc, HRGN h) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return ERROR;
  if (dc->meta) {
    if (h)
      MetaSelect(dc, h, kMetaSelectClipRegion);
    return SIMPLEREGION;
  }
  // A null handle removes the clip region, which leaves drawing limited only by what else
  // EffectiveClip applies.
  if (!h) {
    dc->st.clip.reset();
    return ClipKind(dc);
  }
  RegionObj *r = RgnGet(h);
  if (!r)
    return ERROR;
  // The DC keeps a copy, so changing the region afterwards does not alter the clip.
  dc->st.clip = r->rgn;
  return ClipKind(dc);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return ERROR;
  if (dc->meta) {
    // The arguments are recorded last to first and in logical units, as the metafile format has
    // them. No clip is computed, so the returned kind is a fixed value.
    MetaRec(dc, kMetaIntersectClipRect, {b, r, t, l});
    return SIMPLEREGION;
  }
  RECT d = DevRect(dc, l, t, r, b);
  // Without a clip region the whole device is the starting point; the outcome is stored as an
  // explicit clip from then on.
  dc->st.clip = Combine(ClipOrAll(dc), Region::Rect(d.left, d.top, d.right, d.bottom), RGN_AND);
  return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return ERROR;
  if (dc->meta) {
    MetaRec(dc, kMetaExcludeClipRect, {b, r, t, l});
    return COMPLEXREGION;
  }
  RECT d = DevRect(dc, l, t, r, b);
  // Subtracting needs something to subtract from, so a DC without a clip starts with its whole
  // device less the rectangle.
  dc->st.clip = Combine(ClipOrAll(dc), Region::Rect(d.left, d.top, d.right, d.bottom), RGN_DIFF);
  return ClipKind(dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return ERROR;
  if (dc->meta) {
    MetaRec(dc, kMetaOffsetClipRgn, {dy, dx});
    return SIMPLEREGION;
  }
  // With no clip region there is nothing to move, and the call just reports the current kind.
  if (dc->st.clip)
    dc->st.clip->Offset(DevLenX(dc, dx) * (dx < 0 ? -1 : 1), DevLenY(dc, dy) * (dy < 0 ? -1 : 1));
  return ClipKind(dc);
}

// Takes the box from surface to device coordinates by subtracting the origin, then to logical
// ones. An empty clip still fills the rectangle, and NULLREGION tells the caller so.
int GetClipBox(HDC hdc, RECT *rc) {
  Dc *dc = DcGet(hdc);
  if (!dc || !rc)
    return ERROR;
  Region r = EffectiveClip(dc);
  RECT b = r.Box();
  POINT a = ToLogical(dc, b.left - dc->origin.x, b.top - dc->origin.y);
  POINT c = ToLogical(dc, b.right - dc->origin.x, b.bottom - dc->origin.y);
  *rc = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return r.Kind();
}

BOOL PtVisible(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return FALSE;
  POINT p = ToDevice(dc, x, y);
  // The effective clip is in surface coordinates, so the origin is added to the device point.
  return EffectiveClip(dc).Contains(p.x + dc->origin.x, p.y + dc->origin.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT *rc) {
  Dc *dc = DcGet(hdc);
  if (!dc || !rc)
    return FALSE;
  // Unlike RectInRegion, the rectangle is in logical units here and must be mapped before the
  // test.
  RECT d = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  RECT s{d.left + dc->origin.x, d.top + dc->origin.y, d.right + dc->origin.x,
         d.bottom + dc->origin.y};
  return EffectiveClip(dc).Touches(s) ? TRUE : FALSE;
}

// Uses the given brush and a plain copy, whatever the DC's own brush and raster operation are. The
// gaps of a hatched brush are painted in the background colour even when the background mode is
// transparent.
BOOL FillRgn(HDC hdc, HRGN h, HBRUSH brush) {
  Dc *dc = DcGet(hdc);
  RegionObj *r = RgnGet(h);
  if (!dc || !r || !ObjAs<BrushObj>(brush, ObjType::Brush))
    return FALSE;
  if (dc->meta) {
    int rs = MetaSlot(dc, h), bs = MetaSlot(dc, brush);
    MetaRec(dc, kMetaFillRegion, {rs, bs});
    return TRUE;
  }
  // A DC without a surface draws nothing, yet the call still succeeds.
  if (dc->surf)
    FillRegion(*dc->surf, OnSurface(dc, r->rgn), BrushPaint(dc, brush, true), R2_COPYPEN);
  return TRUE;
}

// In contrast to FillRgn, this takes the DC's own brush and raster operation, and a hatched brush
// follows the background mode.
BOOL PaintRgn(HDC hdc, HRGN h) {
  Dc *dc = DcGet(hdc);
  RegionObj *r = RgnGet(h);
  if (!dc || !r)
    return FALSE;
  if (dc->meta) {
    MetaRec(dc, kMetaPaintRegion, {MetaSlot(dc, h)});
    return TRUE;
  }
  if (dc->surf)
    FillRegion(*dc->surf, OnSurface(dc, r->rgn), BrushPaint(dc, dc->st.brush, false),
               dc->st.rop2);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN h) {
  Dc *dc = DcGet(hdc);
  RegionObj *r = RgnGet(h);
  if (!dc || !r)
    return FALSE;
  if (dc->meta) {
    MetaRec(dc, kMetaInvertRegion, {MetaSlot(dc, h)});
    return TRUE;
  }
  if (dc->surf) {
    Paint p;
    // R2_NOT uses only the destination, so the paint needs no colour; it just has to count as
    // present, or FillRegion returns at once.
    p.none = false;
    FillRegion(*dc->surf, OnSurface(dc, r->rgn), p, R2_NOT);
  }
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH brush, int w, int hgt) {
  Dc *dc = DcGet(hdc);
  RegionObj *r = RgnGet(h);
  // A frame without thickness in either direction is refused before anything is recorded or drawn.
  if (!dc || !r || !ObjAs<BrushObj>(brush, ObjType::Brush) || w <= 0 || hgt <= 0)
    return FALSE;
  if (dc->meta) {
    int rs = MetaSlot(dc, h), bs = MetaSlot(dc, brush);
    MetaRec(dc, kMetaFrameRegion, {rs, bs, hgt, w});
    return TRUE;
  }
  /* The frame is the region less the region eroded by w across, h down. */
  Region eroded = r->rgn;
  // Intersecting with copies shifted both ways keeps only points at least w from either side: a
  // span 0-10 with w = 2 meets -2-8 and 2-12, leaving 2-8. A span no wider than 2 * w vanishes, so
  // the frame fills it whole.
  for (int dx : {-w, w}) {
    Region m = r->rgn;
    m.Offset(dx, 0);
    eroded = Combine(eroded, m, RGN_AND);
  }
  for (int dy : {-hgt, hgt}) {
    // Shifts the original region again, not the one already eroded, so the two directions do not
    // add up.
    Region m = r->rgn;
    m.Offset(0, dy);
    eroded = Combine(eroded, m, RGN_AND);
  }
  // What the erosion removed is the frame: 0-2 and 8-10 in the example above.
  if (dc->surf)
    FillRegion(*dc->surf, OnSurface(dc, Combine(r->rgn, eroded, RGN_DIFF)),
               BrushPaint(dc, brush, true), R2_COPYPEN);
  return TRUE;
}

} // extern "C"
