#include "kmtest.h"

#include <vector>

namespace {

std::vector<PALETTEENTRY> Entries(HPALETTE pal) {
  WORD count = 0;
  EXPECT_EQ(GetObject(pal, sizeof count, &count), (int)sizeof count);
  std::vector<PALETTEENTRY> e(count);
  if (count)
    GetPaletteEntries(pal, 0, count, e.data());
  return e;
}

} // namespace

TEST(PaletteExports, MadePalettesHoldTheBuiltEntries) {
  ResetRecord();
  HPALETTE gray = KXMISCPALCREATE(4, nullptr);
  ASSERT_NE(gray, 0);
  std::vector<PALETTEENTRY> e = Entries(gray);
  ASSERT_EQ(e.size(), 256u);
  EXPECT_EQ(e[0].peRed, 0);
  EXPECT_EQ(e[200].peGreen, 200);
  EXPECT_EQ(e[255].peBlue, 255);
  EXPECT_EQ(KXMISCPALSIZE(gray), 256);
  ExpectNoRecord();

  HPALETTE reds = CREATEGRAYPALETTE(4, nullptr, 1);
  e = Entries(reds);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].peRed, 85);
  EXPECT_EQ(e[2].peRed, 170);
  EXPECT_EQ(e[3].peGreen, 0);

  HPALETTE cube = KXMISCPALRGBCREATE(2, 2, 2, nullptr);
  e = Entries(cube);
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[4].peRed, 255); /* red changes slowest */
  EXPECT_EQ(e[4].peBlue, 0);
  EXPECT_EQ(e[1].peBlue, 255);

  for (HPALETTE p : {gray, reds, cube})
    DeleteObject(p);
}

TEST(PaletteExports, DuplicateCopiesEntriesAndFlags) {
  BYTE lut[768];
  for (int i = 0; i < 256; i++) {
    lut[i] = (BYTE)(255 - i);
    lut[256 + i] = (BYTE)i;
    lut[512 + i] = (BYTE)(i / 2);
  }
  HPALETTE fixed = KXMISCPALCREATE(3, lut);
  ASSERT_NE(fixed, 0);
  PALETTEENTRY flagged = {10, 20, 30, PC_RESERVED};
  SetPaletteEntries(fixed, 5, 1, &flagged);
  HPALETTE copy = KXMISCPALDUPLICATE(fixed);
  ASSERT_NE(copy, 0);
  ASSERT_NE(copy, fixed);
  std::vector<PALETTEENTRY> a = Entries(fixed), b = Entries(copy);
  ASSERT_EQ(a.size(), 16u);
  ASSERT_EQ(b.size(), 16u);
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(a[i].peRed, b[i].peRed) << i;
    EXPECT_EQ(a[i].peGreen, b[i].peGreen) << i;
    EXPECT_EQ(a[i].peBlue, b[i].peBlue) << i;
    EXPECT_EQ(a[i].peFlags, b[i].peFlags) << i;
  }
  EXPECT_EQ(b[5].peFlags, PC_RESERVED);
  EXPECT_EQ(b[15].peRed, 0) << "white through the table's inverted red";
  DeleteObject(fixed);
  DeleteObject(copy);
}

TEST(PaletteExports, RefusalsWriteTheirRecords) {
  struct Case {
    const char *what;
    HPALETTE (*call)();
    WORD place, detail;
  } cases[] = {
      {"kind 9", [] { return KXMISCPALCREATE(9, nullptr); }, 2, 1},
      {"7 x 7 x 6", [] { return KXMISCPALRGBCREATE(7, 7, 6, nullptr); }, 5, 3},
      {"a ramp of one", [] { return CREATEGRAYPALETTE(1, nullptr, 7); }, 4, 3},
      {"no palette to copy", [] { return KXMISCPALDUPLICATE(0); }, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecord();
    EXPECT_EQ(c.call(), 0);
    ExpectRecord(103, c.place, c.detail, 1);
  }
  ResetRecord();
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(KXMISCPALSIZE(pen), -1) << "a pen is no palette";
  ExpectRecord(103, 3, 1, 1);
  DeleteObject(pen);
}
