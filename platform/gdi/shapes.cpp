/* Rasterisers for the drawing primitives. */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lv {
namespace {

/* The first pixel whose centre is at or right of x. */
int PixelFrom(double x) { return (int)std::ceil(x - 0.5); }

} // namespace

Region RoundRectRgn(int l, int t, int r, int b, int ew, int eh) {
  if (l > r)
    std::swap(l, r);
  if (t > b)
    std::swap(t, b);
  if (r - l <= 0 || b - t <= 0)
    return Region();
  // The corner sizes are cut to the sides before halving: ew = 40 on a width of 10 gives rx = 5, a
  // full half-ellipse.
  double rx = std::min(std::abs(ew), r - l) / 2.0, ry = std::min(std::abs(eh), b - t) / 2.0;
  RegionBuilder rb;
  std::vector<int> xs(2);
  for (int y = t; y < b; ++y) {
    // dy is how far the row's centre lies into a corner band, from 0 at its inner edge to 1 at the
    // tip. For a 4 x 4 circle at 0, row 0 has dy = (2 - 0.5) / 2 = 0.75 and inset 0.68, which
    // leaves pixels 1 and 2.
    double yc = y + 0.5, inset = 0;
    double dy = 0;
    if (ry > 0 && yc < t + ry)
      dy = (t + ry - yc) / ry;
    else if (ry > 0 && yc > b - ry)
      dy = (yc - (b - ry)) / ry;
    if (dy > 0) {
      if (dy >= 1)
        continue;
      inset = rx - rx * std::sqrt(1 - dy * dy);
    }
    xs[0] = PixelFrom(l + inset);
    xs[1] = PixelFrom(r - inset);
    if (xs[0] < xs[1])
      rb.AddRow(y, xs);
  }
  return rb.Take();
}

Region PolygonRgn(const POINT *pts, const int *counts, int polys, int mode) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  const POINT *p = pts;
  for (int k = 0; k < polys; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // The modulo closes each polygon from its last point back to its first.
      POINT a = p[i], b = p[(i + 1) % n];
      ymin = std::min(ymin, a.y);
      ymax = std::max(ymax, a.y);
      // A horizontal edge never crosses a row centre, and its zero height would be a divisor
      // below.
      if (a.y == b.y)
        continue;
      // Edges are stored top to bottom; dir keeps the original direction for the winding count.
      if (a.y < b.y)
        edges.push_back({(double)a.x, (double)a.y, (double)b.x, (double)b.y, 1});
      else
        edges.push_back({(double)b.x, (double)b.y, (double)a.x, (double)a.y, -1});
    }
    p += n;
  }
  RegionBuilder rb;
  if (edges.empty())
    return rb.Take();
  std::vector<std::pair<double, int>> cross;
  std::vector<int> xs;
  for (int y = ymin; y < ymax; ++y) {
    double yc = y + 0.5;
    cross.clear();
    // Vertices are whole numbers and yc ends in .5, so no row passes through a vertex and none is
    // counted twice. An edge from (0,0) to (4,2) crosses row 0 at 0 + 0.5 * 4 / 2 = 1.
    for (const Edge &e : edges)
      if (yc >= e.y0 && yc < e.y1)
        cross.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    std::sort(cross.begin(), cross.end());
    xs.clear();
    int wind = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      // For WINDING this sums directions and a gap is inside while the sum is not 0; otherwise it
      // counts crossings and odd gaps are inside.
      wind += mode == WINDING ? cross[i].second : 1;
      bool in = mode == WINDING ? wind != 0 : (wind & 1);
      if (!in)
        continue;
      int a = PixelFrom(cross[i].first), b = PixelFrom(cross[i + 1].first);
      if (a >= b)
        continue;
      // Spans that touch are joined, so xs stays a strictly rising list of start and end pairs:
      // [0,5) and [5,9) become [0,9).
      if (!xs.empty() && a <= xs.back())
        xs.back() = std::max(xs.back(), b);
      else {
        xs.push_back(a);
        xs.push_back(b);
      }
    }
    rb.AddRow(y, xs);
  }
  return rb.Take();
}

Region WideLineRgn(POINT a, POINT b, int w) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
  double h = w / 2.0;
  Region out;
  // Equal end points have no direction to divide by; the round cap alone then forms the line.
  if (len > 0) {
    double nx = -dy / len * h, ny = dx / len * h;
    /* Pixel centres sit at +0.5: shift the outline so the line runs
     * through the centres of its end pixels. */
    POINT q[4] = {{(int)std::lround(a.x + 0.5 + nx), (int)std::lround(a.y + 0.5 + ny)},
                  {(int)std::lround(b.x + 0.5 + nx), (int)std::lround(b.y + 0.5 + ny)},
                  {(int)std::lround(b.x + 0.5 - nx), (int)std::lround(b.y + 0.5 - ny)},
                  {(int)std::lround(a.x + 0.5 - nx), (int)std::lround(a.y + 0.5 - ny)}};
    int four = 4;
    out = PolygonRgn(q, &four, 1, WINDING);
  }
  // An odd width puts the spare pixel right and below: w = 5 gives lo 2 and hi 3, a box 5 wide
  // with c in its middle.
  int lo = w / 2, hi = w - lo;
  for (POINT c : {a, b})
    out = Combine(out, RoundRectRgn(c.x - lo, c.y - lo, c.x + hi, c.y + hi, w, w), RGN_OR);
  return out;
}

POINT EllipsePoint(int l, int t, int r, int b, POINT s) {
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = std::abs(r - l) / 2.0,
         bb = std::abs(b - t) / 2.0;
  double dx = s.x - cx, dy = s.y - cy;
  if ((dx == 0 && dy == 0) || a == 0 || bb == 0)
    return POINT{(int)std::lround(cx + a), (int)std::lround(cy)};
  // k scales the ray so that its end meets the ellipse. In the box 0..10 by 0..6 with s = (20,3),
  // dx = 15 and a = 5 give k = 1/3 and the point (10,3).
  double k = 1 / std::sqrt((dx / a) * (dx / a) + (dy / bb) * (dy / bb));
  return POINT{(int)std::lround(cx + k * dx), (int)std::lround(cy + k * dy)};
}

Region SectorRgn(const Region &ell, int l, int t, int r, int b, POINT s, POINT e, bool chord) {
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  // y is negated because device rows run downwards, which makes angles grow counter-clockwise as
  // seen.
  double a0 = std::atan2(-(s.y - cy), s.x - cx), a1 = std::atan2(-(e.y - cy), e.x - cx);
  double span = a1 - a0;
  // Brings span into (0, 2 pi], so equal rays select the full turn, not nothing.
  while (span <= 0)
    span += 2 * M_PI;
  POINT ps = EllipsePoint(l, t, r, b, s), pe = EllipsePoint(l, t, r, b, e);
  RegionBuilder rb;
  std::vector<int> xs;
  for (const Band &bd : ell.bands) {
    for (int y = bd.y0; y < bd.y1; ++y) {
      xs.clear();
      double yc = y + 0.5;
      for (size_t k = 0; k < bd.xs.size(); k += 2) {
        for (int x = bd.xs[k]; x < bd.xs[k + 1]; ++x) {
          double xc = x + 0.5;
          bool in;
          if (chord) {
            /* Right of the directed chord start -> end, in y-up terms. */
            double ex = pe.x - ps.x, ey = -(pe.y - ps.y), px = xc - ps.x, py = -(yc - ps.y);
            in = ex * py - ey * px <= 0;
          } else {
            // The angle is measured from the start ray and wrapped to be non-negative, so one
            // comparison with span suffices even across the atan2 seam.
            double ang = std::atan2(-(yc - cy), xc - cx) - a0;
            while (ang < 0)
              ang += 2 * M_PI;
            in = ang <= span;
          }
          if (!in)
            continue;
          if (!xs.empty() && xs.back() == x)
            xs.back() = x + 1;
          else {
            xs.push_back(x);
            xs.push_back(x + 1);
          }
        }
      }
      rb.AddRow(y, xs);
    }
  }
  return rb.Take();
}

void LinePixels(POINT a, POINT b, const std::function<void(int, int)> &put) {
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // An integer error term decides each step in x, in y or in both. From (0,0) to (4,2) err starts
  // at 4 - 2 = 2 and the pixels are (0,0), (1,1), (2,1), (3,2). Equal ends put nothing.
  int err = dx + dy, x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    put(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

} // namespace lv
