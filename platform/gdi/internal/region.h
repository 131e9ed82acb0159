/* Regions as y-banded span lists: the shape behind region handles, clip
 * regions, visible regions and every filled primitive. The windowing layer
 * builds visible and update regions with them.
 *
 * A region is a list of bands in increasing y; each band covers rows
 * [y0, y1) with sorted, disjoint, non-touching spans [x0, x1). Adjacent
 * bands with equal spans are merged, so two equal areas have equal lists
 * and equality is a comparison of the lists. */
#pragma once

#include <windows.h>

#include <vector>

namespace lv {

struct Band {
  int y0, y1;
  std::vector<int> xs; /* x0, x1 pairs */
  bool operator==(const Band &) const = default;
};

struct Region {
  std::vector<Band> bands;
  bool operator==(const Region &) const = default;

  static Region Rect(int l, int t, int r, int b);
  bool Empty() const { return bands.empty(); }
  RECT Box() const;
  /* NULLREGION, SIMPLEREGION or COMPLEXREGION. */
  int Kind() const;
  bool Contains(int x, int y) const;
  bool Touches(const RECT &rc) const;
  void Offset(int dx, int dy);
  /* Spans of row y, or nullptr when the row is outside every band. */
  const std::vector<int> *RowSpans(int y) const;
};

/* RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF of two regions. */
Region Combine(const Region &a, const Region &b, int mode);

/* Builds regions row by row: rows must come in increasing y, each with
 * sorted disjoint spans; equal neighbouring rows merge into one band. */
class RegionBuilder {
public:
  void AddRow(int y, const std::vector<int> &xs);
  Region Take();

private:
  Region r_;
};

/* A region from the spans of each row, as the rasterisers produce them:
 * rows[i] holds unsorted, possibly overlapping spans of row y0 + i. */
Region RegionFromRows(int y0, std::vector<std::vector<int>> &rows);

/* The region behind a region handle; nullptr for anything else. */
Region *RegionOf(HRGN h);

} // namespace lv
