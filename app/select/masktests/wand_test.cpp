/* Region growing: regions of an ImageMagick plasma against an 8-connected
 * breadth-first flood by Pillow, the selection modes against the masks
 * combined by hand, an empty intersection, a single pixel, a maze deeper
 * than one row of spans, and a stack that may not grow. */
#include "maskfixture.h"
#include "select.h"
#include "wandint.h"

#include "doc.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Grows regions with WandGrowRegion and compares them pixel by pixel with an outside flood fill or
// with masks worked out by hand. MakeDoc puts pixels into a document, the grow returns a mask id
// above 0 or a negative code and fills in the frame, and Place sets that cropped mask back into an
// image-sized table for comparison. Plasma and Flood run ImageMagick and a Python script and
// exchange image files with the test through dir_. WandSettings, WandSpanLimit and SelectionRect
// are global, so SetUp and TearDown reset them around the tests.
class Wand : public MaskTest {
protected:
  void SetUp() override {
    MaskTest::SetUp();
    DocInitTable();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("wand" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    saved_ = WandSettings;
    SetRectEmpty(&SelectionRect);
  }
  void TearDown() override {
    WandSettings = saved_;
    // The maze test lowers the limit to 3000, which would otherwise make later large fills in this
    // process fail.
    WandSpanLimit = WAND_SPAN_MAX_RECORDS;
    WandFreeTables();
    std::filesystem::remove_all(dir_);
    MaskTest::TearDown();
  }

  static std::vector<BYTE> ReadPnm(const std::string &path, int &w, int &h) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int max;
    f >> magic >> w >> h >> max;
    // The extraction stops right after the maximum value; this skips the single whitespace byte
    // before the pixels, without which every pixel would be shifted by one byte.
    f.get();
    // P6 has three bytes per pixel, and anything else is read as one. That holds only for a
    // maximum of 255 or less, hence the -depth 8 in Plasma.
    std::vector<BYTE> px((size_t)w * h * (magic == "P6" ? 3 : 1));
    f.read(reinterpret_cast<char *>(px.data()), (std::streamsize)px.size());
    return px;
  }

  /* A document of type with the pixels. */
  static short MakeDoc(short type, int w, int h, const std::vector<BYTE> &px) {
    const int bpp = type == DOC_RGB ? 3 : 1;
    short doc = DocCreateWithBuffer((short)(bpp * 8), (short)w, (short)h, 1, 4, 0, 72, 72, 0, type);
    if (doc <= 0)
      return doc;
    LPDOCRECORD d = DocLock(doc);
    short image = d->image;
    DocUnlock(doc);
    ROWCURSOR c;
    BufOpenRows(image, 0, BUF_READWRITE, -1, &c);
    // Rows are copied one at a time because the buffer aligns its rows to 4 bytes while the table
    // has no padding.
    for (int y = 0; y < h; y++)
      memcpy(BufNextRow(&c), &px[(size_t)y * w * bpp], (size_t)w * bpp);
    BufCloseRows(&c);
    return doc;
  }

  /* The result mask placed in a full-size table. */
  static std::vector<BYTE> Place(short mask, const short rect[4], int w, int h) {
    std::vector<BYTE> full((size_t)w * h, 0);
    auto m = Read(mask);
    // The frame is left, top, right, bottom with the last pixels included, so 10..109 is 100 wide.
    // Pixels outside the frame stay 0 in the full table.
    const int mw = rect[2] - rect[0] + 1, mh = rect[3] - rect[1] + 1;
    EXPECT_EQ(BufGetInfo(mask, 1), mw);
    EXPECT_EQ(BufGetInfo(mask, 2), mh);
    for (int y = 0; y < mh; y++)
      for (int x = 0; x < mw; x++)
        full[(size_t)(y + rect[1]) * w + x + rect[0]] = m[(size_t)y * mw + x];
    return full;
  }

  // Each call overwrites the same output file, which is read back before the function returns.
  std::vector<BYTE> Flood(const std::string &image, int x, int y, const char *model, int tol) {
    const std::string out = (dir_ / "flood.pgm").string();
    std::string cmd = std::string("/usr/bin/python3 ") + LV_SELMASK_SCRIPTS + "/wandflood.py " + image + " " +
                      std::to_string(x) + " " + std::to_string(y) + " " + model + " " + std::to_string(tol) + " " + out;
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    int w, h;
    return ReadPnm(out, w, h);
  }

  std::string Plasma(const char *name, const char *extra) {
    const std::string path = (dir_ / name).string();
    // The fixed seed makes the plasma repeatable, so the color and the gray file come from the
    // same pattern.
    std::string cmd = std::string("/usr/bin/convert -seed 7 -size 600x400 plasma: ") + extra + " -depth 8 " + path;
    EXPECT_EQ(system(cmd.c_str()), 0) << "ImageMagick is needed: " << cmd;
    return path;
  }

  std::filesystem::path dir_;
  WANDSETTINGS saved_{};
};

TEST_F(Wand, RegionsMatchAnEightConnectedFlood) {
  const std::string rgb = Plasma("p.ppm", ""), gray = Plasma("p.pgm", "-colorspace gray");
  struct Case {
    bool gray;
    const char *model;
    short comparedBy;
    int x, y, tol;
  } cases[] = {
      {false, "rgb", WAND_CMP_RGB, 300, 200, 20}, {false, "rgb", WAND_CMP_RGB, 10, 390, 40},
      {false, "rgb", WAND_CMP_RGB, 599, 0, 5},    {false, "hue", WAND_CMP_HUE, 150, 100, 15},
      {false, "sat", WAND_CMP_SAT, 450, 300, 8},  {false, "bri", WAND_CMP_BRI, 300, 50, 6},
      {true, "gray", 0, 300, 200, 20},            {true, "gray", 0, 0, 0, 3},
  };
  for (const Case &c : cases) {
    int w, h;
    auto px = ReadPnm(c.gray ? gray : rgb, w, h);
    short doc = MakeDoc(c.gray ? DOC_GRAY : DOC_RGB, w, h, px);
    ASSERT_GT(doc, 0);
    WandSettings.colorComparedBy = c.comparedBy;
    // Every tolerance gets the case's value; the image type and comparedBy decide which of them
    // takes effect.
    WandSettings.rgbTolerance = WandSettings.hueTolerance = WandSettings.satTolerance =
        WandSettings.briTolerance = WandSettings.grayTolerance = (short)c.tol;
    short rect[4];
    // The seed is passed row first, then column, the reverse of the x, y order in the case table.
    short mask = WandGrowRegion(0, doc, -1, 0, (short)c.y, (short)c.x, rect, 0, 0, 0, FALSE);
    ASSERT_GT(mask, 0) << c.model;
    auto expected = Flood(c.gray ? gray : rgb, c.x, c.y, c.model, c.tol);
    auto got = Place(mask, rect, w, h);
    // Differences are counted and reported once, as a wrong region could otherwise print up to
    // 240,000 failures.
    int differ = 0, area = 0;
    for (size_t i = 0; i < got.size(); i++)
      differ += got[i] != expected[i], area += expected[i] != 0;
    EXPECT_EQ(differ, 0) << c.model << " at " << c.x << "," << c.y << " tolerance " << c.tol << " (region " << area
                         << " pixels)";
    EXPECT_EQ(rect[0], (short)SelectionRect.left);
    BufFree(mask);
    DocClose(doc);
  }
}

class WandModes : public Wand {
protected:
  /* Two gray squares of 50 touching at a corner, in a 0 background. */
  void SetUp() override {
    // The base SetUp has to come first: it saves WandSettings before the tolerance changes below
    // and prepares the document table that MakeDoc needs.
    Wand::SetUp();
    px_.assign((size_t)W * H, 0);
    // The squares cover 10..59 and 60..109 in both directions, so they meet only diagonally, at
    // (59, 59) and (60, 60).
    for (int y = 10; y < 60; y++)
      for (int x = 10; x < 60; x++)
        px_[(size_t)y * W + x] = px_[(size_t)(y + 50) * W + x + 50] = 200;
    doc_ = MakeDoc(DOC_GRAY, W, H, px_);
    WandSettings.grayTolerance = 10;
  }
  static constexpr int W = 160, H = 120;
  std::vector<BYTE> px_;
  short doc_ = 0;
};

TEST_F(WandModes, CornerTouchingSquaresAreOneRegion) {
  short rect[4];
  short mask = WandGrowRegion(0, doc_, -1, 0, 20, 20, rect, 0, 0, 0, FALSE);
  ASSERT_GT(mask, 0);
  // A frame reaching 109 shows that the fill crossed the diagonal; with four neighbours it would
  // end at 59.
  EXPECT_EQ(std::vector<short>(rect, rect + 4), (std::vector<short>{10, 10, 109, 109}));
  auto got = Place(mask, rect, W, H);
  for (size_t i = 0; i < got.size(); i++)
    ASSERT_EQ(got[i], px_[i] ? 255 : 0) << i;
}

TEST_F(WandModes, AddSubtractIntersectCombineWithTheSelection) {
  /* The selection: a 40 x 40 mask of 255 at (40, 40). */
  short sel = BufCreate(8, 40, 40, 1, 4, BUF_CREATE_ZERO);
  BYTE v = 255;
  BufFill(sel, &v);
  std::vector<BYTE> selFull((size_t)W * H, 0);
  for (int y = 40; y < 80; y++)
    for (int x = 40; x < 80; x++)
      selFull[(size_t)y * W + x] = 255;
  std::vector<BYTE> region((size_t)W * H, 0);
  for (size_t i = 0; i < region.size(); i++)
    region[i] = px_[i] ? 255 : 0;
  // Adding takes the larger byte and frames both areas; subtracting and intersecting keep the
  // selection's frame. At (45, 45), in both the selection and a square, the results are 255, 0 and
  // 255; at (70, 45), in the selection alone, they are 255, 255 and 0.
  struct Case {
    short mode;
    short frame[4];
    BYTE (*combine)(BYTE s, BYTE r);
  } cases[] = {
      {1, {10, 10, 109, 109}, [](BYTE s, BYTE r) { return s > r ? s : r; }},
      {2, {40, 40, 79, 79}, [](BYTE s, BYTE r) { return (BYTE)(s > r ? s - r : 0); }},
      {3, {40, 40, 79, 79}, [](BYTE s, BYTE r) { return s < r ? s : r; }},
  };
  for (const Case &c : cases) {
    // Tells the grow where the selection's mask lies in the image. It is set again for each case,
    // so none depends on what the previous grow left in it.
    SetRect(&SelectionRect, 40, 40, 79, 79);
    short rect[4];
    short mask = WandGrowRegion(0, doc_, sel, c.mode, 20, 20, rect, 0, 0, 0, FALSE);
    ASSERT_GT(mask, 0) << c.mode;
    EXPECT_EQ(std::vector<short>(rect, rect + 4), std::vector<short>(c.frame, c.frame + 4)) << c.mode;
    auto got = Place(mask, rect, W, H);
    for (int y = rect[1]; y <= rect[3]; y++)
      for (int x = rect[0]; x <= rect[2]; x++) {
        const size_t i = (size_t)y * W + x;
        ASSERT_EQ(got[i], c.combine(selFull[i], region[i])) << "mode " << c.mode << " at " << x << "," << y;
      }
    // The same mask serves all the modes, so a grow that wrote into it would spoil the cases after
    // it.
    EXPECT_EQ(Read(sel), std::vector<BYTE>(1600, 255)) << "the selection's mask stays";
    BufFree(mask);
  }
  /* A selection away from the squares: the intersection is empty. */
  SetRect(&SelectionRect, 115, 0, 154, 39);
  short rect[4];
  // The selection starts at column 115 and the squares end at 109, so nothing is left, which is
  // reported as -61 instead of an empty mask.
  EXPECT_EQ(WandGrowRegion(0, doc_, sel, 3, 20, 20, rect, 0, 0, 0, FALSE), -61);
}

TEST_F(WandModes, ASinglePixelRegion) {
  px_[(size_t)100 * W + 5] = 90;
  // The document holds its own copy of the pixels, so a change to px_ takes effect only in a new
  // one.
  DocClose(doc_);
  doc_ = MakeDoc(DOC_GRAY, W, H, px_);
  short rect[4];
  // With tolerance 10 the seed value 90 accepts 80..100, and neither the 0 background nor the 200
  // squares fall in that range.
  short mask = WandGrowRegion(0, doc_, -1, 0, 100, 5, rect, 0, 0, 0, FALSE);
  ASSERT_GT(mask, 0);
  EXPECT_EQ(std::vector<short>(rect, rect + 4), (std::vector<short>{5, 100, 5, 100}));
  EXPECT_EQ(Read(mask), std::vector<BYTE>{255});
  // The last argument asks for anti-aliased edges, which need one more pixel on each side: 5
  // becomes 4..6 and 100 becomes 99..101.
  mask = WandGrowRegion(0, doc_, -1, 0, 100, 5, rect, 0, 0, 0, TRUE);
  ASSERT_GT(mask, 0);
  EXPECT_EQ(std::vector<short>(rect, rect + 4), (std::vector<short>{4, 99, 6, 101})) << "grown for the edges";
  px_[(size_t)0 * W + 0] = 90;
  DocClose(doc_);
  doc_ = MakeDoc(DOC_GRAY, W, H, px_);
  mask = WandGrowRegion(0, doc_, -1, 0, 0, 0, rect, 0, 0, 0, TRUE);
  ASSERT_GT(mask, 0);
  // At the corner the extra pixel would lie at -1, so the frame grows only to the right and
  // downwards.
  EXPECT_EQ(std::vector<short>(rect, rect + 4), (std::vector<short>{0, 0, 1, 1})) << "within the image";
}

TEST_F(WandModes, BucketSoftEdgeAtTheTopIsCroppedToTheImage) {
  /* A 0 band along the top: the region touches row 0. */
  short rect[4];
  // The seed is at row 0, column 80, in the background, so the region is the whole image apart
  // from the squares and touches all four borders.
  short mask = WandGrowRegion(0, doc_, -1, 0, 0, 80, rect, 10, 5, 0, FALSE);
  ASSERT_GT(mask, 0);
  EXPECT_EQ(rect[1], 0) << "the top is cropped to the image";
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[2], W - 1);
  EXPECT_EQ(rect[3], H - 1);
  EXPECT_EQ(BufGetInfo(mask, 1), W);
  EXPECT_EQ(BufGetInfo(mask, 2), H);
  auto got = Read(mask);
  EXPECT_EQ(got[(size_t)30 * W + 30], 0) << "the square's middle stays out";
  // Column 10 is the first column of the square and not part of the region, so a value between 0
  // and 255 there can only come from softening. Column 30 lies 20 pixels further in and stays 0.
  EXPECT_GT(got[(size_t)30 * W + 10], 0) << "its edge gets a soft border";
  EXPECT_LT(got[(size_t)30 * W + 10], 255);
}

TEST_F(Wand, IndexedAndBlackAndWhiteImages) {
  /* Indexed: entries 0 and 1 both black, 2 white; pixels 0 1 2 2 0. */
  short doc = DocCreateWithBuffer(8, 5, 1, 1, 4, 0, 72, 72, 0, DOC_INDEXED);
  struct {
    WORD version, count;
    PALETTEENTRY e[3];
  } lp{0x300, 3, {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}}};
  LPDOCRECORD d = DocLock(doc);
  d->palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
  short image = d->image;
  DocUnlock(doc);
  const BYTE row[5] = {0, 1, 2, 2, 0};
  BufWriteRect(image, 0, 0, row, 5, 1, 1);
  WandSettings.colorComparedBy = WAND_CMP_RGB;
  WandSettings.rgbTolerance = 0;
  short rect[4];
  short mask = WandGrowRegion(0, doc, -1, 0, 0, 0, rect, 0, 0, 0, FALSE);
  ASSERT_GT(mask, 0);
  // The last pixel also has index 0, but the two white ones cut it off, so the frame ends at
  // column 1.
  EXPECT_EQ(std::vector<short>(rect, rect + 4), (std::vector<short>{0, 0, 1, 0})) << "indices 0 and 1 look alike";
  EXPECT_EQ(WandState.test, WandTestPalette);

  /* Black and white: the seed's exact value, rows widened to bytes. */
  short bw = DocCreateWithBuffer(1, 16, 2, 1, 4, BUF_CREATE_ZERO, 72, 72, 0, DOC_BW);
  d = DocLock(bw);
  image = d->image;
  DocUnlock(bw);
  // Each row reads 1111 0000 0000 1111, so the seed at column 5 lies in a run of zeros from column
  // 4 to 11.
  const BYTE bits[4] = {0xF0, 0x0F, 0xF0, 0x0F}; /* two rows of 16 pixels */
  BufWriteRect(image, 0, 0, bits, 16, 2, 2);
  // Anti-aliasing is asked for here, unlike in the indexed case, to show that it has no effect on
  // this image type.
  mask = WandGrowRegion(0, bw, -1, 0, 0, 5, rect, 0, 0, 0, TRUE);
  ASSERT_GT(mask, 0);
  EXPECT_EQ(WandState.test, WandTestEqual);
  EXPECT_EQ(rect[0], 4);
  EXPECT_EQ(rect[2], 11) << "no anti-aliasing widens the frame of a black-and-white image";
}

TEST_F(Wand, AMazeDeeperThanOneStackRowAndAStackThatMayNotGrow) {
  /* Corridors in the even columns joined at alternate ends: one path. */
  const int w = 600, h = 400;
  std::vector<BYTE> px((size_t)w * h, 0);
  for (int x = 0; x < w; x += 2) {
    for (int y = 0; y < h; y++)
      px[(size_t)y * w + x] = 255;
    // Even corridors join the next one at the bottom and odd ones at the top: column 0 links to 2
    // in the last row, and 2 to 4 in row 0. The last corridor gets no link, since there is none to
    // its right.
    if (x + 2 < w)
      px[(size_t)((x / 2) % 2 ? 0 : h - 1) * w + x + 1] = 255;
  }
  // Flood reads its image from a file, so the same pixels are also written as a binary PGM.
  const std::string path = (dir_ / "maze.pgm").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << w << " " << h << "\n255\n";
    f.write(reinterpret_cast<const char *>(px.data()), (std::streamsize)px.size());
  }
  short doc = MakeDoc(DOC_GRAY, w, h, px);
  WandSettings.grayTolerance = 0;
  short rect[4];
  short mask = WandGrowRegion(0, doc, -1, 0, 0, 0, rect, 0, 0, 0, FALSE);
  ASSERT_GT(mask, 0);
  // Makes sure the maze really pushes more records than two stack rows hold; otherwise the
  // comparison below would not cover a stack that has to grow.
  EXPECT_GT(WandSpanPushes, 2 * WAND_SPAN_ROW_RECORDS);
  EXPECT_EQ(Place(mask, rect, w, h), Flood(path, 0, 0, "gray", 0));
  BufFree(mask);

  WandSpanLimit = 3000;
  // With the limit at 3000 records the same fill cannot finish and must give up with -81 rather
  // than return a partial mask.
  EXPECT_EQ(WandGrowRegion(0, doc, -1, 0, 0, 0, rect, 0, 0, 0, FALSE), -81);
  short ids[512];
  // The count is taken after one failed fill and compared after a second, so a buffer that a
  // failure leaves behind shows up as a higher count.
  const short before = SlotListUsed(SlotBufTable, ids);
  WandSpanLimit = 3000;
  EXPECT_EQ(WandGrowRegion(0, doc, -1, 0, 0, 0, rect, 0, 0, 0, FALSE), -81);
  EXPECT_EQ(SlotListUsed(SlotBufTable, ids), before) << "every buffer of a failed fill is freed";
}

} // namespace
