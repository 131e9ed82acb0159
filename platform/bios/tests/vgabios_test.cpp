#include <vbios.h>

#include "internal/screen.h"
#include "internal/vgatest.h"

#include <gtest/gtest.h>

namespace {

COLORREF Shown(int x, int y) {
  BYTE row[16 * 3];
  lv::ScreenRowRgb(y, row);
  return RGB(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
}

} // namespace

TEST(VgaBios, DacWritesAndPagesChangeWhatTheScreenShows) {
  ASSERT_TRUE(lv::ScreenSetFormat(16, 16, 4));
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT r = {0, 0, 16, 16};
  FillRect(dc, &r, blue);
  EXPECT_EQ(Shown(3, 3), RGB(0, 0, 255));

  EXPECT_EQ(LOBYTE(VBiosDisplayCombination()), 8) << "a VGA with a colour display";
  BYTE regs[17];
  VBiosReadPaletteRegisters(regs);
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(regs[i], i);
  EXPECT_EQ(VBiosGetColorPageState(), 0);

  /* The pixels stay; the DAC changes what they look like. */
  VgaDacWrite(12, 63, 0, 0);
  EXPECT_EQ(Shown(3, 3), RGB(255, 0, 0));
  BYTE red, green, blue6;
  VgaDacRead(12, &red, &green, &blue6);
  EXPECT_EQ(red, 63);
  EXPECT_EQ(blue6, 0);
  VgaDacWrite(255, 0x7F, 0xC0, 0x15); /* only six bits count */
  VgaDacRead(255, &red, &green, &blue6);
  EXPECT_EQ(red, 63);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(blue6, 0x15);

  /* 16 pages of 16: page 1 shows DAC registers 16 to 31. */
  VBiosSelectColorPage(0, 1);
  VBiosSelectColorPage(1, 1);
  EXPECT_EQ(VBiosGetColorPageState(), 0x0101);
  EXPECT_EQ(Shown(3, 3), RGB(0, 0, 255)) << "register 28 still holds blue";
  VgaDacWrite(28, 0, 63, 0);
  EXPECT_EQ(Shown(3, 3), RGB(0, 255, 0));
  VBiosSelectColorPage(0, 0);
  EXPECT_EQ(Shown(3, 3), RGB(255, 0, 0)) << "back on page 0 of the 64-register pages";

  DeleteObject(blue);
  DeleteDC(dc);
}

TEST(VgaBios, CountsCallsAndStartsInEitherPagingMode) {
  ASSERT_TRUE(lv::ScreenSetFormat(16, 16, 4));
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT r = {0, 0, 16, 16};
  FillRect(dc, &r, blue);

  lv::VgaReset(true);
  EXPECT_EQ(lv::VgaBiosCalls(), 0);
  EXPECT_EQ(VBiosGetColorPageState(), 0x0001) << "16 pages of 16, page 0";
  BYTE regs[17];
  VBiosReadPaletteRegisters(regs);
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(regs[i] & 15, i) << "only the low four bits count in this mode";
  EXPECT_NE(regs[12], 12);
  EXPECT_EQ(Shown(3, 3), RGB(0, 0, 255)) << "the screen still shows its own colours";
  VgaDacWrite(12, 0, 63, 0);
  EXPECT_EQ(Shown(3, 3), RGB(0, 255, 0));
  VBiosSelectColorPage(1, 1);
  EXPECT_EQ(lv::VgaBiosCalls(), 3);
  EXPECT_EQ(lv::VgaDacWrites(), 1);

  lv::VgaReset(false);
  EXPECT_EQ(lv::VgaBiosCalls(), 0);
  EXPECT_EQ(lv::VgaDacWrites(), 0);
  EXPECT_EQ(VBiosGetColorPageState(), 0);
  EXPECT_EQ(Shown(3, 3), RGB(0, 0, 255));

  DeleteObject(blue);
  DeleteDC(dc);
}
