/* Printed pages read back by netpbm: banded one-bit pages bit for bit,
 * the driver's halftone of DIBs, whole colour pages pixel for pixel, and
 * the copies a driver makes. */
#include "printtest.h"

#include <cstring>

namespace {

/* Draws the same things on every band until NEXTBAND says the page is
 * done; the band count comes back. */
template <typename F> int Bands(HDC dc, F draw) {
  int n = 0;
  RECT band;
  while (Escape(dc, NEXTBAND, 0, nullptr, &band) > 0 && !IsRectEmpty(&band)) {
    ++n;
    draw(band);
  }
  return n;
}

/* The mono printer at 150 dpi: pages of 1275 x 1650, printable area at 37. */
HDC Mono150(short copies = 1) {
  DEVMODE dm{};
  dm.dmFields = DM_PRINTQUALITY | DM_COPIES;
  dm.dmPrintQuality = 150;
  dm.dmCopies = copies;
  return CreateDC("LVMONO", "Mono Raster Printer", "FILE:", &dm);
}

std::string OnlyJob() {
  std::vector<std::string> f = prt::Files(prt::Printed());
  EXPECT_EQ(f.size(), 1u);
  return f.empty() ? "" : prt::Printed() + "/" + f[0];
}

/* A one-bit bitmap of a fixed pseudo-random pattern. */
struct Pattern {
  int w, h;
  std::vector<BYTE> bits; /* word-aligned rows, as SetBitmapBits takes them */
  HBITMAP bm;
  Pattern(int width, int height) : w(width), h(height) {
    int stride = (w + 15) / 16 * 2;
    bits.resize((size_t)stride * h);
    uint32_t s = 12345;
    for (BYTE &b : bits)
      b = (BYTE)((s = s * 1103515245 + 12345) >> 16);
    bm = CreateBitmap(w, h, 1, 1, bits.data());
  }
  ~Pattern() { DeleteObject(bm); }
  bool Set(int x, int y) const { return (bits[(size_t)y * ((w + 15) / 16 * 2) + x / 8] >> (7 - x % 8)) & 1; }
};

TEST(Pages, BandedOneBitPagesHoldWhatWasDrawnBitForBit) {
  prt::Fresh();
  HDC pr = Mono150();
  ASSERT_NE(pr, 0);
  ASSERT_GT(Escape(pr, STARTDOC, 4, "Mono", nullptr), 0);
  Pattern pat(203, 70); /* odd width, across the first band's end (row 256) */
  HDC mem = CreateCompatibleDC(pr);
  SelectObject(mem, pat.bm);
  int bands = Bands(pr, [&](const RECT &) {
    BitBlt(pr, 13, 220, pat.w, pat.h, mem, 0, 0, SRCCOPY);
    PatBlt(pr, 1000, 1500, 150, 75, BLACKNESS); /* reaches the last row */
    MoveTo(pr, 0, 600);
    LineTo(pr, 1200, 600);
  });
  DeleteDC(mem);
  EXPECT_EQ(bands, 7) << "1575 rows in bands of 256";
  ASSERT_GT(Escape(pr, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(pr);
  prt::Page pg = prt::ReadPage(OnlyJob());
  ASSERT_EQ(pg.w, 1275);
  ASSERT_EQ(pg.h, 1650);
  const int off = 37;
  long wrong = 0, black = 0;
  for (int y = 0; y < pg.h; ++y)
    for (int x = 0; x < pg.w; ++x) {
      int dx = x - off, dy = y - off;
      bool want = false;
      if (dx >= 13 && dx < 13 + pat.w && dy >= 220 && dy < 220 + pat.h)
        want = !pat.Set(dx - 13, dy - 220); /* a clear bit prints black */
      else if (dx >= 1000 && dx < 1150 && dy >= 1500 && dy < 1575)
        want = true;
      else if (dy == 600 && dx >= 0 && dx < 1200)
        want = true;
      wrong += (pg.At(x, y) != 0) != want;
      black += pg.At(x, y) != 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(black, 150 * 75);
}

TEST(Pages, TheMonoDriverHalftonesDibs) {
  prt::Fresh();
  HDC pr = Mono150();
  ASSERT_GT(Escape(pr, STARTDOC, 4, "Gray", nullptr), 0);
  /* An 8-bit gray DIB: columns of 0, 64, 128, 192 and 255, 64 wide each. */
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD pal[256];
  } bi{};
  bi.h.biSize = sizeof bi.h;
  bi.h.biWidth = 320;
  bi.h.biHeight = 64;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = 8;
  for (int i = 0; i < 256; ++i)
    bi.pal[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  const int levels[5] = {0, 64, 128, 192, 255};
  std::vector<BYTE> rows(320 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 320; ++x)
      rows[(size_t)y * 320 + x] = (BYTE)levels[x / 64];
  Bands(pr, [&](const RECT &) {
    SetDIBitsToDevice(pr, 40, 300, 320, 64, 0, 0, 0, 64, rows.data(), (BITMAPINFO *)&bi, DIB_RGB_COLORS);
  });
  ASSERT_GT(Escape(pr, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(pr);
  prt::Page pg = prt::ReadPage(OnlyJob());
  ASSERT_EQ(pg.w, 1275);
  /* Each 64 x 64 patch holds whole 8 x 8 cells: its black share follows
   * the gray exactly (x 64 thresholds 2, 6, ... 254). */
  const int wantBlack[5] = {4096, 3072, 2048, 1024, 0};
  for (int i = 0; i < 5; ++i) {
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        n += pg.At(37 + 40 + i * 64 + x, 37 + 300 + y) != 0;
    EXPECT_EQ(n, wantBlack[i]) << "gray " << levels[i];
  }
}

TEST(Pages, ColourPagesHoldTheDibPixelForPixel) {
  prt::Fresh();
  HDC pr = CreateDC("LVCOLOR", "Color Raster Printer", "FILE:", nullptr);
  ASSERT_NE(pr, 0);
  ASSERT_EQ(GetDeviceCaps(pr, LOGPIXELSX), 150);
  ASSERT_GT(Escape(pr, STARTDOC, 5, "Color", nullptr), 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 600;
  h.biHeight = 400;
  h.biPlanes = 1;
  h.biBitCount = 24;
  std::vector<BYTE> rows(600 * 3 * 400);
  auto colour = [](int x, int y) { return (uint32_t)((x * 7 & 255) << 16 | (y * 5 & 255) << 8 | ((x ^ y) & 255)); };
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) {
      uint32_t c = colour(x, y);
      BYTE *p = &rows[((size_t)(399 - y) * 600 + x) * 3]; /* bottom-up, blue first */
      p[0] = (BYTE)c;
      p[1] = (BYTE)(c >> 8);
      p[2] = (BYTE)(c >> 16);
    }
  SetDIBitsToDevice(pr, 0, 0, 600, 400, 0, 0, 0, 400, rows.data(), (BITMAPINFO *)&h, DIB_RGB_COLORS);
  ASSERT_GT(Escape(pr, NEWFRAME, 0, nullptr, nullptr), 0);
  ASSERT_GT(Escape(pr, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(pr);
  std::string file = OnlyJob();
  EXPECT_NE(file.find("JOB0001-P01.PNG"), std::string::npos) << file;
  prt::Page pg = prt::ReadPage(file);
  ASSERT_EQ(pg.w, 1275);
  ASSERT_EQ(pg.h, 1650);
  long wrong = 0;
  for (int y = 0; y < pg.h; ++y)
    for (int x = 0; x < pg.w; ++x) {
      int dx = x - 37, dy = y - 37;
      uint32_t want = dx >= 0 && dx < 600 && dy >= 0 && dy < 400 ? colour(dx, dy) : 0xFFFFFF;
      wrong += pg.At(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Pages, CopiesTheDriverMakesAreMorePagesOfOneJob) {
  prt::Fresh();
  HDC pr = Mono150(3);
  ASSERT_GT(Escape(pr, STARTDOC, 6, "Copies", nullptr), 0);
  Bands(pr, [&](const RECT &) { PatBlt(pr, 100, 100, 50, 50, BLACKNESS); });
  ASSERT_GT(Escape(pr, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(pr);
  std::vector<std::string> f = prt::Files(prt::Printed());
  ASSERT_EQ(f, (std::vector<std::string>{"JOB0001-P01.PBM", "JOB0001-P02.PBM", "JOB0001-P03.PBM"}));
  prt::Page a = prt::ReadPage(prt::Printed() + "/" + f[0]), c = prt::ReadPage(prt::Printed() + "/" + f[2]);
  EXPECT_EQ(a.px, c.px);
  EXPECT_EQ(a.At(37 + 120, 37 + 120), 1u);
}

} // namespace
