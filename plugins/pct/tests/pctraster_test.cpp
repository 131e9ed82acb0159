/* Raster pictures: those ImageMagick and netpbm write read with the pixels
 * of ImageMagick's own decode, whatever the screen; hand-made pixmaps of
 * the forms the tools do not write give their exact pixels. */
#include "pcttest.h"

#include <gtest/gtest.h>

namespace {

void MakeSources(const std::string &dir) {
  /* Few exact colours, so that colour tables hold them without rounding. */
  ASSERT_EQ(RunTool({"convert", "-size", "40x6", "xc:#204080", "-fill", "#ff0000", "-draw", "rectangle 0,0 9,2",
                     "-fill", "#00ff00", "-draw", "point 17,3", "-fill", "#ffffff", "-draw", "line 0,5 39,5", "-depth",
                     "8", dir + "/few.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/few.ppm", "-monochrome", dir + "/bw.pbm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", "-size", "1x7", "gradient:red-blue", "-scale", "300x7!", "-depth", "8",
                     dir + "/wide.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/wide.ppm", "-colors", "100", "-depth", "8", dir + "/wide100.ppm"}).status, 0);
}

TEST(PictRaster, PicturesOfTheIndependentToolsGiveTheirPixels) {
  if (!NeedTool("convert") || !NeedTool("ppmtopict"))
    return;
  std::string dir = ScratchDir("pct_raster");
  MakeSources(dir);
  std::string in = dir + "/in.pct";
  struct Case {
    const char *name;
    std::vector<std::string> make;
    const char *type;
  } cases[] = {
      {"direct 32", {"convert", dir + "/few.ppm", "pict:" + in}, "7"},
      {"direct 32, three wide", {"convert", dir + "/few.ppm", "-crop", "3x6+0+0", "+repage", "pict:" + in}, "7"},
      /* 63 pixels: row bytes above 250, unpacked length below. */
      {"direct 32, 63 wide", {"convert", dir + "/wide.ppm", "-crop", "63x7+0+0", "+repage", "pict:" + in}, "7"},
      {"direct 32, 300 wide", {"convert", dir + "/wide.ppm", "pict:" + in}, "7"},
      {"indexed 8", {"convert", dir + "/few.ppm", "-type", "palette", "pict:" + in}, "4"},
      {"bilevel", {"convert", dir + "/bw.pbm", "-type", "bilevel", "pict:" + in}, "4"},
      {"ppmtopict", {"sh", "-c", "ppmtopict " + dir + "/few.ppm > " + in + " 2>/dev/null"}, "4"},
      {"ppmtopict, 300 wide", {"sh", "-c", "ppmtopict " + dir + "/wide100.ppm > " + in + " 2>/dev/null"}, "4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RunResult made = RunTool(c.make);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string expected = MagickRgb(in);
    ASSERT_FALSE(expected.empty());
    for (int bits : {8, 24}) {
      SCOPED_TRACE(bits);
      RunResult info = FioAt(bits, {"info", in});
      ASSERT_EQ(info.status, 0) << info.err;
      EXPECT_EQ(InfoValue(info.out, "type"), c.type);
      RunResult read = FioAt(bits, {"read", in, dir + "/out.ppm"});
      ASSERT_EQ(read.status, 0) << read.err;
      EXPECT_EQ(MagickRgb(dir + "/out.ppm"), expected);
    }
  }
}

/* Hand-made one-pixmap pictures: each form read at its depth with its
 * exact pixels. */
TEST(PictRaster, PixmapFormsGiveTheirPixels) {
  std::string dir = ScratchDir("pct_forms");
  const std::string table4 = std::string("\xFF\xFF\xFF\x00\x00\x00\xFF\x00\x00\x00\x00\xFF", 12);
  struct Case {
    const char *name;
    int op;
    PixmapSpec spec;
    const char *type;
    /* expected "r,g,b" of pixels (0,0), (1,0), (width-1, height-1) */
    const char *p00, *p10, *plast;
  };
  auto indexed = [](int w, int h, int size, int rowBytes, bool pack, std::vector<std::string> rows,
                    std::string table) {
    PixmapSpec s;
    s.width = w, s.height = h, s.pixelSize = size, s.rowBytes = rowBytes, s.pack = pack, s.rows = rows;
    s.table = table;
    return s;
  };
  /* 6 x 8 at 8 bits with row bytes 6: rows stored unpacked whatever the pack type. */
  PixmapSpec small = indexed(6, 8, 8, 6, false, std::vector<std::string>(8, std::string("\x00\x01\x02\x03\x00\x01", 6)),
                             table4);
  /* 2 and 4 bits: 16 pixels of 2 bits in 4 bytes; 0x1B = indexes 0,1,2,3. */
  PixmapSpec two = indexed(16, 2, 2, 8, true, {std::string("\x1B\x1B\x1B\x1B\x00\x00\x00\x00", 8),
                                               std::string("\xE4\x00\x00\x00\x00\x00\x00\x00", 8)},
                           table4);
  PixmapSpec four = indexed(16, 2, 4, 8, true, {std::string("\x01\x23\x00\x00\x00\x00\x00\x00", 8),
                                                std::string("\x32\x10\x00\x00\x00\x00\x00\x03", 8)},
                            table4);
  /* 300 row bytes: two-byte counts. */
  PixmapSpec wide = indexed(300, 2, 8, 300, true, {std::string(150, '\x02') + std::string(150, '\x01'),
                                                   std::string(299, '\x00') + "\x03"},
                            table4);
  PixmapSpec one = indexed(16, 2, 1, 8, true, {std::string("\x80\x00\x00\x00\x00\x00\x00\x00", 8),
                                               std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8)},
                           std::string("\xFF\xFF\xFF\x00\x00\x00", 6));
  /* 16-bit pixels x-5-5-5, run-length coded by pixel. */
  PixmapSpec d16;
  d16.width = 4, d16.height = 2, d16.pixelSize = 16, d16.rowBytes = 8, d16.packType = 3, d16.cmpCount = 3;
  d16.rows = {Be16(0x7FFF) + Be16(0x7C00) + Be16(0x7C00) + Be16(0x7C00),
              Be16(0x03E0) + Be16(0x001F) + Be16(0x001F) + Be16(0x001F)};
  /* 32-bit: planes, alpha first with four components. */
  PixmapSpec d32a;
  d32a.width = 3, d32a.height = 1, d32a.pixelSize = 32, d32a.rowBytes = 12, d32a.packType = 4, d32a.cmpCount = 4;
  d32a.rows = {std::string("\x7F\x7F\x7F" "\x10\x20\x30" "\x40\x50\x60" "\x70\x80\x90", 12)};
  PixmapSpec d32 = d32a;
  d32.cmpCount = 3;
  d32.rows = {std::string("\x10\x20\x30" "\x40\x50\x60" "\x70\x80\x90", 9)};
  /* Unpacked 32-bit pixels (row bytes below 8) are whole pixels. */
  PixmapSpec d32u;
  d32u.width = 1, d32u.height = 2, d32u.pixelSize = 32, d32u.rowBytes = 4, d32u.packType = 0, d32u.cmpCount = 3;
  d32u.pack = false;
  d32u.rows = {std::string("\x00\x11\x22\x33", 4), std::string("\x00\x44\x55\x66", 4)};
  const Case cases[] = {
      {"8 bits, row bytes 6", 0x98, small, "4", "255,255,255", "0,0,0", "0,0,0"},
      {"2 bits", 0x98, two, "3", "255,255,255", "0,0,0", "255,255,255"},
      {"4 bits", 0x98, four, "3", "255,255,255", "0,0,0", "0,0,255"},
      {"8 bits, 300 row bytes", 0x98, wide, "4", "255,0,0", "255,0,0", "0,0,255"},
      {"8 bits, unpacked opcode", 0x90, small, "4", "255,255,255", "0,0,0", "0,0,0"},
      {"1 bit", 0x98, one, "1", "0,0,0", "255,255,255", "0,0,0"},
      {"16 bits", 0x9A, d16, "7", "255,255,255", "255,0,0", "0,0,255"},
      {"32 bits, alpha plane", 0x9A, d32a, "7", "16,64,112", "32,80,128", "48,96,144"},
      {"32 bits, three planes", 0x9A, d32, "7", "16,64,112", "32,80,128", "48,96,144"},
      /* One pixel wide: the second pixel is row 1's. */
      {"32 bits, unpacked", 0x9A, d32u, "7", "17,34,51", "68,85,102", "68,85,102"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const PixmapSpec &s = c.spec;
    PictBuilder b;
    b.bottom = s.height, b.right = s.width;
    b.Op(c.op, c.op == 0x9A ? DirectPixmap(s) : IndexedPixmap(s));
    WriteBytes(dir + "/in.pct", b.Build());
    RunResult info = FioAt(24, {"info", dir + "/in.pct"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(InfoValue(info.out, "type"), c.type);
    std::string out = std::string(c.type) == "1" ? dir + "/out.pbm" : dir + "/out.ppm";
    RunResult read = FioAt(24, {"read", dir + "/in.pct", out});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string rgb = MagickRgb(out);
    EXPECT_EQ(PixelAt(rgb, s.width, 0, 0), c.p00);
    EXPECT_EQ(PixelAt(rgb, s.width, 1, 0), c.p10);
    EXPECT_EQ(PixelAt(rgb, s.width, s.width - 1, s.height - 1), c.plast);
  }
}

/* A raster picture whose frame does not start at (0, 0) delivers its
 * rows from the frame's top: the same pixels as at the origin. */
TEST(PictRaster, FrameAwayFromTheOriginGivesTheSameRows) {
  std::string dir = ScratchDir("pct_offset");
  PixmapSpec s;
  s.width = 8, s.height = 3, s.pixelSize = 8, s.rowBytes = 8;
  s.table = std::string("\xFF\xFF\xFF\x00\x00\x00\xFF\x00\x00", 9);
  s.rows = {std::string("\x00\x01\x02\x00\x01\x02\x00\x01", 8), std::string(8, '\x02'), std::string(8, '\x01')};
  std::string expected;
  for (int origin : {0, 100}) {
    SCOPED_TRACE(origin);
    PictBuilder b;
    b.top = origin, b.left = origin / 2, b.bottom = origin + 3, b.right = origin / 2 + 8;
    PixmapSpec t = s;
    t.top = origin, t.left = origin / 2;
    b.Op(0x98, IndexedPixmap(t));
    WriteBytes(dir + "/in.pct", b.Build());
    RunResult read = FioAt(24, {"read", dir + "/in.pct", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string rgb = MagickRgb(dir + "/out.ppm");
    ASSERT_EQ(rgb.size(), 3u * 8 * 3);
    EXPECT_EQ(PixelAt(rgb, 8, 0, 1), "255,0,0");
    EXPECT_EQ(PixelAt(rgb, 8, 7, 2), "0,0,0");
    if (expected.empty())
      expected = rgb;
    EXPECT_EQ(rgb, expected);
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(PictRaster, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("pct_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "pict:" + dir + "/in.pct"}).status, 0);
  ExpectCutCopiesReported(dir + "/in.pct", 522);
}

} // namespace
