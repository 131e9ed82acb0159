/* Region algebra on y-banded span lists. */
#include "internal/region.h"

#include <algorithm>
#include <climits>

namespace lv {

// Edges given in the wrong order are swapped, and a rectangle without width or height gives a
// region with no bands. Right and bottom are exclusive.
Region Region::Rect(int l, int t, int r, int b) {
  Region g;
  if (l > r)
    std::swap(l, r);
  if (t > b)
    std::swap(t, b);
  if (l < r && t < b)
    g.bands.push_back(Band{t, b, {l, r}});
  return g;
}

// Bands are sorted by y, so top and bottom come from the first and last; left and right can lie in
// any band. An empty region gives 0, 0, 0, 0.
RECT Region::Box() const {
  RECT rc{0, 0, 0, 0};
  if (bands.empty())
    return rc;
  rc.left = INT_MAX;
  rc.right = INT_MIN;
  for (const Band &b : bands) {
    rc.left = std::min(rc.left, b.xs.front());
    rc.right = std::max(rc.right, b.xs.back());
  }
  rc.top = bands.front().y0;
  rc.bottom = bands.back().y1;
  return rc;
}

// Relies on equal adjoining bands having been merged: a rectangle held as two bands would be
// reported as complex.
int Region::Kind() const {
  if (bands.empty())
    return NULLREGION;
  return (bands.size() == 1 && bands[0].xs.size() == 2) ? SIMPLEREGION : COMPLEXREGION;
}

// Binary search for the first band ending below y, which needs sorted bands that do not overlap.
// With bands 0-10 and 20-30, row 10 finds the second, starts above it and gives nullptr. The
// pointer is into the region and lasts only until that changes.
const std::vector<int> *Region::RowSpans(int y) const {
  auto it = std::upper_bound(bands.begin(), bands.end(), y,
                             [](int v, const Band &b) { return v < b.y1; });
  if (it == bands.end() || y < it->y0)
    return nullptr;
  return &it->xs;
}

bool Region::Contains(int x, int y) const {
  const std::vector<int> *xs = RowSpans(y);
  if (!xs)
    return false;
  for (size_t i = 0; i < xs->size(); i += 2)
    if (x >= (*xs)[i] && x < (*xs)[i + 1])
      return true;
  return false;
}

// Edges that merely meet do not count: spans and rectangle are both half-open.
bool Region::Touches(const RECT &rc) const {
  for (const Band &b : bands) {
    if (b.y1 <= rc.top || b.y0 >= rc.bottom)
      continue;
    for (size_t i = 0; i < b.xs.size(); i += 2)
      if (b.xs[i] < rc.right && b.xs[i + 1] > rc.left)
        return true;
  }
  return false;
}

void Region::Offset(int dx, int dy) {
  for (Band &b : bands) {
    b.y0 += dy;
    b.y1 += dy;
    for (int &x : b.xs)
      x += dx;
  }
}

namespace {

/* Spans of a band list at row y (empty outside). */
const std::vector<int> &SpansAt(const Region &r, int y) {
  // Static, so the reference returned for an empty row stays valid.
  static const std::vector<int> none;
  const std::vector<int> *xs = r.RowSpans(y);
  return xs ? *xs : none;
}

// Cuts the row at each edge of either list; between two neighbouring edges membership is constant,
// so testing the left end is enough. For {0,10} and {5,15} the cuts are 0, 5, 10, 15: RGN_AND
// gives {5,10}, RGN_DIFF {0,5} and RGN_XOR {0,5,10,15}.
std::vector<int> CombineSpans(const std::vector<int> &a, const std::vector<int> &b, int mode) {
  std::vector<int> edges;
  edges.reserve(a.size() + b.size());
  edges.insert(edges.end(), a.begin(), a.end());
  edges.insert(edges.end(), b.begin(), b.end());
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<int> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    int x = edges[i];
    // Edges only rise, so a span that ended at or before x can be dropped for good.
    while (ia < a.size() && a[ia + 1] <= x)
      ia += 2;
    while (ib < b.size() && b[ib + 1] <= x)
      ib += 2;
    bool inA = ia < a.size() && a[ia] <= x;
    bool inB = ib < b.size() && b[ib] <= x;
    bool in = false;
    switch (mode) {
    case RGN_AND: in = inA && inB; break;
    case RGN_OR: in = inA || inB; break;
    case RGN_XOR: in = inA != inB; break;
    case RGN_DIFF: in = inA && !inB; break;
    }
    if (!in)
      continue;
    // A piece that starts where the last one ended extends it; RGN_OR of the spans above gives
    // {0,15} and not three touching spans.
    if (!out.empty() && out.back() == x)
      out.back() = edges[i + 1];
    else {
      out.push_back(x);
      out.push_back(edges[i + 1]);
    }
  }
  return out;
}

/* A region cut to one rectangle, band by band: the clipping every drawing
 * call does (surface, visible region, clip, the call's own rectangle)
 * without the general merge. Bands that the cut made equal merge. */
Region CutToRect(const Region &r, const RECT &rc) {
  Region out;
  std::vector<int> xs;
  for (const Band &b : r.bands) {
    int y0 = std::max(b.y0, (int)rc.top), y1 = std::min(b.y1, (int)rc.bottom);
    if (y0 >= y1)
      continue;
    xs.clear();
    for (size_t i = 0; i < b.xs.size(); i += 2) {
      int x0 = std::max(b.xs[i], (int)rc.left), x1 = std::min(b.xs[i + 1], (int)rc.right);
      if (x0 < x1) {
        xs.push_back(x0);
        xs.push_back(x1);
      }
    }
    if (xs.empty())
      continue;
    // The cut may remove what told two bands apart, and Kind and comparison need them joined
    // again.
    if (!out.bands.empty() && out.bands.back().y1 == y0 && out.bands.back().xs == xs)
      out.bands.back().y1 = y1;
    else
      out.bands.push_back(Band{y0, y1, xs});
  }
  return out;
}

} // namespace

Region Combine(const Region &a, const Region &b, int mode) {
  // A simple region is the same as its box, so the cheaper cut gives the full answer.
  if (mode == RGN_AND && a.Kind() == SIMPLEREGION)
    return CutToRect(b, a.Box());
  if (mode == RGN_AND && b.Kind() == SIMPLEREGION)
    return CutToRect(a, b.Box());
  std::vector<int> ys;
  for (const Region *r : {&a, &b})
    for (const Band &bd : r->bands) {
      ys.push_back(bd.y0);
      ys.push_back(bd.y1);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  // Neither region changes between two neighbouring y values, so the spans at the upper one stand
  // for the whole strip.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    std::vector<int> xs = CombineSpans(SpansAt(a, ys[i]), SpansAt(b, ys[i]), mode);
    if (xs.empty())
      continue;
    // Joins strips with the same spans, which keeps each region in one form for Kind and for
    // EqualRgn.
    if (!out.bands.empty() && out.bands.back().y1 == ys[i] && out.bands.back().xs == xs)
      out.bands.back().y1 = ys[i + 1];
    else
      out.bands.push_back(Band{ys[i], ys[i + 1], std::move(xs)});
  }
  return out;
}

// Rows must arrive in rising y, or the bands end up out of order for RowSpans. An empty row adds
// nothing and leaves a gap.
void RegionBuilder::AddRow(int y, const std::vector<int> &xs) {
  if (xs.empty())
    return;
  if (!r_.bands.empty() && r_.bands.back().y1 == y && r_.bands.back().xs == xs)
    r_.bands.back().y1 = y + 1;
  else
    r_.bands.push_back(Band{y, y + 1, xs});
}

// Moves the region out, so the builder is finished once this is called.
Region RegionBuilder::Take() { return std::move(r_); }

// Row i describes y0 + i as pairs of left and right, which may be unsorted, overlapping or empty;
// a last value without a partner is ignored.
Region RegionFromRows(int y0, std::vector<std::vector<int>> &rows) {
  RegionBuilder rb;
  std::vector<std::pair<int, int>> sp;
  std::vector<int> xs;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<int> &row = rows[i];
    sp.clear();
    for (size_t k = 0; k + 1 < row.size(); k += 2)
      if (row[k] < row[k + 1])
        sp.emplace_back(row[k], row[k + 1]);
    std::sort(sp.begin(), sp.end());
    xs.clear();
    for (auto [l, r] : sp) {
      // Touching spans are joined as well as overlapping ones: {5,9, 0,5} becomes {0,9}.
      if (!xs.empty() && l <= xs.back())
        xs.back() = std::max(xs.back(), r);
      else {
        xs.push_back(l);
        xs.push_back(r);
      }
    }
    rb.AddRow(y0 + (int)i, xs);
  }
  return rb.Take();
}

} // namespace lv
