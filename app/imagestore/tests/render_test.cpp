/* RenderRows and RenderBands: the renderer chosen for each image type on
 * each display class, the bands a large block is cut into, blocks cut to
 * their source, and the arguments that draw and read nothing. */
#include "render.h"
#include "renderfixture.h"

#include "doc.h"

#include <cstring>

namespace {

class Render : public RenderFixture {
protected:
  // Draws through a display context made for this call alone, with no palette. The bands flag
  // picks RenderBands over RenderRows with the same arguments, so one case can be run through
  // both.
  static short Draw(const BYTE *src, short x, short y, short width, short rows, short sourceX, short sourceWidth,
                    short sourceRows, WORD stride, short type, bool bands = false) {
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    short r = bands ? RenderBands(dc, x, y, width, rows, src, sourceX, sourceWidth, sourceRows, stride, 0, FALSE, type)
                    : RenderRows(dc, x, y, width, rows, src, sourceX, sourceWidth, sourceRows, stride, 0, FALSE, type);
    DeleteDC(dc);
    return r;
  }
  /* Pixels of the screen that are not black. */
  static int Lit() {
    // Counts pixels that differ from black, so it measures an area only when the source itself
    // holds no black.
    lvt::Pixels p = lvt::ScreenPixels();
    int n = 0;
    for (uint32_t v : p.px)
      n += v != 0;
    return n;
  }
};

// Asks RenderChoose only and draws nothing, so no screen or tables have to match the class; the
// globals it depends on are set by hand for each case.
TEST_F(Render, EachTypeAndClassGetsItsRenderer) {
  enum { G = DOC_GRAY, C = DOC_RGB, K = DOC_CMYK, I = DOC_INDEXED, I16 = DOC_INDEXED16, B = DOC_BW };
  struct Case {
    short cls, type;
    // systemPalette 1 sends indexed images to the cube on the mono and 256-colour classes but
    // leaves DIB8 on true and high colour. dither 1 matters for gray and CMYK on high colour,
    // while true colour keeps DIB24.
    short systemPalette, dither;
    // The low byte counts: 0x0807 ends in 7 and gets the gray ramp, 0x0806 ends in 6 and does not,
    // though the high byte is 8 in both.
    WORD vgaCode;
    BOOL entered;
    short want;
  } cases[] = {
      {DISP_MONO, B, 0, 0, 0, 0, RENDER_MONO_ROWS},
      {DISP_TRUECOLOR, B, 0, 0, 0, 0, RENDER_MONO_ROWS},
      {DISP_MONO, G, 0, 0, 0, 0, RENDER_GRAY_AS_1BIT},
      {DISP_MONO, C, 0, 0, 0, 0, RENDER_DITHER_TO_CUBE},
      {DISP_MONO, K, 0, 0, 0, 0, RENDER_DITHER_TO_CUBE},
      {DISP_MONO, I, 1, 0, 0, 0, RENDER_INDEXED_TO_CUBE},
      {DISP_MONO, I, 0, 0, 0, 0, RENDER_DIB8},
      /* 8 colours draw as the VGA: no cube tables exist there. */
      {DISP_COLOR8, G, 0, 0, 0, 0, RENDER_GRAY_AS_1BIT},
      {DISP_COLOR8, C, 0, 0, 0, 0, RENDER_COLOR_PLANES},
      {DISP_COLOR8, K, 0, 0, 0, 0, RENDER_COLOR_PLANES},
      {DISP_COLOR8, I, 1, 0, 0, 0, RENDER_INDEXED_PLANES},
      {DISP_COLOR8, I, 0, 0, 0, 0, RENDER_INDEXED_PLANES},
      /* The VGA's gray ramp only while it is entered. */
      {DISP_VGA16, G, 0, 0, 0x0008, TRUE, RENDER_GRAY_PLANES_DAC},
      {DISP_VGA16, G, 0, 0, 0x0008, FALSE, RENDER_GRAY_AS_1BIT},
      {DISP_VGA16, G, 0, 0, 0x0004, TRUE, RENDER_GRAY_AS_1BIT},
      /* The active-display byte alone decides. */
      {DISP_VGA16, G, 0, 0, 0x0807, TRUE, RENDER_GRAY_PLANES_DAC},
      {DISP_VGA16, G, 0, 0, 0x0806, TRUE, RENDER_GRAY_AS_1BIT},
      {DISP_VGA16, C, 0, 0, 0x0008, TRUE, RENDER_COLOR_PLANES},
      {DISP_VGA16, I, 1, 0, 0x0008, TRUE, RENDER_INDEXED_PLANES},
      {DISP_PALETTE, G, 0, 0, 0, 0, RENDER_DIB8},
      {DISP_PALETTE, C, 0, 0, 0, 0, RENDER_DITHER_TO_CUBE},
      {DISP_PALETTE, I, 1, 0, 0, 0, RENDER_INDEXED_TO_CUBE},
      {DISP_PALETTE, I16, 0, 0, 0, 0, RENDER_DIB8},
      {DISP_PALETTE, 7, 1, 0, 0, 0, RENDER_INDEXED_TO_CUBE},
      {DISP_TRUECOLOR, G, 0, 1, 0, 0, RENDER_DIB24},
      {DISP_TRUECOLOR, K, 0, 1, 0, 0, RENDER_DIB24},
      {DISP_TRUECOLOR, I, 1, 0, 0, 0, RENDER_DIB8},
      {DISP_HICOLOR, G, 0, 1, 0, 0, RENDER_DIB24_DITHERED},
      {DISP_HICOLOR, C, 0, 0, 0, 0, RENDER_DIB24},
      {DISP_HICOLOR, K, 0, 1, 0, 0, RENDER_DIB24_DITHERED},
      {DISP_HICOLOR, I, 1, 1, 0, 0, RENDER_DIB8},
      {DISP_PALETTE, 12, 0, 0, 0, 0, RENDER_NONE},
      {DISP_TRUECOLOR, 13, 0, 0, 0, 0, RENDER_NONE},
      {DISP_MONO, 0, 0, 0, 0, 0, RENDER_NONE},
      {DISP_HICOLOR, 6, 0, 0, 0, 0, RENDER_NONE},
  };
  // The class and VGA state are globals that the drawing tests also depend on, so they are put
  // back after the loop.
  short savedClass = DisplayClass;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.cls << " type " << c.type << " code " << c.vgaCode
                                    << " entered " << c.entered);
    DisplayClass = c.cls;
    PrefsBlock.systemPalette = c.systemPalette;
    PrefsBlock.dither = c.dither;
    VgaDisplayCode = c.vgaCode;
    VgaDacState.entered = c.entered;
    EXPECT_EQ(RenderChoose(c.type), c.want);
  }
  DisplayClass = savedClass;
  VgaDisplayCode = 0;
  VgaDacState.entered = FALSE;
}

TEST_F(Render, RenderRowsDrawsWithTheRendererItChose) {
  ASSERT_TRUE(Screen(32, 8, 24));
  std::vector<BYTE> px = TestPicture(16, 4, 3);
  // Cleared first, so that the renderer read below was recorded by this drawing. The stride of 48
  // is 16 pixels of three bytes.
  RenderTrace = RENDERTRACE{};
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 48, DOC_RGB), 1);
  EXPECT_EQ(RenderTrace.renderer, RENDER_DIB24);
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 48, 12), 0) << "print types draw nothing";
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 48, 13), 0);
}

// Whole rows only go into a band. At 24 bits a row is 1280 * 3 = 3840 bytes and 48000 / 3840 gives
// 12 rows, so 480 rows make 40 bands. At 8 bits 48000 / 1280 gives 37 rows: 12 full bands cover
// 444 and a thirteenth takes the last 36. The 16-bit screen also gets 12, so its gray rows are
// counted at three bytes a pixel.
TEST_F(Render, LargeBlocksAreCutIntoBandsOf48000Bytes) {
  struct Case {
    int bits;
    short bandRows;
    long bands;
  } cases[] = {{24, 12, 40}, {16, 12, 40}, {8, 37, 13}};
  const int w = 1280, h = 480;
  std::vector<BYTE> px((size_t)w * h);
  for (int y = 0; y < h; y++)
    memset(&px[(size_t)y * w], 255, w); /* every row white */
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    ASSERT_TRUE(Screen(w, h, c.bits));
    RenderTrace = RENDERTRACE{};
    EXPECT_EQ(Draw(px.data(), 0, 0, w, h, 0, w, h, w, DOC_GRAY, true), 1);
    EXPECT_EQ(RenderTrace.bandRows, c.bandRows);
    EXPECT_EQ(RenderTrace.bands, c.bands);
    // A row lost or left out between two bands would lower the count, as the whole source is
    // white.
    EXPECT_EQ(Lit(), w * h) << "every row drawn";
  }
}

TEST_F(Render, BlocksAreCutToTheSourceAndTheScreen) {
  ASSERT_TRUE(Screen(40, 20, 24));
  std::vector<BYTE> px(10 * 6, 200);
  /* Asked for 30 x 12 of a source of 10 x 6 from x 4: 6 x 6 drawn. */
  EXPECT_EQ(Draw(px.data(), 2, 3, 30, 12, 4, 10, 6, 10, DOC_GRAY), 1);
  lvt::Pixels p = lvt::ScreenPixels();
  // Columns 4 to 9 of the source and all its 6 rows are left, 6 * 6 = 36 pixels. They cover 2,3 to
  // 7,8; the points 8,8 and 7,9 lie just outside.
  EXPECT_EQ(Lit(), 36);
  EXPECT_EQ(p.At(2, 3), 0xC8C8C8u);
  EXPECT_EQ(p.At(7, 8), 0xC8C8C8u);
  EXPECT_EQ(p.At(8, 8), 0u);
  EXPECT_EQ(p.At(7, 9), 0u);
  /* RenderBands keeps to the screen: a block wider than it draws its width. */
  std::vector<BYTE> wide(100 * 2, 255);
  EXPECT_EQ(Draw(wide.data(), 0, 0, 100, 2, 0, 100, 2, 100, DOC_GRAY, true), 1);
  // The 36 from before are still there, as the new block fills only rows 0 and 1: 36 + 2 * 40 =
  // 116.
  EXPECT_EQ(Lit(), 36 + 2 * 40);
}

TEST_F(Render, EmptyAndBadBlocksDrawAndReadNothing) {
  ASSERT_TRUE(Screen(32, 8, 24));
  /* A source exactly as large as one 8 x 2 gray block: any read past it
   * is seen by the sanitizers. */
  std::vector<BYTE> px(16, 255);
  struct Case {
    short width, rows, sourceX, sourceWidth, sourceRows;
    WORD stride;
    // 1 means there was simply nothing to draw: no width or rows, an empty source, or a start at
    // or past its right edge. 0 marks arguments that make no sense: a negative sourceX, or a
    // stride of 7 or 1 for rows of 8 bytes. With no source rows even a stride of 0 answers 1.
    short want;
  } cases[] = {
      {0, 2, 0, 8, 2, 8, 1},   {-5, 2, 0, 8, 2, 8, 1},  {8, 0, 0, 8, 2, 8, 1},  {8, -3, 0, 8, 2, 8, 1},
      {8, 2, 8, 8, 2, 8, 1},   {8, 2, 9, 8, 2, 8, 1},   {8, 2, 0, 8, 0, 8, 1},  {8, 2, 0, 8, -1, 8, 1},
      {8, 2, 0, 8, 2, 7, 0},   {8, 2, 0, 8, 2, 1, 0},   {8, 2, -1, 8, 2, 8, 0}, {8, 2, 0, -8, 2, 8, 1},
      {8, 2, 0, 8, 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.rows << " from " << c.sourceX << " of " << c.sourceWidth
                                    << " x " << c.sourceRows << " stride " << c.stride);
    EXPECT_EQ(Draw(px.data(), 0, 0, c.width, c.rows, c.sourceX, c.sourceWidth, c.sourceRows, c.stride, DOC_GRAY),
              c.want);
    // The same block again through RenderBands, which has to give the same answer and also leave
    // the screen black.
    EXPECT_EQ(Draw(px.data(), 0, 0, c.width, c.rows, c.sourceX, c.sourceWidth, c.sourceRows, c.stride, DOC_GRAY,
                   true),
              c.want);
    EXPECT_EQ(Lit(), 0);
  }
  // The block itself is valid, so the 0 comes from the missing source alone.
  EXPECT_EQ(Draw(nullptr, 0, 0, 8, 2, 0, 8, 2, 8, DOC_GRAY), 0);
}

TEST_F(Render, AStrideOfZeroRepeatsOneRow) {
  ASSERT_TRUE(Screen(16, 8, 24));
  // Every column has its own colour, so a shifted row would show. Column 3 is 48, 252, 7 and has
  // to appear as 0x30FC07, the first byte being red.
  BYTE row[16 * 3];
  for (int i = 0; i < 16; i++)
    row[3 * i] = (BYTE)(i * 16), row[3 * i + 1] = (BYTE)(255 - i), row[3 * i + 2] = 7;
  /* One source row is enough for all of them. */
  EXPECT_EQ(Draw(row, 0, 0, 16, 8, 0, 16, 1, 0, DOC_RGB, true), 1);
  lvt::Pixels p = lvt::ScreenPixels();
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++)
      ASSERT_EQ(p.At(x, y), (uint32_t)(row[3 * x] << 16 | row[3 * x + 1] << 8 | 7)) << x << "," << y;
}

TEST_F(Render, ABlackAndWhiteRowFromBitThreeStartsAtTheDestination) {
  // The screen is wider than the 21 pixels drawn from column 5, which leaves room to see pixels
  // that land outside.
  ASSERT_TRUE(Screen(40, 4, 24));
  /* Bits of one row, white where set; 21 pixels drawn from bit 3. */
  const BYTE bits[4] = {0xB5, 0x3C, 0xE1, 0x97};
  // 0 starts on a byte boundary, 3 inside the first byte and 11 inside the second. 11 + 21 = 32,
  // so the last case ends on the very last bit.
  for (short sourceX : {0, 3, 11}) {
    SCOPED_TRACE(sourceX);
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // Each round draws at the same place, so the pixels of the round before are wiped first. The
    // stride of 0 makes both rows read the same four bytes.
    PatBlt(dc, 0, 0, 40, 4, BLACKNESS);
    EXPECT_EQ(RenderBands(dc, 5, 1, 21, 2, bits, sourceX, 32, 2, 0, 0, FALSE, DOC_BW), 1);
    DeleteDC(dc);
    lvt::Pixels p = lvt::ScreenPixels();
    for (int y = 1; y < 3; y++)
      for (int i = 0; i < 21 && sourceX + i < 32; i++) {
        int bit = sourceX + i;
        // The highest bit of a byte is the leftmost pixel. For bit 3 of 0xB5 the shift is 7 - 3 =
        // 4, which leaves 0xB, an odd number, so the pixel is white.
        uint32_t want = (bits[bit / 8] >> (7 - bit % 8)) & 1 ? 0xFFFFFFu : 0u;
        ASSERT_EQ(p.At(5 + i, y), want) << i << " row " << y;
      }
    // The bits ahead of sourceX in its byte must not spill out to the left of the destination.
    EXPECT_EQ(p.At(4, 1), 0u);
  }
}

// RenderBands must pass on the refusal, not report success for bands in which nothing was drawn.
TEST_F(Render, ATypeTheClassCannotDrawAnswersZeroAndDrawsNothing) {
  ASSERT_TRUE(Screen(16, 4, 8));
  std::vector<BYTE> px(16 * 4, 200);
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 16, 12, true), 0);
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 16, 0, true), 0);
  EXPECT_EQ(Lit(), 0);
}

// Covers the two ways an 8-bit screen draws here, RGB through the cube and gray as an 8-bit DIB.
// Both have to notice the missing tables and answer 0 instead of using them.
TEST_F(Render, ARendererWithoutItsTablesDrawsNothing) {
  ASSERT_TRUE(Screen(16, 4, 8));
  std::vector<BYTE> px(16 * 4 * 3, 200);
  DispFreeDisplay(); /* a start that ran out of memory left no tables */
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 48, DOC_RGB), 0);
  EXPECT_EQ(Draw(px.data(), 0, 0, 16, 4, 0, 16, 4, 16, DOC_GRAY), 0);
  EXPECT_EQ(Lit(), 0);
}

} // namespace
