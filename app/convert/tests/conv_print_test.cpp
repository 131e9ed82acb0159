/* The print path's engines: with calibration off and the default ink
 * tables the gray engine thresholds as Convert To's does; white and black
 * give full and empty planes; the transfer curves are applied. */
#include "convfixture.h"

#include "cms.h"
#include "print.h"

namespace {

// Runs the print engines on small documents and reads the one-bit planes they produce. The engines
// take their settings from the globals PrintJob, PrintLayout, PrintSettings and PrintFacts, so
// SetUp clears the job and layout records and TearDown also frees the calibration curves, which
// keeps one test's settings out of the next. Plane finds the buffer that holds a given plane, and
// Save then gives its pixels as 0 or 1.
class PrintEngines : public ConvTest {
protected:
  void SetUp() override {
    ConvTest::SetUp();
    PrintJob = PrintJobRec{};
    PrintLayout = PrintLayoutRec{};
  }
  void TearDown() override {
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    // The handle and the count are cleared together, so no later test can find a count that
    // belongs to freed memory.
    PrintSettings.curves = 0;
    PrintFacts.curveCount = 0;
    PrintJob = PrintJobRec{};
    PrintLayout = PrintLayoutRec{};
    ConvTest::TearDown();
  }
  static short Plane(short doc, int k) {
    LPDOCRECORD d = DocLock(doc);
    // A black-and-white result has its only plane in the image, whatever k is; a colour result
    // keeps its three in attached buffers 3 to 5. A failed lock gives 0.
    short id = !d ? 0 : d->type == DOC_BW ? d->image : k == 0 ? d->attachedBuffer3 : k == 1 ? d->attachedBuffer4
                                                                                      : d->attachedBuffer5;
    if (d)
      DocUnlock(doc);
    return id;
  }
};

TEST_F(PrintEngines, GrayEqualsConvertToAtTheSameSize) {
  Pnm gray = Smooth(70, 40, true);
  short doc = Doc(gray, DOC_GRAY);
  for (short order : {0, 3, 4}) {
    // The target has the source's own size, so both engines threshold the same pixels and must
    // agree bit for bit.
    short print = DitherGrayToBwForPrint(doc, 70, 40, 72, 72, order);
    ASSERT_GT(print, 0);
    EXPECT_EQ(BufGetInfo(Plane(print, 0), 4), 2) << "rows aligned to 2 bytes";
    EXPECT_EQ(Save(Plane(print, 0)).px, Save(Image(DitherGrayToBwOrdered(doc, order))).px) << order;
  }
}

TEST_F(PrintEngines, WhiteAndBlackPlanes) {
  for (BYTE v : {0, 255}) {
    short rgb = Doc(Solid(33, 17, 3, v), DOC_RGB), gray = Doc(Solid(33, 17, 1, v), DOC_GRAY);
    const short colour[] = {DitherRgbTo8ColorForPrint(rgb, 50, 20, 100, 100, 3),
                            DitherRgbTo8ColorForPrint(rgb, 20, 30, 100, 100, 0),
                            DitherRgbTo8ColorDiffused(rgb, 50, 20, MAKELONG(100, 100))};
    for (short r : colour) {
      ASSERT_GT(r, 0);
      for (int k = 0; k < 3; k++)
        for (BYTE p : Save(Plane(r, k)).px)
          ASSERT_EQ(p, v ? 1 : 0) << "plane " << k;
    }
    const short bw[] = {DitherGrayToBwForPrint(gray, 50, 20, 100, 100, 3),
                        DitherGrayToBwDiffusedForPrint(gray, 50, 20, MAKELONG(100, 100))};
    for (short r : bw) {
      ASSERT_GT(r, 0);
      for (BYTE p : Save(Plane(r, 0)).px)
        ASSERT_EQ(p, v ? 1 : 0);
    }
  }
  // Enlarging flat white from 10 to 25 pixels must not darken the edges, as it would if samples
  // from outside the image counted as black.
  short big = ResampleRgbToSize(Doc(Solid(10, 10, 3, 255), DOC_RGB), 25, 25, MAKELONG(300, 300));
  ASSERT_GT(big, 0);
  for (BYTE p : Save(Image(big)).px)
    ASSERT_EQ(p, 255);
}

TEST_F(PrintEngines, DiffusionKeepsTheBlockMeans) {
  Pnm gray = Smooth(128, 128, true);
  Pnm bw = Save(Plane(DitherGrayToBwDiffusedForPrint(Doc(gray, DOC_GRAY), 128, 128, MAKELONG(72, 72)), 0));
  for (BYTE &p : bw.px)
    p = p ? 255 : 0;
  EXPECT_LE(BlockMeans(bw, gray), 8);
}

TEST_F(PrintEngines, CalibrationCurvesApply) {
  /* An overall curve that inverts: the gray engine then prints the
   * negative; a separation plate takes its own curve. */
  PrintSettings.curves = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5 * 256);
  // The block holds five curves of 256 bytes: the overall one first, then those of the plates.
  // Only the first two are filled below; the others stay zero.
  PrintFacts.curveCount = 5;
  LPBYTE c = static_cast<LPBYTE>(GlobalLock(PrintSettings.curves));
  for (int v = 0; v < 256; v++) {
    c[v] = (BYTE)(255 - v);
    c[256 + v] = (BYTE)v;
  }
  GlobalUnlock(PrintSettings.curves);
  PrintJob.calibrate = TRUE;
  // Gray 20 becomes 235 through the inverting curve, so every pixel turns from black to white.
  short dark = Doc(Solid(8, 8, 1, 20), DOC_GRAY);
  for (BYTE p : Save(Plane(DitherGrayToBwForPrint(dark, 8, 8, 72, 72, 0), 0)).px)
    ASSERT_EQ(p, 1) << "inverted by the overall curve";
  // With separate plates the engine takes the curve at offset 256 instead. That one is the
  // identity, so 20 stays 20 and prints as 0.
  PrintLayout.cmykFourPages = 1;
  PrintJob.plate = 0;
  for (BYTE p : Save(Plane(DitherGrayToBwForPrint(dark, 8, 8, 72, 72, 0), 0)).px)
    ASSERT_EQ(p, 0) << "plate 1's own curve";
}

} // namespace
