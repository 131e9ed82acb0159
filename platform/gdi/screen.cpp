/* The screen surface: its format from LUMIVEX_SCREEN or the settings, and
 * its pixels as they look, for the backends that present them. */
#include "internal/screen.h"

#include "surface.h"
#include "syspal.h"

#include <cstdio>
#include <cstdlib>

namespace lv {
namespace {

// Builds the one screen surface on first use and turns its rows into red, green, blue bytes.
// ScreenSetFormat swaps the new contents into the same Surface object, so references from
// ScreenSurface stay valid. The 16 colours kept here change only what ScreenRowRgb gives out;
// stored values and the colour matching against kVgaColors are untouched.
COLORREF g_vgaShown[16];
unsigned g_vgaVersion = 0;

void ResetVgaShown() {
  for (int i = 0; i < 16; ++i)
    g_vgaShown[i] = kVgaColors[i];
}

// Builds into a temporary and moves it over s only on success, so a refused size or depth leaves s
// as it was. bits 4 becomes 4 planes of 1 bit, bits 16 one plane of 16.
bool InitScreen(Surface &s, int w, int h, int bits) {
  /* 3 and 4 bits are planes of one bit each: 8 colours and the VGA. */
  int planes = bits == 3 || bits == 4 ? bits : 1, bitsPixel = planes > 1 ? 1 : bits;
  PixFmt f;
  if (bits == 1 || bits == 3 || bits == 4 || bits == 8 || bits == 16 || bits == 24) {
    if (FormatFor(planes, bitsPixel, &f)) {
      Surface n;
      if (SurfaceInit(n, w, h, f)) {
        n.planes = planes;
        n.bitsPixel = bitsPixel;
        s = std::move(n);
        return true;
      }
    }
  }
  return false;
}

} // namespace

Surface &ScreenSurface() {
  static Surface *s = [] {
    auto *p = new Surface;
    int w = 1024, h = 768, bits = 24;
    if (const char *v = getenv("LUMIVEX_SCREEN")) {
      int a, b, c;
      if (sscanf(v, "%dx%dx%d", &a, &b, &c) == 3) {
        w = a;
        h = b;
        bits = c;
      }
    }
    if (!InitScreen(*p, w, h, bits))
      InitScreen(*p, 1024, 768, 24);
    ResetVgaShown();
    return p;
  }();
  return *s;
}

bool ScreenSetFormat(int width, int height, int bits) {
  if (!InitScreen(ScreenSurface(), width, height, bits))
    return false;
  SysPalReset();
  ResetVgaShown();
  return true;
}

void ScreenSetVgaColors(const COLORREF colors[16]) {
  if (!colors)
    return;
  // Forces the first-use setup to run now; its ResetVgaShown would otherwise overwrite the colours
  // stored below.
  ScreenSurface();
  for (int i = 0; i < 16; ++i)
    g_vgaShown[i] = colors[i] & 0xFFFFFF;
  ++g_vgaVersion;
}

unsigned ScreenColorVersion() { return SysPalVersion() + g_vgaVersion; }

void ScreenRowRgb(int y, BYTE *rgb) {
  const Surface &s = ScreenSurface();
  if (y < 0 || y >= s.h || !rgb)
    return;
  std::vector<uint32_t> row((size_t)s.w);
  ReadRow(s, 0, y, s.w, row.data());
  // Up to 8 bits a row holds few distinct values, so each is converted once, not once per pixel.
  COLORREF lut[256];
  bool indexed = StoreBits(s.fmt) <= 8;
  if (indexed)
    for (uint32_t v = 0; v < 256; ++v)
      lut[v] = s.fmt == PixFmt::Vga16 ? g_vgaShown[v & 15] : ValueToRgb(s.fmt, v & ValueMask(s.fmt));
  for (int x = 0; x < s.w; ++x) {
    COLORREF c = indexed ? lut[row[(size_t)x] & 0xFF] : ValueToRgb(s.fmt, row[(size_t)x]);
    rgb[3 * x] = GetRValue(c);
    rgb[3 * x + 1] = GetGValue(c);
    rgb[3 * x + 2] = GetBValue(c);
  }
}

} // namespace lv
