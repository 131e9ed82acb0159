/* RLE bitmaps through fio against ImageMagick and Pillow, hand-made RLE4
 * and RLE8 packets, damaged files, and the packets the writer makes. */
#include "toolrun.h"

#include <gtest/gtest.h>

namespace {

const char kPy[] = "/usr/bin/python3";

// Gives the low n bytes of v, lowest first, as bitmap header fields are stored: Le(1078, 4) is 36
// 04 00 00 in hex. A negative int argument wraps to unsigned on the way in, so a height of -3
// becomes FD FF FF FF.
std::string Le(unsigned v, int n) {
  std::string s;
  for (int i = 0; i < n; i++)
    s += (char)(v >> (8 * i) & 0xFF);
  return s;
}

/* A compressed bitmap: headers, a palette of `entries` colours (entry i
 * is (16i, 255 - 16i, 8i)) and the packet bytes. */
std::string RleFile(int width, int height, int bitCount, const std::string &packets, int entries = 16,
                    int compression = -1) {
  // Left out, the compression follows the depth: 2 for RLE4, 1 for RLE8. An explicit 1 with 4 or
  // 24 bits builds a header whose two fields contradict each other.
  if (compression < 0)
    compression = bitCount == 4 ? 2 : 1;
  // Entries are stored blue, green, red, 0, the reverse of the order Expand gives. Beyond entry 15
  // the products wrap in a byte, so entry 16 is (0, 255, 128) in RGB.
  std::string pal;
  for (int i = 0; i < entries; i++)
    pal += std::string{(char)(8 * i), (char)(255 - 16 * i), (char)(16 * i), 0};
  // The packets start after 14 + 40 header bytes and 4 bytes an entry: at 118 with 16 entries, at
  // 1078 with 256.
  unsigned offset = 54 + (unsigned)pal.size();
  // The order of the fields fixes the offsets the tests index: 10 is the data offset, 28 the bit
  // count, 30 the compression and 46 the number of colours used.
  return "BM" + Le(offset + (unsigned)packets.size(), 4) + Le(0, 4) + Le(offset, 4) + Le(40, 4) + Le(width, 4) +
         Le(height, 4) + Le(1, 2) + Le(bitCount, 2) + Le(compression, 4) + Le((unsigned)packets.size(), 4) +
         Le(2835, 4) + Le(2835, 4) + Le(entries, 4) + Le(0, 4) + pal + packets;
}

/* The RGB bytes of top-down rows of indices through that palette. */
std::string Expand(const std::vector<std::vector<int>> &rows) {
  std::string rgb;
  for (const auto &row : rows)
    for (int i : row)
      rgb += std::string{(char)(16 * i), (char)(255 - 16 * i), (char)(8 * i)};
  return rgb;
}

// Takes ints so that values above 127 need no cast in the tables, and keeps zero bytes, at which a
// plain C string would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b)
    s += (char)v;
  return s;
}

// convert('RGB') turns palette indices into colours, and tobytes() gives unpadded rows, top first.
// The path lands inside a Python literal in single quotes, so it must hold no quote or backslash.
std::string PillowRgb(const std::string &file) {
  RunResult r = RunTool({kPy, "-c",
                         "from PIL import Image\nimport sys\nsys.stdout.buffer.write(Image.open('" + file +
                             "').convert('RGB').tobytes())"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(RleRead, ImageMagickRle8GivesItsPixels) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("rle_magick");
  struct Case {
    const char *name;
    // The red rectangle runs from x = 10 to 290, 281 pixels a row, more than the 255 that one
    // packet can count.
    std::vector<std::string> source;
  } cases[] = {
      {"gradient, width not a multiple of 4", {"-size", "37x9", "gradient:red-blue"}},
      {"long runs", {"-size", "300x4", "xc:#204080", "-fill", "#ff0000", "-draw", "rectangle 10,1 290,2"}},
      {"noise", {"-size", "23x7", "plasma:", "-seed", "3", "-colors", "200"}},
      {"one pixel", {"-size", "1x1", "xc:#336699"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), c.source.begin(), c.source.end());
    argv.insert(argv.end(), {"-type", "palette", "-compress", "RLE", "bmp3:" + dir + "/in.bmp"});
    ASSERT_EQ(RunTool(argv).status, 0);
    std::string bytes = ReadBytes(dir + "/in.bmp");
    // Makes sure the input really is compressed, so that a later failure points at fio and not at
    // its source file.
    ASSERT_EQ(bytes[30], 1) << "ImageMagick did not write RLE8";
    RunResult info = RunTool({FioPath(), "info", dir + "/in.bmp"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("format: RLE\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("type: 4\n"), std::string::npos) << info.out;
    // The 2 is fio's own number; the header field of the same file was just seen to be 1.
    EXPECT_NE(info.out.find("compression: 2\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", dir + "/in.bmp", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(MagickRgb(dir + "/out.ppm"), MagickRgb(dir + "/in.bmp"));
  }
}

// Pixels that the packets skip must come out as index 0, which is (0, 255, 0) in this palette, so
// a reader that leaves them black fails.
TEST(RleRead, HandMadePacketsGiveTheirPixels) {
  std::string dir = ScratchDir("rle_hand");
  // In the RLE4 case, 10 pixels need 5 bytes, padded to 8, so a row has room for 16. The absolute
  // run of 5 and the run of 6 make 11, and the last pixel falls into the padding. After 10 and 11
  // the delta (3, 1) moves from x = 2 to x = 5 one row up, where the three 12s go.
  struct Case {
    const char *name;
    int width, bits;
    // In the RLE8 case the delta moves from x = 2 in the bottom row to x = 7 two rows up. The
    // single 9 fills that row, so the absolute run 5, 6, 7 must start the next one.
    std::string packets;
    std::vector<std::vector<int>> rows; /* top row first */
  } cases[] = {
      {"RLE4: runs, an absolute run of 5 with its pad, padding pixels, a delta, end of bitmap",
       10,
       4,
       Bytes({10, 0x12, 0, 0, /* bottom row */
              0, 5, 0x34, 0x56, 0x70, 0, 6, 0x88, 0, 0, 2, 0xAB, 0, 2, 3, 1, 3, 0xCC, 0, 1}),
       {{0, 0, 0, 0, 0, 12, 12, 12, 0, 0},
        {10, 11, 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 4, 5, 6, 7, 8, 8, 8, 8, 8},
        {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}}},
      {"RLE8: a delta of (5, 2) in a row, a full row without its end of line, end of bitmap",
       8,
       8,
       Bytes({2, 1, 0, 2, 5, 2, 1, 9, 0, 3, 5, 6, 7, 0, 0, 1}),
       {{0, 0, 0, 0, 0, 0, 0, 0},
        {5, 6, 7, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 9},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.rle", RleFile(c.width, (int)c.rows.size(), c.bits, c.packets));
    RunResult read = RunTool({FioPath(), "read", dir + "/in.rle", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string got = ReadBytes(dir + "/out.ppm");
    std::string want = Expand(c.rows);
    // Guards the subtraction below, which would wrap around for a short file. Comparing only the
    // tail avoids parsing the PPM header.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(got.substr(got.size() - want.size()), want);
  }
}

TEST(RleRead, DamagedFilesGetThePluginsText) {
  std::string dir = ScratchDir("rle_damaged");
  // Three rows of 8: a run of 1s, an absolute run of 4 (even, so no pad) with a run of 4, and a
  // run of 2s. Cut to 7 bytes, the absolute run keeps one of its 4 values; cut to 16, only the end
  // marker is lost.
  std::string rows = Bytes({8, 1, 0, 0, 0, 4, 1, 2, 3, 4, 4, 5, 0, 0, 8, 2, 0, 1});
  /* Two colours stored, but no count of them: 256 are due. */
  std::string noUsedCount = RleFile(8, 3, 8, rows, 2);
  // Byte 46 is the low byte of the used count, and the other three are already 0. A count of 0
  // means 256 entries, 1024 bytes, while the whole file has 80.
  noUsedCount[46] = 0;
  struct Case {
    const char *name;
    std::string file, text;
  } cases[] = {
      {"the data ends inside a row", RleFile(8, 3, 8, rows.substr(0, 7), 256), "[722-2-3/7021]"},
      {"the data ends before the last row", RleFile(8, 4, 8, rows.substr(0, 16), 256), "[722-2-3/7021]"},
      {"a run past the row", RleFile(8, 3, 8, Bytes({20, 1, 0, 1}), 256), "[722-2-4/7021]"},
      {"an absolute run past the row", RleFile(8, 3, 8, Bytes({0, 40, 1, 2, 3, 4}), 256), "[722-2-3/7021]"},
      {"a delta out of the row", RleFile(8, 3, 8, Bytes({0, 2, 200, 0, 0, 1}), 256), "[722-2-4/7021]"},
      {"RLE4 run past the padding", RleFile(9, 1, 4, Bytes({17, 0x11, 0, 1})), "[722-2-4/7021]"},
      {"24 bits with RLE8", RleFile(8, 3, 24, rows, 0, 1), "[721-1-4/7023]"},
      {"4 bits with RLE8", RleFile(8, 3, 4, rows, 16, 1), "[721-1-4/7023]"},
      {"width 0", RleFile(0, 3, 8, rows, 256), "[721-1-4/7023]"},
      {"top-down rows", RleFile(8, -3, 8, rows, 256), "[721-1-4/7023]"},
      {"the data offset past the end", RleFile(8, 3, 8, "", 256).substr(0, 300), "[721-1-5/7021]"},
      {"a colour table past the end", noUsedCount, "[721-1-7/7025]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.rle", c.file);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.rle", dir + "/out.ppm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

/* Pillow reads RLE8 only: it takes an odd RLE4 absolute run one byte short. */
TEST(RleWrite, ReadBackIdenticallyByTheIndependentToolsAndOurReader) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("rle_write");
  ASSERT_EQ(RunTool({"convert", "-size", "37x9", "plasma:", "-seed", "5", "-colors", "12", "-depth", "8",
                     dir + "/c12.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", "-size", "41x6", "plasma:", "-seed", "8", "-colors", "230", "-depth", "8",
                     dir + "/c230.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", "-size", "1x1", "xc:#123456", dir + "/one.ppm"}).status, 0);
  struct Case {
    const char *source, *type;
    // Type 3 must give 4 bits with RLE4 and type 4 gives 8 bits with RLE8, so the 230-colour
    // source appears with type 4 only.
    int bitCount, compression;
  } cases[] = {
      {"c12", "3", 4, 2}, {"c12", "4", 8, 1}, {"c230", "4", 8, 1}, {"one", "3", 4, 2}, {"one", "4", 8, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.source) + " type " + c.type);
    std::string src = dir + "/" + c.source + ".ppm", out = dir + "/out.rle";
    RunResult w = RunTool({FioPath(), "write", src, out, "--type", c.type});
    ASSERT_EQ(w.status, 0) << w.err;
    std::string bytes = ReadBytes(out);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[28], c.bitCount);
    EXPECT_EQ(bytes[30], c.compression);
    // Two bytes are enough for both expected offsets. They stand for full palettes of 16 and 256
    // entries, even for the source of one colour.
    unsigned offset = (unsigned char)bytes[10] | (unsigned char)bytes[11] << 8;
    EXPECT_EQ(offset, c.bitCount == 4 ? 118u : 1078u);
    // The file must end exactly with the end-of-bitmap marker, with nothing after it.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), Bytes({0, 1}));
    std::string want = MagickRgb(src);
    // ImageMagick gets the same bytes under a .bmp name, since .rle is its name for Utah RLE.
    WriteBytes(dir + "/out.bmp", bytes);
    EXPECT_EQ(MagickRgb(dir + "/out.bmp"), want);
    if (c.bitCount == 8) {
      EXPECT_EQ(PillowRgb(out), want);
    }
    ASSERT_EQ(RunTool({FioPath(), "read", out, dir + "/back.ppm"}).status, 0);
    EXPECT_EQ(MagickRgb(dir + "/back.ppm"), want);
  }
}

TEST(RleWrite, PacketsOfKnownRows) {
  std::string dir = ScratchDir("rle_packets");
  const std::string a = "\x10\x10\x10", b = "\x90\x90\x90";
  // Five distinct colours, so no two neighbours could form a run.
  std::string five;
  for (int i = 0; i < 5; i++)
    five += std::string{(char)(40 * i), (char)(200 - 30 * i), (char)(7 * i)};
  struct Case {
    const char *name;
    // A count byte holds at most 255, so 300 equal pixels become 255 + 45. The last row goes
    // straight to the end-of-bitmap marker, without an end-of-line before it.
    std::string pixels; /* one row of RGB */
    const char *type;
    /* The packets with each colour's index as its byte; -1 the index of
     * the pixel's colour (as the writer's palette numbers it). */
    std::vector<int> packets;
  } cases[] = {
      {"300 equal pixels", std::string(900, '\x40'), "4", {255, -1, 45, -1, 0, 1}},
      {"groups a, b, b", a + b + b + a + b + b, "4", {1, -1, 2, -2, 1, -1, 2, -2, 0, 1}},
      {"RLE4: 5 different pixels, absolute with 3 data bytes and a pad", five, "3", {0, 5, -3, -3, -3, 0, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.ppm", "P6\n" + std::to_string(c.pixels.size() / 3) + " 1\n255\n" + c.pixels);
    ASSERT_EQ(RunTool({FioPath(), "write", dir + "/in.ppm", dir + "/out.rle", "--type", c.type}).status, 0);
    std::string data = ReadBytes(dir + "/out.rle").substr(c.type[0] == '3' ? 118 : 1078);
    ASSERT_EQ(data.size(), c.packets.size());
    int seen[2] = {-1, -1}; /* the bytes of -1 and -2; -3 is any byte */
    for (size_t k = 0; k < data.size(); k++) {
      // Through unsigned char, an index above 127 stays positive and can be compared with the
      // table.
      int v = (unsigned char)data[k], want = c.packets[k];
      if (want >= 0) {
        EXPECT_EQ(v, want) << "byte " << k;
      } else if (want > -3) {
        // The first byte met for -1 or -2 is remembered, and each later one must equal it, so the
        // test does not depend on how the palette is ordered.
        int &s = seen[-want - 1];
        if (s < 0)
          s = v;
        EXPECT_EQ(v, s) << "byte " << k;
      }
    }
    // Without this check, a writer that gave both colours one index would pass.
    if (seen[1] >= 0) {
      EXPECT_NE(seen[0], seen[1]);
    }
    // Bytes 2 to 4 hold the five indices, two to a byte, so the fifth sits in the high half of
    // byte 4. Byte 5 is the pad, checked above as 0.
    if (c.type[0] == '3') {
      EXPECT_EQ(data[4] & 0x0F, 0) << "the unused low nibble of an odd run";
    }
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(RleRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("rle_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "-colors", "40", "-compress", "RLE", "bmp3:" + dir + "/in.rle"}).status, 0);
  // 54 is the length of the two bitmap headers together.
  ExpectCutCopiesReported(dir + "/in.rle", 54);
}

} // namespace
