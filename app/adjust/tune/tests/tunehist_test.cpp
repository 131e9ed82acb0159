/* The histogram: both kinds against counts made here and, for gray,
 * ImageMagick's histogram:info:; masks (a byte of 128 selects, 127 does
 * not, in every counting path), CMYK, indexed, the red pixel and ties;
 * the readers with a count of 0 and a channel beyond the type's blocks;
 * the drawing at three widths. */
#include "tunefixture.h"

#include <map>
#include <regex>
#include <sstream>

namespace {

// Each test opens a view, takes its context, computes the histogram and reads it back by channel
// number. The histogram is shared state: a later HistCompute or HistComputeLuminance replaces what
// Counts returns, and the base fixture frees it in TearDown.
class HistTest : public TuneTest {
protected:
  /* The context of the view as the running command sees it. */
  TUNECONTEXT Context(HWND view) {
    TUNECONTEXT c;
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(GetTuneContext(view, &c), 0);
    return c;
  }
  static std::vector<DWORD> Counts(short channel) {
    std::vector<DWORD> v;
    // Null stands for a channel the histogram does not have and gives an empty vector, so check
    // for that before indexing. The counts are copied while locked and outlive the next compute.
    const HISTCHANNEL *h = HistLockChannel(channel);
    if (!h)
      return v;
    v.assign(h->count, h->count + 256);
    HistUnlock();
    return v;
  }
};

/* ImageMagick's counts of a gray image: "count: (v,v,v) ..." lines. */
std::vector<DWORD> MagickGrayCounts(const std::vector<BYTE> &px, int w, int h) {
  std::vector<DWORD> counts(256);
  if (!NeedTool("convert"))
    return {};
  std::string dir = ScratchDir("tune-hist");
  Pnm in;
  in.w = w, in.h = h, in.ch = 1, in.px = px;
  WritePnm(dir + "/in.pgm", in);
  // Depth 8 keeps the printed values within 0 to 255, the range that indexes counts.
  RunResult r = RunTool({"convert", dir + "/in.pgm", "-depth", "8", "-format", "%c", "histogram:info:-"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // Group 1 is the count and group 2 the first component: "4: (76,76,76)" adds 4 to counts[76].
  // Values that are not listed stay 0.
  std::regex pattern(R"(^\s*(\d+):\s*\(\s*(\d+))");
  std::smatch m;
  while (std::getline(lines, line))
    if (std::regex_search(line, m, pattern))
      counts[std::stoi(m[2])] += (DWORD)std::stoul(m[1]);
  return counts;
}

TEST_F(HistTest, GrayCountsEqualImageMagick) {
  // Widths 1, 3 and 31 are not multiples of four, so row padding counted as pixels would show up
  // as a difference.
  for (auto s : {std::pair{1, 1}, {1, 7}, {3, 5}, {31, 17}}) {
    std::vector<BYTE> px = Picture((short)s.first, (short)s.second, 1);
    HWND view = Open(DOC_GRAY, (short)s.first, (short)s.second, px);
    TUNECONTEXT c = Context(view);
    ASSERT_EQ(HistCompute(&c), 0);
    std::vector<DWORD> mine(256);
    for (BYTE b : px)
      mine[b]++;
    EXPECT_EQ(Counts(0), mine);
    std::vector<DWORD> magick = MagickGrayCounts(px, s.first, s.second);
    // Empty means that convert could not be used; the counts made here have been compared already.
    if (!magick.empty()) {
      EXPECT_EQ(Counts(0), magick);
    }
    EXPECT_TRUE(Counts(1).empty()) << "a gray histogram has one block";
    Close(view);
  }
}

TEST_F(HistTest, RgbCmykAndIndexedChannelsAndMasters) {
  /* One pure red pixel: the sum master, then the luminance master. */
  HWND red = Open(DOC_RGB, 1, 1, {255, 0, 0});
  TUNECONTEXT c = Context(red);
  ASSERT_EQ(HistCompute(&c), 0);
  // The sum master counts each channel value, so the pixel 255, 0, 0 adds two counts at 0 and one
  // at 255.
  EXPECT_EQ(Counts(0)[0], 2u);
  EXPECT_EQ(Counts(0)[255], 1u);
  ASSERT_EQ(HistComputeLuminance(&c, FALSE), 0);
  // The luminance master counts the pixel once, at 299 * 255 / 1000 = 76.
  EXPECT_EQ(Counts(0)[76], 1u);
  EXPECT_EQ(HistogramSum(0, 255, 0), 1u);
  Close(red);
  /* CMYK: the master leaves black out. */
  HWND cmyk = Open(DOC_CMYK, 2, 1, {10, 20, 30, 40, 10, 20, 30, 40});
  c = Context(cmyk);
  ASSERT_EQ(HistCompute(&c), 0);
  // Two pixels with three inks each make 6; black would make it 8.
  EXPECT_EQ(HistogramSum(0, 255, 0), 6u);
  EXPECT_EQ(Counts(4)[40], 2u);
  EXPECT_EQ(Counts(0)[40], 0u);
  Close(cmyk);
  /* Indexed: counted per index, spread at each entry's colour. */
  std::vector<BYTE> px = {0, 1, 1, 15, 15, 15};
  HPALETTE palette = Palette16();
  std::vector<PALETTEENTRY> e = Entries(palette);
  HWND indexed = Open(DOC_INDEXED16, 3, 2, px, palette);
  c = Context(indexed);
  ASSERT_EQ(HistCompute(&c), 0);
  EXPECT_EQ(Counts(1)[e[15].peRed], 3u);
  EXPECT_EQ(Counts(2)[e[1].peGreen], 2u);
  EXPECT_EQ(Counts(3)[e[0].peBlue], 1u);
  ASSERT_EQ(HistComputeLuminance(&c, FALSE), 0);
  // Entry 15 is (240, 60, 105), which gives 118950 / 1000 = 118; entries 0 and 1 fall at 149 and
  // 147, clear of it.
  EXPECT_EQ(Counts(0)[(299 * e[15].peRed + 587 * e[15].peGreen + 114 * e[15].peBlue) / 1000], 3u);
  Close(indexed);
}

TEST_F(HistTest, MasksSelectFrom128InEveryPath) {
  // Only the second and third pixels are selected, so each path must count 2.
  const std::vector<BYTE> mask = {127, 128, 255, 0};
  struct Case {
    short type;
    std::vector<BYTE> px;
  } cases[] = {{DOC_GRAY, {1, 2, 3, 4}}, {DOC_RGB, std::vector<BYTE>(12, 9)}, {DOC_INDEXED16, {1, 2, 3, 4}}};
  for (const Case &k : cases)
    for (int luminance = 0; luminance < 2; luminance++) {
      SCOPED_TRACE(::testing::Message() << "type " << k.type << " luminance " << luminance);
      HWND view = Open(k.type, 4, 1, k.px, k.type == DOC_INDEXED16 ? Palette16() : 0);
      Select(view, 0, 0, 4, 1, mask);
      TUNECONTEXT c = Context(view);
      ASSERT_EQ(luminance ? HistComputeLuminance(&c, TRUE) : HistCompute(&c), 0);
      // Gray has only block 0. The others are read at channel 1, which counts a pixel once in both
      // computations, while the sum master would count an RGB pixel three times.
      EXPECT_EQ(HistogramSum(0, 255, k.type == DOC_GRAY ? 0 : 1), 2u);
      Close(view);
    }
}

TEST_F(HistTest, WhenTheMaskIsRead) {
  HWND view = Open(DOC_GRAY, 4, 2, Picture(4, 2, 1));
  EXPECT_EQ(HistMaskNeeded(0), 0);
  short uniform = BufCreate(8, 4, 2, 1, 4, BUF_CREATE_UNIFORM);
  // One uniform value covers the whole mask. From 128 up it selects every pixel, so reading the
  // mask would change nothing; below that it must be read.
  for (auto [value, needed] : {std::pair{200, 0}, {128, 0}, {127, 1}, {100, 1}}) {
    BYTE v = (BYTE)value;
    BufUniformColor(uniform, 0, &v);
    EXPECT_EQ(HistMaskNeeded(uniform), needed) << "uniform " << value;
  }
  BufFree(uniform);
  Select(view, 1, 0, 2, 2);
  EXPECT_EQ(HistMaskNeeded(Rec(view).mask), 0) << "the document's rectangle";
  Select(view, 1, 0, 2, 2, {255, 0, 0, 255});
  EXPECT_EQ(HistMaskNeeded(Rec(view).mask), 1) << "a shaped mask";
  Close(view);
}

TEST_F(HistTest, ReadersStatsRangeSplitAndTies) {
  // Puts the readers in the state without a histogram, where the range is 255, that is 0 * 256 +
  // 255.
  HistFree();
  DWORD median = 9, variance = 9;
  EXPECT_EQ(HistogramStats(10, &median, &variance, 0), 0u) << "no histogram";
  EXPECT_EQ(HistogramRange(0), 255);
  EXPECT_EQ(HistogramSplitPoint(0, 0, 1), 255);
  std::vector<BYTE> px = {10, 10, 200, 200, 50, 30};
  HWND view = Open(DOC_GRAY, 6, 1, px);
  TUNECONTEXT c = Context(view);
  ASSERT_EQ(HistCompute(&c), 0);
  const HISTCHANNEL *h = HistLockChannel(0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->peak, 10u) << "the lowest of a tie";
  EXPECT_EQ(h->minimum, 0u);
  HistUnlock();
  // The lowest value present goes in the high byte and the highest in the low byte.
  EXPECT_EQ(HistogramRange(0), 10 * 256 + 200);
  DWORD mean = HistogramStats(6, &median, &variance, 0);
  EXPECT_EQ(mean, 83u);  /* 500 / 6 = 83.3 */
  EXPECT_EQ(median, 30u); /* the running sum passes 3 at 30 */
  // The squares are taken about the truncated mean 83 and divided by n - 1: 41934 / 5 gives 8386.
  double m = 83, sq = 2 * (10 - m) * (10 - m) + 2 * (200 - m) * (200 - m) + (50 - m) * (50 - m) + (30 - m) * (30 - m);
  EXPECT_EQ(variance, (DWORD)(sq / 5));
  // The variance still holds 8386 from the call before, so the 0 expected next proves that it is
  // written.
  EXPECT_EQ(HistogramStats(0, &median, &variance, 0), 0u) << "a count of 0";
  EXPECT_EQ(variance, 0u);
  EXPECT_EQ(HistogramStats(1, &median, &variance, 0), 200u) << "one pixel: the last value";
  // Three pixels lie at or below 30 and the next value present is 50, so the split falls between
  // them at 40. The image has six pixels, so 7 is out of reach.
  EXPECT_EQ(HistogramSplitPoint(0, 0, 3), (30 + 50 + 1) / 2);
  EXPECT_EQ(HistogramSplitPoint(0, 0, 7), 255) << "never reached";
  // A gray histogram has block 0 alone; other channels get the same answers as no histogram at
  // all.
  for (short bad : {(short)1, (short)4, (short)-1}) {
    EXPECT_EQ(HistogramSum(0, 255, bad), 0u) << bad;
    EXPECT_EQ(HistogramRange(bad), 255) << bad;
    EXPECT_EQ(HistogramStats(6, &median, &variance, bad), 0u) << bad;
  }
  Close(view);
}

TEST_F(HistTest, DrawingCoversTheWidthFromFirstToLastColumn) {
  // One pixel of each value makes all counts equal to the peak, so each bar must fill the height.
  std::vector<BYTE> ramp(256);
  for (int i = 0; i < 256; i++)
    ramp[i] = (BYTE)i;
  HWND view = Open(DOC_GRAY, 256, 1, ramp);
  TUNECONTEXT c = Context(view);
  ASSERT_EQ(HistCompute(&c), 0);
  // One column per value, then several values sharing a column, then several columns for one
  // value.
  for (int width : {256, 100, 600}) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give
    // one of that kind.
    HBITMAP bm = CreateCompatibleBitmap(screen, width, 20);
    ReleaseDC(0, screen);
    HBITMAP old = (HBITMAP)SelectObject(dc, bm);
    RECT all{0, 0, width, 20};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // Half the bitmap's height, so that row 10 shows any drawing below the rectangle.
    RECT r{0, 0, width, 10};
    HistDrawChannel(dc, &r, 1, 0);
    int drawn = 0;
    for (int x = 0; x < width; x++) {
      bool bar = GetPixel(dc, x, 9) == RGB(0, 0, 0) && GetPixel(dc, x, 0) == RGB(0, 0, 0);
      drawn += bar;
      EXPECT_EQ(GetPixel(dc, x, 10), RGB(255, 255, 255)) << "below the rectangle at " << x;
    }
    EXPECT_EQ(drawn, width) << "every column a full bar at width " << width;
    // A bitmap cannot be deleted while it is selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  Close(view);
}

} // namespace
