/* Dot gain: the power curves by percent, the fitted curves of measured
 * values with their inverses, and the checks of the Dot Gain dialog. */
#include "dlgfixture.h"

#include "cms.h"
#include "dlgrun.h"
#include "print.h"

#include <lvtest/desktop.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the dot gain tables and their dialog against values worked out in the tests. The fixture
// starts from the default tables; a test builds others with CmsSetInkTables and reads them through
// Plate, which locks the shared global block until Done unlocks it. A plate holds 256 bytes of
// simulation followed by 256 bytes of compensation. The stamp carries the method in its low byte
// and a percentage in the next. The dialog test has its own fixture but works on the same global
// settings.
class InkTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(CmsSetInkTables(INK_DEFAULT_STAMP), 1);
  }
  static LPBYTE Plate(int p) { return (LPBYTE)GlobalLock(InkTables) + p * INK_PLATE_BYTES; }
  static void Done() { GlobalUnlock(InkTables); }
};

TEST_F(InkTest, ByPercentIsAPowerCurve) {
  float g = 0;
  CmsDotGainGamma(0, &g);
  EXPECT_EQ(g, 1.0f);
  CmsDotGainGamma(10, &g);
  // The exponent takes a midtone that gained 10 percent back to where it was: 1.1 * 127 / 255 is
  // 0.5478, and 0.5478 to the power 1.158 is 0.498, which is 127 / 255 again.
  EXPECT_NEAR(g, std::log(127.0 / 255) / std::log(1.1 * 127 / 255), 1e-5);
  EXPECT_NEAR(g, 1.158, 0.001);
  for (int p = 0; p < 4; p++)
    for (int i = 0; i < 256; i++)
      ASSERT_EQ(Plate(p)[i], i) << "0 %: identity";
  Done();
  // The stamp stores the percentage plus 10, so the dialog's lowest value, -10, becomes 0. The 20
  // here means 10 percent and so matches the g computed above.
  ASSERT_EQ(CmsSetInkTables(DOTGAIN_BY_PERCENT | (20 << 8)), 1);
  EXPECT_EQ(InkTablesStamp, DOTGAIN_BY_PERCENT | (20 << 8));
  for (int p = 0; p < 4; p++) {
    LPBYTE t = Plate(p);
    // With g at 1.158 an input of 128 gives 114 in the compensation half and 140 in the simulation
    // half. The casts truncate, so a table that rounds to nearest would fail.
    for (int i : {0, 64, 128, 200, 255}) {
      EXPECT_EQ(t[256 + i], (BYTE)(std::pow(i / 255.0, (double)g) * 255.0)) << "compensation " << i;
      EXPECT_EQ(t[i], (BYTE)(std::pow(i / 255.0, 1.0 / (double)g) * 255.0)) << "simulation " << i;
    }
  }
  Done();
  EXPECT_EQ(CmsSetInkTables(3), 0) << "no such method";
}

TEST_F(InkTest, MeasuredValuesFitASmoothCurve) {
  ASSERT_EQ(CmsSetInkTables(DOTGAIN_BY_MEASUREMENT | (10 << 8)), 1);
  for (int p = 0; p < 4; p++) {
    LPBYTE t = Plate(p);
    for (int i = 0; i < 256; i++) {
      ASSERT_NEAR(t[i], i, 2) << "measured 10 to 90: nearly the identity, plate " << p;
      ASSERT_NEAR(t[256 + i], i, 2);
    }
    EXPECT_EQ(t[255], 255) << "full ink prints as full ink";
    EXPECT_EQ(t[256 + 255], 255);
  }
  Done();
  /* Strong gain on cyan: the curve rises above the diagonal and its
   * inverse below it; both stay monotone. */
  const BYTE gain[9] = {18, 34, 48, 60, 70, 78, 86, 92, 97};
  std::memcpy(DotGainSettings.measured[0], gain, 9);
  // The stamp equals the one set at the start of the test, yet the measured values behind it have
  // changed. Tables kept because of an equal stamp would leave c[128] near 128 and fail below.
  ASSERT_EQ(CmsSetInkTables(DOTGAIN_BY_MEASUREMENT | (10 << 8)), 1);
  LPBYTE c = Plate(0);
  EXPECT_NEAR(c[128], 70 * 255 / 100, 4);
  // The inverse is read at 178, the value the curve reaches at half ink (70 * 255 / 100), and must
  // lead back to about 128.
  EXPECT_LT(c[256 + 178], 128 + 4);
  for (int i = 1; i < 256; i++) {
    ASSERT_GE(c[i], c[i - 1]) << i;
    ASSERT_GE(c[256 + i], c[256 + i - 1]) << i;
  }
  EXPECT_EQ(c[255], 255);
  Done();
}

TEST_F(InkTest, TheInverseOfACurveThatStopsShortEndsInFullInk) {
  BYTE plate[INK_PLATE_BYTES] = {};
  for (int i = 0; i < 256; i++)
    plate[i] = (BYTE)(i / 2);
  // The filler in the inverse half makes an entry that CmsInvertCurve leaves unwritten show up.
  // The curve i / 2 tops out at 127, so from 128 on no j reaches the value.
  std::memset(plate + 256, 0x11, 256);
  CmsInvertCurve(plate);
  EXPECT_EQ(plate[256 + 0], 0);
  EXPECT_EQ(plate[256 + 10], 20) << "the first j that reaches 10";
  EXPECT_EQ(plate[256 + 127], 254);
  for (int v = 128; v < 256; v++)
    ASSERT_EQ(plate[256 + v], 255) << "above the curve's maximum " << v;
}

TEST_F(InkTest, LinesAndMonotoneBridges) {
  BYTE t[256] = {};
  // The points are index and value pairs with the higher index first; the entry at that higher
  // index is the one left out.
  CmsTableLine(t, 10, 100, 0, 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[9], 90) << "steps of ten, the end not written";
  EXPECT_EQ(t[10], 0);
  // A falling line from 20 at index 10, which overwrites the 0 checked above.
  CmsTableLine(t, 20, 10, 10, 20);
  EXPECT_EQ(t[10], 20);
  EXPECT_EQ(t[19], 11);
  BYTE dip[256];
  for (int i = 0; i < 256; i++)
    dip[i] = (BYTE)i;
  // Two dents in an identity table: 99 falls to 50, then to 40, and jumps back to 102. The check
  // asks for order, not for particular bridge values.
  dip[100] = 50, dip[101] = 40;
  CmsTableMakeMonotone(dip, 0, 255);
  for (int i = 1; i < 256; i++)
    ASSERT_GE(dip[i], dip[i - 1]) << i;
}

/* The dialog, played as the user would: each case types into one field
 * and presses OK; a refused one keeps the dialog up with its message and
 * is then cancelled. */
class DotGainDialogTest : public DialogTest {};

TEST_F(DotGainDialogTest, TheDialogChecksItsFields) {
  const struct {
    const char *name;
    int radio, item;  /* 32 measurement, 33 percent */
    const char *text;
    const char *message;
    short result;
  } cases[] = {
      {"a dip", 32, 511, "9", "The values should be in increasing order.", 0},
      {"out of range", 33, 71, "41", "-10..40", 0},
      {"not a number", 33, 71, "x", "Invalid number", 0},
      {"a percentage", 33, 71, "12", "", 1},
      {"a measurement", 32, 530, "35", "", 1},
      {"typing a percentage takes that method", 32, 71, "5", "", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    ASSERT_EQ(CmsSetInkTables(INK_DEFAULT_STAMP), 1);
    // The second step serves the refused cases; an accepted OK has already closed the dialog with
    // 1.
    Play({[&](HWND d) {
            PressItem(d, c.radio);
            SetDlgItemText(d, c.item, c.text);
            PressItem(d, IDOK);
          },
          [](HWND d) { PressItem(d, IDCANCEL); }});
    EXPECT_EQ(CmsRunDotGainDialog(frame_), c.result);
    if (*c.message)
      EXPECT_NE(LastBoxText().find(c.message), std::string::npos) << LastBoxText();
    else
      EXPECT_TRUE(Shown().empty()) << LastBoxText();
  }
  // The last case chose measurement with radio 32 and then typed 5 into the percentage field, so
  // the method must have switched; 5 is stored as 15.
  EXPECT_EQ(DotGainSettings.stamp, DOTGAIN_BY_PERCENT | (15 << 8)) << "the percentage typed last";
  PrintFacts.printMode = PRINT_MODE_GDI_MONO;
  Play({[](HWND d) {
    PressItem(d, 32);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 501))) << "one black plate on a GDI printer";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 528)));
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "dotgain.png");
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(CmsRunDotGainDialog(frame_), 0);
  // The print mode is global and outlives the test, so it is set back for those that follow.
  PrintFacts.printMode = PRINT_MODE_GDI_NODIB;
}

}  // namespace
