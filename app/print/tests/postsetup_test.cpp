/* The page set-up's texts: black generation, transfer functions and
 * screens by the printer's settings, and where a refused or cancelled send
 * stops them. Ghostscript runs what they make in postfrag_gs_test.cpp. */
#include "corefixture.h"

#include "post.h"
#include "postfragdc.h"

#include <cstring>

namespace {

// Captures the text PostSendPageSetup sends for given settings and compares it with whole expected
// strings. SetUp chooses settings under which the set-up sends nothing, and a test then turns on
// the part it examines, so that Run returns that part alone. Run sends to a capture device that
// can cancel at a chosen send. The settings are globals that carry over from case to case, so a
// table's loop sets what its cases vary.
class PostSetup : public PrintCoreTest {
protected:
  void SetUp() override {
    PrintCoreTest::SetUp();
    PrintFacts.printMode = PRINT_MODE_PS_COLOR;
    PrintSettings.psScreen = 2;
    PrintSettings.psCalibration = 2;
    PrintSettings.psSeparation = 1;
    PostBlackStart = PostBlackGamma = PostUcrFactor = 0;
  }
  void TearDown() override {
    PostBlackStart = PostBlackGamma = PostUcrFactor = 0;
    PostReleaseFragments();
    PrintCoreTest::TearDown();
  }
  void Curves(short count) { SetPlateCurves(count); }
  // The count comes from PrintFacts, so Curves goes first; the other curves stay the identity.
  void Darken(short index) { SetPlateCurves(PrintFacts.curveCount, index, Half); }
  static BYTE Half(int i) { return (BYTE)(i / 2); }
  /* Everything the set-up sends, with its result. */
  std::string Run(BOOL colour, short *result = nullptr, int cancelAt = 0, size_t *sends = nullptr) {
    CaptureDevice *dev;
    HDC dc = CaptureDC(&dev);
    dev->cancelAt = cancelAt;
    short r = PostSendPageSetup(dc, colour);
    // Without a result pointer, a return other than 0 fails the test here.
    if (result)
      *result = r;
    else
      EXPECT_EQ(r, 0);
    if (sends)
      *sends = dev->sends.size();
    std::string all = dev->All();
    DeleteDC(dc);
    return all;
  }
};

/* The curve lines of a curve whose entry i is i / 2. */
std::string HalfCurveLines() {
  // Eight lines of 32 entries: 64 digits and a line end make 66 characters, and entry 255 is 7F.
  std::string s;
  char hex[3] = {};
  for (int i = 0; i < 256; i++) {
    PrintByteToHexDigits((BYTE)(i / 2), hex);
    s += hex;
    if (i % 32 == 31)
      s += "\r\n";
  }
  return s;
}

// Input 0 to 1 becomes an index, and exch puts the string below it as get needs. With the half
// curve, 0.5 gives index 128, entry 64 and 64 / 255, about 0.25.
const char kLookup[] = "{255 mul round cvi %s exch get 255 div}\r\n";
std::string Lookup(const char *name) {
  char s[80];
  snprintf(s, sizeof s, kLookup, name);
  return s;
}

// The meaning of a curve's index depends on the count: 2 is green in a set of 4 and the magenta
// plate in a set of 5. Colour pages get four procedures, the last from the gray curve 0 of a set
// of 4 or the black curve 4 of a set of 5; {} stands for an unchanged curve, which gets no
// definition.
TEST_F(PostSetup, TransferFunctionsDefineOnlyTheCurvesThatChange) {
  const std::string curve = HalfCurveLines();
  const struct {
    const char *what;
    BOOL colour;
    short count, darken; /* darken -1: every curve the identity */
    short cmykFourPages, plate;
    std::string expected;
  } cases[] = {
      {"gray identity", FALSE, 1, -1, 0, 0, "{}\r\nsettransfer\r\n"},
      {"gray curve", FALSE, 1, 0, 0, 0,
       "/graycurve <\r\n" + curve + "> def\r\n" + Lookup("graycurve") + "settransfer\r\n"},
      {"count 5, black only", TRUE, 5, 4, 0, 0,
       "/blackcurve <\r\n" + curve + "> def\r\n{}\r\n{}\r\n{}\r\n" + Lookup("blackcurve") + "setcolortransfer\r\n"},
      {"count 5, identity", TRUE, 5, -1, 0, 0, "{}\r\n{}\r\n{}\r\n{}\r\nsetcolortransfer\r\n"},
      {"count 4, green", TRUE, 4, 2, 0, 0,
       "/greencurve <\r\n" + curve + "> def\r\n{}\r\n" + Lookup("greencurve") + "{}\r\n{}\r\nsetcolortransfer\r\n"},
      {"count 4, gray", TRUE, 4, 0, 0, 0,
       "/graycurve <\r\n" + curve + "> def\r\n{}\r\n{}\r\n{}\r\n" + Lookup("graycurve") + "setcolortransfer\r\n"},
      {"count 5, cyan", TRUE, 5, 1, 0, 0,
       "/cyancurve <\r\n" + curve + "> def\r\n" + Lookup("cyancurve") + "{}\r\n{}\r\n{}\r\nsetcolortransfer\r\n"},
      {"four pages, magenta plate", FALSE, 5, 2, 1, PRINT_PLATE_M,
       "/graycurve <\r\n" + curve + "> def\r\n" + Lookup("graycurve") + "settransfer\r\n"},
      {"four pages, cyan plate", FALSE, 5, 2, 1, PRINT_PLATE_C, "{}\r\nsettransfer\r\n"},
      /* Four procedures for setcolortransfer, even from a gray curve set. */
      {"colour, count 1", TRUE, 1, -1, 0, 0, "{}\r\n{}\r\n{}\r\n{}\r\nsetcolortransfer\r\n"},
  };
  PrintSettings.psCalibration = 0;
  for (const auto &c : cases) {
    // Curves starts each case from identity curves, so an earlier Darken has no effect.
    Curves(c.count);
    if (c.darken >= 0)
      Darken(c.darken);
    PrintLayout.cmykFourPages = c.cmykFourPages;
    PrintJob.plate = c.plate;
    EXPECT_EQ(Run(c.colour), c.expected) << c.what;
  }
}

// Start 40 and gamma 50: an input of 0.7 gives (0.7 - 0.4) / 0.6 = 0.5, raised to 100 / 50 = 2, so
// black is 0.25. A gamma of 100 needs no exponent, 0 or less makes no black, and a start of 100
// leaves black at full density alone.
TEST_F(PostSetup, BlackGenerationFollowsTheThreePercentages) {
  const struct {
    short s, g, u;
    std::string expected;
  } cases[] = {
      {0, 0, 0, "/ucrfactor 0 100 div def\r\n{pop 0.0}\r\n"},
      {100, 50, 20, "/ucrfactor 20 100 div def\r\n{1.0 lt {0.0} {1.0} ifelse}\r\n"},
      {40, 50, 0,
       "/startdens 40 100 div def\r\n/igamma 100 50 div def\r\n/ucrfactor 0 100 div def\r\n"
       "{dup startdens le {pop 0.0} {startdens sub 1.0 startdens sub div\r\nigamma exp} ifelse} bind\r\n"},
      {40, 100, 0,
       "/startdens 40 100 div def\r\n/ucrfactor 0 100 div def\r\n"
       "{dup startdens le {pop 0.0} {startdens sub 1.0 startdens sub div\r\n} ifelse} bind\r\n"},
      {40, -3, 10, "/ucrfactor 10 100 div def\r\n{pop 0.0}\r\n"},
  };
  // Undercolour removal runs the black generation again and multiplies by the factor: 20 removes
  // 0.2 at full black.
  const std::string tail =
      "setblackgeneration\r\n{currentblackgeneration exec ucrfactor mul} bind\r\nsetundercolorremoval\r\n";
  PrintSettings.psSeparation = 0;
  for (const auto &c : cases) {
    PostBlackStart = c.s, PostBlackGamma = c.g, PostUcrFactor = c.u;
    EXPECT_EQ(Run(TRUE), c.expected + tail) << c.s << " " << c.g << " " << c.u;
  }
  EXPECT_EQ(Run(FALSE), "") << "gray pages have no black generation";
  PrintSettings.psSeparation = 1;
  EXPECT_EQ(Run(TRUE), "") << "the program separates";
}

TEST_F(PostSetup, ScreensWriteTenthsWithTheirSign) {
  LPSTR round = PostGetFragment(5), diamond = PostGetFragment(7);
  ASSERT_TRUE(round && diamond);
  // The first two bytes of a fragment are not part of the text sent.
  const std::string roundText = round + 2, diamondText = diamond + 2;
  const std::string accurate = "<<\r\n/HalftoneType 1\r\n/Frequency 53.0\r\n/Angle -45.5\r\n/SpotFunction\r\n" +
                               roundText + "/AccurateScreens true\r\n>>\r\nsethalftone\r\n";
  const struct {
    const char *what;
    BOOL colour;
    short shape, level, accurateScreen, cmykFourPages, plate;
    std::string expected;
  } cases[] = {
      {"gray, dispersed is round", FALSE, PRINT_SHAPE_DISPERSED, 0, 0, 0, 0,
       "53.0 -45.5\r\n" + roundText + "setscreen\r\n"},
      {"gray, diamond", FALSE, PRINT_SHAPE_DIAMOND, 0, 0, 0, 0, "53.0 -45.5\r\n" + diamondText + "setscreen\r\n"},
      {"level 1 ignores accurate", FALSE, PRINT_SHAPE_ROUND, 0, 1, 0, 0,
       "53.0 -45.5\r\n" + roundText + "setscreen\r\n"},
      {"level 2 gray, accurate", FALSE, PRINT_SHAPE_ROUND, 1, 1, 0, 0, accurate},
      {"colour", TRUE, PRINT_SHAPE_NONE, 1, 1, 0, 0,
       "60.0 15.0\r\n" + roundText + "0.5 -0.5\r\n" + roundText + "120.0 0.0\r\n" + roundText + "53.0 -45.5\r\n" +
           roundText + "setcolorscreen\r\n"},
      {"four pages, yellow plate", FALSE, PRINT_SHAPE_ROUND, 0, 0, 1, PRINT_PLATE_Y,
       "120.0 0.0\r\n" + roundText + "setscreen\r\n"},
  };
  PrintSettings.psScreen = 0;
  PrintScreensRec &s = PrintSettings.screens;
  // Tenths: -455 is written -45.5, and -5 must keep its sign as -0.5 though its whole part is 0.
  // Gray pages use the last entry, a four-page plate its own.
  const short freq[4] = {600, 5, 1200, 530}, angle[4] = {150, -5, 0, -455};
  for (int p = 0; p < 4; p++)
    s.freq[p] = freq[p], s.angle[p] = angle[p];
  for (const auto &c : cases) {
    s.shape = c.shape;
    PrintSettings.psLevel = c.level;
    PrintSettings.psAccurateScreen = c.accurateScreen;
    PrintLayout.cmykFourPages = c.cmykFourPages;
    PrintJob.plate = c.plate;
    EXPECT_EQ(Run(c.colour), c.expected) << c.what;
  }
  const struct {
    short shape, fragment;
  } spots[] = {{0, 5}, {1, 5}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 9}, {8, 10}};
  PrintSettings.psLevel = 0;
  PrintLayout.cmykFourPages = 0;
  for (const auto &t : spots) {
    s.shape = t.shape;
    EXPECT_EQ(Run(FALSE), "53.0 -45.5\r\n" + std::string(PostGetFragment(t.fragment) + 2) + "setscreen\r\n")
        << t.shape;
  }
}

TEST_F(PostSetup, ACancelWhileCurvesAreSentStopsAfterThatLine) {
  PrintSettings.psCalibration = 0;
  Curves(1);
  Darken(0);
  // With screens on too, their absence from the text shows that nothing follows the cancelled
  // curve.
  PrintSettings.psScreen = 0;
  /* Sends: the header, then the curve's lines; Cancel during line 3. */
  short r;
  size_t sends;
  std::string all = Run(FALSE, &r, 4, &sends);
  EXPECT_EQ(r, -10);
  EXPECT_EQ(sends, 4u);
  // Three lines of 66 characters: the send during which Cancel comes still delivers its text.
  EXPECT_EQ(all, "/graycurve <\r\n" + HalfCurveLines().substr(0, 3 * 66));
  EXPECT_EQ(PostSendText((HDC)0, PostGetFragment(14)), -10) << "every later send is cancelled";
  // Left set, the flag would cancel sends of later tests too.
  PrintJob.abort = FALSE;
}

} // namespace
