/* Pixel surfaces: storage, row access and colour conversion per format. */
#include "surface.h"

#include "syspal.h"

#include <cstring>

namespace lv {

// Stores pixels packed and exchanges them with callers as one 32-bit device value per pixel.
// StoreBits picks the layout that ReadRow, WriteRow and FillRow use, and GetPx and SetPx are rows
// of one pixel. RgbToValue and ValueToRgb convert between values and colours, and on Pal8 both
// depend on the current system palette. The row functions do no clipping, so callers must keep y,
// x and x + n inside the surface.
const COLORREF kVgaColors[16] = {
    RGB(0, 0, 0),       RGB(0x80, 0, 0),    RGB(0, 0x80, 0),    RGB(0x80, 0x80, 0),
    RGB(0, 0, 0x80),    RGB(0x80, 0, 0x80), RGB(0, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
    RGB(0x80, 0x80, 0x80), RGB(0xFF, 0, 0),  RGB(0, 0xFF, 0),    RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF),    RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF),
};

int StoreBits(PixFmt f) {
  switch (f) {
  case PixFmt::Mono: return 1;
  // Color8 needs just 3 bits but takes a whole nibble, so it shares the 4-bit row code with Vga16.
  case PixFmt::Color8:
  case PixFmt::Vga16: return 4;
  case PixFmt::Pal8: return 8;
  case PixFmt::Rgb565: return 16;
  case PixFmt::Rgb24: return 24;
  }
  return 1;
}

bool FormatFor(int planes, int bitsPixel, PixFmt *out) {
  if (planes == 1) {
    switch (bitsPixel) {
    case 1: *out = PixFmt::Mono; return true;
    // 1 plane of 4 bits and 4 planes of 1 bit give the same format, which SurfaceInit then reports
    // as 4 planes. out is left alone when the answer is false.
    case 4: *out = PixFmt::Vga16; return true;
    case 8: *out = PixFmt::Pal8; return true;
    case 16: *out = PixFmt::Rgb565; return true;
    case 24: *out = PixFmt::Rgb24; return true;
    }
    return false;
  }
  if (bitsPixel != 1)
    return false;
  if (planes == 3) {
    *out = PixFmt::Color8;
    return true;
  }
  if (planes == 4) {
    *out = PixFmt::Vga16;
    return true;
  }
  return false;
}

bool SurfaceInit(Surface &s, int w, int h, PixFmt f) {
  constexpr long long kMaxBytes = 1LL << 28;
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
    return false;
  // Rows are padded to whole 32-bit words: 33 mono pixels take (33 + 31) / 32 * 4 = 8 bytes. The
  // 64-bit type matters for stride * h, which can pass the int range at the largest sizes before
  // the limit is tested.
  long long stride = ((long long)w * StoreBits(f) + 31) / 32 * 4;
  if (stride * h > kMaxBytes)
    return false;
  s.w = w;
  s.h = h;
  s.fmt = f;
  s.stride = (int)stride;
  s.planes = f == PixFmt::Color8 ? 3 : f == PixFmt::Vga16 ? 4 : 1;
  s.bitsPixel = s.planes > 1 ? 1 : StoreBits(f);
  // The size fields are already set at this point, so after a false answer s must not be drawn on;
  // InitScreen uses a temporary for this reason.
  try {
    s.bits.assign((size_t)(stride * h), f == PixFmt::Mono ? 0xFF : 0x00);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

void ReadRow(const Surface &s, int x, int y, int n, uint32_t *out) {
  const BYTE *r = s.Row(y);
  switch (StoreBits(s.fmt)) {
  case 1:
    for (int i = 0; i < n; ++i) {
      int px = x + i;
      // The leftmost pixel is the top bit: px = 10 reads byte 1 shifted down by 5.
      out[i] = (r[px >> 3] >> (7 - (px & 7))) & 1;
    }
    break;
  case 4:
    for (int i = 0; i < n; ++i) {
      int px = x + i;
      // Even columns sit in the high nibble, odd ones in the low nibble.
      out[i] = (px & 1) ? (r[px >> 1] & 0x0F) : (r[px >> 1] >> 4);
    }
    break;
  case 8:
    for (int i = 0; i < n; ++i)
      out[i] = r[x + i];
    break;
  case 16: {
    const BYTE *p = r + 2 * x;
    for (int i = 0; i < n; ++i, p += 2)
      out[i] = p[0] | (p[1] << 8);
    break;
  }
  case 24: {
    // The low byte comes first, so a 0xRRGGBB value lies in memory as blue, green, red.
    const BYTE *p = r + 3 * x;
    for (int i = 0; i < n; ++i, p += 3)
      out[i] = p[0] | (p[1] << 8) | ((uint32_t)p[2] << 16);
    break;
  }
  }
}

void WriteRow(Surface &s, int x, int y, int n, const uint32_t *in) {
  BYTE *r = s.Row(y);
  switch (StoreBits(s.fmt)) {
  case 1:
    for (int i = 0; i < n; ++i) {
      int px = x + i;
      BYTE bit = (BYTE)(0x80 >> (px & 7));
      // Just the one bit changes, since the other seven belong to neighbouring pixels that may lie
      // outside the run.
      if (in[i] & 1)
        r[px >> 3] |= bit;
      else
        r[px >> 3] &= (BYTE)~bit;
    }
    break;
  case 4:
    for (int i = 0; i < n; ++i) {
      int px = x + i;
      BYTE &b = r[px >> 1];
      if (px & 1)
        b = (BYTE)((b & 0xF0) | (in[i] & 0x0F));
      else
        b = (BYTE)((b & 0x0F) | ((in[i] & 0x0F) << 4));
    }
    break;
  case 8:
    for (int i = 0; i < n; ++i)
      r[x + i] = (BYTE)in[i];
    break;
  case 16: {
    BYTE *p = r + 2 * x;
    for (int i = 0; i < n; ++i, p += 2) {
      p[0] = (BYTE)in[i];
      p[1] = (BYTE)(in[i] >> 8);
    }
    break;
  }
  case 24: {
    BYTE *p = r + 3 * x;
    for (int i = 0; i < n; ++i, p += 3) {
      p[0] = (BYTE)in[i];
      p[1] = (BYTE)(in[i] >> 8);
      p[2] = (BYTE)(in[i] >> 16);
    }
    break;
  }
  }
}

void FillRow(Surface &s, int x, int y, int n, uint32_t v) {
  // Without this a negative n would turn into a huge size in the memset cast.
  if (n <= 0)
    return;
  BYTE *r = s.Row(y);
  switch (StoreBits(s.fmt)) {
  case 8:
    memset(r + x, (int)(v & 0xFF), (size_t)n);
    return;
  case 24: {
    BYTE *p = r + 3 * x;
    for (int i = 0; i < n; ++i, p += 3) {
      p[0] = (BYTE)v;
      p[1] = (BYTE)(v >> 8);
      p[2] = (BYTE)(v >> 16);
    }
    return;
  }
  default: {
    uint32_t buf[256];
    for (int i = 0; i < 256; ++i)
      buf[i] = v;
    // Sub-byte and 16-bit formats go through WriteRow in blocks of 256: n = 600 is written as 256,
    // 256 and 88.
    for (int done = 0; done < n; done += 256)
      WriteRow(s, x + done, y, n - done < 256 ? n - done : 256, buf);
  }
  }
}

uint32_t GetPx(const Surface &s, int x, int y) {
  uint32_t v;
  ReadRow(s, x, y, 1, &v);
  return v;
}

void SetPx(Surface &s, int x, int y, uint32_t v) { WriteRow(s, x, y, 1, &v); }

uint32_t ValueMask(PixFmt f) {
  switch (f) {
  case PixFmt::Mono: return 1;
  case PixFmt::Color8: return 7;
  case PixFmt::Vga16: return 15;
  case PixFmt::Pal8: return 0xFF;
  case PixFmt::Rgb565: return 0xFFFF;
  case PixFmt::Rgb24: return 0xFFFFFF;
  }
  return 1;
}

COLORREF ValueToRgb(PixFmt f, uint32_t v) {
  switch (f) {
  case PixFmt::Mono: return (v & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  case PixFmt::Color8:
    return RGB((v & 1) ? 255 : 0, (v & 2) ? 255 : 0, (v & 4) ? 255 : 0);
  case PixFmt::Vga16: return kVgaColors[v & 15];
  case PixFmt::Pal8: {
    const PALETTEENTRY &e = SysPalEntries()[v & 0xFF];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  case PixFmt::Rgb565: {
    // The top bits are repeated below so that full scale is reached: 31 becomes 248 | 7 = 255, and
    // 16 becomes 128 | 4 = 132.
    int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
  }
  case PixFmt::Rgb24: return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  return 0;
}

static int Dist2(COLORREF a, COLORREF b) {
  int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b),
      db = GetBValue(a) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

uint32_t NearestIn(const COLORREF *table, int n, COLORREF rgb) {
  // The largest possible distance is 3 * 255 * 255 = 195075, so the start value always loses to
  // the first entry. The strict comparison keeps the first of equal entries. An empty table
  // answers 0.
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < n; ++i) {
    int d = Dist2(table[i], rgb);
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0)
        break;
    }
  }
  return (uint32_t)best;
}

uint32_t RgbToValue(PixFmt f, COLORREF rgb) {
  int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  switch (f) {
  // The weights add up to 100, so 12750 is half of white's 25500. Pure green gives 15045 and turns
  // white, pure red gives 7650 and turns black.
  case PixFmt::Mono: return (r * 30 + g * 59 + b * 11) >= 12750 ? 1 : 0;
  case PixFmt::Color8: return (r >= 128 ? 1 : 0) | (g >= 128 ? 2 : 0) | (b >= 128 ? 4 : 0);
  case PixFmt::Vga16: return NearestIn(kVgaColors, 16, rgb);
  case PixFmt::Pal8: return SysPalNearest(rgb);
  case PixFmt::Rgb565: return (uint32_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  case PixFmt::Rgb24: return (uint32_t)((r << 16) | (g << 8) | b);
  }
  return 0;
}

int FormatColors(PixFmt f) {
  switch (f) {
  case PixFmt::Mono: return 2;
  case PixFmt::Color8: return 8;
  case PixFmt::Vga16: return 16;
  // Reports the 20 static colours and not the 256 indexes a pixel can hold.
  case PixFmt::Pal8: return 20;
  default: return -1;
  }
}

} // namespace lv
