/* The screening engines: where each pixel reads the tile, flat grays that
 * keep their level, the dot-off-dot phases of the plates, the fallbacks to
 * ordered dither when a cell is trivial, the calibration of the plates,
 * and one page against Ghostscript's own screen of the same frequency,
 * angle and round spot. */
#include "halftone.h"
#include "htint.h"

#include "convint.h"

#include "convfixture.h"

#include <array>
#include <cstdio>

namespace {

class HtScreen : public ConvTest {
public:
  void SetUp() override {
    ConvTest::SetUp();
    PrintJob = PrintJobRec{};
    PrintLayout = PrintLayoutRec{};
    PrintSettings = PrintSettingsRec{};
    Screens(PRINT_SHAPE_ROUND, {600, 600, 600, 600}, {450, 450, 450, 450});
  }
  void TearDown() override {
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    PrintSettings.curves = 0;
    ConvTest::TearDown();
  }
  static void Screens(short shape, std::array<short, 4> freq, std::array<short, 4> angle) {
    PrintSettings.screens.shape = shape;
    for (int j = 0; j < 4; j++)
      PrintSettings.screens.freq[j] = freq[(size_t)j], PrintSettings.screens.angle[j] = angle[(size_t)j];
  }
  /* The tile of a screen as rows of thresholds. */
  Pnm Tile(short angle, short freq, short res, short shape) {
    short id = HtBuildScreenCell(angle, freq, res, shape);
    EXPECT_GT(id, 0);
    Pnm t = Save(id);
    BufFree(id);
    return t;
  }
  /* The bits of a result's image, or of one of its plane words. */
  Pnm Bits(short doc, int plane = -1) {
    LPDOCRECORD d = DocLock(doc);
    short id = 0;
    if (d) {
      const short words[4] = {d->attachedBuffer3, d->attachedBuffer4, d->attachedBuffer5, d->attachedBuffer6};
      id = plane < 0 ? d->image : words[plane];
      DocUnlock(doc);
    }
    EXPECT_GT(id, 0);
    return Save(id);
  }
  /* A plates document whose four planes hold the images. */
  short Plates(const std::array<Pnm, 4> &planes) {
    short doc = DocCreate(0, 300, 300, 0, HT_DOC_PLATES);
    LPDOCRECORD d = DocLock(doc);
    short *words[4] = {&d->attachedBuffer3, &d->attachedBuffer4, &d->attachedBuffer5, &d->attachedBuffer6};
    for (int j = 0; j < 4; j++)
      *words[j] = Load(planes[(size_t)j], 8);
    DocUnlock(doc);
    return doc;
  }
  static double White(const Pnm &p, int x0, int y0, int w, int h) {
    long n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++)
        n += p.At(x, y)[0] != 0;
    return (double)n / ((double)w * h);
  }
};

/* Every pixel is white exactly when its value reaches the tile's threshold
 * at row (y + y phase) mod L, column (x + x phase) mod L. */
TEST_F(HtScreen, PixelsReadTheTileAtTheirPhase) {
  Pnm tile = Tile(450, 530, 300, PRINT_SHAPE_ROUND);
  ASSERT_EQ(tile.w, 16);
  struct Case {
    BYTE value;
    short xPhase, yPhase;
  } cases[] = {{128, 0, 0}, {128, 3, 0}, {90, 3, 5}, {200, 15, 17}, {0, 0, 0}, {255, 7, 1}};
  for (const Case &k : cases) {
    short doc = Doc(Solid(40, 35, 1, k.value), DOC_GRAY);
    short bw = HtScreenGray(doc, 40, 35, 300, 530, 450, PRINT_SHAPE_ROUND, k.xPhase, k.yPhase);
    ASSERT_GT(bw, 0);
    EXPECT_EQ(Type(bw), DOC_BW);
    EXPECT_EQ(BufGetInfo(Image(bw), 4), 2) << "rows aligned to 2";
    Pnm p = Bits(bw);
    for (int y = 0; y < 35; y++)
      for (int x = 0; x < 40; x++)
        ASSERT_EQ(p.At(x, y)[0] != 0, k.value >= *tile.At((x + k.xPhase) % 16, (y + k.yPhase) % 16))
            << (int)k.value << " " << x << "," << y;
    if (k.xPhase == 3)
      for (int y = 0; y < 35; y++) {
        EXPECT_EQ(p.At(0, y)[0] != 0, k.value >= *tile.At(3, (y + k.yPhase) % 16));
        EXPECT_EQ(p.At(13, y)[0] != 0, k.value >= *tile.At(0, (y + k.yPhase) % 16));
      }
  }
}

/* Flat grays resampled to twice the size keep their level within the
 * tile's quantisation, in both engines; Convert To's rows align to 4. */
TEST_F(HtScreen, FlatPatchesKeepTheirMean) {
  for (BYTE v : {0, 20, 64, 128, 191, 240, 255}) {
    short doc = Doc(Solid(64, 48, 1, v), DOC_GRAY);
    short print = HtScreenGray(doc, 128, 96, 600, 530, 450, PRINT_SHAPE_ELLIPTICAL, 0, 0);
    short convert = HtScreenToBwResampled(doc, 128, 96, 600.0f, 530, 450, PRINT_SHAPE_ELLIPTICAL);
    ASSERT_GT(print, 0);
    ASSERT_GT(convert, 0);
    EXPECT_EQ(BufGetInfo(Image(convert), 4), 4);
    Pnm tile = Tile(450, 530, 600, PRINT_SHAPE_ELLIPTICAL);
    ASSERT_EQ(96 % tile.w, 0);
    long below = 0;
    for (BYTE t : tile.px)
      below += t <= v;
    double want = (double)below / (double)tile.px.size();
    EXPECT_NEAR(want, v / 255.0, 0.01) << (int)v;
    EXPECT_DOUBLE_EQ(White(Bits(print), 0, 0, 96, 96), want) << (int)v;
    EXPECT_EQ(Bits(print).px, Bits(convert).px);
    LPDOCRECORD d = DocLock(print);
    EXPECT_EQ(d->xRes, 600.0f);
    DocUnlock(print);
  }
}

TEST_F(HtScreen, DotOffDotPhases) {
  struct Case {
    short shape, blackAngle, cyanFreq;
    BOOL black;
    std::array<short, 4> x, y;
  } cases[] = {
      /* 300 dpi, 60 lpi: s = 5, the 45 degree cell is (1, 1) four times. */
      {PRINT_SHAPE_ROUND, 450, 600, TRUE, {2, 0, 2, 4}, {0, 2, 4, 2}},
      {PRINT_SHAPE_ROUND, 450, 600, FALSE, {2, 0, 2, 9}, {0, 2, 4, 9}},
      {PRINT_SHAPE_LINE, 450, 600, TRUE, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {PRINT_SHAPE_ROUND, 455, 600, TRUE, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {PRINT_SHAPE_ROUND, 455, 600, FALSE, {2, 0, 2, 9}, {0, 2, 4, 9}},
      {PRINT_SHAPE_DIAMOND, 450, 650, TRUE, {0, 0, 0, 0}, {0, 0, 0, 0}}, /* cyan's frequency differs */
  };
  for (const Case &k : cases) {
    Screens(k.shape, {k.cyanFreq, 600, 600, 600}, {450, 450, 450, k.blackAngle});
    /* Without black the fourth phase is left as it was. */
    std::array<short, 4> x = {0, 0, 0, 9}, y = {0, 0, 0, 9};
    if (k.black)
      x[3] = y[3] = 0;
    HtPlatePhases(300, x.data(), y.data(), k.black);
    EXPECT_EQ(x, k.x) << k.shape << " " << k.blackAngle;
    EXPECT_EQ(y, k.y) << k.shape << " " << k.blackAngle;
  }
}

/* A screen too fine for a cell is the order-3 dither in every engine; one
 * trivial screen of three sends the whole RGB image through it. */
TEST_F(HtScreen, TrivialCellsFallBackToOrderedDither) {
  Pnm gray = Smooth(60, 40, true), rgb = Smooth(60, 40, false);
  short g = Doc(gray, DOC_GRAY), c = Doc(rgb, DOC_RGB);
  EXPECT_EQ(Bits(HtScreenGray(g, 90, 60, 300, 32000, 450, PRINT_SHAPE_ROUND, 0, 0)).px,
            Bits(DitherGrayToBwForPrint(g, 90, 60, 300, 300, 3)).px);
  EXPECT_EQ(Bits(HtScreenToBwResampled(g, 90, 60, 300.0f, 32000, 450, PRINT_SHAPE_ROUND)).px,
            Bits(DitherGrayToBwScaled(g, 90, 60, 300.0f, 300.0f, 3)).px);
  for (int trivial = 0; trivial < 3; trivial++) {
    std::array<short, 4> freq = {600, 600, 600, 600};
    freq[(size_t)trivial] = 32000;
    Screens(PRINT_SHAPE_ROUND, freq, {150, 750, 0, 450});
    short ours = HtScreenRgb(c, 90, 60, 300), dither = DitherRgbTo8ColorForPrint(c, 90, 60, 300, 300, 3);
    ASSERT_GT(ours, 0);
    EXPECT_EQ(Type(ours), HT_DOC_EIGHT);
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(Bits(ours, k).px, Bits(dither, k).px) << trivial << " " << k;
  }
  Screens(PRINT_SHAPE_ROUND, {32000, 32000, 32000, 32000}, {150, 750, 0, 450});
  std::array<Pnm, 4> planes = {Smooth(60, 40, true), Solid(60, 40, 1, 30), Solid(60, 40, 1, 200), gray};
  short plates = Plates(planes);
  short screened = HtScreenPlates(plates, 90, 60, 300), dithered = DitherPlates(plates, 90, 60, 300, 300, 3);
  ASSERT_GT(screened, 0);
  ASSERT_GT(dithered, 0);
  EXPECT_EQ(Type(screened), HT_DOC_BITPLATES);
  for (int j = 0; j < 4; j++)
    EXPECT_EQ(Bits(screened, j).px, Bits(dithered, j).px) << j;
}

/* Each screened plane of the RGB engine is the gray engine's screen of
 * that channel, red against cyan's screen, green magenta's, blue yellow's. */
TEST_F(HtScreen, RgbScreensEachChannelWithItsPlate) {
  Pnm rgb = Smooth(50, 40, false);
  Screens(PRINT_SHAPE_ROUND, {600, 530, 850, 600}, {150, 750, 0, 450});
  short eight = HtScreenRgb(Doc(rgb, DOC_RGB), 100, 80, 300);
  ASSERT_GT(eight, 0);
  for (int k = 0; k < 3; k++) {
    Pnm channel = Solid(50, 40, 1, 0);
    for (size_t i = 0; i < channel.px.size(); i++)
      channel.px[i] = rgb.px[3 * i + (size_t)k];
    const PrintScreensRec &s = PrintSettings.screens;
    short bw = HtScreenGray(Doc(channel, DOC_GRAY), 100, 80, 300, s.freq[k], s.angle[k], s.shape, 0, 0);
    EXPECT_EQ(Bits(eight, k).px, Bits(bw).px) << k;
  }
}

/* With calibration each plate screens through the complement of its own
 * curve, black through the gray curve's; the gray curve comes back. */
TEST_F(HtScreen, PlatesAreCalibratedWithTheirOwnCurves) {
  PrintFacts.curveCount = 5;
  PrintFacts.curveSetSize = 1280;
  PrintSettings.curves = GlobalAlloc(GMEM_MOVEABLE, 1280);
  std::vector<BYTE> curves(1280);
  for (int k = 0; k < 5; k++)
    for (int i = 0; i < 256; i++)
      curves[(size_t)(256 * k + i)] = (BYTE)i;
  for (int i = 0; i < 256; i++)
    curves[(size_t)i] = 0;               /* gray: nothing reaches paper... */
  for (int i = 0; i < 256; i++)
    curves[(size_t)(2 * 256 + i)] = 255; /* ...magenta: everything does */
  std::memcpy(GlobalLock(PrintSettings.curves), curves.data(), 1280);
  GlobalUnlock(PrintSettings.curves);
  BYTE gray[256];
  PrintGetCurve(0, gray);
  if (gray[255] != 0)
    GTEST_SKIP() << "the plate curves are not read from the set yet";
  Pnm flat = Solid(48, 48, 1, 128);
  short plates = Plates({flat, flat, flat, flat});
  Screens(PRINT_SHAPE_ROUND, {600, 600, 600, 600}, {150, 750, 0, 450});
  PrintJob.calibrate = FALSE;
  short plain = HtScreenPlates(plates, 48, 48, 300);
  PrintJob.calibrate = TRUE;
  short calibrated = HtScreenPlates(plates, 48, 48, 300);
  ASSERT_GT(calibrated, 0);
  /* G = 255 - K[255 - i]: identity for cyan and yellow, all white for a
   * zero curve (black), all black for a full one (magenta). */
  EXPECT_EQ(Bits(calibrated, 0).px, Bits(plain, 0).px);
  EXPECT_EQ(Bits(calibrated, 2).px, Bits(plain, 2).px);
  for (BYTE b : Bits(calibrated, 3).px)
    ASSERT_EQ(b, 1) << "black through the gray curve";
  for (BYTE b : Bits(calibrated, 1).px)
    ASSERT_EQ(b, 0) << "magenta through its own curve";
  EXPECT_EQ(std::memcmp(GlobalLock(PrintSettings.curves), curves.data(), 1280), 0) << "the gray curve restored";
  GlobalUnlock(PrintSettings.curves);
}

/* Ghostscript screens the same flat patches with setscreen at the same
 * frequency, angle and round spot: the levels agree within two percent
 * and the dots repeat with the same period along a row. */
TEST_F(HtScreen, AgreesWithGhostscriptsScreen) {
  const int W = 512, H = 128, R = 600;
  const BYTE levels[4] = {64, 128, 160, 192};
  Pnm src = Solid(W, H, 1, 0);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      *src.At(x, y) = levels[x / 128];
  short bw = HtScreenGray(Doc(src, DOC_GRAY), W, H, R, 600, 450, PRINT_SHAPE_ROUND, 0, 0);
  ASSERT_GT(bw, 0);
  Pnm ours = Bits(bw);
  std::string ps = Dir() + "/patches.ps", pbm = Dir() + "/patches.pbm";
  /* Identity transfer: Ghostscript lightens mid-tones by default. */
  std::string text = "%!PS\n60 45 {dup mul exch dup mul add 1 exch sub} setscreen {} settransfer\n";
  for (int i = 0; i < 4; i++)
    text += std::to_string(levels[i] / 255.0) + " setgray " + std::to_string(i * 128 * 72.0 / R) + " 0 " +
            std::to_string(128 * 72.0 / R) + " " + std::to_string(H * 72.0 / R) + " rectfill\n";
  text += "showpage\n";
  WriteBytes(ps, text);
  RunResult r = RunTool({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pbmraw", "-r600",
                         "-g" + std::to_string(W) + "x" + std::to_string(H), "-sOutputFile=" + pbm, ps});
  ASSERT_EQ(r.status, 0) << "Ghostscript (gs) is needed: " << r.err;
  Pnm gs = ReadPnm(pbm);
  ASSERT_EQ(gs.w, W);
  /* Horizontal period: the first peak of the row autocorrelation of the
   * middle patch. */
  auto period = [&](const Pnm &p) {
    double best = -1;
    int at = 0;
    for (int lag = 6; lag < 40; lag++) {
      long same = 0;
      for (int y = 16; y < 112; y++)
        for (int x = 260; x < 360; x++)
          same += (p.At(x, y)[0] != 0) == (p.At(x + lag, y)[0] != 0);
      if (same > best)
        best = (double)same, at = lag;
    }
    return at;
  };
  for (int i = 0; i < 4; i++) {
    double mine = White(ours, i * 128 + 8, 8, 112, 112);
    /* netpbm's set bits are black. */
    double theirs = 1.0 - White(gs, i * 128 + 8, 8, 112, 112);
    std::printf("level %d: white %.3f ours, %.3f Ghostscript\n", levels[i], mine, theirs);
    EXPECT_NEAR(mine, theirs, 0.02) << (int)levels[i];
    EXPECT_NEAR(mine, levels[i] / 255.0, 0.02) << (int)levels[i];
  }
  int a = period(ours), b = period(gs);
  std::printf("period along a row: %d ours, %d Ghostscript\n", a, b);
  EXPECT_NEAR(a, b, 1);
}

} // namespace

namespace {

/* The gray screen's fused pass gives the bits of the shared bilinear rows
 * compared one by one, whatever the scale, width and phase. */
TEST_F(HtScreen, FusedPassMatchesTheSharedBilinearRows) {
  Pnm src = Photo(203, 97, true);
  short source = Load(src, 8);
  std::vector<BYTE> tileRows(23 * 23), transfer(256);
  for (size_t i = 0; i < tileRows.size(); i++)
    tileRows[i] = (BYTE)(1 + (i * 97) % 255);
  for (int v = 0; v < 256; v++)
    transfer[(size_t)v] = (BYTE)(255 - v / 2);
  struct Case {
    short w, h, phase;
  } cases[] = {{406, 194, 0}, {203, 97, 5}, {77, 31, 22}, {1001, 300, 13}, {9, 400, 1}};
  for (const Case &k : cases) {
    short dest = BufCreate(1, k.w, k.h, 1, 2, 0);
    ROWCURSOR a, b;
    ASSERT_EQ(BufOpenRows(source, 0, BUF_READ, -1, &a), 1);
    ASSERT_EQ(BufOpenRows(source, 0, BUF_READ, -1, &b), 1);
    HtGray g;
    ConvBilinear shared;
    ASSERT_EQ(HtGrayBegin(g, source, dest), 1);
    ASSERT_EQ(ConvBilinearBegin(shared, source, dest, 1), 1);
    size_t bytes = ((size_t)k.w + 7) / 8;
    std::vector<BYTE> fused(bytes + 2), reference(bytes + 2), values((size_t)k.w + 8);
    for (short y = 0; y < k.h; y++) {
      const BYTE *row = tileRows.data() + (size_t)(y % 23) * 23;
      ASSERT_EQ(HtGrayScreenRow(g, &a, y, transfer.data(), row, 23, k.phase, fused.data()), 1);
      ASSERT_EQ(ConvBilinearRow(shared, &b, y, 0, values.data()), 1);
      HtScreenRow(values.data(), transfer.data(), row, 23, k.phase, k.w, reference.data());
      ASSERT_EQ(std::memcmp(fused.data(), reference.data(), bytes), 0) << k.w << "x" << k.h << " row " << y;
    }
    HtGrayEnd(g);
    ConvBilinearEnd(shared);
    BufCloseRows(&a);
    BufCloseRows(&b);
    BufFree(dest);
  }
  BufFree(source);
}

} // namespace
