/* The page copies the job makes: mirrored for Emulsion Down at every
 * depth, complemented for Negative (the palette of an indexed image), and
 * a CMYK image split into four plates, kept or complemented. */
#include "jobfixture.h"

#include "docrows.h"

namespace {

using JobPrep = JobTest;

/* Pixel (x, y) of a buffer as one value (one bit: 0 or 1; else its bytes
 * high first). */
DWORD PixelOf(short buffer, int x, int y) {
  short bits = BufGetInfo(buffer, 0);
  ROWCURSOR c;
  // One-bit buffers are widened to a byte per pixel, so x * size indexes a row the same way at
  // every depth. A failed open gives 0xFFFFFFFF, a value no pixel of 24 bits or fewer can have.
  if (BufOpenRows(buffer, 0, BUF_READ | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c) != 1)
    return 0xFFFFFFFF;
  const BYTE FAR *row = BufSeekRow(&c, (short)y);
  DWORD v = 0;
  int size = bits == 1 ? 1 : bits / 8;
  // The first byte ends up highest: bytes 0x12, 0x34, 0x56 give 0x123456. If the row cannot be
  // had, the loop does not run and the result is 0.
  for (int b = 0; row && b < size; b++)
    v = v << 8 | row[x * size + b];
  BufCloseRows(&c);
  return v;
}

TEST_F(JobPrep, MirrorsEveryDepth) {
  for (short bits : {1, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    // Thirteen pixels do not fill whole bytes at one bit per pixel, and the middle column 6
    // mirrors onto itself.
    const int w = 13, h = 3;
    // The pattern must not be symmetric, or an unmirrored row would pass. At one bit, row 0 has
    // pixels 0, 5 and 10 set, which mirror to 12, 7 and 2; at 24 bits, pixel (1, 0) is 0x010214.
    auto value = [bits](int x, int y) -> DWORD {
      return bits == 1 ? (DWORD)((x * 3 + y) % 5 == 0) : (DWORD)((x * 0x010203 + y * 0x300000 + 0x11) & (bits == 8 ? 0xFF : bits == 24 ? 0xFFFFFF : 0xFFFFFFFF));
    };
    short buffer = BufCreate(bits, w, h, 1, bits == 1 ? 2 : 4, 0);
    ROWCURSOR c;
    ASSERT_EQ(BufOpenRows(buffer, 0, BUF_WRITEONLY | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
    int size = bits == 1 ? 1 : bits / 8;
    for (short y = 0; y < h; y++) {
      LPBYTE row = BufSeekRow(&c, y);
      // Bytes go in high first, the order in which PixelOf puts them together again.
      for (int x = 0; x < w; x++)
        for (int b = 0; b < size; b++)
          row[x * size + b] = (BYTE)(value(x, y) >> (8 * (size - 1 - b)));
    }
    BufCloseRows(&c);
    short doc = DocCreate(buffer, 72.0f, 72.0f, 0, bits == 1 ? DOC_BW : bits == 8 ? DOC_GRAY : bits == 24 ? DOC_RGB : DOC_CMYK);
    ASSERT_GT(doc, 0);
    ASSERT_EQ(PrintMirrorImage(doc), 1);
    // The buffer is asked for after the call, so the check holds whether mirroring works in place
    // or gives the document another buffer.
    short mirrored = DocGetAttr(doc, 16);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        ASSERT_EQ(PixelOf(mirrored, x, y), value(w - 1 - x, y)) << x << "," << y;
    DocClose(doc);
  }
}

TEST_F(JobPrep, NegativeComplementsPixelsOrThePalette) {
  short gray = Buffer(8, 7, 2, [](int x, int y) { return (DWORD)(x * 30 + y); });
  // The handle leaves the fixture's list because it now belongs to the document, which the test
  // closes itself.
  std::erase(buffers_, gray);
  short doc = DocCreate(gray, 72.0f, 72.0f, 0, DOC_GRAY);
  ASSERT_EQ(PrintNegateImage(doc, DOC_GRAY), 1);
  // Row 1 holds 30x + 1, so x = 0 goes from 1 to 254 and x = 6 from 181 to 74.
  for (int x = 0; x < 7; x++)
    EXPECT_EQ(PixelOf(DocGetAttr(doc, 16), x, 1), (DWORD)(255 - (x * 30 + 1)));
  DocClose(doc);

  short indices = Buffer(8, 4, 1, [](int x, int) { return (DWORD)x; });
  std::erase(buffers_, indices);
  doc = DocCreate(indices, 72.0f, 72.0f, 0, DOC_INDEXED);
  // LOGPALETTE declares room for one entry only; this struct has the same layout with four.
  struct {
    WORD version, count;
    PALETTEENTRY e[4];
  } lp{0x300, 4, {{10, 20, 30, 0}, {0, 0, 0, 0}, {255, 128, 1, 0}, {200, 100, 50, 0}}};
  DocSetPalette(doc, CreatePalette((LOGPALETTE *)&lp));
  ASSERT_EQ(PrintNegateImage(doc, DOC_INDEXED), 1);
  DOCRECORD d;
  // The palette is taken from the record after the call, not from the handle created above. Entry
  // 2, (255, 128, 1), must become (0, 127, 254).
  ASSERT_TRUE(DocCopyRecord(doc, &d));
  PALETTEENTRY e[4];
  ASSERT_EQ(GetPaletteEntries(d.palette, 0, 4, e), 4u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(e[i].peRed, 255 - lp.e[i].peRed);
    EXPECT_EQ(e[i].peGreen, 255 - lp.e[i].peGreen);
    EXPECT_EQ(e[i].peBlue, 255 - lp.e[i].peBlue);
  }
  EXPECT_EQ(PixelOf(DocGetAttr(doc, 16), 2, 0), 2u) << "the indices stay";
  DocClose(doc);
}

TEST_F(JobPrep, CmykSplitsIntoFourPlates) {
  for (BOOL keep : {TRUE, FALSE}) {
    SCOPED_TRACE(keep);
    short cmyk = BufCreate(32, 9, 4, 1, 4, 0);
    ROWCURSOR c;
    ASSERT_EQ(BufOpenRows(cmyk, 0, BUF_WRITEONLY, -1, &c), 1);
    for (short y = 0; y < 4; y++) {
      LPBYTE row = BufSeekRow(&c, y);
      // The k * 50 term sets the plates apart, so swapped plates fail. Sums wrap at 256: x = 8, y
      // = 3, k = 3 gives 319, stored as 63 and complemented to 192.
      for (int x = 0; x < 9; x++)
        for (int k = 0; k < 4; k++)
          row[4 * x + k] = (BYTE)(x * 20 + y * 3 + k * 50);
    }
    BufCloseRows(&c);
    short doc = DocCreate(cmyk, 150.0f, 150.0f, 0, DOC_CMYK);
    short plates = PrintSplitCmykPlanes(doc, keep);
    ASSERT_GT(plates, 0);
    DOCRECORD d;
    ASSERT_TRUE(DocCopyRecord(plates, &d));
    EXPECT_EQ(d.type, DOC_CMYK);
    EXPECT_EQ(d.image, 0) << "a plates document has no image";
    EXPECT_EQ(d.xRes, 150.0f);
    // The plates are expected in the byte order of the source pixel, byte 0 in attachedBuffer3 and
    // byte 3 in attachedBuffer6.
    short planes[4] = {d.attachedBuffer3, d.attachedBuffer4, d.attachedBuffer5, d.attachedBuffer6};
    for (int k = 0; k < 4; k++) {
      WORD tag = 0;
      BufTag(planes[k], 2, &tag);
      EXPECT_EQ(tag, 1) << "marked modified";
      for (int y = 0; y < 4; y++)
        for (int x = 0; x < 9; x++) {
          DWORD v = (DWORD)((x * 20 + y * 3 + k * 50) & 0xFF);
          ASSERT_EQ(PixelOf(planes[k], x, y), keep ? v : 255 - v) << k << " " << x << "," << y;
        }
    }
    DocClose(plates);
    DocClose(doc);
  }
}

} // namespace
