/* TIFF files of libtiff's tools, ImageMagick and Pillow read through fio
 * against tifftopnm and ImageMagick; refusals and damaged files. */
#include "tiftest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The interpreter for the Pillow cases, whose scripts are passed with -c.
const char kPy[] = "/usr/bin/python3";

/* A 37 x 23 source: odd sizes leave partial bytes, strips and tiles. */
void MakeSource(const std::string &dir) {
  // At 1 bit a pixel, 37 columns take 5 bytes and leave 3 bits over; in 16-pixel tiles they need 3
  // columns, the last with 5 real pixels. The green box and white diagonal add sharp edges to the
  // gradient. A failed ASSERT_EQ here leaves only this helper, not the calling test.
  ASSERT_EQ(RunTool({"convert", "-size", "37x23", "gradient:red-blue", "-fill", "#00ff00", "-draw", "rectangle 3,3 12,9",
                     "-fill", "#ffffff", "-draw", "line 0,22 36,0", "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
}

enum Ref { kPnm, kCmyk };

struct ReadCase {
  const char *name;
  std::vector<Args> make; /* commands that make $/in.tif */
  // The text expected after "type: " in fio's info; Ours also picks the output extension by it.
  const char *type;
  Ref ref;
};

/* tiffcp from $/base.tif with the options given. */
Args Cp(Args opts) {
  // The paths keep their $ until Expand puts the directory in, so a command can stand in a table
  // before it is run.
  Args a = {"tiffcp"};
  a.insert(a.end(), opts.begin(), opts.end());
  a.push_back("$/base.tif");
  a.push_back("$/in.tif");
  return a;
}

std::string Theirs(const std::string &file, Ref ref) {
  if (ref == kCmyk)
    return RunTool({"convert", file, "-depth", "8", "cmyk:-"}).out;
  RunResult r = RunTool({"tifftopnm", file});
  EXPECT_EQ(r.status, 0) << r.err;
  return PnmSamples(r.out);
}

/* fio's output in the netpbm kind tifftopnm gives for the type. */
std::string Ours(const std::string &dir, Ref ref, const std::string &type = "7") {
  // The extension must match the sample count tifftopnm chooses: for the 37 x 23 source a .pbm or
  // .pgm yields 851 samples and a .ppm 2553. Palette types "3" and "4" fall through to .ppm, since
  // their colours are compared as RGB.
  std::string out = dir + (ref == kCmyk ? "/out.pam" : type == "1" ? "/out.pbm" : type == "5" ? "/out.pgm" : "/out.ppm");
  RunResult r = RunTool({FioPath(), "read", dir + "/in.tif", out});
  EXPECT_EQ(r.status, 0) << r.err;
  if (ref == kCmyk)
    return RunTool({"convert", out, "-depth", "8", "cmyk:-"}).out;
  return PnmSamples(ReadBytes(out));
}

// Each case runs its commands, checks the type fio reports, then compares fio's pixels with the
// other tool's byte for byte.
TEST(TifRead, FilesOfTheIndependentToolsGiveTheirPixels) {
  if (!NeedTool("convert") || !NeedTool("tiffcp") || !NeedTool("tifftopnm") || !NeedTool("python3"))
    return;
  std::string dir = ScratchDir("tif_read");
  MakeSource(dir);
  // The base files are uncompressed, so the layout under test comes from the tiffcp options of the
  // case.
  const Args rgb = {"convert", "$/src.ppm", "-compress", "none", "$/base.tif"};
  const Args gray = {"convert", "$/src.ppm", "-colorspace", "gray", "-compress", "none", "$/base.tif"};
  const Args pal = {"convert", "$/src.ppm", "-type", "palette", "-compress", "none", "$/base.tif"};
  const Args bw = {"convert", "$/src.ppm", "-type", "bilevel", "-depth", "1", "-compress", "none", "$/base.tif"};
  const Args cmyk = {"convert", "$/src.ppm", "-colorspace", "CMYK", "-compress", "none", "$/base.tif"};
  const std::string py = "from PIL import Image; im = Image.open('$/src.ppm'); ";
  // In the tiffcp options -B and -L set the byte order, -r the rows per strip, -p separate one
  // plane per sample, lzw:2 horizontal differencing, and -f lsb2msb the bit order within bytes.
  // With 23 rows, -r 4 makes 6 strips, the last with 3 rows. Tag 278 in the Pillow case is
  // RowsPerStrip.
  const ReadCase cases[] = {
      {"rgb none II", {rgb, Cp({"-c", "none", "-L"})}, "7", kPnm},
      {"rgb none MM strips", {rgb, Cp({"-c", "none", "-B", "-r", "4"})}, "7", kPnm},
      {"rgb lzw", {rgb, Cp({"-c", "lzw", "-r", "5"})}, "7", kPnm},
      {"rgb lzw MM", {rgb, Cp({"-c", "lzw", "-B"})}, "7", kPnm},
      {"rgb lzw predictor", {rgb, Cp({"-c", "lzw:2", "-r", "3"})}, "7", kPnm},
      {"rgb packbits", {rgb, Cp({"-c", "packbits", "-r", "7"})}, "7", kPnm},
      {"rgb planar", {rgb, Cp({"-p", "separate", "-r", "6"})}, "7", kPnm},
      {"rgb planar lzw predictor MM", {rgb, Cp({"-p", "separate", "-c", "lzw:2", "-B"})}, "7", kPnm},
      {"rgb tiles", {rgb, Cp({"-t", "-w", "16", "-l", "16"})}, "7", kPnm},
      {"rgb tiles lzw predictor", {rgb, Cp({"-t", "-w", "16", "-l", "32", "-c", "lzw:2"})}, "7", kPnm},
      {"rgb tiles packbits MM", {rgb, Cp({"-t", "-w", "32", "-l", "16", "-c", "packbits", "-B"})}, "7", kPnm},
      {"rgb planar tiles", {rgb, Cp({"-t", "-w", "16", "-l", "16", "-p", "separate"})}, "7", kPnm},
      {"gray lzw predictor", {gray, Cp({"-c", "lzw:2", "-r", "4"})}, "5", kPnm},
      {"gray tiles lzw predictor", {gray, Cp({"-t", "-w", "16", "-l", "16", "-c", "lzw:2"})}, "5", kPnm},
      {"gray 4-bit", {{"convert", "$/src.ppm", "-colorspace", "gray", "-depth", "4", "$/in.tif"}}, "5", kPnm},
      {"palette 8-bit lzw", {pal, Cp({"-c", "lzw", "-B"})}, "4", kPnm},
      {"palette 4-bit", {{"convert", "$/src.ppm", "-colors", "16", "-type", "palette", "-depth", "4", "$/in.tif"}}, "3", kPnm},
      {"bilevel packbits", {bw, Cp({"-c", "packbits"})}, "1", kPnm},
      {"bilevel lzw MM", {bw, Cp({"-c", "lzw", "-B", "-r", "5"})}, "1", kPnm},
      {"bilevel tiles", {bw, Cp({"-t", "-w", "16", "-l", "16"})}, "1", kPnm},
      {"cmyk lzw", {cmyk, Cp({"-c", "lzw", "-r", "4"})}, "10", kCmyk},
      {"cmyk planar MM", {cmyk, Cp({"-p", "separate", "-B"})}, "10", kCmyk},
      {"cmyk tiles packbits", {cmyk, Cp({"-t", "-w", "16", "-l", "16", "-c", "packbits"})}, "10", kCmyk},
      {"pillow rgb lzw", {{kPy, "-c", py + "im.save('$/in.tif', compression='tiff_lzw')"}}, "7", kPnm},
      {"pillow ccitt", {{kPy, "-c", py + "im.convert('1').save('$/in.tif', compression='tiff_ccitt')"}}, "1", kPnm},
      {"pillow ccitt strips", {{kPy, "-c", py + "im.convert('1').save('$/in.tif', compression='tiff_ccitt', "
                                      "tiffinfo={278: 5})"}}, "1", kPnm},
      {"gray 4-bit lsb2msb", {{"convert", "$/src.ppm", "-colorspace", "gray", "-depth", "4", "$/base.tif"},
                              Cp({"-f", "lsb2msb"})}, "5", kPnm},
      {"gray 4-bit lzw lsb2msb", {{"convert", "$/src.ppm", "-colorspace", "gray", "-depth", "4", "$/base.tif"},
                                  Cp({"-f", "lsb2msb", "-c", "lzw"})}, "5", kPnm},
      {"bilevel lsb2msb", {bw, Cp({"-f", "lsb2msb", "-r", "5"})}, "1", kPnm},
      {"rgb lsb2msb", {rgb, Cp({"-f", "lsb2msb"})}, "7", kPnm},
      {"pillow gray packbits", {{kPy, "-c", py + "im.convert('L').save('$/in.tif', compression='packbits')"}}, "5", kPnm},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a command that wrote nothing would leave the previous case's file to be tested
    // again. A missing file is no error for remove, so the first case gets by too.
    std::filesystem::remove(dir + "/in.tif");
    for (const Args &a : c.make) {
      RunResult made = RunTool(Expand(a, dir));
      ASSERT_EQ(made.status, 0) << a[0] << ": " << made.err;
    }
    RunResult info = RunTool({FioPath(), "info", dir + "/in.tif"});
    ASSERT_EQ(info.status, 0) << info.err;
    // The newline closes the number: without it an expected "1" would also be found in "type: 10".
    EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
    std::string theirs = Theirs(dir + "/in.tif", c.ref);
    // PnmSamples gives an empty string for output it cannot parse, and two empty strings would
    // compare equal below.
    ASSERT_FALSE(theirs.empty());
    std::string ours = Ours(dir, c.ref, c.type);
    EXPECT_TRUE(ours == theirs) << ours.size() << " bytes against " << theirs.size();
  }
}

/* More tile columns than a 64-entry table holds, and a strip layout of
 * one row per strip. */
TEST(TifRead, WideTiledAndOneRowStripsImages) {
  if (!NeedTool("convert") || !NeedTool("tiffcp") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("tif_wide");
  // The gradient runs from top to bottom; turning it and forcing it back to 1100x20 makes the
  // colours change along the width, so a misplaced tile column shows. Tiles of 16 make 69 columns
  // and 2 rows, 138 tiles in all.
  ASSERT_EQ(RunTool({"convert", "-size", "1100x20", "gradient:yellow-navy", "-rotate", "90", "-resize", "1100x20!", "-depth", "8",
                     "-compress", "none", dir + "/base.tif"})
                .status,
            0);
  for (Args opts : {Args{"-t", "-w", "16", "-l", "16", "-c", "lzw"}, Args{"-r", "1", "-c", "packbits"}}) {
    SCOPED_TRACE(opts[1]);
    ASSERT_EQ(RunTool(Expand(Cp(opts), dir)).status, 0);
    EXPECT_TRUE(Ours(dir, kPnm) == Theirs(dir + "/in.tif", kPnm));
  }
}

/* The start-up picture: an 8-bit palette LZW file found by its DOS name
 * whatever the case of the Linux one. */
TEST(TifRead, SplashPictureReads) {
  if (!NeedTool("convert") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("tif_splash");
  ASSERT_EQ(RunTool({"convert", "-size", "320x200", "radial-gradient:gold-darkblue", "-fill", "white", "-draw",
                     "rectangle 20,150 300,170", "-type", "palette", "-compress", "lzw", dir + "/lvlogo.tif"})
                .status,
            0);
  // The file on disk is lvlogo.tif, so on a case-sensitive file system this succeeds only if fio
  // looks the name up without regard to case.
  RunResult info = RunTool({FioPath(), "info", dir + "/LVLOGO.TIF"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("type: 4\n"), std::string::npos) << info.out;
  RunResult r = RunTool({FioPath(), "read", dir + "/LVLOGO.TIF", dir + "/out.ppm"});
  ASSERT_EQ(r.status, 0) << r.err;
  // tifftopnm gets the name as it is on disk; only fio has to match the other case.
  EXPECT_TRUE(PnmSamples(ReadBytes(dir + "/out.ppm")) == Theirs(dir + "/lvlogo.tif", kPnm));
}

TEST(TifRead, ExtraSampleIsTheMask) {
  if (!NeedTool("convert") || !NeedTool("tiffcp"))
    return;
  std::string dir = ScratchDir("tif_alpha");
  MakeSource(dir);
  // -channel A limits the expression to alpha, and i/w makes a ramp by column: 0 at column 0 and
  // 36/37, about 248 of 255, at column 36. A mask taken from a wrong column therefore shows.
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-alpha", "on", "-channel", "A", "-fx", "i/w", "-compress", "none",
                     dir + "/base.tif"})
                .status,
            0);
  // The fourth sample lies in three places: interleaved with differencing, which then runs over a
  // stride of 4 samples; as a plane of its own; and interleaved in tiles.
  for (Args opts : {Args{"-c", "lzw:2"}, Args{"-p", "separate", "-B"}, Args{"-t", "-w", "16", "-l", "16"}}) {
    SCOPED_TRACE(opts[1]);
    ASSERT_EQ(RunTool(Expand(Cp(opts), dir)).status, 0);
    RunResult info = RunTool({FioPath(), "info", dir + "/in.tif"});
    EXPECT_NE(info.out.find("maskchannels: 1\n"), std::string::npos) << info.out;
    RunResult r = RunTool({FioPath(), "read", dir + "/in.tif", dir + "/out.ppm", "--mask", dir + "/m.pgm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(RunTool({"convert", dir + "/m.pgm", "gray:-"}).out ==
                RunTool({"convert", dir + "/in.tif", "-alpha", "extract", "-depth", "8", "gray:-"}).out);
    // -alpha off drops the channel without blending it in, so the stored colours are compared.
    EXPECT_TRUE(RunTool({"convert", dir + "/out.ppm", "rgb:-"}).out ==
                RunTool({"convert", dir + "/in.tif", "-alpha", "off", "-depth", "8", "rgb:-"}).out);
  }
}

// These files are whole, but of a compression, colour layout or depth the reader turns down; the
// message tells this refusal from a damage report.
TEST(TifRead, WhatTheReaderDoesNotTakeIsRefused) {
  if (!NeedTool("convert") || !NeedTool("tiffcp"))
    return;
  std::string dir = ScratchDir("tif_refused");
  MakeSource(dir);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-compress", "none", dir + "/rgb.tif"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-type", "bilevel", "-depth", "1", "-compress", "none", dir + "/bw.tif"}).status, 0);
  const struct {
    const char *name;
    Args make;
  } cases[] = {
      {"jpeg", {"tiffcp", "-c", "jpeg", "$/rgb.tif", "$/in.tif"}},
      {"ccitt t.4", {"tiffcp", "-c", "g3", "$/bw.tif", "$/in.tif"}},
      {"ccitt t.6", {"tiffcp", "-c", "g4", "$/bw.tif", "$/in.tif"}},
      {"ycbcr", {"convert", "$/src.ppm", "-compress", "jpeg", "$/in.tif"}},
      {"16-bit", {"convert", "$/src.ppm", "-depth", "16", "$/in.tif"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunTool(Expand(c.make, dir)).status, 0);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.tif", dir + "/out.ppm"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Unknown file type or file with unsupported characteristics."), std::string::npos) << r.err;
  }
}

/* A hand-made 4 x 2 file; pixels as given. */
TiffBuilder Small(uint16_t photometric, uint16_t bits, uint16_t samples, const std::string &pixels,
                  uint16_t compression = 1, uint32_t byteCount = 0) {
  // Build replaces the strip offset of 0 by the position of the pixels. Without RowsPerStrip,
  // TIFF's default puts the image in one strip. A byteCount other than 0 overrides the true size,
  // so a file can claim more bytes than it holds.
  TiffBuilder b;
  b.ifds.emplace_back();
  b.Add(256, 3, {4});
  b.Add(257, 3, {2});
  b.Add(258, 3, std::vector<uint32_t>(samples, bits));
  b.Add(259, 3, {compression});
  b.Add(262, 3, {photometric});
  b.Add(273, 4, {0});
  b.Add(277, 3, {samples});
  b.Add(279, 4, {byteCount ? byteCount : (uint32_t)pixels.size()});
  b.pixels = pixels;
  return b;
}

TEST(TifRead, DamagedAndInconsistentFilesGetTheirReports) {
  std::string dir = ScratchDir("tif_damaged");
  std::string gray8(8, '\x40');
  TiffBuilder noMap = Small(3, 8, 1, gray8);
  TiffBuilder shortMap = Small(3, 8, 1, gray8);
  // 48 values are 3 x 16 entries, where 8-bit indices need 3 x 256 = 768.
  shortMap.Add(320, 3, std::vector<uint32_t>(48, 0x8000));
  TiffBuilder planarFewStrips = Small(2, 8, 3, std::string(24, '\x10'));
  // PlanarConfiguration 2 calls for at least one strip per sample, here 3, while Small gives a
  // single offset.
  planarFewStrips.Add(284, 3, {2});
  /* A literal of 3 bytes with 2 of them there; 4096 bytes claimed. */
  TiffBuilder truncated = Small(1, 8, 1, "\x02\x01\x02", 32773, 4096);
  /* Clear, then one 9-bit code and the data ends. */
  TiffBuilder lzwShort = Small(1, 8, 1, std::string("\x80\x10\x00", 3), 5);
  TiffBuilder noPixels = Small(1, 8, 1, "");
  /* A white run of 63 in a row of 4; one complete row of two. */
  TiffBuilder ccittLong = Small(1, 1, 1, "\x34", 2);
  // 0xB0 begins with 1011, the white code for a run of 4, which fills the first row; the zeros pad
  // the byte. The second row's byte is claimed by the count of 2 but is not there.
  TiffBuilder ccittShort = Small(1, 1, 1, "\xB0", 2);
  const struct {
    const char *name;
    std::string bytes;
    // In the bracket the first number is the reporting module from tif.h, such as 270 or 272, and
    // the one after the slash the message, such as 7014 or 542. Texts that stop after a dash leave
    // the rest of the code open.
    const char *text;
  } cases[] = {
      {"palette without ColorMap", noMap.Build(), "Illegal image file. [270-5-4/7014]"},
      {"palette with a 16-entry ColorMap", shortMap.Build(), "Illegal image file. [270-5-4/7014]"},
      {"planar with one strip for three planes", planarFewStrips.Build(), "Illegal image file. [271-3-7/7014]"},
      {"PackBits strip past the file's end", truncated.Build(), "File reading error. [272-3-"},
      {"LZW strip ends early", lzwShort.Build(), "File reading error. [272-2-"},
      {"strip offset past the end", noPixels.Build(), "File reading error. [272-6-"},
      {"CCITT run past the row", ccittLong.Build(), "Error occurred during reading of CCITT code. [278-2-4/542]"},
      {"CCITT strip ends early", ccittShort.Build(), "File reading error. [272-4-"},
      {"not TIFF", "II\x2b\x00\x08\x00\x00\x00", "Unknown file format."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.tif", c.bytes);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.tif", dir + "/out.ppm"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

/* Which directory is the main image: a reduced image first and the full
 * one second give the full one; a reduced image alone is refused. */
TEST(TifRead, MainImageAmongTheDirectories) {
  std::string dir = ScratchDir("tif_ifds");
  // Adds a directory for an 8-bit grey image of 2 rows. Compression and samples per pixel stay at
  // TIFF's defaults of 1, and the strip offset of 0 points both directories of a file at the same
  // pixels.
  auto image = [](TiffBuilder &b, uint32_t subfile, uint32_t width) {
    b.ifds.emplace_back();
    b.Add(254, 4, {subfile});
    b.Add(256, 3, {width});
    b.Add(257, 3, {2});
    b.Add(258, 3, {8});
    b.Add(262, 3, {1});
    b.Add(273, 4, {0});
    b.Add(279, 4, {2u * width});
  };
  TiffBuilder reducedFirst;
  image(reducedFirst, 1, 2);
  image(reducedFirst, 0, 4);
  reducedFirst.pixels = std::string(8, '\x55');
  TiffBuilder reducedOnly;
  image(reducedOnly, 1, 4);
  reducedOnly.pixels = std::string(8, '\x55');
  WriteBytes(dir + "/a.tif", reducedFirst.Build());
  RunResult info = RunTool({FioPath(), "info", dir + "/a.tif"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("width: 4\n"), std::string::npos) << info.out;
  RunResult r = RunTool({FioPath(), "read", dir + "/a.tif", dir + "/out.pgm"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PnmSamples(ReadBytes(dir + "/out.pgm")), std::string(8, '\x55'));
  WriteBytes(dir + "/b.tif", reducedOnly.Build());
  RunResult refused = RunTool({FioPath(), "info", dir + "/b.tif"});
  EXPECT_NE(refused.status, 0);
  // Module 270 is the file data's, so the refusal comes while the directories are parsed; asking
  // for info is enough to see it.
  EXPECT_NE(refused.err.find("[270-5-28/"), std::string::npos) << refused.err;
}

/* A full-resolution planar image in strips with no NewSubfileType, then
 * four reduced images planar in 128 x 128 tiles, the smaller ones in tiles
 * larger than themselves, as GIS tools write overviews: the first image is
 * the main one. */
TEST(TifRead, PlanarImageWithTiledOverviews) {
  if (!NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("tif_overviews");
  // Build fills in the position only for offset entries of at most 4 bytes. Each level here has
  // three or more LONG offsets, so they must be absolute, and the caller passes where the pixels
  // begin.
  auto build = [](size_t pixelsAt) {
    TiffBuilder b;
    uint32_t w = 278, h = 374;
    // Halving with rounding up gives 278x374, 139x187, 70x94, 35x47 and 18x24.
    for (int level = 0; level < 5; level++, w = (w + 1) / 2, h = (h + 1) / 2) {
      // Level 0 has 13 strips a plane, the last with 26 rows. Level 1 needs 2 x 2 tiles a plane;
      // the smaller levels fit in one.
      uint32_t segW = level ? 128 : w, segH = level ? 128 : 29;
      std::vector<uint32_t> offsets, counts;
      // With separate planes the offsets list the first plane's segments, then the second's and
      // the third's, so the plane loop must be the outer one.
      for (int c = 0; c < 3; c++)
        for (uint32_t y0 = 0; y0 < h; y0 += segH)
          for (uint32_t x0 = 0; x0 < w; x0 += segW) {
            // Tiles are stored whole, with zeros past the image's edge, whereas the last strip is
            // cut to the rows left.
            uint32_t rows = level ? segH : std::min(segH, h - y0);
            offsets.push_back((uint32_t)(pixelsAt + b.pixels.size()));
            counts.push_back(rows * segW);
            for (uint32_t y = y0; y < y0 + rows; y++)
              for (uint32_t x = x0; x < x0 + segW; x++)
                b.pixels += x < w && y < h ? (char)(x * 7 + y * 3 + c * 80 + level * 40) : '\0';
          }
      b.ifds.emplace_back();
      if (level)
        b.Add(254, 4, {1});
      b.Add(256, 3, {w});
      b.Add(257, 3, {h});
      b.Add(258, 3, {8, 8, 8});
      b.Add(259, 3, {1});
      b.Add(262, 3, {2});
      b.Add(277, 3, {3});
      b.Add(284, 3, {2});
      if (level) {
        b.Add(322, 3, {segW});
        b.Add(323, 3, {segH});
      } else {
        b.Add(278, 3, {segH});
      }
      b.Add(level ? 324 : 273, 4, offsets);
      b.Add(level ? 325 : 279, 4, counts);
    }
    return b;
  };
  TiffBuilder first = build(0);
  // The first pass only measures: the sizes do not depend on the offset values, so the file's
  // length less the pixels is where they begin. The second pass builds with that position.
  std::string bytes = build(first.Build().size() - first.pixels.size()).Build();
  WriteBytes(dir + "/in.tif", bytes);
  RunResult info = RunTool({FioPath(), "info", dir + "/in.tif"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("width: 278\nheight: 374\n"), std::string::npos) << info.out;
  std::string ours = Ours(dir, kPnm);
  // 278 x 374 x 3 = 311916 samples; the check also keeps two empty strings from passing as equal.
  EXPECT_EQ(ours.size(), 278u * 374 * 3);
  EXPECT_TRUE(ours == Theirs(dir + "/in.tif", kPnm));
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(TifRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("tif_cut");
  // The fixed seed keeps the plasma picture the same from run to run.
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "tif:" + dir + "/in.tif"}).status, 0);
  ExpectCutCopiesReported(dir + "/in.tif", 8);
}

} // namespace
