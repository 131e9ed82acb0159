/* The Convert To dialogs' number helpers: tenths read with the locale's
 * decimal character or a period, refused otherwise; the scroll steps of
 * dialog 432. */
#include "convert.h"

#include "localesettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs with a decimal comma and then a period, and puts back the shared LocaleSettings at the end
// so later tests see the old value. Further decimals are cut, not rounded: 45,75 gives 457.
// Unreadable text gives -30000 and anything above 2400 gives 30000, while 2400 itself still passes
// as 24000.
TEST(ConvDialogs, TenthsParseAndFormat) {
  const LocaleSettingsRec saved = LocaleSettings;
  std::strcpy(LocaleSettings.decimal, ",");
  struct Case {
    const char *text;
    short tenths;
  };
  const Case cases[] = {{"53,7", 537}, {"53.7", 537}, {"  053", 530}, {"", 0}, {"000", 0}, {"45,75", 457},
                        {"1e3", -30000}, {"12a", -30000}, {"2400,1", 30000},
                        {"99999", 30000}, {"2400", 24000}};
  for (const Case &c : cases)
    EXPECT_EQ(ConvParseTenths(c.text), c.tenths) << c.text;
  char out[16];
  ConvFormatTenths(out, 537);
  EXPECT_STREQ(out, "53,7");
  std::strcpy(LocaleSettings.decimal, ".");
  ConvFormatTenths(out, 450);
  EXPECT_STREQ(out, "45.0");
  LocaleSettings = saved;
}

// Line and page steps both move by one, and results stay within 1 to 16, so a thumb position of 40
// ends at 16.
TEST(ConvDialogs, GrayScrollSteps) {
  struct Case {
    short value;
    WORD code;
    short thumb, result;
  };
  const Case cases[] = {{5, SB_LINEUP, 0, 4},  {5, SB_PAGEDOWN, 0, 6}, {1, SB_LINEUP, 0, 1},
                        {16, SB_LINEDOWN, 0, 16}, {7, SB_TOP, 0, 1},   {7, SB_BOTTOM, 0, 16},
                        {7, SB_THUMBPOSITION, 12, 12}, {7, SB_THUMBTRACK, 40, 16}};
  for (const Case &c : cases)
    EXPECT_EQ(ConvGrayScrollStep(c.value, c.code, c.thumb), c.result) << c.value << " code " << c.code;
}

} // namespace

namespace {

// The expected values hold per inch; the test relies on the resolution unit not being centimetres.
TEST(ConvDialogs, SmartResolution) {
  struct Case {
    float lpi;
    short quality;
    float ppi;
  };
  const Case cases[] = {{53, 46, 106}, {53, 47, 79.5f}, {53, 48, 53}, {150, 46, 300}};
  for (const Case &c : cases)
    EXPECT_FLOAT_EQ(XformSmartResolution(c.lpi, c.quality), c.ppi) << c.lpi << " at " << c.quality;
}

} // namespace
