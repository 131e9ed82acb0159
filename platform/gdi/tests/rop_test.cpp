/* Raster operations against their truth tables, and the conversions
 * between monochrome and colour. */
#include "gditest.h"

namespace {

/* Pixel x of the 8-pixel row holds the pattern, source and destination
 * bits of truth-table index 7 - x, so a result row spells the table. */
TEST(Rop, All256TernaryOperationsOnMonochrome) {
  MemDc src(8, 1, 1, 1);
  const BYTE srcBits[2] = {0xCC, 0}; /* 1 1 0 0 1 1 0 0 */
  // All eight rows are alike, so the vertical alignment of the brush does not affect the result.
  // The second byte of each pair pads the row to 16 bits.
  const BYTE patBits[16] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0};
  SetBitmapBits(src.bm, 2, srcBits);
  HBITMAP patBm = CreateBitmap(8, 8, 1, 1, patBits);
  HBRUSH pat = CreatePatternBrush(patBm);
  MemDc dst(8, 1, 1, 1);
  HGDIOBJ oldBrush = SelectObject(dst.dc, pat);
  for (unsigned t = 0; t < 256; ++t) {
    const BYTE dstBits[2] = {0xAA, 0}; /* 1 0 1 0 ... */
    // The destination is loaded anew for each operation, since the blit before has overwritten it.
    SetBitmapBits(dst.bm, 2, dstBits);
    // The truth table sits in bits 16 to 23 of the operation code; the low word is left at 0, so
    // the table alone has to decide the result.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, (DWORD)t << 16));
    BYTE got[2] = {};
    GetBitmapBits(dst.bm, 2, got);
    /* Pixel x (MSB first) has p = bit 2, s = bit 1, d = bit 0 of 7 - x. */
    BYTE want = 0;
    for (int x = 0; x < 8; ++x) {
      int i = 7 - x;
      // Pixel 5 reads bit 2 of each byte: 0 from 0xF0, 1 from 0xCC and 0 from 0xAA, which gives
      // index 2.
      BYTE p = (patBits[0] >> (7 - x)) & 1, s = (srcBits[0] >> (7 - x)) & 1,
           d = (dstBits[0] >> (7 - x)) & 1;
      ASSERT_EQ(i, p * 4 + s * 2 + d) << "fixture layout";
      // As index and bit position are equal, the expected byte comes out as t itself: table 0xCC
      // must leave 0xCC, a copy of the source.
      want |= (BYTE)(((t >> i) & 1) << (7 - x));
    }
    EXPECT_EQ(got[0], want) << "rop table 0x" << std::hex << t;
  }
  SelectObject(dst.dc, oldBrush);
  DeleteObject(pat);
  DeleteObject(patBm);
}

// Checks the same tables bit by bit on 24-bit pixels, where pattern, source and destination
// colours mix differently in each channel.
TEST(Rop, TernaryOperationsAreBitwiseOnTrueColour) {
  MemDc src(1, 1, 1, 24), dst(1, 1, 1, 24);
  const COLORREF p = RGB(0x0F, 0xF0, 0x3C), s = RGB(0x33, 0x55, 0xAA), d = RGB(0x5A, 0x0F, 0xC3);
  HBRUSH brush = CreateSolidBrush(p);
  HGDIOBJ old = SelectObject(dst.dc, brush);
  SetPixel(src.dc, 0, 0, s);
  for (DWORD rop : {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE,
                    MERGECOPY, MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS,
                    WHITENESS, 0x990066UL, 0xB8074AUL, 0xE20746UL}) {
    SetPixel(dst.dc, 0, 0, d);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, rop);
    unsigned t = (rop >> 16) & 0xFF;
    DWORD want = 0;
    for (int bit = 0; bit < 24; ++bit) {
      // Pattern, source and destination bits form the table index. At bit 0 they are 1, 1 and 0,
      // so the index is 6; SRCCOPY has table 0xCC, whose bit 6 is 1, the source bit.
      int i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
      want |= ((t >> i) & 1) << bit;
    }
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), want) << "rop 0x" << std::hex << rop;
  }
  SelectObject(dst.dc, old);
  DeleteObject(brush);
}

TEST(Rop, All16BinaryOperations) {
  MemDc m(2, 1, 1, 24);
  const COLORREF pen = RGB(0x0F, 0x33, 0x55), d = RGB(0x00, 0xFF, 0x5A);
  HPEN hp = CreatePen(PS_SOLID, 1, pen);
  HGDIOBJ old = SelectObject(m.dc, hp);
  // The modes run from 1 to 16, and mode - 1 is a 4-bit table indexed by pen * 2 + destination.
  // R2_COPYPEN is 13, so its table is 1100 in binary: set exactly where the pen bit is 1.
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    SetPixel(m.dc, 0, 0, d);
    SetROP2(m.dc, mode);
    // Needed in each round, because LineTo leaves the current position at its end point.
    MoveTo(m.dc, 0, 0);
    // The end point is not drawn, so a line to x = 2 covers pixels 0 and 1.
    LineTo(m.dc, 2, 0);
    DWORD want = 0;
    for (int bit = 0; bit < 24; ++bit) {
      int i = (((pen >> bit) & 1) << 1) | ((d >> bit) & 1);
      want |= (DWORD)(((mode - 1) >> i) & 1) << bit;
    }
    EXPECT_EQ(GetPixel(m.dc, 0, 0), want) << "R2 mode " << mode;
  }
  SelectObject(m.dc, old);
  DeleteObject(hp);
}

TEST(Rop, ColourToMonoTurnsTheBackgroundColourWhite) {
  MemDc src(3, 1, 1, 24), dst(3, 1, 1, 1);
  SetPixel(src.dc, 0, 0, RGB(10, 20, 30));
  SetPixel(src.dc, 1, 0, RGB(255, 255, 255));
  SetPixel(src.dc, 2, 0, RGB(0, 0, 0));
  // The source DC's background colour decides here: pixels equal to it become 1, and others become
  // 0. That is why even the white pixel turns black.
  SetBkColor(src.dc, RGB(10, 20, 30));
  BitBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(0, 0, 0));
}

TEST(Rop, MonoToColourTakesTextAndBackgroundColours) {
  MemDc src(2, 1, 1, 1), dst(2, 1, 1, 24);
  const BYTE bits[2] = {0x80, 0}; /* white, black */
  SetBitmapBits(src.bm, 2, bits);
  // The destination DC's colours apply in this direction: 0 bits take the text colour and 1 bits
  // the background colour.
  SetTextColor(dst.dc, RGB(200, 0, 0));
  SetBkColor(dst.dc, RGB(0, 0, 200));
  BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(200, 0, 0));
}

TEST(Rop, PatBltRefusesOperationsThatNeedASource) {
  MemDc m(4, 4, 1, 24);
  // SRCCOPY reads a source, which PatBlt does not have and the BitBlt below is given as 0. Both
  // must fail, and the BLACKNESS that follows shows that the DC still works.
  EXPECT_FALSE(PatBlt(m.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_FALSE(BitBlt(m.dc, 0, 0, 4, 4, 0, 0, 0, SRCCOPY));
  EXPECT_TRUE(PatBlt(m.dc, 0, 0, 4, 4, BLACKNESS));
  EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(0, 0, 0));
}

TEST(Stretch, ShrinkModesKeepBlackOrWhiteOrDropLines) {
  /* A 4x1 white bitmap with one black pixel, shrunk to 1x1. */
  struct Case {
    int mode;
    COLORREF want;
  } cases[] = {{BLACKONWHITE, RGB(0, 0, 0)}, {WHITEONBLACK, RGB(255, 255, 255)},
               {COLORONCOLOR, RGB(255, 255, 255)}};
  for (const Case &c : cases) {
    MemDc src(4, 1, 1, 1), dst(1, 1, 1, 1);
    const BYTE bits[2] = {0xBF, 0}; /* pixel 1 black */
    SetBitmapBits(src.bm, 2, bits);
    // The mode is read from the destination DC. BLACKONWHITE ANDs the merged pixels, 1 & 0 & 1 & 1
    // = 0, which is black; WHITEONBLACK ORs them to white; COLORONCOLOR keeps one pixel and drops
    // the rest, here a white one.
    SetStretchBltMode(dst.dc, c.mode);
    StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), c.want) << "mode " << c.mode;
  }
}

TEST(Stretch, NegativeExtentMirrorsAndEnlargingReplicates) {
  MemDc src(2, 1, 1, 24), dst(4, 1, 1, 24);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
  // A width of -4 from x = 3 fills pixels 3 down to 0. Source pixel 0, red, doubles into 3 and 2,
  // and blue into 1 and 0.
  StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), RGB(255, 0, 0));
}

TEST(Blt, OverlappingCopyWithinOneBitmap) {
  MemDc m(5, 1, 1, 8);
  for (int x = 0; x < 5; ++x)
    SetPixel(m.dc, x, 0, PALETTEINDEX(x));
  // Colours are read back before the copy, so the test need not know what the palette indexes look
  // like.
  COLORREF before[5];
  for (int x = 0; x < 5; ++x)
    before[x] = GetPixel(m.dc, x, 0);
  // Source and destination overlap by three pixels. A plain left-to-right copy would read pixels
  // it had already written and smear pixel 0 over the row.
  BitBlt(m.dc, 1, 0, 4, 1, m.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 5; ++x)
    EXPECT_EQ(GetPixel(m.dc, x, 0), before[x - 1]);
}

TEST(Blt, OverlappingCopyMovesRowsUpAndDown) {
  // Moving down needs the rows copied from the bottom up, and moving up from the top down. With dy
  // = 2, rows 2 to 5 go to 4 to 7, so writing row 2 first would destroy row 4 before it is read.
  // The largest shifts just reach rows 0 and 7 of the bitmap.
  const struct {
    int dy;
  } cases[] = {{2}, {-2}, {1}, {-1}};
  for (const auto &c : cases) {
    MemDc m(3, 8, 1, 24);
    auto colour = [](int row) { return RGB(40 * row, 255 - 30 * row, 7 * row); };
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 3; ++x)
        SetPixel(m.dc, x, y, colour(y));
    /* A scroll: rows 2..5 move by dy, one column to the right. */
    BitBlt(m.dc, 1, 2 + c.dy, 2, 4, m.dc, 0, 2, SRCCOPY);
    for (int y = 2; y < 6; ++y) {
      EXPECT_EQ(GetPixel(m.dc, 1, y + c.dy), colour(y)) << c.dy << " row " << y;
      EXPECT_EQ(GetPixel(m.dc, 2, y + c.dy), colour(y)) << c.dy << " row " << y;
      // The copy starts at column 1, so column 0 must still show each row's first colour.
      EXPECT_EQ(GetPixel(m.dc, 0, y + c.dy), colour(y + c.dy)) << c.dy << ": column 0 untouched";
    }
  }
}

} // namespace
