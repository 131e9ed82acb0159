/* Measurement units: conversions, numbers and byte counts as text, the
 * size and resolution limits with their range texts, and the range checks
 * with their messages. */
#include "docfixture.h"
#include "shellfixture.h"

#include "bufstore.h"
#include "units.h"
#include "viewwnd.h"

#include <cmath>

namespace {

// The tests set the measuring unit, the resolution unit and the locale separators, then compare
// what the conversion, text and limit functions return or write into dialog items. Those settings
// are shared by the whole process, so the fixture puts units and reference flags back before and
// after each test. Limits work in two steps: UnitsSetSizeLimits computes and keeps them, and
// UnitsGetMaxSize and UnitsClampToMaxSize use them afterwards. MakeDialog supplies the window
// whose items 11 and 12 hold the texts.
class Units : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    StatusStandinReset();
    UnitsSetUnit(UNIT_PIXELS);
    UnitsSetResUnit(RESUNIT_INCH);
    UnitsRelativeImage = UnitsRelativeMask = 0;
  }
  void TearDown() override {
    UnitsRelativeImage = UnitsRelativeMask = 0;
    UnitsSetUnit(UNIT_PIXELS);
    UnitsSetResUnit(RESUNIT_INCH);
    // Asks for the top window anew each time, as destroying one changes the list. This also
    // removes the dialogs the tests leave open.
    for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
      DestroyWindow(h);
    ShellTest::TearDown();
  }
  /* A window with two static items, 11 and 12, to hold range texts. */
  static HWND MakeDialog() {
    // Window classes last beyond a single test, so the class is registered once per process.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "UnitsTestDlg";
      RegisterClass(&wc);
      registered = true;
    }
    HWND dlg = CreateWindow("UnitsTestDlg", "", WS_OVERLAPPED, 0, 0, 200, 100, 0, 0, 0, nullptr);
    for (int id = 11; id <= 12; id++)
      CreateWindow("edit", "", WS_CHILD, 0, 20 * (id - 11), 100, 16, dlg, (HMENU)id, 0, nullptr);
    return dlg;
  }
  static std::string Item(HWND dlg, int id) {
    char text[64];
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
  }
};

TEST_F(Units, PixelsConvertIntoEveryUnitAndBack) {
  const struct {
    short unit, resUnit;
    // 300 pixels at 150 per inch are 2 inches, which are 12 picas or 144 points. 59.055 per
    // centimetre is the same density, as 59.055 * 2.54 = 150. In pixels the resolution has no
    // effect.
    float res, pixels, value;
  } cases[] = {
      {UNIT_PIXELS, RESUNIT_INCH, 150.0f, 300.0f, 300.0f},
      {UNIT_INCHES, RESUNIT_INCH, 150.0f, 300.0f, 2.0f},
      {UNIT_PICAS, RESUNIT_INCH, 150.0f, 300.0f, 12.0f},
      {UNIT_POINTS, RESUNIT_INCH, 150.0f, 300.0f, 144.0f},
      {UNIT_INCHES, RESUNIT_CM, 59.055f, 300.0f, 2.0f},
      {UNIT_CM, RESUNIT_CM, 100.0f, 300.0f, 3.0f},
      {UNIT_MM, RESUNIT_CM, 100.0f, 300.0f, 30.0f},
      {UNIT_CM, RESUNIT_INCH, 72.0f, 28.3465f, 1.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << " res " << c.res);
    UnitsSetUnit(c.unit);
    UnitsSetResUnit(c.resUnit);
    // Starting at -1 shows an output that was never written.
    float value = -1.0f, back = -1.0f;
    UnitsFromPixels(c.res, c.pixels, &value);
    EXPECT_NEAR(value, c.value, 0.005f);
    // Converts the computed value rather than the table's, so rounding in the table does not spoil
    // the way back.
    UnitsToPixels(c.res, value, &back);
    EXPECT_NEAR(back, c.pixels, 0.01f);
  }
  /* A resolution below 0.01 is taken as 0.01; percent leaves the output. */
  UnitsSetUnit(UNIT_INCHES);
  float v = 0.0f;
  UnitsFromPixels(0.0f, 1.0f, &v);
  EXPECT_NEAR(v, 100.0f, 0.01f);
  UnitsSetUnit(UNIT_PERCENT);
  v = 7.0f;
  UnitsFromPixels(72.0f, 1.0f, &v);
  EXPECT_EQ(v, 7.0f);
  /* Positions are relative to the ruler origin. */
  UnitsSetUnit(UNIT_INCHES);
  ViewRulerOriginX = ViewRulerOriginY = 10;
  float x = 0, y = 0;
  // (82 - 10) / 72 is 1 inch and (154 - 10) / 72 is 2 inches.
  UnitsPointFromPixels(82, 154, 72.0f, &x, &y);
  EXPECT_NEAR(x, 1.0f, 1e-4);
  EXPECT_NEAR(y, 2.0f, 1e-4);
}

TEST_F(Units, ImageBytesRoundRowsToFourBytes) {
  // Five pixels take 15 bytes in type 1, rounded to 16, 20 in type 11, 5 rounded to 8 in type 2,
  // and 1 rounded to 4 in type 4. The last case exceeds the signed 32-bit range, so the count must
  // stay unsigned.
  const struct {
    short type;
    int w, h;
    DWORD bytes;
  } cases[] = {
      {1, 5, 2, 32}, {11, 5, 2, 40}, {2, 5, 2, 16}, {4, 5, 2, 8}, {4, 17, 1, 4}, {11, 32000, 32000, 4096000000u},
  };
  for (const auto &c : cases) {
    DWORD bytes = 0;
    // Height comes before width here, the reverse of the table.
    UnitsImageBytes(&bytes, c.type, c.h, c.w);
    EXPECT_EQ(bytes, c.bytes) << c.type << " " << c.w;
  }
}

TEST_F(Units, NumbersBecomeTextWithTheLocaleSeparators) {
  const struct {
    float value;
    short decimals;
    const char *decimal, *text;
  } floats[] = {
      {2.5f, 2, ".", "2.50"}, {0.05f, 2, ".", "0.05"}, {-3.0f, 2, ".", "-3.00"},
      {12.0f, 0, ".", "12"},  {2.5f, 2, ",", "2,50"},  {1e30f, 2, ".", "1000000015047466219876688855040.00"},
  };
  for (const auto &c : floats) {
    lstrcpy(LocaleSettings.decimal, c.decimal);
    char text[UNITS_TEXT_CHARS];
    UnitsFloatToText(text, c.value, c.decimals, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  char small[5];
  // The full text "1234.50" is cut to four characters and the terminator.
  UnitsFloatToText(small, 1234.5f, 2, sizeof small);
  EXPECT_STREQ(small, "1234");

  // Bytes are shown up to 102399, K from 102400 (100 * 1024) and M from 104857600. Division cuts
  // off the remainder: 104857599 / 1024 gives 102,399, not 102,400.
  const struct {
    DWORD count;
    const char *thousand, *text;
  } bytes[] = {
      {0, ",", "0 Bytes"},
      {102399, ",", "102,399 Bytes"},
      {102400, ",", "100 K"},
      {104857599, ",", "102,399 K"},
      {104857600, ",", "100 M Bytes"},
      {3000000000u, ",", "2,861 M Bytes"},
      {4294967295u, ".", "4.095 M Bytes"},
  };
  for (const auto &c : bytes) {
    lstrcpy(LocaleSettings.thousand, c.thousand);
    char text[UNITS_TEXT_CHARS];
    UnitsFormatBytes(c.count, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  char grouped[UNITS_TEXT_CHARS];
  lstrcpy(LocaleSettings.thousand, ",");
  UnitsFormatThousands(grouped, 1234567, sizeof grouped);
  EXPECT_STREQ(grouped, "1,234,567");
  UnitsFormatThousands(grouped, 123, sizeof grouped);
  EXPECT_STREQ(grouped, "123");
}

TEST_F(Units, OnlyWholeNumbersInTheLocaleFormAreRead) {
  // Leading spaces and a sign are accepted. Thousands separators, a second decimal sign, letters,
  // exponents, empty text and a number of twenty digits are refused.
  const struct {
    const char *decimal, *text;
    short ok;
    float value;
  } cases[] = {
      {".", "12.5", 1, 12.5f},   {".", "  -3", 1, -3.0f},   {",", "1,5", 1, 1.5f},
      {".", "1,234", 0, 0},      {".", "12a", 0, 0},        {".", "1.2.3", 0, 0},
      {",", "1,2.5", 0, 0},      {".", "", 0, 0},           {".", "12345678901234567890", 0, 0},
      {".", "1e5", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    lstrcpy(LocaleSettings.decimal, c.decimal);
    char text[32];
    lstrcpy(text, c.text);
    float value = 0.0f;
    EXPECT_EQ(UnitsTextToFloat(text, &value), c.ok);
    // After a refusal the output is not looked at, so the table's 0 is just a filler.
    if (c.ok) {
      EXPECT_FLOAT_EQ(value, c.value);
    }
  }
}

TEST_F(Units, LimitsAreShownRoundedInwardAndChecksAllowTheTolerance) {
  HWND dlg = MakeDialog();
  /* No document: the reference is 100 x 100 pixels, so nothing divides by 0. */
  UnitsRelativeImage = 1;
  UnitsSetUnit(UNIT_PERCENT);
  // Against the 100-pixel reference one percent is one pixel, so the limit of 10666 pixels reads
  // as 10666 percent.
  UnitsSetSizeLimits(dlg, 72.0f, 1, TRUE, 11, 12);
  EXPECT_EQ(Item(dlg, 11), "(1..10666)");
  EXPECT_EQ(Item(dlg, 12), "(1..10666)");
  UnitsRelativeImage = 0;

  UnitsSetUnit(UNIT_INCHES);
  // At 100 pixels per inch, 80.00 inches are 8000 pixels and 320.00 are 32000; the lower limit of
  // 0.01 is one pixel.
  UnitsSetSizeLimits(dlg, 100.0f, 11, FALSE, 11, 12);
  EXPECT_EQ(Item(dlg, 11), "(0.01..80.00)");
  EXPECT_EQ(Item(dlg, 12), "(0.01..320.00)");
  // A resolution of 0 gives zero for both limits.
  UnitsSetSizeLimits(dlg, 0.0f, 11, FALSE, 11, 12);
  EXPECT_EQ(Item(dlg, 11), "(0.00..0.00)");
  UnitsSetResLimits(dlg, 11);
  EXPECT_EQ(Item(dlg, 11), "(1.00..4800.00)");
  UnitsSetResUnit(RESUNIT_CM);
  UnitsSetResLimits(dlg, 11);
  EXPECT_EQ(Item(dlg, 11), "(0.39..1890.00)");

  // The tolerance lies between 0.004 and 0.006: 10.004 passes a maximum of 10 and 10.006 does not.
  // In the message 0.001 is raised to 0.01 and 4.999 lowered to 4.99, so a value typed from the
  // shown range is accepted.
  const struct {
    float value, min, max;
    short ok;
    const char *message;
  } inUnit[] = {
      {10.004f, 1.0f, 10.0f, 1, ""},
      {10.006f, 1.0f, 10.0f, 0, "The value must be within range (1.00..10.00). [F013]"},
      {0.0f, 0.001f, 4.999f, 0, "The value must be within range (0.01..4.99). [F013]"},
      {4.99f, 0.001f, 4.999f, 1, ""},
  };
  for (const auto &c : inUnit) {
    SCOPED_TRACE(c.value);
    // Without this an accepted value would still find the previous case's message.
    Shown().clear();
    EXPECT_EQ(UnitsCheckRangeInUnit(c.value, c.min, c.max, dlg, 11), c.ok);
    EXPECT_EQ(LastBoxText(), c.message);
  }
  UnitsSetUnit(UNIT_PIXELS);
  // In pixels the limits are whole numbers, so 9.5 is shown as 9, and the message carries another
  // code.
  EXPECT_EQ(UnitsCheckRangeInUnit(0.0f, 1.0f, 9.5f, dlg, 11), 0);
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..9). [M004]");
  EXPECT_EQ(UnitsCheckRangeInt(10, 1, 9, dlg, 11), 0);
  // The last argument selects the range: 46 admits 2400, while 45 ends at 72.
  EXPECT_EQ(UnitsCheckByCode(2400.0f, dlg, 11, 46), 1);
  EXPECT_EQ(UnitsCheckByCode(73.0f, dlg, 11, 45), 0);
  EXPECT_EQ(LastBoxText(), "The value must be within range (1.00..72.00). [F013]");
  /* Without a dialog a check answers 0 silently. */
  Shown().clear();
  EXPECT_EQ(UnitsCheckRangeFloat(5.0f, 1.0f, 2.0f, 0, 11), 0);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(Units, KeptProportionsFollowTheReferenceImage) {
  TestDocs docs;
  // The active view supplies the reference image, here twice as wide as high.
  ViewWnd.active = docs.Window(docs.Make(DOC_RGB, 2000, 1000));
  UnitsRelativeImage = 1;
  UnitsSetUnit(UNIT_PERCENT);
  float w = 0, h = 0;
  // With no dialog the limits are still computed and kept for UnitsGetMaxSize.
  UnitsSetSizeLimits(0, 72.0f, 1, TRUE, 0, 0);
  UnitsGetMaxSize(&w, &h);
  // 10666 of 2000 pixels is 533.3 percent. The height has the same percentage because the
  // proportions are kept; in pixels it is half the width, 5333.
  EXPECT_NEAR(w, 10666.0f * 100 / 2000, 0.01f);
  EXPECT_NEAR(h, 10666.0f * 100 / 2000, 0.01f);
  UnitsSetUnit(UNIT_PIXELS);
  UnitsSetSizeLimits(0, 72.0f, 1, TRUE, 0, 0);
  UnitsGetMaxSize(&w, &h);
  EXPECT_FLOAT_EQ(w, 10666.0f);
  EXPECT_FLOAT_EQ(h, 5333.0f);
  float cw = 20000.0f, ch = 100.0f;
  // Each side is clamped on its own: the width drops to 10666 and the height of 100 is not scaled
  // with it.
  UnitsClampToMaxSize(&cw, &ch);
  EXPECT_FLOAT_EQ(cw, 10666.0f);
  EXPECT_FLOAT_EQ(ch, 100.0f);
}

TEST_F(Units, FieldsShowTheUnitAndItsName) {
  HWND dlg = MakeDialog();
  const struct {
    short unit;
    float value;
    const char *units, *unitText;
  } cases[] = {
      {UNIT_PIXELS, 2.5f, "3", "2 Pixels"},
      {UNIT_PIXELS, -2.5f, "-3", "-2 Pixels"},
      {UNIT_INCHES, 2.5f, "2.50", "2.50 Inches"},
      {UNIT_MM, 0.126f, "0.13", "0.13 mm"},
      {UNIT_PERCENT, 50.0f, "50", "100%"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.unit);
    UnitsSetUnit(c.unit);
    DlgSetItemUnits(dlg, 11, c.value);
    EXPECT_EQ(Item(dlg, 11), c.units);
    DlgSetItemUnitText(dlg, 12, c.value, 0);
    EXPECT_EQ(Item(dlg, 12), c.unitText);
  }
  UnitsSetResUnit(RESUNIT_CM);
  DlgSetItemResolution(dlg, 11, 118.11f, TRUE);
  EXPECT_EQ(Item(dlg, 11), "118.11 Pixels/cm");
  float v = 0;
  SetDlgItemText(dlg, 11, "");
  // An empty field answers 0, so a caller can tell it from a typed number.
  EXPECT_EQ(DlgGetItemFloat(dlg, 11, &v), 0);
  SetDlgItemText(dlg, 11, "4.25");
  EXPECT_EQ(DlgGetItemFloat(dlg, 11, &v), 1);
  EXPECT_FLOAT_EQ(v, 4.25f);
}

} // namespace
