/* The band writers on LVTEST pages read back by netpbm: one-bit rows land
 * bit for bit from any source offset, banded or not; eight colours come
 * out right through the DIB and the plane bitmap; stretched bands add up
 * to the destination height; rows wider than a band budget still print;
 * a row the store cannot deliver fails the page and leaves no file. */
#include "jobfixture.h"

namespace {

using JobGdi = JobTest;

/* Argument n (from 0) of every journal line of a drawing call. */
std::vector<int> Argument(const std::string &call, int n) {
  std::vector<int> v;
  for (const std::string &line : prt::JournalOf(call)) {
    std::istringstream in(line.substr(call.size()));
    int a = 0;
    for (int i = 0; i <= n; i++)
      in >> a;
    v.push_back(a);
  }
  return v;
}

/* Every pixel of the page's printable area (offset R / 4) at (x, y) up to
 * width x height against expect (x, y in the part). */
template <typename F> int Mismatches(const prt::Page &pg, int res, int x, int y, int width, int height, F expect) {
  int bad = 0, o = res / 4;
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++)
      if (pg.At(o + x + i, o + y + j) != expect(i, j))
        bad++;
  return bad;
}

TEST_F(JobGdi, OneBitRowsLandBitForBit) {
  struct Case {
    int width, srcX, bandHeight;
    std::vector<int> blits; /* the heights blitted */
  } cases[] = {
      {3000, 0, 0, {65, 65, 20}},   /* rows of 376 bytes, bands of 65 rows, one page pass */
      {2997, 3, 0, {65, 65, 20}},   /* a 3-bit offset: every byte shifted, none read past the row */
      {3000, 0, 100, {65, 30, 55}}, /* the printer's bands cut the writer's */
      {1001, 7, 64, {59, 64, 27}},  /* rows of 126 bytes: 195 rows a bitmap */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " from " << c.srcX << ", bands " << c.bandHeight);
    prt::Fresh();
    std::string bands = std::to_string(c.bandHeight);
    prt::LvTest("Mono", {{"Resolutions", "400"}, {"BandHeight", bands.c_str()}});
    const int height = 150, x = 17, y = 5;
    auto bits = Noise(c.width);
    short src = Buffer(1, c.width + c.srcX, height, bits);
    ROWCURSOR rows;
    ASSERT_EQ(BufOpenRows(src, 0, BUF_READ, -1, &rows), 1);
    HDC dc = StartJob("Mono");
    RECT rect{x, y, x + c.width, y + height};
    prt::Page pg = Page(dc, c.bandHeight > 0, [&](const RECT *band) -> short {
      RECT p;
      if (!InBand(rect, band, &p))
        return 0;
      return PrintBlitMonoBand(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, &rows,
                               c.srcX + p.left - rect.left, p.top - rect.top);
    });
    BufCloseRows(&rows);
    ASSERT_EQ(result_, 0);
    ASSERT_EQ(pg.w, 3400);
    /* A set bit is white paper, a clear bit black (1 in the PBM). */
    EXPECT_EQ(Mismatches(pg, 400, x, y, c.width, height,
                         [&](int i, int j) { return bits(c.srcX + i, j) ? 0u : 1u; }),
              0);
    EXPECT_EQ(pg.At(100 + x + c.width, 100 + y), 0u) << "nothing right of the rows";
    EXPECT_EQ(Argument("BitBlt", 3), c.blits);
  }
}

TEST_F(JobGdi, EightColoursThroughTheDibAndThePlanes) {
  for (BOOL device : {FALSE, TRUE}) {
    SCOPED_TRACE(device ? "three-plane bitmap" : "4-bit DIB");
    prt::Fresh();
    prt::LvTest("Colour", {{"BitsPixel", "24"}, {"Resolutions", "300"}});
    /* 2,000 pixels: DIB rows of 1,000 bytes in bands of 24 rows. */
    const int width = 2000, height = 50, srcX = 5;
    auto r = Noise(1), g = Noise(2), b = Noise(3);
    short planes[3] = {Buffer(1, width + srcX, height, r), Buffer(1, width + srcX, height, g),
                       Buffer(1, width + srcX, height, b)};
    ROWCURSOR rows[3];
    for (int k = 0; k < 3; k++)
      ASSERT_EQ(BufOpenRows(planes[k], 0, BUF_READ, -1, &rows[k]), 1);
    HDC dc = StartJob("Colour");
    prt::Page pg = Page(dc, false, [&](const RECT *) -> short {
      return device ? PrintBlitPlanesRow(dc, 10, 20, width, height, &rows[0], &rows[1], &rows[2], srcX, 0)
                    : PrintDibPlanesBand(dc, 10, 20, width, height, &rows[0], &rows[1], &rows[2], srcX, 0);
    });
    for (ROWCURSOR &c : rows)
      BufCloseRows(&c);
    ASSERT_EQ(result_, 0);
    if (device)
      EXPECT_EQ(Argument("BitBlt", 3), std::vector<int>(height, 1)) << "a row at a time";
    else
      EXPECT_EQ(Argument("SetDIBitsToDevice", 7), (std::vector<int>{24, 24, 2})) << "rows of 1,000 bytes";
    EXPECT_EQ(Mismatches(pg, 300, 10, 20, width, height,
                         [&](int i, int j) {
                           int x = srcX + i;
                           return (r(x, j) ? 0xFF0000u : 0) | (g(x, j) ? 0xFF00u : 0) | (b(x, j) ? 0xFFu : 0);
                         }),
              0);
  }
}

/* The source row each page row came from, by its colour (row k has the
 * colour k * 0x1F0F07 + 0x101010); -1 for another colour. */
std::vector<int> SourceRows(const prt::Page &pg, int res, int x, int y, int height) {
  std::vector<int> v;
  for (int j = 0; j < height; j++) {
    uint32_t c = pg.At(res / 4 + x, res / 4 + y + j);
    int k = -1;
    for (int i = 0; i < 8; i++)
      if (c == (uint32_t)(i * 0x1F0F07 + 0x101010))
        k = i;
    v.push_back(k);
  }
  return v;
}

TEST_F(JobGdi, StretchedBandsAddUpToTheDestination) {
  struct Case {
    int srcWidth, srcHeight, dstHeight;
    std::vector<int> rows;    /* the source row of each page row */
    std::vector<int> heights; /* of the bands on the page */
  } cases[] = {
      /* 4,096 RGB pixels: rows of 12,288 bytes, bands of 2 rows, 1.25
       * times: heights 2, 3, 2, 3, the fraction spent as it comes. */
      {4096, 8, 10, {0, 1, 2, 2, 3, 4, 5, 6, 6, 7}, {2, 3, 2, 3}},
      /* Rows wider than the budget: one row a band. */
      {9000, 3, 6, {0, 0, 1, 1, 2, 2}, {2, 2, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.srcWidth);
    prt::Fresh();
    prt::LvTest("Colour", {{"BitsPixel", "24"}, {"Resolutions", "75"}});
    short src = Buffer(24, c.srcWidth, c.srcHeight, [](int, int y) { return (DWORD)(y * 0x1F0F07 + 0x101010); });
    ROWCURSOR rows;
    ASSERT_EQ(BufOpenRows(src, 0, BUF_READ, -1, &rows), 1);
    HDC dc = StartJob("Colour");
    prt::Page pg = Page(dc, false, [&](const RECT *) -> short {
      return PrintStretchRows(dc, 10, 10, 400, c.dstHeight, &rows, 0, 0, c.srcWidth, c.srcHeight, TRUE);
    });
    BufCloseRows(&rows);
    ASSERT_EQ(result_, 0);
    EXPECT_EQ(Argument("StretchDIBits", 3), c.heights);
    std::vector<int> got = SourceRows(pg, 75, 200, 10, c.dstHeight + 1);
    std::vector<int> want = c.rows;
    want.push_back(-1);
    /* COLORONCOLOR may repeat either row of a band of 2 stretched to 3:
     * the band's rows stay inside its own destination rows. */
    for (size_t j = 0; j < want.size(); j++)
      if (want[j] >= 0)
        EXPECT_EQ(got[j] / 2 * 2 == want[j] / 2 * 2 || got[j] == want[j], true) << "row " << j << " got " << got[j];
      else
        EXPECT_EQ(got[j], -1) << "nothing below the destination";
    for (int k = 0; k < c.srcHeight; k++)
      EXPECT_NE(std::find(got.begin(), got.end(), k), got.end()) << "source row " << k << " printed";
  }
}

TEST_F(JobGdi, GrayStretchesOnePixelToOne) {
  prt::LvTest("Colour", {{"BitsPixel", "24"}, {"Resolutions", "75"}});
  auto value = [](int x, int y) { return (DWORD)((x * 7 + y * 13) & 0xFF); };
  short src = Buffer(8, 300, 40, value);
  ROWCURSOR rows;
  ASSERT_EQ(BufOpenRows(src, 0, BUF_READ, -1, &rows), 1);
  HDC dc = StartJob("Colour");
  prt::Page pg = Page(dc, false, [&](const RECT *) -> short {
    return PrintStretchRows(dc, 3, 4, 300, 40, &rows, 0, 0, 300, 40, FALSE);
  });
  BufCloseRows(&rows);
  ASSERT_EQ(result_, 0);
  EXPECT_EQ(Mismatches(pg, 75, 3, 4, 300, 40, [&](int i, int j) { return value(i, j) * 0x010101u; }), 0);
}

TEST_F(JobGdi, AMissingRowFailsThePageAndLeavesNoFile) {
  enum { kMono, kDib, kStretch };
  for (int writer : {kMono, kDib, kStretch}) {
    SCOPED_TRACE(writer);
    prt::Fresh();
    prt::LvTest("Missing", {{"BitsPixel", writer == kMono ? "1" : "24"}, {"Resolutions", "75"}});
    /* 40 rows asked of a 30-row buffer. */
    short src = Buffer(writer == kStretch ? 8 : 1, 100, 30, Noise(9));
    ROWCURSOR rows[3];
    for (ROWCURSOR &r : rows)
      ASSERT_EQ(BufOpenRows(src, 0, BUF_READ, -1, &r), 1);
    HDC dc = StartJob("Missing");
    Page(dc, false, [&](const RECT *) -> short {
      switch (writer) {
      case kMono:
        return PrintBlitMonoBand(dc, 0, 0, 100, 40, &rows[0], 0, 0);
      case kDib:
        return PrintDibPlanesBand(dc, 0, 0, 100, 40, &rows[0], &rows[1], &rows[2], 0, 0);
      default:
        return PrintStretchRows(dc, 0, 0, 100, 40, &rows[0], 0, 0, 100, 40, FALSE);
      }
    });
    for (ROWCURSOR &r : rows)
      BufCloseRows(&r);
    EXPECT_EQ(result_, PRINT_ERR_ROW);
    EXPECT_EQ(prt::JournalOf("ABORTDOC").size(), 1u);
    EXPECT_TRUE(prt::JournalOf("NEWFRAME").empty());
    EXPECT_TRUE(PrintedPages().empty());
  }
}

} // namespace
