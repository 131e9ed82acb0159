/* Vector pictures: a small hand-made drawing renders as its reviewed
 * image at each screen format, with the image type the screen gives;
 * images inside vector pictures land on their destination. */
#include "pcttest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PictVector, DrawingRendersAsItsReviewedImageAtEveryScreenFormat) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("pct_vector");
  WriteBytes(dir + "/drawing.pct", PictDrawing());
  const struct {
    int bits;
    const char *type, *out;
  } screens[] = {{1, "1", "pbm"}, {4, "3", "ppm"}, {8, "4", "ppm"}, {24, "7", "ppm"}};
  for (const auto &s : screens) {
    SCOPED_TRACE(s.bits);
    RunResult info = FioAt(s.bits, {"info", dir + "/drawing.pct"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(InfoValue(info.out, "type"), s.type);
    EXPECT_EQ(InfoValue(info.out, "width"), "120");
    EXPECT_EQ(InfoValue(info.out, "height"), "80");
    EXPECT_EQ(InfoValue(info.out, "xres"), "720000");
    std::string out = dir + "/drawing" + std::to_string(s.bits) + "." + s.out;
    RunResult read = FioAt(s.bits, {"read", dir + "/drawing.pct", out});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string golden = std::string(PCT_GOLDEN_DIR) + "/drawing" + std::to_string(s.bits) + ".png";
    ASSERT_TRUE(std::filesystem::exists(golden)) << "no reviewed image " << golden << "; this run's is " << out;
    EXPECT_EQ(MagickRgb(out), MagickRgb(golden)) << "compare " << out << " with " << golden;
  }
}

/* A one-bit bitmap, a pixmap smaller than the frame and a pattern fill:
 * a vector picture whose images land on their destination rectangles. */
TEST(PictVector, ImagesAndPatternsLandOnTheirDestinations) {
  std::string dir = ScratchDir("pct_images");
  PictBuilder b;
  b.bottom = 20, b.right = 40;
  /* Bitmap 16 x 2 (QuickDraw 1 = black) stretched to 16 x 4 at (0, 0). */
  b.Op(0x90, Be16(2) + QdRect(0, 0, 2, 16) + QdRect(0, 0, 2, 16) + QdRect(0, 0, 4, 16) + Be16(0) +
                 std::string("\xF0\x0F\x0F\xF0", 4));
  /* An indexed pixmap 4 x 2 drawn twice as large at (20, 10). */
  PixmapSpec s;
  s.width = 4, s.height = 2, s.rowBytes = 8, s.pixelSize = 8;
  s.table = std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF", 9);
  s.rows = {std::string("\x01\x01\x02\x02\x00\x00\x00\x00", 8), std::string("\x02\x02\x01\x01\x00\x00\x00\x00", 8)};
  s.dst = QdRect(10, 20, 14, 28);
  b.Op(0x98, IndexedPixmap(s));
  /* A fill pattern of alternate rows (black, white), painted. */
  b.Op(0x0A, std::string("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8));
  b.Op(0x31, QdRect(16, 0, 20, 8));
  WriteBytes(dir + "/in.pct", b.Build());
  RunResult info = FioAt(24, {"info", dir + "/in.pct"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(InfoValue(info.out, "type"), "7");
  EXPECT_EQ(InfoValue(info.out, "compression"), "2");
  /* 72 dots per inch drawn twice as large. */
  EXPECT_EQ(InfoValue(info.out, "xres"), "360000");
  EXPECT_EQ(InfoValue(info.out, "yres"), "360000");
  RunResult read = FioAt(24, {"read", dir + "/in.pct", dir + "/out.ppm"});
  ASSERT_EQ(read.status, 0) << read.err;
  std::string rgb = MagickRgb(dir + "/out.ppm");
  const struct {
    int x, y;
    const char *rgb;
  } probes[] = {
      {0, 0, "0,0,0"},       {4, 1, "255,255,255"}, {4, 2, "0,0,0"},     {0, 3, "255,255,255"},
      {20, 10, "255,0,0"},   {23, 11, "255,0,0"},   {24, 10, "0,0,255"}, {20, 13, "0,0,255"},
      {27, 13, "255,0,0"},   {30, 10, "255,255,255"}, {2, 16, "0,0,0"},  {2, 17, "255,255,255"},
      {2, 18, "0,0,0"},      {12, 17, "255,255,255"},
  };
  for (const auto &p : probes)
    EXPECT_EQ(PixelAt(rgb, 40, p.x, p.y), p.rgb) << p.x << "," << p.y;
}

/* On a 16-colour screen the palette is the screen's own colours in the
 * order of its pixel values: both greys come out as they were drawn. */
TEST(PictVector, SixteenColourScreenGivesItsOwnColours) {
  std::string dir = ScratchDir("pct_vga");
  WriteBytes(dir + "/in.pct", TwoRects(8, 4, QdRgb(192, 192, 192), QdRgb(128, 128, 128)));
  RunResult read = FioAt(4, {"read", dir + "/in.pct", dir + "/out.ppm"});
  ASSERT_EQ(read.status, 0) << read.err;
  std::string rgb = MagickRgb(dir + "/out.ppm");
  EXPECT_EQ(PixelAt(rgb, 8, 1, 1), "192,192,192");
  EXPECT_EQ(PixelAt(rgb, 8, 5, 1), "128,128,128");
}

/* What a picture holds decides its kind: one pixmap over the whole frame
 * is raster and keeps its depth on any screen; anything else follows the
 * screen. On a 256-colour screen a vector picture's pixmap colours enter
 * the system palette first, so they come out exact. */
TEST(PictVector, KindFollowsWhatThePictureHolds) {
  std::string dir = ScratchDir("pct_kinds");
  PixmapSpec s;
  s.width = 8, s.height = 4, s.rowBytes = 8;
  s.table = std::string("\x12\x34\x56\xFE\xDC\xBA", 6);
  s.rows = std::vector<std::string>(4, std::string("\x00\x00\x00\x00\x01\x01\x01\x01", 8));
  PixmapSpec half = s;
  half.width = 4;
  auto picture = [](std::vector<std::pair<int, std::string>> ops) {
    PictBuilder b;
    b.bottom = 4, b.right = 8;
    for (const auto &[op, data] : ops)
      b.Op(op, data);
    return b.Build();
  };
  const struct {
    const char *name;
    std::string file;
    int screen;
    const char *type, *p00, *p70;
  } cases[] = {
      {"one pixmap over the frame", picture({{0x98, IndexedPixmap(s)}}), 24, "4", "18,52,86", "254,220,186"},
      {"one pixmap over the frame, 1-bit screen", picture({{0x98, IndexedPixmap(s)}}), 1, "4", "18,52,86",
       "254,220,186"},
      {"the same pixmap twice", picture({{0x98, IndexedPixmap(s)}, {0x98, IndexedPixmap(s)}}), 24, "7", "18,52,86",
       "254,220,186"},
      {"a pixmap on part of the frame", picture({{0x98, IndexedPixmap(half)}}), 24, "7", "18,52,86", "255,255,255"},
      {"two pixmaps, 256-colour screen", picture({{0x98, IndexedPixmap(s)}, {0x98, IndexedPixmap(s)}}), 8, "4",
       "18,52,86", "254,220,186"},
      {"a pixmap and a line", picture({{0x98, IndexedPixmap(s)}, {0x20, QdRect(3, 0, 3, 7)}}), 24, "7", "18,52,86",
       "254,220,186"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.pct", c.file);
    RunResult info = FioAt(c.screen, {"info", dir + "/in.pct"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(InfoValue(info.out, "type"), c.type);
    RunResult read = FioAt(c.screen, {"read", dir + "/in.pct", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string rgb = MagickRgb(dir + "/out.ppm");
    EXPECT_EQ(PixelAt(rgb, 8, 0, 0), c.p00);
    EXPECT_EQ(PixelAt(rgb, 8, 7, 0), c.p70);
  }
}

} // namespace

namespace {

/* A region's scan lines turn its inside over from their row down: a bar
 * over two legs is painted whole, and framed along its edge only. */
TEST(PictVector, RegionsArePaintedAndFramedByTheirInversionPoints) {
  std::string dir = ScratchDir("pct_region");
  std::string scans = Be16(2) + Be16(2) + Be16(12) + Be16(0x7FFF) + Be16(5) + Be16(5) + Be16(9) + Be16(0x7FFF) +
                      Be16(0x7FFF);
  std::string region = Be16(10 + (int)scans.size()) + QdRect(2, 2, 10, 12) + scans;
  const struct {
    int op;
    std::vector<std::pair<int, int>> black, white;
  } cases[] = {
      {0x81, {{2, 2}, {11, 2}, {6, 4}, {2, 9}, {4, 9}, {10, 9}}, {{5, 5}, {8, 9}, {1, 1}, {12, 2}, {2, 10}}},
      {0x80, {{2, 2}, {11, 2}, {6, 4}, {4, 7}, {2, 9}, {11, 9}}, {{6, 3}, {3, 6}, {5, 5}, {1, 1}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.op);
    PictBuilder b;
    b.bottom = 14, b.right = 16;
    b.Op(0x1A, QdRgb(0, 0, 0));
    b.Op(c.op, region);
    WriteBytes(dir + "/in.pct", b.Build());
    RunResult read = FioAt(24, {"read", dir + "/in.pct", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string rgb = MagickRgb(dir + "/out.ppm");
    for (auto [x, y] : c.black)
      EXPECT_EQ(PixelAt(rgb, 16, x, y), "0,0,0") << x << "," << y;
    for (auto [x, y] : c.white)
      EXPECT_EQ(PixelAt(rgb, 16, x, y), "255,255,255") << x << "," << y;
  }
}

} // namespace
