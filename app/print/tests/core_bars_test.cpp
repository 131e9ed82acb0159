/* The calibration bars: the gray bar's ten steps left to right, the step
 * bar's ten steps top to bottom and the patch bar's eleven patches, in
 * RGB and as plates documents, with Negative and CMYK four pages; each
 * maker's progress meter, which Esc stops. */
#include "corefixture.h"

#include "docfixture.h"
#include "doc.h"
#include "statusfixture.h"
#include "storefixture.h"

#include <vector>

namespace {

// Step i is i * 255 / 10 with the fraction dropped: step 3 is 765 / 10 = 76. The last step is
// therefore 229, not 255.
const BYTE kUp[10] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
// The complement of kUp entry by entry, 255 - kUp[i], and not kUp read backwards: step 1 is 255 -
// 25 = 230, where the reversed table would give 204.
const BYTE kDown[10] = {255, 230, 204, 179, 153, 128, 102, 77, 51, 26};

// Runs the makers against a document table of its own. A test passes every bar it makes through
// Keep, and TearDown closes them.
class PrintBars : public PrintCoreTest {
protected:
  void SetUp() override {
    PrintCoreTest::SetUp();
    docs_ = std::make_unique<TestDocs>();
    // Quiet makers read no Esc, so a key message left in the queue cannot end a bar in these
    // tests.
    PrintBarsQuiet(TRUE);
  }
  void TearDown() override {
    PrintBarsQuiet(FALSE);
    // The bars must be closed while docs_ still exists, and docs_ must go before the base fixture
    // is torn down.
    for (short d : made_)
      DocClose(d);
    docs_.reset();
    PrintCoreTest::TearDown();
  }
  // Records a bar for TearDown and hands it on. A maker's error code is zero or negative; it fails
  // the test but is not recorded, so that TearDown does not try to close it.
  short Keep(short doc) {
    EXPECT_GT(doc, 0);
    if (doc > 0)
      made_.push_back(doc);
    return doc;
  }
  /* The bytes of pixel (x, y) of a buffer. */
  static std::vector<BYTE> Pixel(short buffer, short x, short y) {
    short w = 0, h = 0, b = 0;
    BufGetSize(buffer, &w, &h, &b);
    ROWCURSOR c{};
    EXPECT_EQ(BufOpenRows(buffer, 0, BUF_READ, -1, &c), 1);
    LPBYTE row = BufSeekRow(&c, y);
    // b is the width of a pixel in bytes, so the result has one value for a gray image or a plate
    // and three for RGB. The bytes are copied out because the row belongs to the cursor, which is
    // closed next.
    std::vector<BYTE> v(row + x * b, row + (x + 1) * b);
    BufCloseRows(&c);
    return v;
  }
  /* The four plate values of a plates document at (x, y). */
  static std::vector<BYTE> Plates(short doc, short x, short y) {
    // The order is cyan, magenta, yellow, black, as the patch table below shows: the yellow patch
    // has its 255 at index 2. A plate has one byte a pixel, hence the [0].
    std::vector<BYTE> v;
    for (short k = 0; k < 4; k++)
      v.push_back(Pixel(PrintPlateBuffer(doc, k), x, y)[0]);
    return v;
  }
  std::unique_ptr<TestDocs> docs_;
  std::vector<short> made_;
};

// Width 600 divides into ten equal steps of 60 columns; width 37 does not, so it checks how the
// maker spreads the remainder. Row 5 is the last of the six, which shows that the bar is filled to
// the bottom.
TEST_F(PrintBars, GrayBarStepsLeftToRight) {
  for (short negative : {0, 1})
    for (BOOL color : {FALSE, TRUE})
      for (short width : {600, 37}) {
        PrintLayout.negative = negative;
        short doc = Keep(PrintMakeGrayBar(width, 6, 100, color));
        const short image = PrintPlateBuffer(doc, -1);
        EXPECT_EQ(BufGetInfo(image, 0), color ? 24 : 8);
        for (short x = 0; x < width; x++) {
          // The step is found by multiplying before dividing. At width 37, column 3 gives 30 / 37
          // = 0 and column 4 gives 40 / 37 = 1, so step 0 is four columns wide; the last column
          // gives 360 / 37 = 9 and stays inside the table.
          const BYTE want = (negative ? kDown : kUp)[x * 10 / width];
          for (BYTE v : Pixel(image, x, 5))
            ASSERT_EQ(v, want) << "x " << x << " of " << width << (negative ? " negative" : "");
        }
      }
}

// An RGB bar descends exactly when Negative is on, and CMYK four pages does not matter to it. A
// plates bar holds ink instead of light, so it descends when the two settings are equal and
// ascends when they differ.
TEST_F(PrintBars, StepBarDirectionByNegativeTypeAndFourPages) {
  const struct {
    short negative, cmyk, type;
    bool descends;
  } cases[] = {
      {0, 0, DOC_RGB, false}, {1, 0, DOC_RGB, true},   {0, 1, DOC_RGB, false}, {1, 1, DOC_RGB, true},
      {0, 0, DOC_CMYK, true}, {1, 0, DOC_CMYK, false}, {0, 1, DOC_CMYK, false}, {1, 1, DOC_CMYK, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "negative " << c.negative << " cmyk " << c.cmyk << " type " << c.type);
    PrintLayout.negative = c.negative;
    PrintLayout.cmykFourPages = c.cmyk;
    // 205 rows give ten steps of 20 and leave 5 over, which the maker drops.
    short doc = Keep(PrintMakeStepBar(4, 205, 100, c.type));
    for (short i = 0; i < 10; i++) {
      // The last row of step i, 19 for the first and 199 for the last. A step boundary that is one
      // row too early shows up here.
      const short y = (short)(i * 20 + 19);
      const BYTE want = (c.descends ? kDown : kUp)[i];
      if (c.type == DOC_RGB) {
        EXPECT_EQ(BufGetInfo(PrintPlateBuffer(doc, -1), 2), 200) << "height cut to a multiple of 10";
        EXPECT_EQ(Pixel(PrintPlateBuffer(doc, -1), 3, y), (std::vector<BYTE>{want, want, want}));
      } else {
        EXPECT_EQ(PrintPlateBuffer(doc, -1), 0) << "a plates document has no image";
        // Cyan, magenta and yellow carry the step; black is the same over the whole bar, 0 when it
        // descends and 255 when it ascends.
        EXPECT_EQ(Plates(doc, 3, y), (std::vector<BYTE>{want, want, want, (BYTE)(c.descends ? 0 : 255)}));
      }
    }
  }
}

TEST_F(PrintBars, PatchBarColoursAndComplements) {
  const std::vector<std::vector<BYTE>> rgb = {{255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {0, 0, 255},
                                              {0, 255, 0},   {255, 0, 0},   {0, 0, 0},     {255, 255, 128},
                                              {255, 128, 255}, {128, 255, 255}, {128, 128, 128}};
  // The same eleven patches as ink. The half-strength ones are 128 in both tables, so this table
  // is not the computed complement of the RGB one, which would give 127. Black and gray use the
  // black plate alone.
  const std::vector<std::vector<BYTE>> plates = {
      {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0},   {255, 255, 0, 0}, {255, 0, 255, 0}, {0, 255, 255, 0},
      {0, 0, 0, 255}, {0, 0, 128, 0}, {0, 128, 0, 0},   {128, 0, 0, 0},   {0, 0, 0, 128}};
  auto complement = [](std::vector<BYTE> v) {
    for (BYTE &b : v)
      b = (BYTE)(255 - b);
    return v;
  };
  // RGB patches are complemented by Negative whatever the four-page setting. Plates are
  // complemented when just one of the two settings is on; with both on, the two complements
  // cancel.
  const struct {
    short negative, cmyk, type;
    bool complemented;
  } cases[] = {{0, 0, DOC_RGB, false}, {1, 0, DOC_RGB, true},   {1, 1, DOC_RGB, true},  {0, 0, DOC_CMYK, false},
               {1, 0, DOC_CMYK, true}, {0, 1, DOC_CMYK, true}, {1, 1, DOC_CMYK, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "negative " << c.negative << " cmyk " << c.cmyk << " type " << c.type);
    PrintLayout.negative = c.negative;
    PrintLayout.cmykFourPages = c.cmyk;
    short doc = Keep(PrintMakePatchBar(3, 110, 100, c.type));
    for (short i = 0; i < PRINT_PATCHES; i++) {
      // 110 rows make eleven patches of 10 rows, and this is a row inside patch i: 5, 15, up to
      // 105.
      const short y = (short)(i * 10 + 5);
      if (c.type == DOC_RGB)
        EXPECT_EQ(Pixel(PrintPlateBuffer(doc, -1), 1, y), c.complemented ? complement(rgb[i]) : rgb[i]) << i;
      else
        EXPECT_EQ(Plates(doc, 1, y), c.complemented ? complement(plates[i]) : plates[i]) << i;
    }
  }
  EXPECT_EQ(complement(rgb[10])[0], 127) << "128 becomes 127";
}

// Each call has one thing wrong: no width, 9 rows for ten steps, 10 rows for eleven patches, and a
// document type that is neither RGB nor CMYK.
TEST_F(PrintBars, BadSizesAreRefused) {
  EXPECT_LT(PrintMakeGrayBar(0, 5, 100, FALSE), 0);
  EXPECT_LT(PrintMakeStepBar(5, 9, 100, DOC_RGB), 0) << "less than one row a step";
  EXPECT_LT(PrintMakePatchBar(5, 10, 100, DOC_CMYK), 0);
  EXPECT_LT(PrintMakeStepBar(5, 50, 100, DOC_GRAY), 0);
}

/* The makers over a status bar: each steps its meter once a step or
 * patch; Esc waiting in the queue ends the maker at its first step with
 * -10 and no document left; with the preview's quiet meter the same Esc
 * is not read. */
class BarMeterTest : public StatusBarTest {
protected:
  void SetUp() override {
    StatusBarTest::SetUp();
    ASSERT_EQ(DocInitTable(), 1);
    // The layout is a global record, so a Negative or four-page setting from an earlier test would
    // otherwise reach these bars.
    PrintLayout = PrintLayoutRec{};
  }
  void TearDown() override {
    PrintBarsQuiet(FALSE);
    StatusBarTest::TearDown();
  }
  static void Escape() { PostMessage(AppFrameWindow, WM_KEYDOWN, VK_ESCAPE, 0); }
  // Takes the key message out of the queue as well as reporting it, so that the next case does not
  // start with an Esc already waiting.
  static bool EscWaiting() {
    MSG m;
    return PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_NOYIELD) && m.wParam == VK_ESCAPE;
  }
};

// Every maker runs three times: undisturbed, with Esc waiting, and quiet with Esc waiting. The
// order matters, since the first run needs an empty queue and the second uses up its own Esc.
TEST_F(BarMeterTest, EachMakerStepsItsMeterAndEscStopsIt) {
  const struct {
    const char *what;
    std::function<short()> make;
    LONG steps;
  } cases[] = {
      {"gray bar", [] { return PrintMakeGrayBar(100, 20, 100, FALSE); }, 10},
      {"colour gray bar", [] { return PrintMakeGrayBar(100, 20, 100, TRUE); }, 10},
      {"step bar", [] { return PrintMakeStepBar(20, 100, 100, DOC_RGB); }, 10},
      {"step bar plates", [] { return PrintMakeStepBar(20, 100, 100, DOC_CMYK); }, 10},
      {"patch bar", [] { return PrintMakePatchBar(20, 110, 100, DOC_RGB); }, PRINT_PATCHES},
      {"patch bar plates", [] { return PrintMakePatchBar(20, 110, 100, DOC_CMYK); }, PRINT_PATCHES},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Counted before any bar exists; the first bar is closed before the stopped run, so an equal
    // count afterwards means that the stopped maker left no document.
    const size_t docs = DocIds().size();
    short doc = c.make();
    ASSERT_GT(doc, 0);
    EXPECT_EQ(ProgressPosMirror, c.steps) << "one step a step or patch";
    EXPECT_EQ(StatusState->progress.nesting, 0) << "the meter ended";
    DocClose(doc);

    Escape();
    EXPECT_EQ(c.make(), -10);
    // The position is 1 and not 0: the meter moves on before the waiting Esc ends the maker.
    EXPECT_EQ(ProgressPosMirror, 1) << "stopped at the first step";
    EXPECT_EQ(DocIds().size(), docs) << "nothing is left of the bar";
    EXPECT_EQ(StatusState->progress.nesting, 0);

    PrintBarsQuiet(TRUE);
    Escape();
    doc = c.make();
    EXPECT_GT(doc, 0) << "a quiet maker reads no Esc";
    EXPECT_TRUE(EscWaiting());
    DocClose(doc);
    // The next case checks the meter again, so quiet must not carry over.
    PrintBarsQuiet(FALSE);
  }
}

} // namespace
