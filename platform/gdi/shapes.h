/* Rasterisers: the pixels of filled shapes and wide lines as regions, and
 * thin lines as pixel runs. Everything is in device coordinates; a pixel
 * belongs to a filled shape when its centre lies inside. */
#pragma once

#include "internal/region.h"

#include <windows.h>

#include <functional>

namespace lv {

/* A rounded rectangle in [l, r) x [t, b) with corner ellipses ew x eh;
 * ew = r - l and eh = b - t give an ellipse. */
Region RoundRectRgn(int l, int t, int r, int b, int ew, int eh);
/* Polygons, ALTERNATE or WINDING. */
Region PolygonRgn(const POINT *pts, const int *counts, int polys, int mode);
/* A line of width w (at least 2) with round ends. */
Region WideLineRgn(POINT a, POINT b, int w);
/* The pixels of an ellipse region whose centres lie on the side of the
 * sector (pie) or chord between the rays through s and e, counter-
 * clockwise from s to e. */
Region SectorRgn(const Region &ellipse, int l, int t, int r, int b, POINT s, POINT e, bool chord);
/* The points where the rays from the centre of [l, r) x [t, b) through s
 * and e meet the ellipse. */
POINT EllipsePoint(int l, int t, int r, int b, POINT through);

/* The pixels of a thin line from a to b, b excluded, in order. */
void LinePixels(POINT a, POINT b, const std::function<void(int, int)> &put);

} // namespace lv
