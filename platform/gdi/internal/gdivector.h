/* A printer that draws by description instead of on pixels.
 *
 * A printer device without a pixel surface (the PostScript printer) hands
 * GDI a PrnVector: GDI then turns each drawing call on the DC into these
 * few primitives, in device pixels of the printable area (x right, y
 * down), with colours resolved to RGB. Where the raster drivers fill a set
 * of pixels, the primitives name the same pixels: a rectangle covers
 * [left, right) x [top, bottom), a thin line's points are pixel centres.
 * Each call answers false when the device could not take it (its job
 * failed). */
#pragma once

#include <windows.h>

#include <functional>

namespace lv {

/* Samples of an image: rows of w samples, top row first. */
struct PrnImage {
  int w = 0, h = 0;
  int bits = 8;       /* 1: packed, high bit first, a set bit white; 8: gray; 24: R, G, B */
  /* The device area the samples fill: [left, right) x [top, bottom);
   * mirrorX, mirrorY run the samples from the right or the bottom. */
  RECT dst{};
  bool mirrorX = false, mirrorY = false;
  std::function<const BYTE *(int row)> row; /* row y's samples */
};

struct PrnVector {
  virtual ~PrnVector() = default;
  /* Fills rectangles with one colour. */
  virtual bool FillRects(const RECT *rects, int n, COLORREF color) = 0;
  /* Fills polygons (counts[k] points each), by the winding or the even-odd
   * rule. */
  virtual bool FillPolygons(const POINT *pts, const int *counts, int polys, bool winding,
                            COLORREF color) = 0;
  /* Strokes a line through pixel centres, width in pixels, round ends. */
  virtual bool StrokeLine(const POINT *pts, int n, bool closed, int width, COLORREF color) = 0;
  /* Text in the device's fixed-pitch font at an em height, baseline at y;
   * advances (pixels, may be null) place each character. */
  virtual bool Text(int x, int y, const char *s, int n, int em, const int *advances,
                    COLORREF color) = 0;
  virtual bool Image(const PrnImage &im) = 0;
};

} // namespace lv
