/* The screen's pixels, a window's part of them, the cursor drawn over
 * them on request, and PNG files of them (libpng). */
#include "lvtest/desktop.h"

#include "internal/cursor.h"
#include "internal/screen.h"
#include "internal/wnd.h"
#include "surface.h"

#include <png.h>

#include <cstdio>

namespace lvt {
namespace {

// Paints the current cursor onto a copy of the screen. The top byte of a cursor pixel picks the
// effect: 0xFF replaces the screen colour, 0x01 inverts it, and another value leaves it as it was.
// A hidden cursor or one without an image changes nothing.
void DrawCursor(Pixels &p) {
  if (!lv::CursorVisible())
    return;
  lv::CursorImage img;
  if (!lv::CursorImageOf(lv::CursorCurrent(), &img))
    return;
  POINT at;
  GetCursorPos(&at);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // The hot spot, not the image's corner, sits at the pointer: with the pointer at column 2
      // and the hot spot at 5, image column 0 falls on -3 and is skipped.
      int sx = at.x - img.hot.x + x, sy = at.y - img.hot.y + y;
      if (sx < 0 || sy < 0 || sx >= p.w || sy >= p.h)
        continue;
      uint32_t c = img.px[(size_t)y * (size_t)img.w + (size_t)x];
      uint32_t &d = p.px[(size_t)sy * (size_t)p.w + (size_t)sx];
      if ((c >> 24) == 0xFF)
        d = c & 0xFFFFFF;
      else if ((c >> 24) == 0x01)
        d ^= 0xFFFFFF;
    }
}

} // namespace

// Packs three row bytes into 0xRRGGBB, so 0x12, 0x34, 0x56 become 0x123456. The cursor goes onto
// this copy last; the surface itself is not written.
Pixels ScreenPixels(bool withCursor) {
  const lv::Surface &s = lv::ScreenSurface();
  Pixels p;
  p.w = s.w;
  p.h = s.h;
  p.px.resize((size_t)p.w * (size_t)p.h);
  std::vector<BYTE> row((size_t)s.w * 3);
  for (int y = 0; y < s.h; ++y) {
    lv::ScreenRowRgb(y, row.data());
    for (int x = 0; x < s.w; ++x)
      p.px[(size_t)y * (size_t)p.w + (size_t)x] =
          (uint32_t)row[(size_t)x * 3] << 16 | row[(size_t)x * 3 + 1] << 8 | row[(size_t)x * 3 + 2];
  }
  if (withCursor)
    DrawCursor(p);
  return p;
}

Pixels WindowPixels(HWND hwnd, bool whole) {
  Pixels out;
  lv::Wnd *w = lv::WndGet(hwnd);
  if (!w)
    return out;
  RECT r = whole ? lv::WndScreenRect(w) : lv::WndScreenClient(w);
  Pixels all = ScreenPixels(false);
  out.w = r.right - r.left;
  out.h = r.bottom - r.top;
  if (out.w <= 0 || out.h <= 0)
    return Pixels{};
  // The result keeps the window's full size even where it hangs over the screen's edge: with the
  // left edge at -10, the first 10 columns stay 0, which is black.
  out.px.assign((size_t)out.w * (size_t)out.h, 0);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      int sx = r.left + x, sy = r.top + y;
      if (sx >= 0 && sy >= 0 && sx < all.w && sy < all.h)
        out.px[(size_t)y * (size_t)out.w + (size_t)x] = all.At(sx, sy);
    }
  return out;
}

// Takes client coordinates. COLORREF has red in its low byte, the reverse of Pixels: the bytes
// 0x12, 0x34, 0x56 give 0x563412 here.
COLORREF PixelAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  const lv::Surface &s = lv::ScreenSurface();
  if (!lv::WndGet(hwnd) || p.x < 0 || p.y < 0 || p.x >= s.w || p.y >= s.h)
    return CLR_INVALID;
  std::vector<BYTE> row((size_t)s.w * 3);
  lv::ScreenRowRgb(p.y, row.data());
  return RGB(row[(size_t)p.x * 3], row[(size_t)p.x * 3 + 1], row[(size_t)p.x * 3 + 2]);
}

bool SavePng(const Pixels &p, const std::string &path) {
  if (p.w <= 0 || p.h <= 0)
    return false;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row((size_t)p.w * 3);
  bool ok = png && info;
  // With no error handler given, libpng reports a failure by jumping back to this line. The row
  // buffer is built before it, so that a jump skips no destructor.
  if (ok && setjmp(png_jmpbuf(png))) {
    ok = false;
  } else if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)p.w, (png_uint_32)p.h, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        uint32_t c = p.At(x, y);
        row[(size_t)x * 3] = (png_byte)(c >> 16);
        row[(size_t)x * 3 + 1] = (png_byte)(c >> 8);
        row[(size_t)x * 3 + 2] = (png_byte)c;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The close comes first in the condition so that it runs even after a failed write; data that
  // cannot be flushed then also counts as failure.
  return std::fclose(f) == 0 && ok;
}

bool SaveScreenPng(const std::string &path, bool withCursor) {
  return SavePng(ScreenPixels(withCursor), path);
}

bool SaveWindowPng(HWND hwnd, const std::string &path, bool whole) {
  return SavePng(WindowPixels(hwnd, whole), path);
}

std::vector<UINT> TakeBeeps() { return lv::BeepsTaken(); }

} // namespace lvt
