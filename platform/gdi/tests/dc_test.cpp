/* Device contexts: screen formats and their capabilities, bitmaps in
 * device layouts, object selection, saved states and bad handles. */
#include "gditest.h"

#include "internal/screen.h"
#include "surface.h"

#include <cstring>

namespace {

// Exercises the GDI device layer through the public calls and a few lv functions beneath them. The
// screen tests pick a format with ScreenSetFormat, open a DC, draw, and read the presented pixels
// back with ScreenRowRgb. They share one global screen, so each of them sets its own format before
// it does anything else. The bitmap, selection and mapping tests mostly work on a MemDc, a memory
// DC paired with its own bitmap, and set no screen format. Failing calls are judged by their
// return values, for zero, stale, made-up and wrong-kind handles.
TEST(Screen, EachFormatReportsItsDisplayKind) {
  // Planes times bits per pixel gives the depth, so the 4-bit screen has four planes of one bit.
  // NUMCOLORS is -1 above 8 bits, and the 8-bit screen reports 20 colours although its palette has
  // 256 entries.
  struct Case {
    int bits, planes, bitsPixel, colors;
    bool palette;
  } cases[] = {{1, 1, 1, 2, false},  {3, 3, 1, 8, false},   {4, 4, 1, 16, false},  {8, 1, 8, 20, true},
               {16, 1, 16, -1, false}, {24, 1, 24, -1, false}};
  for (const Case &c : cases) {
    ASSERT_TRUE(lv::ScreenSetFormat(640, 480, c.bits));
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, PLANES), c.planes) << c.bits;
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), c.bitsPixel) << c.bits;
    EXPECT_EQ(GetDeviceCaps(ic, NUMCOLORS), c.colors) << c.bits;
    EXPECT_EQ((GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE) != 0, c.palette) << c.bits;
    EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), c.palette ? 256 : 0);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASDISPLAY);
    // Comparing the masked value with need itself demands all six bits; a non-zero test would pass
    // with just one of them.
    int need = RC_BITBLT | RC_DIBTODEV | RC_STRETCHDIB | RC_STRETCHBLT | RC_BITMAP64 | RC_DI_BITMAP;
    EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & need, need);
    /* A compatible bitmap takes the screen's format. */
    HBITMAP bm = CreateCompatibleBitmap(ic, 3, 2);
    BITMAP b;
    GetObject(bm, sizeof b, &b);
    EXPECT_EQ(b.bmPlanes, c.planes);
    EXPECT_EQ(b.bmBitsPixel, c.bitsPixel);
    DeleteObject(bm);
    DeleteDC(ic);
  }
  EXPECT_FALSE(lv::ScreenSetFormat(640, 480, 32));
  EXPECT_FALSE(lv::ScreenSetFormat(0, 480, 8));
}

TEST(Screen, DrawingReachesThePresentedPixels) {
  for (int bits : {1, 3, 4, 8, 16, 24}) {
    ASSERT_TRUE(lv::ScreenSetFormat(16, 4, bits));
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    PatBlt(dc, 0, 0, 16, 4, BLACKNESS);
    // The white block covers columns 4 to 7 of every row, so in row 2 pixel 0 stays black and
    // pixel 5, at bytes 15 to 17, is white at any depth.
    PatBlt(dc, 4, 0, 4, 4, WHITENESS);
    BYTE rgb[16 * 3];
    lv::ScreenRowRgb(2, rgb);
    EXPECT_EQ(rgb[0], 0) << bits;
    EXPECT_EQ(rgb[5 * 3], 255) << bits;
    EXPECT_EQ(rgb[5 * 3 + 2], 255) << bits;
    DeleteDC(dc);
  }
}

TEST(Screen, TheVgaDacChangesWhatThe16ColourScreenShows) {
  ASSERT_TRUE(lv::ScreenSetFormat(8, 1, 4));
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  SetPixel(dc, 0, 0, RGB(128, 0, 0)); /* value 1 */
  COLORREF grays[16];
  // Steps of 17 spread the 16 greys over the full range, up to 15 * 17 = 255, so value 1 shows as
  // 17 in each channel.
  for (int i = 0; i < 16; ++i)
    grays[i] = RGB(i * 17, i * 17, i * 17);
  unsigned v = lv::ScreenColorVersion();
  lv::ScreenSetVgaColors(grays);
  EXPECT_NE(lv::ScreenColorVersion(), v);
  BYTE rgb[8 * 3];
  lv::ScreenRowRgb(0, rgb);
  EXPECT_EQ(rgb[0], 17);
  EXPECT_EQ(rgb[2], 17);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 0, 0)) << "GDI still sees the VGA colour";
  // Pixel 0 held value 1, which would show red 17 with the greys or 128 with the VGA colours.
  // Reading 0 means that setting the format again did not keep the old pixel.
  ASSERT_TRUE(lv::ScreenSetFormat(8, 1, 4));
  lv::ScreenRowRgb(0, rgb);
  EXPECT_EQ(rgb[0], 0);
  DeleteDC(dc);
}

TEST(Screen, WindowDcDrawsAtItsOriginInsideItsVisibleRegion) {
  ASSERT_TRUE(lv::ScreenSetFormat(32, 32, 24));
  // The region is in screen coordinates, right and bottom excluded, while the DC counts from its
  // origin at (10, 10). The blit below spans screen columns 5 to 44, and the region cuts that to
  // 10 to 19.
  lv::Region vis = lv::Region::Rect(10, 10, 20, 20);
  HDC dc = lv::ScreenDcNew(POINT{10, 10}, &vis);
  PatBlt(dc, -5, -5, 40, 40, WHITENESS);
  BYTE rgb[32 * 3];
  lv::ScreenRowRgb(15, rgb);
  EXPECT_EQ(rgb[9 * 3], 0);
  EXPECT_EQ(rgb[10 * 3], 255);
  EXPECT_EQ(rgb[19 * 3], 255);
  EXPECT_EQ(rgb[20 * 3], 0);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  // x = 10 in the DC is screen column 20, just outside the region. The clip box is in DC
  // coordinates too, hence 20 - 10 = 10.
  EXPECT_EQ(GetPixel(dc, 10, 0), CLR_INVALID);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  DeleteDC(dc);
}

TEST(Bitmap, DeviceLayoutsOfGetBitmapBits) {
  /* A 4-plane bitmap keeps each plane's row after the previous one. */
  MemDc vga(3, 1, 4, 1);
  SetPixel(vga.dc, 0, 0, RGB(255, 0, 0));   /* index 9: planes 0 and 3 */
  SetPixel(vga.dc, 1, 0, RGB(0, 128, 0));   /* index 2: plane 1 */
  SetPixel(vga.dc, 2, 0, RGB(255, 255, 255)); /* index 15 */
  BYTE bits[8] = {};
  EXPECT_EQ(GetBitmapBits(vga.bm, sizeof bits, bits), 8);
  // Each plane row is 3 bits padded to 2 bytes, leftmost pixel in the top bit. Plane 0 has pixels
  // 0 and 2 (101, 0xA0), plane 1 pixels 1 and 2 (011, 0x60), plane 2 only pixel 2 (0x20), and
  // plane 3 equals plane 0.
  const BYTE want[8] = {0xA0, 0, 0x60, 0, 0x20, 0, 0xA0, 0};
  EXPECT_EQ(memcmp(bits, want, 8), 0);
  /* Round trip through SetBitmapBits. */
  MemDc copy(3, 1, 4, 1);
  EXPECT_EQ(SetBitmapBits(copy.bm, 8, bits), 8);
  EXPECT_EQ(GetPixel(copy.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(copy.dc, 1, 0), RGB(0, 128, 0));

  /* Three planes: the eight full-intensity colours. */
  MemDc c8(1, 1, 3, 1);
  // Cyan lacks only red, so plane 0 stays clear while planes 1 and 2, at bytes 2 and 4, have the
  // leftmost bit set.
  SetPixel(c8.dc, 0, 0, RGB(0, 255, 255));
  BYTE b3[6] = {};
  EXPECT_EQ(GetBitmapBits(c8.bm, 6, b3), 6);
  EXPECT_EQ(b3[0], 0);
  EXPECT_EQ(b3[2], 0x80);
  EXPECT_EQ(b3[4], 0x80);

  /* Monochrome rows are padded to 16 bits; a short buffer takes a part. */
  MemDc mono(17, 2, 1, 1);
  BITMAP b;
  GetObject(mono.bm, sizeof b, &b);
  EXPECT_EQ(b.bmWidthBytes, 4);
  BYTE part[3];
  EXPECT_EQ(GetBitmapBits(mono.bm, 3, part), 3);
}

TEST(Bitmap, BadRequestsFailWithoutEffect) {
  EXPECT_EQ(CreateBitmap(0, 5, 1, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(5, 5, 2, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(5, 5, 1, 7, nullptr), 0);
  // A row takes 98302 bytes, so the bitmap would need about 3.2 billion, more than a signed 32-bit
  // size can hold.
  EXPECT_EQ(CreateBitmap(32767, 32767, 1, 24, nullptr), 0);
  EXPECT_EQ(GetBitmapBits(0, 10, nullptr), 0);
  // A live pen is a valid handle of the wrong kind, which tests the type check and not just the
  // lookup. After the first DeleteObject the same handle is stale.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  BYTE buf[4];
  EXPECT_EQ(GetBitmapBits(pen, 4, buf), 0);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(0, GetStockObject(BLACK_PEN)), 0);
  EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), 0);
  EXPECT_EQ(SetBkColor(0x1234, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(0x1234));
}

TEST(Dc, SelectionSaveAndRestore) {
  MemDc m(4, 4, 1, 24);
  HPEN red = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  HPEN old = (HPEN)SelectObject(m.dc, red);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), red);
  EXPECT_FALSE(DeleteObject(red)) << "a selected pen stays";
  int level = SaveDC(m.dc);
  EXPECT_EQ(level, 1);
  SelectObject(m.dc, GetStockObject(WHITE_PEN));
  SetBkColor(m.dc, RGB(1, 2, 3));
  SetMapMode(m.dc, MM_TWIPS);
  // -1 means the most recently saved state. Restoring pops it, so the later request for level 1
  // finds nothing and fails.
  EXPECT_TRUE(RestoreDC(m.dc, -1));
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), red);
  EXPECT_EQ(GetBkColor(m.dc), RGB(255, 255, 255));
  EXPECT_EQ(GetMapMode(m.dc), MM_TEXT);
  EXPECT_FALSE(RestoreDC(m.dc, 1));
  SelectObject(m.dc, old);
  EXPECT_TRUE(DeleteObject(red));

  LOGPEN lp;
  EXPECT_EQ(GetObject(GetStockObject(NULL_PEN), sizeof lp, &lp), (int)sizeof lp);
  EXPECT_EQ(lp.lopnStyle, (UINT)PS_NULL);
  LOGBRUSH lb;
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  GetObject(hatch, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, (UINT)BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, HS_CROSS);
  DeleteObject(hatch);
}

TEST(Dc, ABitmapIsSelectedIntoOneDcAtATime) {
  MemDc m(2, 2, 1, 24);
  HDC other = CreateCompatibleDC(0);
  // The refused selection must leave the first DC intact, which the pixel read through m.dc
  // confirms.
  EXPECT_EQ(SelectObject(other, m.bm), 0);
  EXPECT_FALSE(DeleteObject(m.bm)) << "a selected bitmap stays";
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 0));
  DeleteDC(other);
}

TEST(Mapping, ModesScaleAndFlip) {
  MemDc m(8, 8, 1, 24);
  // The expected values assume 96 pixels to the inch: 1440 twips, 254 tenths of a millimetre and
  // 1000 thousandths of an inch each give 96. Except in MM_TEXT logical y grows upwards, so its
  // sign flips.
  struct Case {
    int mode;
    POINT in, out;
  } cases[] = {{MM_TEXT, {5, 7}, {5, 7}},
               {MM_LOENGLISH, {100, 100}, {96, -96}},
               {MM_HIENGLISH, {1000, -500}, {96, 48}},
               {MM_TWIPS, {1440, 720}, {96, -48}},
               {MM_LOMETRIC, {254, 0}, {96, 0}},
               {MM_HIMETRIC, {2540, 2540}, {96, -96}}};
  for (const Case &c : cases) {
    SetMapMode(m.dc, c.mode);
    POINT p = c.in;
    LPtoDP(m.dc, &p, 1);
    EXPECT_EQ(p.x, c.out.x) << c.mode;
    EXPECT_EQ(p.y, c.out.y) << c.mode;
    DPtoLP(m.dc, &p, 1);
    EXPECT_EQ(p.x, c.in.x) << c.mode;
  }
  SetMapMode(m.dc, MM_ANISOTROPIC);
  // Device = (logical - window origin) * viewport extent / window extent + viewport origin. For
  // (10, 10) that is 5 * 20 / 10 + 1 = 11 and 10 * -40 / 10 + 100 = 60.
  SetWindowExt(m.dc, 10, 10);
  SetViewportExt(m.dc, 20, -40);
  SetWindowOrg(m.dc, 5, 0);
  SetViewportOrg(m.dc, 1, 100);
  POINT p{10, 10};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 60);
  SetMapMode(m.dc, MM_ISOTROPIC);
  SetWindowExt(m.dc, 100, 100);
  // Isotropic mode keeps both axes at one scale, so the larger viewport extent shrinks: 50 by 200
  // over a square window becomes 50 by 50.
  SetViewportExt(m.dc, 50, 200);
  EXPECT_EQ(GetViewportExt(m.dc), MAKELONG(50, 50));
  SetMapMode(m.dc, MM_TEXT);
  // MM_TEXT has fixed extents: the call returns the old pair and changes nothing.
  EXPECT_EQ(SetWindowExt(m.dc, 3, 3), MAKELONG(1, 1));
  EXPECT_EQ(GetWindowExt(m.dc), MAKELONG(1, 1));
}

} // namespace
