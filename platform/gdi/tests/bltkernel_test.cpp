/* The byte-row kernels of the block transfers against the general path
 * (LV_GDI_KERNELS=scalar): every raster operation, stretches in each
 * mode, clipping, odd offsets and overlapping sources, byte for byte. */
#include "gditest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Draws the same calls on two bitmaps that start with equal noise and compares all their bytes.
// Pair owns the source, both destinations and the brush, and its Same switches the environment
// variable between the two draws. A Pair that is reused carries the result of one call into the
// next, so later cases work on what earlier ones left. The last test needs no Pair: it checks both
// paths against a plain search of its own.
struct Fmt {
  int planes, bits;
};
const Fmt kFmts[] = {{1, 1}, {1, 8}, {1, 16}, {1, 24}};
// The widths lie on and beside multiples of 8 and 16, where packed rows change byte or word, with
// an empty transfer and a very long row at the ends.
const int kWidths[] = {0, 1, 2, 3, 7, 8, 15, 16, 31, 33, 8191};

std::vector<BYTE> Noise(size_t n, unsigned seed) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step with unsigned wrap-around. The byte is taken from bits 16 to 23
    // because the lowest bits of such a generator repeat after short periods. Equal seeds give
    // equal bytes, which Pair relies on.
    seed = seed * 1103515245u + 12345u;
    v[i] = (BYTE)(seed >> 16);
  }
  return v;
}

/* A bitmap of one format filled with noise, in a memory DC. */
struct NoiseDc : MemDc {
  NoiseDc(int w, int h, const Fmt &f, unsigned seed) : MemDc(w, h, f.planes, f.bits) {
    // 4 * w + 4 bytes a row is an upper bound for the formats used here: 24 bits need 3 * w plus
    // padding.
    std::vector<BYTE> v = Noise((size_t)(w * 4 + 4) * h, seed);
    SetBitmapBits(bm, (DWORD)v.size(), v.data());
  }
  std::vector<BYTE> Bits() const {
    BITMAP b{};
    GetObject(bm, sizeof b, &b);
    std::vector<BYTE> v((size_t)b.bmWidthBytes * b.bmHeight * b.bmPlanes);
    GetBitmapBits(bm, (LONG)v.size(), v.data());
    return v;
  }
};

/* Runs draw on two equal destinations, once through each path, and
 * returns whether they end equal. */
struct Pair {
  int w, h;
  Fmt f;
  NoiseDc src, ref, got;
  HBRUSH brush = 0;
  // ref and got share seed 9 and so start out identical; src has seed 7, so that source and
  // destination differ.
  Pair(int w_, int h_, const Fmt &f_, bool patterned)
      : w(w_), h(h_), f(f_), src(w_, h_, f_, 7), ref(w_, h_, f_, 9), got(w_, h_, f_, 9) {
    if (patterned) {
      // cell goes away at the end of this block, while the brush made from its bitmap is used
      // until the destructor.
      NoiseDc cell(8, 8, f, 11);
      brush = CreatePatternBrush(cell.bm);
    } else {
      brush = CreateSolidBrush(RGB(0x35, 0xA7, 0x5C));
    }
    SelectObject(ref.dc, brush);
    SelectObject(got.dc, brush);
  }
  ~Pair() {
    // The brush must be out of both DCs before it is deleted. The DCs still exist here, because
    // members are destroyed after this body.
    SelectObject(ref.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(got.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  /* draw(dst, src) */
  bool Same(const std::function<void(HDC, HDC)> &draw) {
    // The variable is set only around the reference draw. The two draws differ in path only if it
    // is looked up while drawing and not remembered from the first use.
    setenv("LV_GDI_KERNELS", "scalar", 1);
    draw(ref.dc, src.dc);
    unsetenv("LV_GDI_KERNELS");
    draw(got.dc, src.dc);
    return ref.Bits() == got.Bits();
  }
};

TEST(BltKernel, EveryRasterOperationAtEachWidthAndFormat) {
  for (const Fmt &f : kFmts)
    for (bool patterned : {false, true})
      for (int w : kWidths) {
        // The extra 9 columns leave pixels on both sides of the transfer, so a write past either
        // end shows up in the comparison.
        Pair p(w + 9, 3, f, patterned);
        for (unsigned t = 0; t < 256; ++t) {
          // The table byte goes in bits 16 to 23 and the low word stays 0, unlike in named codes
          // such as SRCCOPY.
          DWORD rop = (DWORD)t << 16;
          ASSERT_TRUE(p.Same([&](HDC d, HDC s) {
            BitBlt(d, 3, 1, w, 2, s, 5, 0, rop);
            PatBlt(d, 1, 0, w, 3, rop & 0xFF0000 ? (DWORD)((t & 0xF0) | (t >> 4)) << 16 : rop);
          })) << f.bits << " bits, width " << w << ", table 0x" << std::hex << t
              << (patterned ? ", pattern" : ", solid");
        }
      }
}

struct StretchCase {
  // The first four fields are the destination rectangle, the last four the source; a negative w
  // mirrors, with x as the right edge.
  int x, y, w, h, sx, sy, sw, sh;
};
const StretchCase kStretches[] = {
    {0, 0, 66, 4, 0, 0, 33, 2},    /* zoom 2:1 */
    {1, 0, 33, 2, 3, 1, 66, 4},    /* reduce 1:2 */
    {0, 1, 31, 5, 1, 0, 47, 3},    /* uneven both ways */
    {30, 0, -30, 3, 0, 0, 15, 3},  /* mirrored */
    {2, 0, 40, 3, -5, 0, 20, 3},   /* source partly off the left */
    {0, 0, 70, 4, 20, 2, 60, 9},   /* and off the right and bottom */
    {0, 0, 8191, 2, 0, 0, 8190, 5},
};

TEST(BltKernel, StretchesInEveryModeMatch) {
  // The last two bring in the brush: 0xB8 takes the pattern where source bits are 0 and keeps the
  // destination where they are 1; 0x1D takes the inverted pattern where they are 1 and inverts the
  // destination where they are 0.
  const DWORD rops[] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, MERGECOPY, 0xB80000, 0x1D0000};
  for (const Fmt &f : kFmts)
    for (const StretchCase &c : kStretches) {
      // 8200 columns hold the widest case, 8191. One Pair serves all modes and operations of a
      // case.
      Pair p(8200, 10, f, true);
      for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR})
        for (DWORD rop : rops)
          ASSERT_TRUE(p.Same([&](HDC d, HDC s) {
            SetStretchBltMode(d, mode);
            StretchBlt(d, c.x, c.y, c.w, c.h, s, c.sx, c.sy, c.sw, c.sh, rop);
          })) << f.bits << " bits, " << c.w << "x" << c.h << " from " << c.sw << "x" << c.sh
              << ", mode " << mode << ", rop 0x" << std::hex << rop;
    }
}

TEST(BltKernel, ClippingSourceEdgesAndOverlapMatch) {
  for (const Fmt &f : kFmts) {
    Pair p(64, 16, f, true);
    auto clipped = [&](HDC d, HDC s) {
      // The ellipse gives rows different spans, so runs begin and end at many bit offsets.
      HRGN r = CreateEllipticRgn(3, 1, 50, 15);
      SelectClipRgn(d, r);
      // SelectClipRgn works on a copy, so the region can be deleted at once.
      DeleteObject(r);
      BitBlt(d, 0, 0, 64, 16, s, 1, 0, SRCINVERT);
      StretchBlt(d, 5, 2, 40, 10, s, 0, 0, 20, 5, 0xE20000);
      SelectClipRgn(d, 0);
    };
    EXPECT_TRUE(p.Same(clipped)) << f.bits << " bits, clipped";
    // The source would run over columns 40 to 103 and rows 9 to 24 of a 64 x 16 bitmap.
    EXPECT_TRUE(p.Same([](HDC d, HDC s) { BitBlt(d, 0, 0, 64, 16, s, 40, 9, SRCAND); }))
        << f.bits << " bits, source past its edges";
    EXPECT_TRUE(p.Same([](HDC d, HDC s) { BitBlt(d, -3, 2, 64, 16, s, -7, -2, 0x960000); }))
        << f.bits << " bits, negative offsets";
    // Source and destination are the same bitmap, shifted right and down. A plain forward copy
    // would read pixels it had already written, and the exclusive or makes that visible.
    EXPECT_TRUE(p.Same([](HDC d, HDC) { BitBlt(d, 3, 1, 40, 12, d, 0, 0, SRCINVERT); }))
        << f.bits << " bits, overlapping";
  }
}

/* A packed DIB of noise: header, colour table, rows. */
std::vector<BYTE> NoiseDib(int w, int h, int bpp, bool topDown) {
  // Up to 8 bits the colour table has 1 << bpp entries of 4 bytes and stays noise; 24 bits has
  // none. A row of 15 pixels at 4 bits takes (60 + 31) / 32 * 4 = 8 bytes.
  int colors = bpp <= 8 ? 1 << bpp : 0, stride = (w * bpp + 31) / 32 * 4;
  std::vector<BYTE> d = Noise(40 + 4 * (size_t)colors + (size_t)stride * h, 5);
  BITMAPINFOHEADER hd{40, w, topDown ? -h : h, 1, (WORD)bpp, BI_RGB, 0, 0, 0, (DWORD)colors, 0};
  memcpy(d.data(), &hd, sizeof hd);
  return d;
}

TEST(BltKernel, DibsDrawAlikeOnEveryFormat) {
  const int bpps[] = {1, 4, 8, 24};
  for (const Fmt &f : kFmts)
    for (int bpp : bpps)
      for (int w : kWidths) {
        // Width 0 still needs a real bitmap and DIB, so they are made 1 wide while the calls below
        // pass w = 0. Width 15 alone uses a top-down DIB.
        int dw = std::max(w, 1);
        std::vector<BYTE> dib = NoiseDib(dw, 9, bpp, w == 15);
        auto *info = (const BITMAPINFO *)dib.data();
        const BYTE *bits = dib.data() + 40 + 4 * (bpp <= 8 ? 1 << bpp : 0);
        int stride = (dw * bpp + 31) / 32 * 4;
        Pair p(dw + 9, 12, f, false);
        auto draw = [&](HDC d, HDC) {
          SetDIBitsToDevice(d, 1, 0, w, 9, 0, 0, 0, 9, bits, info, DIB_RGB_COLORS);
          SetDIBitsToDevice(d, 4, 2, w, 6, 1, 2, 3, 4, bits + 3 * stride, info, DIB_RGB_COLORS);
          HRGN r = CreateEllipticRgn(0, 0, dw + 9, 12);
          SelectClipRgn(d, r);
          DeleteObject(r);
          SetDIBitsToDevice(d, -2, 3, w, 9, 0, 0, 0, 9, bits, info, DIB_RGB_COLORS);
          StretchDIBits(d, 0, 0, 2 * w, 12, 0, 0, w, 6, bits, info, DIB_RGB_COLORS, SRCCOPY);
          StretchDIBits(d, 3, 1, w / 2, 4, 0, 1, w, 8, bits, info, DIB_RGB_COLORS, SRCINVERT);
          StretchDIBits(d, w, 0, -w, 9, 0, 0, w, 9, bits, info, DIB_RGB_COLORS, SRCCOPY);
          SelectClipRgn(d, 0);
          SetDIBits(d, (HBITMAP)GetCurrentObject(d, OBJ_BITMAP), 2, 5, bits, info, DIB_RGB_COLORS);
        };
        ASSERT_TRUE(p.Same(draw)) << bpp << "-bit DIB on " << f.bits << " bits, width " << w;
      }
}

/* True colour on 8 bits: each pixel takes the first of the nearest
 * static colours (the free entries of the system palette match nothing),
 * through the row mapping and the general path alike; the colours include
 * the statics themselves and points halfway between two of them. */
TEST(BltKernel, TrueColourTakesTheFirstNearestStaticColour) {
  PALETTEENTRY sys[256];
  MemDc probe(1, 1, 1, 8);
  ASSERT_EQ(GetSystemPaletteEntries(probe.dc, 0, 256, sys), 256u);
  // Collected in rising index order, so the strict comparison in the search below settles ties on
  // the lowest index.
  std::vector<int> statics;
  for (int i = 0; i < 256; ++i)
    if (i < 10 || i >= 246)
      statics.push_back(i);
  const int w = 600;
  std::vector<BYTE> dib = NoiseDib(w, 1, 24, false);
  BYTE *px = dib.data() + 40;
  // Pixels 0 to 19 are the static colours, 20 to 39 midpoints, and the other 560 stay noise. The
  // partner index is never k itself: 6 * k + 3 is odd and so no multiple of 20. k = 3 pairs with
  // 24 % 20 = 4.
  for (int k = 0; k < 20; ++k) {
    const PALETTEENTRY &a = sys[statics[(size_t)k]], &b = sys[statics[(size_t)(k * 7 + 3) % 20]];
    BYTE *p = px + 3 * k, *q = px + 3 * (20 + k);
    p[0] = a.peBlue, p[1] = a.peGreen, p[2] = a.peRed;
    q[0] = (BYTE)((a.peBlue + b.peBlue) / 2), q[1] = (BYTE)((a.peGreen + b.peGreen) / 2);
    q[2] = (BYTE)((a.peRed + b.peRed) / 2);
  }
  for (bool scalar : {true, false}) {
    if (scalar)
      setenv("LV_GDI_KERNELS", "scalar", 1);
    MemDc m(w, 1, 1, 8);
    SetDIBitsToDevice(m.dc, 0, 0, w, 1, 0, 0, 0, 1, px, (const BITMAPINFO *)dib.data(),
                      DIB_RGB_COLORS);
    // Clears the setting before the checks, so a failed assertion that leaves the test cannot pass
    // it on to later ones.
    unsetenv("LV_GDI_KERNELS");
    std::vector<BYTE> got(w);
    GetBitmapBits(m.bm, w, got.data());
    for (int x = 0; x < w; ++x) {
      const BYTE *c = px + 3 * x;
      int best = -1, bestD = 1 << 30;
      for (int i : statics) {
        int dr = sys[i].peRed - c[2], dg = sys[i].peGreen - c[1], db = sys[i].peBlue - c[0];
        if (dr * dr + dg * dg + db * db < bestD) {
          bestD = dr * dr + dg * dg + db * db;
          best = i;
        }
      }
      ASSERT_EQ(got[(size_t)x], best) << "pixel " << x << (scalar ? ", general path" : "");
    }
  }
}

} // namespace
