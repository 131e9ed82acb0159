/* Similarity tables: tolerances and ranges widen the sampled values into
 * membership, hues wrap around the circle, CMYK percentages become levels,
 * and indexed images test palette entries. */
#include "maskfixture.h"
#include "wandint.h"

#include "doc.h"

namespace {

// Samples pixels, builds the wand's similarity tables from them and checks which values and pixels
// then count as similar. Sample writes a one-row image, points the shared WandState at it and
// builds the tables, so a test must fill in WandSettings before calling it. Runs then reads the
// membership table back as text, or the test aims WandState.src at pixels of its own and calls a
// pixel test directly. The palette test skips Sample and fills WandState by hand. TearDown frees
// the tables and restores WandSettings.
class Similar : public MaskTest {
protected:
  /* The sample: row 0 of a one-row image of the class's pixels. */
  void Sample(short cls, int bpp, const std::vector<BYTE> &pixels, short left, short right) {
    image_ = BufCreate((short)(bpp * 8), (short)(pixels.size() / bpp), 1, 1, 4, BUF_CREATE_ZERO);
    ROWCURSOR c;
    ASSERT_GE(BufOpenRows(image_, 0, BUF_READWRITE, -1, &c), 0);
    memcpy(BufNextRow(&c), pixels.data(), pixels.size());
    BufCloseRows(&c);
    // The cursor stays open because WandState.srcRows points to it; a test that calls Sample again
    // closes rows_ first, or the old image's cursor would be overwritten while open.
    ASSERT_GE(BufOpenRows(image_, 0, BUF_READ, -1, &rows_), 0);
    WandState.imageClass = cls;
    WandState.channel = 0;
    WandState.bytesPerPixel = (short)bpp;
    WandState.width = (short)(pixels.size() / bpp);
    WandState.height = 1;
    WandState.srcRows = &rows_;
    WandState.srcTable = nullptr;
    // Entries 0 and 2 are the first and last sampled column, both included, and entries 1 and 3
    // are the row, which is 0 here. With left 0 and right 2 all three pixels of {10, 200, 10} are
    // sampled.
    WandState.sample[0] = left;
    WandState.sample[2] = right;
    WandState.sample[1] = WandState.sample[3] = 0;
    ASSERT_EQ(WandBuildSampleTables(0, nullptr), 1);
    WandBuildMembership(FALSE, 0);
  }
  void TearDown() override {
    BufCloseRows(&rows_);
    WandState.srcRows = nullptr;
    WandFreeTables();
    WandSettings = saved_;
    MaskTest::TearDown();
  }
  /* The values of a table at offset that count as similar, as runs. */
  static std::string Runs(int offset, int count) {
    std::string out;
    for (int v = 0; v < count;) {
      if (!WandState.membership[offset + v]) {
        v++;
        continue;
      }
      // e stops at the last similar value in a row, so a lone value v prints as "v..v", and
      // members 5 to 15 and 195 to 205 print as "5..15 195..205".
      int e = v;
      while (e + 1 < count && WandState.membership[offset + e + 1])
        e++;
      out += (out.empty() ? "" : " ") + std::to_string(v) + ".." + std::to_string(e);
      v = e + 1;
    }
    return out;
  }
  short image_ = 0;
  // The palette test never opens this cursor, yet TearDown closes it in every case, so it starts
  // with id -1 instead of the 0 that zero initialization would leave.
  ROWCURSOR rows_ = Closed();
  static ROWCURSOR Closed() {
    ROWCURSOR c{};
    c.id = -1;
    return c;
  }
  // Copied when the fixture is constructed, before the test body changes a setting.
  WANDSETTINGS saved_ = WandSettings;
};

// With tolerance 20, 100 gives 80..120, while 10 would reach down to -10 and is cut at 0. The
// range case widens each side by its own amount, 100 - 0 to 100 + 50. Two sampled values give two
// separate runs: the gap between 10 and 200 is not filled.
TEST_F(Similar, GrayTolerancesAndRanges) {
  struct Case {
    const char *name;
    std::vector<BYTE> pixels;
    short right;
    short comparedBy, tolerance, minus, plus;
    const char *runs;
  } cases[] = {
      {"tolerance 20 at 100", {100}, 0, 0, 20, 0, 0, "80..120"},
      {"tolerance 20 at 10", {10}, 0, 0, 20, 0, 0, "0..30"},
      {"range -0 +50 at 100", {100}, 0, 1, 0, 0, 50, "100..150"},
      {"rectangle of 10 and 200, tolerance 5", {10, 200, 10}, 2, 0, 5, 0, 0, "5..15 195..205"},
  };
  for (const Case &c : cases) {
    WandSettings.grayComparedBy = c.comparedBy;
    WandSettings.grayTolerance = c.tolerance;
    WandSettings.grayRange[0] = c.minus;
    WandSettings.grayRange[1] = c.plus;
    Sample(DOC_GRAY, 1, c.pixels, 0, c.right);
    EXPECT_EQ(Runs(0, 256), c.runs) << c.name;
    EXPECT_EQ(WandState.test, WandTestChannel);
    BufCloseRows(&rows_);
  }
}

TEST_F(Similar, HueWrapsAndHsbWidens) {
  /* 255, 0, 43 has hue 350. */
  WandSettings.colorComparedBy = WAND_CMP_HUE;
  WandSettings.hueTolerance = 20;
  Sample(DOC_RGB, 3, {255, 0, 43}, 0, 0);
  // 350 - 20 is 330, and 350 + 20 is 370, which wraps to 10, so the one band shows up as two runs.
  EXPECT_EQ(Runs(WAND_T_HUE, 360), "0..10 330..359");
  // Comparing by hue leaves saturation unrestricted: all of 0..100 is a member.
  EXPECT_EQ(Runs(WAND_T_SAT, 101), "0..100");
  BufCloseRows(&rows_);

  /* HSB 20 %: hue +-72 degrees; a gray widens the gray table by 20. */
  WandSettings.colorComparedBy = WAND_CMP_HSB;
  WandSettings.hsbTolerance = 20;
  Sample(DOC_RGB, 3, {0, 255, 255, 100, 100, 100}, 0, 1);
  // Cyan has hue 180, and 20 % of 360 degrees is 72, hence 108..252. The gray pixel sampled with
  // it adds no run here; it appears in the gray table instead.
  EXPECT_EQ(Runs(WAND_T_HUE, 360), "108..252");
  EXPECT_EQ(Runs(WAND_T_GRAY, 256), "80..120");
  EXPECT_EQ(WandState.test, WandTestHsb);
  WandState.bytesPerPixel = 3;
  BYTE px[] = {0, 250, 250, 100, 121, 100};
  WandState.src = px;
  EXPECT_TRUE(WandTestHsb(0));
}

TEST_F(Similar, CmykPercentsBecomeLevels) {
  WandSettings.cmykTolerance = 10;
  Sample(DOC_CMYK, 4, {128, 0, 255, 50}, 0, 0);
  // 10 % of 255 is 25.5, which counts as 26 levels: 128 - 26 is 102 and 128 + 26 is 154. The
  // fourth ink's table starts at 3 * 256 = 768, where 50 becomes 24..76.
  EXPECT_EQ(Runs(0, 256), "102..154");
  EXPECT_EQ(Runs(768, 256), "24..76");
  BufCloseRows(&rows_);
  WandSettings.cmykComparedBy = 1;
  // The first four entries are how far each ink may fall below the sample and the last four how
  // far it may rise, in percent. With 0 and 10, cyan 128 accepts 128..154.
  for (int k = 0; k < 4; k++)
    WandSettings.cmykRange[k] = 0, WandSettings.cmykRange[4 + k] = 10;
  Sample(DOC_CMYK, 4, {128, 0, 255, 50}, 0, 0);
  EXPECT_EQ(Runs(0, 256), "128..154");
  // Both pixels differ from the sample in cyan alone: 127 lies one below the range and 154 on its
  // upper end.
  BYTE px[] = {127, 0, 255, 50, 154, 0, 255, 50};
  WandState.src = px;
  EXPECT_FALSE(WandTestCmyk(0));
  EXPECT_TRUE(WandTestCmyk(1));
}

TEST_F(Similar, PaletteOfSixteenEntriesAndAnEmptyPalette) {
  // Follows the layout of a LOGPALETTE, which itself declares room for a single entry.
  struct {
    WORD version, count;
    PALETTEENTRY e[16];
  } lp{0x300, 16, {}};
  for (int i = 0; i < 16; i++)
    lp.e[i] = PALETTEENTRY{(BYTE)(i * 16), (BYTE)(i * 16), (BYTE)(i * 16), 0};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
  DocInitTable();
  short doc = DocCreateWithBuffer(8, 4, 1, 1, 4, BUF_CREATE_ZERO, 72, 72, 0, DOC_INDEXED16);
  ASSERT_GT(doc, 0);
  LPDOCRECORD d = DocLock(doc);
  d->palette = pal;
  DocUnlock(doc);
  ASSERT_EQ(WandLoadPalette(doc, DOC_INDEXED), 1);
  WandState.imageClass = DOC_INDEXED;
  WandSettings.colorComparedBy = WAND_CMP_RGB;
  WandSettings.rgbTolerance = 0;
  BYTE row[] = {0, 200, 255, 1};
  WandState.src = row;
  WandState.srcRows = nullptr;
  WandState.tableSize = 1586;
  // One block holds both tables: presence in the first 1586 bytes and membership right behind it.
  // The test does not free the block itself; WandFreeTables runs in TearDown.
  WandState.tables = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * 1586 + 8);
  WandState.presence = (LPBYTE)GlobalLock(WandState.tables);
  WandState.membership = WandState.presence + 1586;
  // Red, green and blue have 256 values each, one after the other, so these three marks are value
  // 0 in each. With tolerance 0 nothing but black can match.
  WandState.presence[0] = WandState.presence[256] = WandState.presence[512] = 1; /* black sampled */
  WandBuildMembership(FALSE, 0);
  EXPECT_EQ(WandState.test, WandTestPalette);
  EXPECT_TRUE(WandTestPalette(0)) << "entry 0 is black";
  EXPECT_FALSE(WandTestPalette(1)) << "index 200 is beyond the 16 entries";
  EXPECT_FALSE(WandTestPalette(2));

  LPDOCRECORD d2 = DocLock(doc);
  // The record lets go of the handle before the test deletes the palette, and the document is left
  // with none, which the load must report as -51.
  d2->palette = 0;
  DocUnlock(doc);
  EXPECT_EQ(WandLoadPalette(doc, DOC_INDEXED), -51);
  DeleteObject(pal);
}

} // namespace
