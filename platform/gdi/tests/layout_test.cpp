/* Records that reach files, the clipboard and metafiles keep their
 * documented sizes and offsets. */
#include "gditest.h"

#include <cstddef>

namespace {

// Compares the sizes and field offsets the compiler gives with fixed byte counts, since these
// records are copied to files as they stand. Padding would break them: bfOffBits sits at 2 + 4 + 2
// + 2 = 10, while natural alignment would push it to 12.
TEST(Layout, FileRecordsKeepTheirSizesAndOffsets) {
  struct Case {
    const char *what;
    // For LOGFONT, five 2-byte fields end at 10, eight single bytes at 18, and the 32-byte face
    // name at 50.
    size_t got, want;
  } cases[] = {
      {"BITMAPFILEHEADER", sizeof(BITMAPFILEHEADER), 14},
      {"bfOffBits", offsetof(BITMAPFILEHEADER, bfOffBits), 10},
      {"BITMAPINFOHEADER", sizeof(BITMAPINFOHEADER), 40},
      {"biBitCount", offsetof(BITMAPINFOHEADER, biBitCount), 14},
      {"biClrUsed", offsetof(BITMAPINFOHEADER, biClrUsed), 32},
      {"bmiColors", offsetof(BITMAPINFO, bmiColors), 40},
      {"BITMAPCOREHEADER", sizeof(BITMAPCOREHEADER), 12},
      {"bcBitCount", offsetof(BITMAPCOREHEADER, bcBitCount), 10},
      {"RGBQUAD", sizeof(RGBQUAD), 4},
      {"RGBTRIPLE", sizeof(RGBTRIPLE), 3},
      {"PALETTEENTRY", sizeof(PALETTEENTRY), 4},
      {"palPalEntry", offsetof(LOGPALETTE, palPalEntry), 4},
      {"LOGFONT", sizeof(LOGFONT), 50},
      {"lfItalic", offsetof(LOGFONT, lfItalic), 10},
      {"lfFaceName", offsetof(LOGFONT, lfFaceName), 18},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.got, c.want) << c.what;
}

} // namespace
