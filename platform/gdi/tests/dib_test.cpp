/* DIBs: headers, round trips through .bmp files that ImageMagick reads,
 * banded and stretched drawing, and malformed headers. */
#include "gditest.h"

#include <cstring>
#include <vector>

namespace {

// Checks the conversion between DIBs and device bitmaps in both directions. GetDIBits output is
// written as .bmp files and decoded by ImageMagick, and files made by ImageMagick are drawn and
// compared with its own decoding, so an outside program judges the format. Other tests use small
// hand-built DIBs whose header, colour table and bits lie one after another in a struct, which is
// then passed as a BITMAPINFO. They cover banding, stretching, both header kinds, palette indexes,
// refusal of bad headers and a round trip through every bitmap format. W and H size the bitmaps
// that are read out with GetDIBits into files or headers.
constexpr int W = 13, H = 5; /* odd width: row padding matters */

/* A colour every depth can show exactly. */
COLORREF Sample(int x, int y, int depth) {
  static const COLORREF vga[] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),
                                 RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(192, 192, 192),
                                 RGB(255, 255, 255), RGB(128, 128, 128)};
  // Depth 1 has just black and white, and depths 4 and 8 stay within eight of the standard VGA
  // colours, so no sample needs rounding. At 24 bits x * 19 and y * 50 reach 228 and 200 at most;
  // only the blue product, up to 336, needs the mask.
  switch (depth) {
  case 1: return ((x + y) % 3) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  case 4:
  case 8: return vga[(x * 3 + y) % 8];
  default: return RGB(x * 19, y * 50, (x * y * 7) & 0xFF);
  }
}

std::vector<BYTE> PackedDib(HDC dc, HBITMAP bm, int depth, DWORD *headerBytes) {
  // Up to 8 bits the colour table has one 4-byte entry for each possible index; 24-bit pixels hold
  // their colour directly and need no table.
  int colors = depth <= 8 ? 1 << depth : 0;
  *headerBytes = 40 + 4 * colors;
  // Rows are padded to 4 bytes. At 24 bits 13 pixels take 39 bytes, so the stride is (312 + 31) /
  // 32 * 4 = 40.
  int stride = (W * depth + 31) / 32 * 4;
  std::vector<BYTE> buf(*headerBytes + stride * H);
  auto *bi = (BITMAPINFO *)buf.data();
  // Width and height stay zero here, so GetDIBits has to fill them in along with the colour table.
  // The pixels go straight after the table, at the offset reported to the caller.
  bi->bmiHeader.biSize = 40;
  bi->bmiHeader.biBitCount = (WORD)depth;
  bi->bmiHeader.biPlanes = 1;
  int lines = GetDIBits(dc, bm, 0, H, buf.data() + *headerBytes, bi, DIB_RGB_COLORS);
  EXPECT_EQ(lines, H);
  return buf;
}

TEST(Dib, GetDIBitsFilesReadBackByImageMagickAtEachDepth) {
  REQUIRE_TOOL("convert");
  for (int depth : {1, 4, 8, 24}) {
    // The source is always 24 bits deep and holds each sample exactly; the reduction to the tested
    // depth happens inside GetDIBits.
    MemDc m(W, H, 1, 24);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        SetPixel(m.dc, x, y, Sample(x, y, depth));
    DWORD hb;
    std::vector<BYTE> dib = PackedDib(m.dc, m.bm, depth, &hb);
    std::string path = TestPath("dib" + std::to_string(depth) + ".bmp");
    ASSERT_TRUE(WriteBmp(path, dib, hb));
    std::vector<BYTE> rgb = ReadRgbWithMagick(path, W, H);
    ASSERT_EQ(rgb.size(), (size_t)W * H * 3) << "ImageMagick could not read " << path;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // The decoded data is top row first, three bytes a pixel in red, green, blue order and
        // without row padding, unlike the DIB itself.
        const BYTE *p = &rgb[(y * W + x) * 3];
        ASSERT_EQ(RGB(p[0], p[1], p[2]), Sample(x, y, depth))
            << "depth " << depth << " at " << x << "," << y;
      }
  }
}

TEST(Dib, ImageMagickFilesDrawWithTheirPixels) {
  REQUIRE_TOOL("convert");
  for (const char *type : {"TrueColor", "Palette"}) {
    std::string path = TestPath(std::string("magick-") + type + ".bmp");
    // BMP3 makes ImageMagick write the plain 40-byte info header, and the two types give one file
    // with direct colours and one with a colour table. The lime point breaks the symmetry of the
    // gradient, so a mirrored image would show.
    std::string cmd = "convert -size 9x4 gradient:red-blue -fill lime -draw 'point 2,1' -type " +
                      std::string(type) + " BMP3:'" + path + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::vector<BYTE> rgb = ReadRgbWithMagick(path, 9, 4);
    ASSERT_EQ(rgb.size(), 9u * 4 * 3);
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<BYTE> file(1 << 16);
    file.resize(fread(file.data(), 1, file.size(), f));
    fclose(f);
    // The file header is 14 bytes long, with the offset of the pixels at byte 10 and the info
    // header right behind it. The offset is copied out because byte 10 is not aligned for a DWORD.
    DWORD off;
    memcpy(&off, &file[10], 4);
    const auto *bi = (const BITMAPINFO *)&file[14];
    MemDc m(9, 4, 1, 24);
    ASSERT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 9, 4, 0, 0, 0, 4, &file[off], bi, DIB_RGB_COLORS), 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x) {
        const BYTE *p = &rgb[(y * 9 + x) * 3];
        ASSERT_EQ(GetPixel(m.dc, x, y), RGB(p[0], p[1], p[2])) << type << " " << x << "," << y;
      }
  }
}

/* A 2 x 4 8-bit DIB whose row r (from the top) has colour index r. */
struct Dib8 {
  // The colour count of 4 matches the short table below; zero would stand for all 256 entries of
  // an 8-bit DIB.
  BITMAPINFOHEADER h{40, 2, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
  // An RGBQUAD starts with blue, so the entries are red, green, blue and white.
  RGBQUAD colors[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  BYTE bits[4][4] = {{3, 3}, {2, 2}, {1, 1}, {0, 0}}; /* bottom-up */
  // The cast relies on the header and the colour table being the first two members with no gap, as
  // in a BITMAPINFO.
  const BITMAPINFO *info() const { return (const BITMAPINFO *)this; }
};

TEST(Dib, BandedDrawingBottomUpAndTopDown) {
  const COLORREF rowColor[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                RGB(255, 255, 255)};
  for (bool topDown : {false, true}) {
    Dib8 d;
    if (topDown) {
      // A negative height marks a top-down DIB. The rows are reversed as well, so both variants
      // describe the same picture and share rowColor.
      d.h.biHeight = -4;
      BYTE flipped[4][4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
      memcpy(d.bits, flipped, sizeof flipped);
    }
    MemDc m(2, 4, 1, 24);
    PatBlt(m.dc, 0, 0, 2, 4, BLACKNESS);
    /* Two bands of two scan lines; the first band holds scan lines 0-1. */
    for (int band = 0; band < 2; ++band)
      EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 2, 4, 0, 0, band * 2, 2, d.bits[band * 2],
                                  d.info(), DIB_RGB_COLORS),
                2);
    // Scan lines count from the start of the bits. Bottom-up, the first band (indexes 3 and 2)
    // lands on rows 3 and 2; top-down, it holds indexes 0 and 1 and lands on rows 0 and 1.
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(GetPixel(m.dc, 1, y), rowColor[y]) << (topDown ? "top-down" : "bottom-up") << y;
  }
}

TEST(Dib, StretchDIBitsScalesAndAppliesTheRasterOperation) {
  Dib8 d;
  MemDc m(4, 8, 1, 24);
  // AND with white yields the source unchanged, so the white fill is what makes the expected
  // colours plain. Each source pixel becomes a 2 x 2 block: (2, 5) comes from source row 2, which
  // is blue. The return value counts the 4 source lines, not the 8 drawn.
  PatBlt(m.dc, 0, 0, 4, 8, WHITENESS);
  EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 4, 8, 0, 0, 2, 4, d.bits, d.info(), DIB_RGB_COLORS,
                          SRCAND),
            4);
  EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 0, 7), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 2, 5), RGB(0, 0, 255));
}

TEST(Dib, CoreHeaderAndPaletteIndexTables) {
  // The old core header has 16-bit sizes and is followed by 3-byte entries, blue first. Entry 0 is
  // therefore red and entry 1 blue.
  struct {
    BITMAPCOREHEADER h{12, 2, 1, 1, 1};
    RGBTRIPLE c[2] = {{0, 0, 255}, {255, 0, 0}};
    BYTE bits[4] = {0x40, 0, 0, 0}; /* pixel 1 is index 1 */
  } core;
  MemDc m(2, 1, 1, 24);
  SetDIBitsToDevice(m.dc, 0, 0, 2, 1, 0, 0, 0, 1, core.bits, (const BITMAPINFO *)&core,
                    DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 0, 255));

  /* DIB_PAL_COLORS: the table indexes the DC's palette. */
  BYTE lpbuf[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)];
  // LOGPALETTE already contains one entry, so the buffer adds room for just the second.
  auto *lp = (LOGPALETTE *)lpbuf;
  *lp = LOGPALETTE{0x300, 2, {{10, 20, 30, 0}}};
  lp->palPalEntry[1] = PALETTEENTRY{40, 50, 60, 0};
  HPALETTE pal = CreatePalette(lp);
  SelectPalette(m.dc, pal, FALSE);
  // Here 16-bit palette indexes replace the colours. Pixel 0 has index 0, the table maps that to
  // palette entry 1, and the result is (40, 50, 60); pixel 1 takes the opposite way.
  struct {
    BITMAPINFOHEADER h{40, 2, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    WORD idx[2] = {1, 0};
    BYTE bits[4] = {0x40, 0, 0, 0};
  } pi;
  SetDIBitsToDevice(m.dc, 0, 0, 2, 1, 0, 0, 0, 1, pi.bits, (const BITMAPINFO *)&pi,
                    DIB_PAL_COLORS);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(40, 50, 60));
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(10, 20, 30));
  // The default palette goes back in first, so that pal is no longer selected when it is deleted.
  SelectPalette(m.dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
}

TEST(Dib, HeaderOnlyCallAndCreateDIBitmap) {
  MemDc m(W, H, 1, 24);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  // Without a bits pointer the call only describes the bitmap in the header. The image size counts
  // padded rows: 40 bytes * 5 = 200.
  EXPECT_EQ(GetDIBits(m.dc, m.bm, 0, H, nullptr, &bi, DIB_RGB_COLORS), H);
  EXPECT_EQ(bi.bmiHeader.biWidth, W);
  EXPECT_EQ(bi.bmiHeader.biHeight, H);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 24);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, (DWORD)((W * 3 + 3) / 4 * 4 * H));

  Dib8 d;
  HBITMAP hbm = CreateDIBitmap(m.dc, &d.h, CBM_INIT, d.bits, d.info(), DIB_RGB_COLORS);
  ASSERT_NE(hbm, 0);
  BITMAP b;
  ASSERT_EQ(GetObject(hbm, sizeof b, &b), (int)sizeof b);
  EXPECT_EQ(b.bmWidth, 2);
  EXPECT_EQ(b.bmHeight, 4);
  // A bitmap's pixels are read through a DC, so it is selected into a temporary one and taken out
  // again before both are deleted.
  HDC dc2 = CreateCompatibleDC(m.dc);
  HGDIOBJ old = SelectObject(dc2, hbm);
  EXPECT_EQ(GetPixel(dc2, 0, 0), RGB(255, 0, 0));
  SelectObject(dc2, old);
  DeleteDC(dc2);
  DeleteObject(hbm);
}

TEST(Dib, MalformedHeadersAreRefused) {
  MemDc m(4, 4, 1, 24);
  BYTE bits[64] = {};
  // Each entry spoils one property of an otherwise ordinary header, so a case that passes points
  // to the missing check. The huge one would need about 2.7 billion bytes, and 300 colours exceed
  // the 256 that 8 bits can index.
  struct Case {
    const char *what;
    BITMAPINFOHEADER h;
  } cases[] = {
      {"bad size", {20, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}},
      {"two planes", {40, 4, 4, 2, 8, BI_RGB, 0, 0, 0, 0, 0}},
      {"bit count 3", {40, 4, 4, 1, 3, BI_RGB, 0, 0, 0, 0, 0}},
      {"compressed", {40, 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0}},
      {"zero width", {40, 0, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}},
      {"huge", {40, 30000, 30000, 1, 24, BI_RGB, 0, 0, 0, 0, 0}},
      {"too many colours", {40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 300, 0}},
  };
  for (const Case &c : cases) {
    // The buffer has room for a header and a full 256-entry table, so reading a normal table stays
    // inside it.
    std::vector<BYTE> buf(40 + 1024);
    memcpy(buf.data(), &c.h, sizeof c.h);
    const auto *bi = (const BITMAPINFO *)buf.data();
    EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 4, 0, 0, 0, 4, bits, bi, DIB_RGB_COLORS), 0)
        << c.what;
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits, bi, DIB_RGB_COLORS, SRCCOPY), 0)
        << c.what;
    EXPECT_EQ(SetDIBits(m.dc, m.bm, 0, 4, bits, bi, DIB_RGB_COLORS), 0) << c.what;
  }
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 4, 0, 0, 0, 4, bits, nullptr, DIB_RGB_COLORS), 0);
}

} // namespace

namespace {

TEST(Dib, EveryBitmapFormatRoundTripsItsOwnColours) {
  // Each list holds colours its format can store exactly. The 16-bit ones are 5-6-5 values widened
  // by repeating their high bits: red 16 gives 128 + 4 = 132 and green 32 gives 128 + 2 = 130. The
  // 8-bit ones are the four that the system palette adds to the 16 VGA colours.
  struct Case {
    int planes, bits;
    std::vector<COLORREF> colors;
  } cases[] = {
      {1, 1, {RGB(0, 0, 0), RGB(255, 255, 255)}},
      {3, 1, {RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 0, 0)}},
      {4, 1, {RGB(128, 0, 0), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 255, 0)}},
      {1, 4, {RGB(0, 0, 128), RGB(255, 255, 0), RGB(0, 128, 128), RGB(255, 255, 255)}},
      {1, 8, {RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164)}},
      {1, 16, {RGB(8, 4, 8), RGB(255, 0, 0), RGB(0, 255, 0), RGB(132, 130, 132)}},
      {1, 24, {RGB(1, 2, 3), RGB(250, 128, 7), RGB(0, 0, 0), RGB(99, 98, 97)}},
  };
  for (const Case &c : cases) {
    const int n = (int)c.colors.size();
    struct {
      BITMAPINFOHEADER h;
      BYTE bits[64];
    } dib{};
    dib.h = {40, n, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
      dib.bits[3 * i] = GetBValue(c.colors[i]);
      dib.bits[3 * i + 1] = GetGValue(c.colors[i]);
      dib.bits[3 * i + 2] = GetRValue(c.colors[i]);
    }
    MemDc m(n, 1, c.planes, c.bits);
    ASSERT_EQ(SetDIBits(m.dc, m.bm, 0, 1, dib.bits, (BITMAPINFO *)&dib, DIB_RGB_COLORS), 1);
    BYTE back[64] = {};
    BITMAPINFO out{};
    out.bmiHeader = {40, 0, 0, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_EQ(GetDIBits(m.dc, m.bm, 0, 1, back, &out, DIB_RGB_COLORS), 1);
    for (int i = 0; i < n; ++i) {
      // The round trip alone would miss an error that both directions share, such as swapped
      // channels; the GetPixel check reads the stored colour by another route.
      EXPECT_EQ(RGB(back[3 * i + 2], back[3 * i + 1], back[3 * i]), c.colors[i])
          << c.planes << "x" << c.bits << " pixel " << i;
      EXPECT_EQ(GetPixel(m.dc, i, 0), c.colors[i]) << c.planes << "x" << c.bits;
    }
  }
}

} // namespace
