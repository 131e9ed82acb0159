/* GDI drawing on the PostScript printer: each call, rendered by
 * Ghostscript, lands on the pixels the raster printer LVCOLOR gives the
 * same call (rectangles, lines, one-bit and DIB images), and text is
 * Courier in the text colour where TextOut puts it. */
#include "psgs.h"

#include <cstring>

namespace {

// The table follows the header with no gap, which lets DrawAll cast a pointer to this struct to
// BITMAPINFO. 256 entries cover the largest table used, the 8-bit one.
struct Dib {
  BITMAPINFOHEADER h{};
  RGBQUAD colors[256]{};
};

/* An 8 x 6 DIB: 8-bit with a gray table, or 24-bit, bottom-up. */
std::vector<BYTE> DibBits(int bpp, Dib *info) {
  const int w = 8, h = 6;
  info->h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, (WORD)bpp, BI_RGB, 0, 0, 0, 0, 0};
  // DIB rows are padded to a multiple of four bytes. The two depths used here give 8 and 24, so
  // the rounding adds nothing unless the width changes.
  int stride = (w * bpp / 8 + 3) & ~3;
  std::vector<BYTE> bits((size_t)stride * h);
  for (int i = 0; i < 256; ++i)
    info->colors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE *p = &bits[(size_t)(h - 1 - y) * stride + (size_t)x * bpp / 8]; /* row y from the top */
      if (bpp == 8) {
        // Each pixel gets its own value, because y * 5 reaches 25 and stays below the step of 30.
        // The largest, 7 * 30 + 5 * 5 = 235, fits a byte, so a flipped or shifted image cannot
        // match by chance.
        p[0] = (BYTE)(x * 30 + y * 5);
      } else {
        p[0] = (BYTE)(x * 30);      /* blue */
        p[1] = (BYTE)(y * 40);      /* green */
        p[2] = (BYTE)(255 - x * 20); /* red */
      }
    }
  return bits;
}

/* Where each drawing lands (device pixels of the printable area). */
struct Item {
  const char *name;
  RECT area;
};
// Each area must agree with its call in DrawAll, and the areas stand more than four pixels apart
// so that the two-pixel margins of neighbours never meet. The right and bottom edges are
// exclusive.
const Item kItems[] = {
    {"PatBlt", {10, 10, 40, 30}},         {"Rectangle", {50, 10, 90, 40}},
    {"FillRect", {100, 10, 130, 20}},     {"LineTo", {10, 50, 70, 53}},
    {"BitBlt one bit", {10, 60, 26, 68}}, {"SetDIBitsToDevice 8", {40, 60, 48, 66}},
    {"SetDIBitsToDevice 24", {60, 60, 68, 66}}, {"StretchDIBits", {80, 60, 104, 78}},
    {"StretchBlt mirrored", {120, 60, 136, 68}}, {"SetDIBitsToDevice 1, white first", {150, 60, 166, 66}},
};

void DrawAll(HDC dc) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200)), olive = CreateSolidBrush(RGB(128, 128, 0));
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  PatBlt(dc, 10, 10, 30, 20, PATCOPY);
  HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, red);
  SelectObject(dc, olive);
  // The three-pixel pen is centred on the edge and reaches one pixel outside it, so 51..88 across
  // becomes 50..89, the area 50 to 90 in kItems.
  Rectangle(dc, 51, 11, 89, 39);
  RECT fr{100, 10, 130, 20};
  FillRect(dc, &fr, blue);
  // With the first pen back, the line below is drawn in the DC's default pen, and the red pen is
  // free to be deleted at the end.
  SelectObject(dc, oldPen);
  MoveTo(dc, 10, 51);
  LineTo(dc, 70, 51);
  /* A one-bit bitmap, a set bit white: a checker of 2 x 2 cells. */
  BYTE mono[8 * 2];
  // Rows 0 and 1 are 0xCC, rows 2 and 3 are 0x33, and so on. Read backwards 0xCC is 0x33, so the
  // mirrored copy below differs from the plain one.
  for (int y = 0; y < 8; ++y)
    mono[y * 2] = mono[y * 2 + 1] = (y / 2) % 2 ? 0x33 : 0xCC;
  HBITMAP bm = CreateBitmap(16, 8, 1, 1, mono);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  BitBlt(dc, 10, 60, 16, 8, mem, 0, 0, SRCCOPY);
  // A negative width runs leftwards from x = 135, so the sixteen columns are 135 down to 120,
  // which is the area 120 to 136.
  StretchBlt(dc, 135, 60, -16, 8, mem, 0, 0, 16, 8, SRCCOPY);
  // The bitmap has to leave the memory DC before it is deleted, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(mem, oldBm);
  DeleteDC(mem);
  DeleteObject(bm);
  Dib g, c;
  std::vector<BYTE> gb = DibBits(8, &g), cb = DibBits(24, &c);
  SetDIBitsToDevice(dc, 40, 60, 8, 6, 0, 0, 0, 6, gb.data(), (BITMAPINFO *)&g, DIB_RGB_COLORS);
  SetDIBitsToDevice(dc, 60, 60, 8, 6, 0, 0, 0, 6, cb.data(), (BITMAPINFO *)&c, DIB_RGB_COLORS);
  StretchDIBits(dc, 80, 60, 24, 18, 0, 0, 8, 6, cb.data(), (BITMAPINFO *)&c, DIB_RGB_COLORS, SRCCOPY);
  /* One bit with the table white, black: a set bit black. */
  Dib m;
  m.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, 6, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  m.colors[0] = RGBQUAD{255, 255, 255, 0};
  m.colors[1] = RGBQUAD{0, 0, 0, 0};
  // Sixteen pixels take two bytes and two more pad the row to four. The first row is the bottom
  // one: 0xF0 there gives four black pixels, then four white.
  BYTE mb[6 * 4] = {0xF0, 0x0F, 0, 0, 0xAA, 0x55, 0, 0, 0xFF, 0x00, 0, 0,
                    0x81, 0x18, 0, 0, 0x0F, 0xF0, 0, 0, 0x55, 0xAA, 0, 0};
  SetDIBitsToDevice(dc, 150, 60, 16, 6, 0, 0, 0, 6, mb, (BITMAPINFO *)&m, DIB_RGB_COLORS);
  SelectObject(dc, oldBrush);
  DeleteObject(blue);
  DeleteObject(olive);
  DeleteObject(red);
}

int Luma(uint32_t rgb) {
  // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255. Pure red gives
  // (76245 + 500) / 1000 = 76, and the blue brush (22800 + 500) / 1000 = 23.
  return (299 * (int)(rgb >> 16) + 587 * (int)((rgb >> 8) & 255) + 114 * (int)(rgb & 255) + 500) / 1000;
}

TEST(PsDrawing, GdiCallsLandWhereTheRasterPrinterPutsThem) {
  DEVMODE dm{};
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 75;
  prt::Fresh();
  HDC raster = CreateDC("LVCOLOR", "Color Raster Printer", "FILE:", &dm);
  ASSERT_NE(raster, 0);
  ASSERT_EQ(Escape(raster, STARTDOC, 1, "r", nullptr), 1);
  DrawAll(raster);
  Escape(raster, NEWFRAME, 0, nullptr, nullptr);
  Escape(raster, ENDDOC, 0, nullptr, nullptr);
  DeleteDC(raster);
  prt::Page want = prt::ReadPage(ps::TheJob());
  // 8.5 inches at 75 dpi is 637.5, cut to 637. The raster page is thus the whole sheet, margins
  // included, and can be compared with Ghostscript's page at the same coordinates.
  ASSERT_EQ(want.w, 637);

  /* The colour printer, plain and under the Level 1 trap, and the black
   * and white one, which shows each colour as its gray. */
  const struct {
    const char *device;
    bool trap, gray;
  } runs[] = {{"PostScript Printer", false, false},
              {"PostScript Printer", true, false},
              {"PostScript Mono Printer", false, true}};
  for (const auto &rc : runs) {
    prt::Fresh();
    HDC dc = ps::PsDc(75, DMPAPER_LETTER, 1, rc.device);
    ASSERT_EQ(Escape(dc, STARTDOC, 1, "p", nullptr), 1);
    DrawAll(dc);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    ASSERT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
    DeleteDC(dc);
    bool trap = rc.trap;
    ps::GsRun run = ps::Gs(ps::TheJob(), 75, "letter", trap);
    ASSERT_TRUE(run.Clean()) << run.log;
    ASSERT_EQ(run.pages.size(), 1u);
    const ps::Render &got = run.pages[0];
    for (const Item &it : kItems) {
      int bad = 0;
      std::string first;
      /* The area and a margin of two pixels round it. */
      for (int y = it.area.top - 2; y < it.area.bottom + 2; ++y)
        for (int x = it.area.left - 2; x < it.area.right + 2; ++x) {
          // DrawAll's coordinates start at the printable area, a quarter inch in from the sheet's
          // edge: 18.75 pixels at 75 dpi, cut to 18.
          uint32_t g = got.At(18 + x, 18 + y), w = want.At(18 + x, 18 + y);
          if (rc.gray)
            w = (uint32_t)Luma(w) * 0x010101u;
          // The count rises only on a mismatch, and the first one alone is written down. Its
          // colours are printed in decimal, so red shows as 16711680.
          if (g != w && bad++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(g) +
                    " for " + std::to_string(w);
        }
      EXPECT_EQ(bad, 0) << it.name << " on " << rc.device << (trap ? " (trap)" : "")
                        << ", first at " << first;
    }
  }
}

TEST(PsDrawing, TextIsCourierInItsColourAtItsPlace) {
  const struct {
    const char *device;
    COLORREF color;
    // COLORREF keeps red in the low byte while Render::At puts it in the high one, so RGB(200, 0,
    // 0) has to be looked for as 0xC80000.
    uint32_t ink; /* the colour the render shows */
    bool opaque;  /* on a green background box */
  } cases[] = {{"PostScript Printer", RGB(200, 0, 0), 0xC80000, true},
               {"PostScript Mono Printer", RGB(0, 0, 0), 0x000000, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.device);
    prt::Fresh();
    HDC dc = ps::PsDc(150, DMPAPER_LETTER, 1, c.device);
    ASSERT_EQ(Escape(dc, STARTDOC, 1, "t", nullptr), 1);
    LOGFONT lf{};
    // A negative height asks for a 40-pixel em. Courier advances 0.6 em, which is the 24 pixels
    // per character used in the box below.
    lf.lfHeight = -40;
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, c.color);
    SetBkMode(dc, c.opaque ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, RGB(0, 255, 0));
    // Parentheses and the backslash have a meaning inside a PostScript string, so the job must
    // carry each with a backslash before it.
    const char text[] = "(a\\b) Page";
    ASSERT_TRUE(TextOut(dc, 100, 200, text, (int)strlen(text)));
    SIZE sz;
    // The extent depends on the selected font, so it is taken before the old font goes back.
    GetTextExtentPoint(dc, text, (int)strlen(text), &sz);
    SelectObject(dc, old);
    DeleteObject(font);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    ASSERT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
    DeleteDC(dc);
    std::string text2 = ps::ReadAll(ps::TheJob());
    EXPECT_NE(text2.find("(\\(a\\\\b\\) Page) show"), std::string::npos) << "escaped";
    ps::GsRun run = ps::Gs(ps::TheJob(), 150, "letter", true);
    ASSERT_TRUE(run.Clean()) << run.log;
    const ps::Render &pg = run.pages[0];
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 900; ++x) {
        if (pg.At(37 + x, 37 + y) != c.ink)
          continue;
        // Ten characters of 24 pixels need 240, and an eleventh cell and two pixels leave room at
        // the right. The box is x 100..365 and y 198..244.
        bool in = x >= 100 && x < 100 + 11 * 24 + 2 && y >= 200 - 2 && y < 200 + 45;
        ++(in ? inside : outside);
      }
    EXPECT_GT(inside, 100) << "ink in the text's box";
    EXPECT_EQ(outside, 0) << "and nowhere else";
    if (c.opaque) {
      /* The background box is the text's extent; ink may cross it. */
      int box = 0, around = 0;
      for (int y = 200 - 3; y < 200 + sz.cy + 3; ++y)
        for (int x = 100 - 3; x < 100 + sz.cx + 3; ++x) {
          bool in = x >= 100 && x < 100 + sz.cx && y >= 200 && y < 200 + sz.cy;
          uint32_t px = pg.At(37 + x, 37 + y);
          if (in && px != 0x00FF00 && px != c.ink)
            ++box;
          if (!in && px == 0x00FF00)
            ++around;
        }
      EXPECT_EQ(box, 0) << "the box is background or ink";
      EXPECT_EQ(around, 0) << "no background past the box";
    }
  }
}

} // namespace

namespace {

TEST(PsDrawing, CallsItCannotDrawAnswerWithoutHarm) {
  prt::Fresh();
  HDC dc = ps::PsDc(75);
  ASSERT_EQ(Escape(dc, STARTDOC, 1, "o", nullptr), 1);
  HDC mem = CreateCompatibleDC(dc);
  const struct {
    const char *call;
    BOOL want;
    // The calls run in the loop below, not when the table is built. They hold dc and mem by
    // reference, so both DCs must live until the loop ends.
    std::function<BOOL()> run;
  } cases[] = {
      {"PatBlt DSTINVERT", FALSE, [&] { return PatBlt(dc, 0, 0, 10, 10, DSTINVERT); }},
      {"BitBlt SRCAND", FALSE, [&] { return BitBlt(dc, 0, 0, 8, 8, mem, 0, 0, SRCAND); }},
      {"BitBlt from the printer", FALSE, [&] { return BitBlt(dc, 0, 0, 8, 8, dc, 0, 0, SRCCOPY); }},
      {"Ellipse", TRUE, [&] { return Ellipse(dc, 0, 0, 40, 30); }},
      {"RoundRect", TRUE, [&] { return RoundRect(dc, 0, 0, 40, 30, 5, 5); }},
      {"Pie", TRUE, [&] { return Pie(dc, 0, 0, 40, 30, 0, 0, 40, 30); }},
      {"Empty text", TRUE, [&] { return TextOut(dc, 5, 5, "", 0); }},
      {"Polyline of one point", FALSE, [&] { POINT p{1, 1}; return Polyline(dc, &p, 1); }},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.run(), c.want) << c.call;
  DeleteDC(mem);
  // A refused call must not end or spoil the job: the page and the document still finish with 1,
  // and Ghostscript must read the file without an error.
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
  ps::GsRun run = ps::Gs(ps::TheJob(), 75);
  EXPECT_TRUE(run.Clean()) << run.log;
  HDC ic = CreateIC("PSCRIPT", "PostScript Printer", "FILE:", nullptr);
  RECT r{0, 0, 5, 5};
  FillRect(ic, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(TextOut(ic, 0, 0, "x", 1)) << "an information context draws nothing";
  DeleteDC(ic);
}

} // namespace
