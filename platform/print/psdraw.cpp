/* GDI's primitives as Level 1 PostScript. See psdraw.h. */
#include "psdraw.h"

#include <algorithm>
#include <vector>

namespace lv {
namespace {

/* Rectangles filled at a time: a Level 1 printer's path holds about 1,500
 * points. */
constexpr int kRectsPerPath = 100;
/* Hexadecimal digits on one line of image data. */
constexpr size_t kHexLine = 240;
/* The longest string a Level 1 interpreter makes. */
constexpr long long kMaxString = 65535;

std::string N(long long v) { return std::to_string(v); }

// The weights add up to 1000 and 500 rounds to the nearest, so the result stays within 0 to 255:
// white gives 255 and pure red 76.
int Luma(COLORREF c) {
  return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) + 500) / 1000;
}

void AppendHex(std::string &out, const BYTE *b, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i) {
    // Breaks the line after every 120 bytes, which are 240 digits. The newlines do no harm,
    // because readhexstring skips characters that are not hexadecimal digits.
    if (i > 0 && i % (kHexLine / 2) == 0)
      out += '\n';
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  out += '\n';
}

} // namespace

std::string PsString(std::string_view bytes) {
  std::string s = "(";
  for (unsigned char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') {
      s += '\\';
      s += (char)c;
    } else if (c < 0x20 || c >= 0x7F) {
      // Room for the backslash, three digits and the null. Always writing three digits keeps a
      // digit that follows from being read as part of the escape: byte 0xE9 becomes \351.
      char o[5];
      snprintf(o, sizeof o, "\\%03o", c);
      s += o;
    } else {
      s += (char)c;
    }
  }
  return s + ")";
}

std::string PsPainter::Color(COLORREF c) const {
  // Equal components go out as setgray on the colour device too; on the gray one other colours are
  // reduced by Luma first.
  if (gray_ || (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)))
    return N(gray_ ? Luma(c) : GetRValue(c)) + " 255 div setgray ";
  return N(GetRValue(c)) + " 255 div " + N(GetGValue(c)) + " 255 div " + N(GetBValue(c)) +
         " 255 div setrgbcolor ";
}

bool PsPainter::FillRects(const RECT *rects, int n, COLORREF color) {
  std::string s;
  // Each batch is a complete path with its own gsave and colour, so 250 rectangles become three
  // fills of 100, 100 and 50.
  for (int i = 0; i < n; i += kRectsPerPath) {
    s += "gsave " + Color(color) + "newpath\n";
    for (int k = i; k < std::min(n, i + kRectsPerPath); ++k) {
      const RECT &r = rects[k];
      // Empty or inverted rectangles add nothing to the path, though they still count towards the
      // batch.
      if (r.right > r.left && r.bottom > r.top)
        s += N(r.left) + " " + N(r.top) + " moveto " + N(r.right - r.left) + " 0 rlineto 0 " +
             N(r.bottom - r.top) + " rlineto " + N(r.left - r.right) + " 0 rlineto closepath\n";
    }
    s += "fill grestore\n";
  }
  return put_(s);
}

bool PsPainter::FillPolygons(const POINT *pts, const int *counts, int polys, bool winding,
                             COLORREF color) {
  std::string s = "gsave " + Color(color) + "newpath\n";
  // The points of all polygons lie one after another, so pts moves on by the current count before
  // k changes; swapping the two steps would use the wrong count.
  for (int k = 0; k < polys; pts += counts[k], ++k) {
    for (int i = 0; i < counts[k]; ++i)
      s += N(pts[i].x) + " " + N(pts[i].y) + (i ? " lineto\n" : " moveto\n");
    s += "closepath\n";
  }
  // All polygons share one path, so the fill rule works across them: with eofill, a polygon inside
  // another leaves a hole.
  s += winding ? "fill grestore\n" : "eofill grestore\n";
  return put_(s);
}

bool PsPainter::StrokeLine(const POINT *pts, int n, bool closed, int width, COLORREF color) {
  /* Half a pixel over and down puts the points on pixel centres. */
  std::string s = "gsave " + Color(color) + N(width) +
                  " setlinewidth 1 setlinecap 1 setlinejoin 0.5 0.5 translate newpath\n";
  for (int i = 0; i < n; ++i)
    s += N(pts[i].x) + " " + N(pts[i].y) + (i ? " lineto\n" : " moveto\n");
  // closepath joins the last point to the first with a proper corner; an open line keeps its two
  // round ends.
  s += closed ? "closepath stroke grestore\n" : "stroke grestore\n";
  return put_(s);
}

bool PsPainter::Text(int x, int y, const char *str, int n, int em, const int *advances,
                     COLORREF color) {
  /* The font matrix turns y down, as the page is. */
  std::string s = "gsave " + Color(color) + "/Courier findfont [" + N(em) + " 0 0 " + N(-em) +
                  " 0 0] makefont setfont\n";
  // Without advances the printer spaces the string by the font's own widths, in a single show.
  if (!advances) {
    s += N(x) + " " + N(y) + " moveto " + PsString(std::string_view(str, (size_t)n)) + " show\n";
  } else {
    // With advances each character is placed on its own, so GDI's spacing holds whatever the
    // font's widths are: from x 100, advances of 12 and 15 put the next two at 112 and 127.
    for (int i = 0; i < n; x += advances[i], ++i)
      s += N(x) + " " + N(y) + " moveto " + PsString(std::string_view(str + i, 1)) + " show\n";
  }
  s += "grestore\n";
  return put_(s);
}

bool PsPainter::Image(const PrnImage &im) {
  int dw = im.dst.right - im.dst.left, dh = im.dst.bottom - im.dst.top;
  // Nothing to draw counts as success, so the caller does not take an empty image for a failed
  // job.
  if (im.w <= 0 || im.h <= 0 || dw <= 0 || dh <= 0)
    return true;
  /* The gray device gets colour images as gray. */
  bool toGray = gray_ && im.bits == 24;
  int bits = toGray ? 8 : im.bits;
  // Rows carry no padding beyond the last byte: 100 pixels take 13 bytes at one bit and 300 at 24
  // bits.
  long long rowBytes = bits == 1 ? ((long long)im.w + 7) / 8 : (long long)im.w * (bits / 8);
  /* The string the data procedure fills must divide the data, so that it
   * never reads past the image into the PostScript after it. */
  long long buf = rowBytes;
  // Runs only for rows longer than the limit and takes the smallest divisor that fits. A row of
  // 90000 bytes starts at k = 2 and gives a string of 45000, filled twice per row.
  for (long long k = (rowBytes + kMaxString - 1) / kMaxString; buf > kMaxString; ++k)
    if (rowBytes % k == 0)
      buf = rowBytes / k;
  // A mirrored axis starts at the far edge and gets a negative scale, so the samples run backwards
  // over the same rectangle.
  int tx = im.mirrorX ? im.dst.right : im.dst.left, ty = im.mirrorY ? im.dst.bottom : im.dst.top;
  std::string s = "gsave " + N(tx) + " " + N(ty) + " translate " + N(im.mirrorX ? -dw : dw) + " " +
                  N(im.mirrorY ? -dh : dh) + " scale\nLvDrvDict /Row " + N(buf) + " string put\n" +
                  N(im.w) + " " + N(im.h) + " " + N(bits == 24 ? 8 : bits) + " [" + N(im.w) +
                  " 0 0 " + N(im.h) + " 0 0] {currentfile LvDrvDict /Row get readhexstring pop}" +
                  (bits == 24 ? " false 3 colorimage\n" : " image\n");
  // The image operator reads its data from the text right behind it, so the rows must follow this
  // header with nothing in between.
  if (!put_(s))
    return false;
  // Holds one converted row and is reused for each, so the whole image is never copied; it stays
  // empty when no conversion is needed.
  std::vector<BYTE> gray(toGray ? (size_t)im.w : 0);
  std::string hex;
  for (int y = 0; y < im.h; ++y) {
    const BYTE *row = im.row(y);
    if (toGray) {
      for (int x = 0; x < im.w; ++x) {
        const BYTE *p = row + (size_t)x * 3;
        gray[(size_t)x] = (BYTE)Luma(RGB(p[0], p[1], p[2]));
      }
      row = gray.data();
    }
    hex.clear();
    // rowBytes already reflects the conversion: a 24-bit row sent as gray has one byte per pixel,
    // matching the width of the gray buffer.
    AppendHex(hex, row, (size_t)rowBytes);
    if (!put_(hex))
      return false;
  }
  return put_("grestore\n");
}

} // namespace lv
