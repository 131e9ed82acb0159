/* GDI drawing as Level 1 PostScript: the primitives GDI hands a printer
 * that draws by description (internal/gdivector.h), written in the
 * coordinate system the job's prolog makes (device pixels, y down).
 *
 * Every primitive is wrapped in gsave ... grestore, so it leaves the
 * graphics state of the program's own PostScript as it found it. Colours
 * are set with setrgbcolor, or with setgray on the black-and-white device
 * (which gets gray images for colour ones too). Images go out in
 * hexadecimal, each row on lines of its own. */
#pragma once

#include "internal/gdivector.h"

#include <functional>
#include <string>
#include <string_view>

namespace lv {

class PsPainter : public PrnVector {
public:
  /* put sends PostScript into the page (opening it); false when the job
   * cannot take it. */
  PsPainter(std::function<bool(std::string_view)> put, bool gray) : put_(std::move(put)), gray_(gray) {}
  bool FillRects(const RECT *rects, int n, COLORREF color) override;
  bool FillPolygons(const POINT *pts, const int *counts, int polys, bool winding,
                    COLORREF color) override;
  bool StrokeLine(const POINT *pts, int n, bool closed, int width, COLORREF color) override;
  bool Text(int x, int y, const char *s, int n, int em, const int *advances,
            COLORREF color) override;
  bool Image(const PrnImage &im) override;

private:
  std::string Color(COLORREF c) const;
  std::function<bool(std::string_view)> put_;
  bool gray_;
};

/* A PostScript string literal of bytes: ( ) and \ escaped, bytes outside
 * printable ASCII as octal escapes. */
std::string PsString(std::string_view bytes);

} // namespace lv
