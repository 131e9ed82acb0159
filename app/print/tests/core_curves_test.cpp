/* The plate curves: eight keys of 64 digits per plate, a damaged plate
 * reset to the identity alone, the set sized by what is printed, curves
 * beyond the count read as the identity, and the output range. */
#include "corefixture.h"

#include "tune.h"

namespace {

/* The eight keys of a plate holding entry i = f(i). */
template <class F> std::string PlateKeys(const char *name, F f) {
  // Key k + 1 holds entries k * 32 to k * 32 + 31 as two digits each: GrayCurve3 holds entries 64
  // to 95. The digits are lower case, while the program writes upper case, so reading these keys
  // also tests that both are accepted.
  std::string s;
  for (int k = 0; k < 8; k++) {
    s += std::string(name) + std::to_string(k + 1) + "=";
    for (int j = 0; j < 32; j++) {
      char hex[3];
      wsprintf(hex, "%02x", f(k * 32 + j) & 255);
      s += hex;
    }
    s += "\n";
  }
  return s;
}

class CurveTest : public PrintCoreTest {
protected:
  /* A curve set of count plates read from [Active]. */
  void SizeFor(short mode, short cmyk) {
    // What is printed decides the number of plates, so mode and four-page setting must be in place
    // before the set is sized. A failed assertion here leaves only this helper; the test goes on.
    PrintFacts.printMode = mode;
    PrintLayout.cmykFourPages = cmyk;
    ASSERT_EQ(PrintSizeCurveSet(), 1);
  }
  static std::vector<BYTE> Curve(short index) {
    // A fresh copy on each call, so a check made after the set changes sees the new values.
    std::vector<BYTE> c(256);
    PrintGetCurve(index, c.data());
    return c;
  }
};

// No whole number equals 255 minus itself, so an inverse curve differs from the identity at every
// entry. Half agrees with it only at entry 0.
auto Inverse = [](int i) { return 255 - i; };
auto Half = [](int i) { return i / 2; };

// The size is 256 bytes a plate: 1, 4 or 5 plates make 256, 1024 or 1280. The rows with gdiColor 1
// or psColor 1 expect a single gray curve in a colour mode, and psSeparation counts for nothing
// once psColor is 1 or the mode is PS_MONO.
TEST_F(CurveTest, SetSizedByWhatIsPrinted) {
  const struct {
    short mode, psColor, psSep, gdiColor, cmyk;
    WORD size;
    short count, layout;
  } cases[] = {
      {PRINT_MODE_GDI_MONO, 0, 0, 0, 0, 256, 1, PRINT_CURVES_GRAY},
      {PRINT_MODE_GDI_MONO, 0, 0, 0, 1, 1280, 5, PRINT_CURVES_CMYK},
      {PRINT_MODE_GDI_COLOR, 0, 0, 0, 0, 1024, 4, PRINT_CURVES_RGB},
      {PRINT_MODE_GDI_COLOR, 0, 0, 1, 0, 256, 1, PRINT_CURVES_GRAY},
      {PRINT_MODE_PS_COLOR, 0, 1, 0, 0, 1280, 5, PRINT_CURVES_CMYK},
      {PRINT_MODE_PS_COLOR, 0, 0, 0, 0, 1024, 4, PRINT_CURVES_RGB},
      {PRINT_MODE_PS_COLOR, 1, 1, 0, 0, 256, 1, PRINT_CURVES_GRAY},
      {PRINT_MODE_PS_MONO, 0, 1, 0, 0, 256, 1, PRINT_CURVES_GRAY},
  };
  for (const auto &c : cases) {
    PrintSettings.psColor = c.psColor;
    PrintSettings.psSeparation = c.psSep;
    PrintSettings.gdiColor = c.gdiColor;
    SizeFor(c.mode, c.cmyk);
    EXPECT_EQ(PrintFacts.curveSetSize, c.size) << "mode " << c.mode << " cmyk " << c.cmyk;
    EXPECT_EQ(PrintFacts.curveCount, c.count);
    EXPECT_EQ(PrintFacts.curveLayout, c.layout);
    EXPECT_EQ(GlobalSize(PrintSettings.curves), c.size);
  }
}

TEST_F(CurveTest, ShortKeyResetsOnlyItsPlate) {
  std::string gray = PlateKeys("GrayCurve", Inverse);
  std::string cut = gray;
  size_t at = cut.find("GrayCurve3=");
  // Removes the two digits before the line end, so that entry 95 is missing. The loop below
  // expects the identity from entry 0 on, which shows that the whole plate is reset and not just
  // the 32 entries of this key.
  cut.erase(cut.find('\n', at) - 2, 2); /* 62 digits */
  PutIni(Qpd(), "[Active]\n" + cut + PlateKeys("Ch1Curve", Half) + PlateKeys("Ch4Curve", Inverse));
  // Four pages on gives five plates; with fewer, plate 4 would read as the identity whatever its
  // keys hold.
  SizeFor(PRINT_MODE_GDI_MONO, 1);
  for (int i = 0; i < 256; i++) {
    ASSERT_EQ(Curve(0)[i], i) << "the gray plate is the identity";
    ASSERT_EQ(Curve(1)[i], i / 2);
    ASSERT_EQ(Curve(2)[i], i) << "missing keys: identity";
    ASSERT_EQ(Curve(4)[i], 255 - i) << "lower-case digits read";
  }
  /* A digit that is no hexadecimal digit spoils its plate too. */
  std::string bad = PlateKeys("GrayCurve", Inverse);
  // The name and the equals sign take 11 characters, so this is digit 9 counted from 0, the second
  // digit of entry 132. Entry 10, checked below, lies in the sound first key and is still reset.
  bad[bad.find("GrayCurve5=") + 20] = 'g';
  PutIni(Qpd(), "[Active]\n" + bad);
  SizeFor(PRINT_MODE_GDI_MONO, 0);
  EXPECT_EQ(Curve(0)[10], 10);
}

TEST_F(CurveTest, CurvesBeyondTheCountAreTheIdentity) {
  // Both plates are in the file, but the first sizing makes room for one only. Plate 4 must read
  // 200 at entry 200 until the set is sized for five, and then its stored 100.
  PutIni(Qpd(), "[Active]\n" + PlateKeys("GrayCurve", Inverse) + PlateKeys("Ch4Curve", Half));
  SizeFor(PRINT_MODE_GDI_MONO, 0);
  EXPECT_EQ(Curve(0)[0], 255);
  for (short index : {1, 4, 5, -1})
    EXPECT_EQ(Curve(index)[200], 200) << index;
  /* CMYK four pages switched on after detection: sized again, black read. */
  SizeFor(PRINT_MODE_GDI_MONO, 1);
  EXPECT_EQ(Curve(4)[200], 100);
}

TEST_F(CurveTest, WrittenCurvesReadBackAndIdentityIsEmpty) {
  SizeFor(PRINT_MODE_GDI_COLOR, 0);
  LPBYTE c = (LPBYTE)GlobalLock(PrintSettings.curves);
  // Plate p starts at p * 256 in the block: this fills plate 1, and the next line changes one
  // entry of plate 3.
  for (int i = 0; i < 256; i++)
    c[256 + i] = (BYTE)(255 - i);
  c[3 * 256 + 7] = 0xAB;
  GlobalUnlock(PrintSettings.curves);
  PrintWriteCurves();
  std::string text = Bytes(Qpd());
  size_t gray = text.find("GrayCurve1=");
  ASSERT_NE(gray, std::string::npos);
  // The key name with its equals sign is 11 characters long, so a line end at that place means an
  // empty value.
  EXPECT_TRUE(text[gray + 11] == '\r' || text[gray + 11] == '\n') << "the identity is written empty";
  EXPECT_NE(text.find("Ch1Curve1=FFFEFDFC"), std::string::npos) << "upper-case digits";
  EXPECT_NE(text.find("Ch3Curve1=00010203040506AB08"), std::string::npos);
  EXPECT_EQ(text.find("Ch4Curve"), std::string::npos) << "four plates only";
  // Sizing reads the file again, so the values below come from what was written. Plate 0 also
  // shows that empty keys are read back as the identity.
  SizeFor(PRINT_MODE_GDI_COLOR, 0);
  EXPECT_EQ(Curve(1)[0], 255);
  EXPECT_EQ(Curve(3)[7], 0xAB);
  EXPECT_EQ(Curve(0)[9], 9);
}

TEST_F(CurveTest, HexDigitsBothWays) {
  const struct {
    const char *digits;
    BYTE value;
  } cases[] = {{"00", 0}, {"ff", 255}, {"FF", 255}, {"7f", 127}, {"A0", 160}, {"0b", 11}};
  for (const auto &c : cases)
    EXPECT_EQ(PrintHexDigitsToByte(c.digits), c.value) << c.digits;
  // Zero-filled, so that the text compared below ends after the two digits.
  char out[3] = {};
  PrintByteToHexDigits(0xC5, out);
  EXPECT_STREQ(out, "C5");
}

TEST_F(CurveTest, OutputRangeRescalesTheFirstCurve) {
  SizeFor(PRINT_MODE_GDI_MONO, 0);
  PrintSettings.shadow = 20;
  PrintSettings.highlight = 200;
  PrintApplyOutputRange();
  /* (v - 0) x (200 - 20) / 255 + 20, truncated. */
  EXPECT_EQ(Curve(0)[0], 20);
  // 128 * 180 = 23040, divided by 255 is 90, plus 20 gives 110.
  EXPECT_EQ(Curve(0)[128], 128 * 180 / 255 + 20);
  EXPECT_EQ(Curve(0)[255], 200);
  /* A curve already inside stays as it is. */
  PrintApplyOutputRange();
  // A second rescale that took the curve to span 0 to 255 would turn 200 into 200 * 180 / 255 + 20
  // = 161.
  EXPECT_EQ(Curve(0)[255], 200);
  EXPECT_EQ(Curve(0)[128], 128 * 180 / 255 + 20);
}

// The lowest and highest entries are both 250, so a rescale by the curve's own span would divide
// by zero. The curve is expected at the nearer limit, 200.
TEST_F(CurveTest, FlatCurveOutsideTheRangeIsMovedIntoIt) {
  SizeFor(PRINT_MODE_GDI_MONO, 0);
  LPBYTE c = (LPBYTE)GlobalLock(PrintSettings.curves);
  std::memset(c, 250, 256);
  GlobalUnlock(PrintSettings.curves);
  PrintSettings.shadow = 0;
  PrintSettings.highlight = 200;
  PrintApplyOutputRange();
  for (int i : {0, 100, 255})
    EXPECT_EQ(Curve(0)[i], 200);
}

TEST_F(CurveTest, EditorGetsTheRangeAndGivesItBack) {
  SizeFor(PRINT_MODE_GDI_COLOR, 0);
  // The identity reaches 255, above this highlight, so handing the curves to the editor has to
  // rescale the first one.
  PrintSettings.shadow = 0;
  PrintSettings.highlight = 127;
  PrintCurvesToEditor();
  ASSERT_NE(MapLutSet, (HGLOBAL)0);
  LPBYTE map = (LPBYTE)GlobalLock(MapLutSet);
  EXPECT_EQ(map[255], 127) << "the first curve rescaled";
  EXPECT_EQ(map[256 + 255], 255) << "the others as they are";
  map[10] = 0;
  // 250 lies above the highlight of 127. The edit is kept as it is, and the highlight goes to 255
  // rather than to 250.
  map[20] = 250;
  map[256 + 3] = 99;
  GlobalUnlock(MapLutSet);
  PrintCurvesFromEditor();
  EXPECT_EQ(PrintSettings.highlight, 255) << "an entry above the highlight widens it";
  EXPECT_EQ(Curve(0)[20], 250);
  EXPECT_EQ(Curve(1)[3], 99);

  /* The Printer Calibration dialog's Default: [Default] into the map set. */
  PutIni(Qpd(), "[Default]\n" + PlateKeys("GrayCurve", Half));
  PrintLoadCalibrationCurves(QpdDos().c_str(), TRUE);
  // The set is locked anew through the global handle, because the earlier pointer ended with its
  // unlock. Half gives 100 at entry 200.
  map = (LPBYTE)GlobalLock(MapLutSet);
  EXPECT_EQ(map[200], 100);
  GlobalUnlock(MapLutSet);
  // The map set is a global that the editor calls made, so the test frees it before the next one
  // starts.
  LutFreeMap();
}

} // namespace
