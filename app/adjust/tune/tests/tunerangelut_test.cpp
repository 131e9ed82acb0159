/* The automatic level tables: each mode on RGB and grayscale images, the
 * histogram's range read from the master whatever channel a dialog left,
 * a gamma of 0 or less giving the identity, a grayscale image's one
 * table. */
#include "tuneengfixture.h"

#include <cmath>

namespace {

// Checks the tables LutBuildFromGammaLevels leaves in WorkLut for each automatic mode. Prepare
// must come first: it makes an image of known range, counts its histogram and allocates the
// tables. After the builder has run, Table copies one table out, and Curve and Composed work out
// the expected one from LutBuildGamma and LutBuildLevels. The histogram, the tables and
// TuneChannel are program-wide, so TearDown releases or resets them.
class AutoLevels : public TuneEngTest {
protected:
  void TearDown() override {
    LutFreeWork();
    HistFree();
    TuneChannel = 0;
    TuneEngTest::TearDown();
  }
  /* An image whose values span lo..hi in every channel, its histogram
   * computed and the working tables allocated. */
  void Prepare(short type, int lo, int hi) {
    const int b = Bytes(type);
    std::vector<BYTE> px((size_t)16 * 4 * b);
    for (size_t i = 0; i < px.size(); i++)
      px[i] = (BYTE)(lo + (int)(i * 37 % (size_t)(hi - lo + 1)));
    // The formula above need not reach both ends with so few bytes, so the extremes are set by
    // hand. In RGB they fall in different channels, but the master sums the channels and so spans
    // lo..hi.
    px[0] = (BYTE)lo;
    px[1 % px.size()] = (BYTE)hi;
    short doc = MakeDoc(type, 16, 4, px);
    Activate(doc);
    TuneContext = WholeContext(doc);
    ASSERT_EQ(HistCompute(&TuneContext), 0);
    ASSERT_EQ(LutAllocWork(type == DOC_GRAY), 1);
  }
  static std::vector<BYTE> Table(int k) {
    LPBYTE t = (LPBYTE)GlobalLock(WorkLut);
    std::vector<BYTE> v(t + 256 * k, t + 256 * (k + 1));
    GlobalUnlock(WorkLut);
    return v;
  }
  static std::vector<BYTE> Curve(double exponent, int lo, int hi) {
    BYTE g[256], out[256];
    LutBuildGamma(exponent, g);
    LutBuildLevels((BYTE)lo, (BYTE)hi, 0, 255, g, out);
    return std::vector<BYTE>(out, out + 256);
  }
  static std::vector<BYTE> Composed(const std::vector<BYTE> &channel, const std::vector<BYTE> &master) {
    std::vector<BYTE> v(256);
    // The channel table is applied first and the master to its result.
    for (int i = 0; i < 256; i++)
      v[i] = master[channel[i]];
    return v;
  }
};

TEST_F(AutoLevels, TheImagesRangeStretchesTheMasterOnly) {
  Prepare(DOC_RGB, 20, 230);
  TuneChannel = 3;
  // Gamma is in hundredths, so 100 is an exponent of 1.0.
  const short gamma[3] = {100, 100, 100};
  const BYTE hi[3] = {255, 255, 255}, lo[3] = {0, 0, 0};
  LutBuildFromGammaLevels(TUNE_AUTO_RANGE, gamma, hi, lo);
  const std::vector<BYTE> master = Table(3);
  EXPECT_EQ(master, Curve(1.0, 20, 230)) << "the master's range, not blue's";
  EXPECT_EQ(master[20], 0);
  EXPECT_EQ(master[230], 255);
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(Table(k), master) << "identity channels with the master folded in";
}

TEST_F(AutoLevels, GammaAndLevelsPerChannel) {
  Prepare(DOC_RGB, 0, 255);
  const short gamma[3] = {200, 50, 0};
  const BYTE hi[3] = {240, 200, 255}, lo[3] = {10, 30, 0};
  struct Case {
    short mode;
    bool gamma, levels;
  } cases[] = {{TUNE_AUTO_LEVELS, false, true}, {TUNE_AUTO_GAMMA, true, false},
               {TUNE_AUTO_GAMMA_RANGE, true, false}, {TUNE_AUTO_GAMMA_LEVELS, true, true}};
  for (const Case &c : cases) {
    LutAllocWork(FALSE);
    LutBuildFromGammaLevels(c.mode, gamma, hi, lo);
    // The image spans 0..255, so the master stays the identity even in the mode that uses the
    // range.
    const std::vector<BYTE> master = Curve(1.0, 0, 255);
    EXPECT_EQ(Table(3), master) << c.mode;
    for (int k = 0; k < 3; k++) {
      // The exponent is the reciprocal: 200 gives 0.5, 50 gives 2.0, and 0 is kept out of the
      // division.
      const double exponent = c.gamma && gamma[k] > 0 ? 100.0 / gamma[k] : 1.0;
      EXPECT_EQ(Table(k), Composed(Curve(exponent, c.levels ? lo[k] : 0, c.levels ? hi[k] : 255), master))
          << "mode " << c.mode << " channel " << k;
    }
  }
  LutAllocWork(FALSE);
  LutBuildFromGammaLevels(TUNE_AUTO_GAMMA_LEVELS, gamma, hi, lo);
  const std::vector<BYTE> red = Table(0);
  EXPECT_EQ(red[10], 0);
  EXPECT_EQ(red[240], 255);
  EXPECT_EQ(red[125], Curve(0.5, 10, 240)[125]) << "square-rooted, then stretched";
  EXPECT_EQ(Table(2), Curve(1.0, 0, 255)) << "a gamma of 0 is the identity";
}

TEST_F(AutoLevels, AGrayImageGetsItsOneTable) {
  Prepare(DOC_GRAY, 40, 200);
  TuneChannel = 3;
  const short gamma[3] = {50, 0, 0};
  const BYTE hi[3] = {255, 255, 255}, lo[3] = {0, 0, 0};
  LutBuildFromGammaLevels(TUNE_AUTO_GAMMA_RANGE, gamma, hi, lo);
  // A gray image has no separate master, so its range and its gamma meet in table 0.
  EXPECT_EQ(Table(0), Curve(2.0, 40, 200));
  const short negative[3] = {-100, 0, 0};
  LutBuildFromGammaLevels(TUNE_AUTO_GAMMA, negative, hi, lo);
  // This mode leaves the image's range 40..200 unused, hence 0..255.
  EXPECT_EQ(Table(0), Curve(1.0, 0, 255));
}

} // namespace
