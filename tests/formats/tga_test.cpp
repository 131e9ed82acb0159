/* Targa through fio against ImageMagick, netpbm and Pillow. */
#include "toolrun.h"

#include <gtest/gtest.h>

#include <filesystem>

// Plain char may be signed, and shifting a negative value right would not give the top five bits
// as a number from 0 to 31.
typedef unsigned char BYTE;

namespace {

using Args = std::vector<std::string>;

const char kPy[] = "/usr/bin/python3";

/* A 9 x 6 source with runs, single pixels and 12 colours. */
void MakeSources(const std::string &dir) {
  // The red block at the top left and the yellow bottom line make the picture differ from its
  // mirror images, so a wrong row or column order shows. The function returns void because
  // ASSERT_EQ needs a plain return.
  ASSERT_EQ(RunTool({"convert", "-size", "9x6", "xc:#204080", "-fill", "#ff0000", "-draw", "rectangle 0,0 3,1", "-fill",
                 "#00ff00", "-draw", "point 5,2", "-fill", "#ffff00", "-draw", "line 0,5 8,5", "-fill", "#102030",
                 "-draw", "point 8,0", "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "gray", "-depth", "8", dir + "/src.pgm"}).status, 0);
  // The mask has the size of the source and changes from row to row, so swapped alpha rows are
  // noticed too.
  ASSERT_EQ(RunTool({"convert", "-size", "9x6", "gradient:white-black", "-depth", "8", dir + "/mask.pgm"}).status, 0);
}

// tgatoppm writes its picture to standard output. It is stored beside the input and decoded by
// MagickRgb, so that the result has the same form as the other side of each comparison.
std::string Netpbm(const std::string &file) {
  RunResult r = RunTool({"tgatoppm", file});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string ppm = file + ".ref.ppm";
  WriteBytes(ppm, r.out);
  return MagickRgb(ppm);
}

struct ReadCase {
  const char *name;
  Args make;        /* makes in.tga from the sources; $ is the directory */
  const char *tool; /* what makes it */
  bool netpbmRef;   /* decode with tgatoppm rather than ImageMagick */
  // The number fio's info must print: 7 for the RGB files, 5 for gray and 4 for those with a
  // palette, whether raw or run-length coded.
  const char *type;
};

// Works on its own copy of the arguments, so the tables keep their $ signs. The search starts
// again from the front after each replacement, so dir itself must not contain a $, or the loop
// would never end.
Args Expand(Args a, const std::string &dir) {
  for (std::string &s : a)
    for (size_t p; (p = s.find('$')) != std::string::npos;)
      s.replace(p, 1, dir);
  return a;
}

TEST(TgaRead, FilesOfTheIndependentToolsGiveTheirPixels) {
  if (!NeedTool("convert") || !NeedTool("ppmtotga") || !NeedTool("tgatoppm"))
    return;
  std::string dir = ScratchDir("tga_read");
  MakeSources(dir);
  // The statements are joined by semicolons, so a case only has to append its own save call. The $
  // is filled in later by Expand, like the rest of the arguments.
  const std::string py = "from PIL import Image; im = Image.open('$/src.ppm'); ";
  // ppmtotga uses run-length packets unless told -norle, and Pillow stores the bottom row first
  // unless orientation is 1. Together the cases cover raw and packed data in both row orders.
  const ReadCase cases[] = {
      {"magick 24 raw", {"convert", "$/src.ppm", "-compress", "None", "tga:$/in.tga"}, "convert", false, "7"},
      {"magick 24 rle", {"convert", "$/src.ppm", "-compress", "RLE", "tga:$/in.tga"}, "convert", false, "7"},
      {"magick gray raw", {"convert", "$/src.pgm", "-compress", "None", "tga:$/in.tga"}, "convert", false, "5"},
      {"magick gray rle", {"convert", "$/src.pgm", "-compress", "RLE", "tga:$/in.tga"}, "convert", false, "5"},
      {"magick cmap raw", {"convert", "$/src.ppm", "-type", "palette", "-compress", "None", "tga:$/in.tga"}, "convert", true, "4"},
      {"magick cmap rle", {"convert", "$/src.ppm", "-type", "palette", "-compress", "RLE", "tga:$/in.tga"}, "convert", true, "4"},
      {"ppmtotga rgb", {"sh", "-c", "ppmtotga -rgb -norle $/src.ppm > $/in.tga"}, "ppmtotga", true, "7"},
      {"ppmtotga rle", {"sh", "-c", "ppmtotga -rgb $/src.ppm > $/in.tga"}, "ppmtotga", true, "7"},
      {"ppmtotga mono", {"sh", "-c", "ppmtotga -mono -norle $/src.pgm > $/in.tga"}, "ppmtotga", true, "5"},
      {"ppmtotga cmap", {"sh", "-c", "ppmtotga -cmap -norle $/src.ppm > $/in.tga"}, "ppmtotga", true, "4"},
      {"ppmtotga cmap rle", {"sh", "-c", "ppmtotga -cmap $/src.ppm > $/in.tga"}, "ppmtotga", true, "4"},
      {"pillow rgb rle", {kPy, "-c", py + "im.save('$/in.tga', compression='tga_rle')"}, "python3", false, "7"},
      {"pillow rgb top", {kPy, "-c", py + "im.save('$/in.tga', orientation=1)"}, "python3", false, "7"},
      {"pillow gray rle", {kPy, "-c", py + "im.convert('L').save('$/in.tga', compression='tga_rle')"}, "python3", false, "5"},
      {"pillow palette", {kPy, "-c", py + "im.quantize(12).save('$/in.tga')"}, "python3", false, "4"},
      {"pillow palette rle top", {kPy, "-c", py + "im.quantize(12).save('$/in.tga', compression='tga_rle', orientation=1)"}, "python3", false, "4"},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the file of the previous case, so that a tool that writes nothing cannot pass on
    // old data.
    std::filesystem::remove(dir + "/in.tga");
    RunResult made = RunTool(Expand(c.make, dir));
    ASSERT_EQ(made.status, 0) << c.tool << ": " << made.err;
    RunResult info = RunTool({FioPath(), "info", dir + "/in.tga"});
    ASSERT_EQ(info.status, 0) << info.err;
    // The line end in the pattern keeps a longer number that merely starts with the same digit
    // from matching.
    EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", dir + "/in.tga", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    // The reference decoder reads the very file fio read, so any colour change made by the
    // producing tool affects both sides alike.
    std::string want = c.netpbmRef ? Netpbm(dir + "/in.tga") : MagickRgb(dir + "/in.tga");
    EXPECT_EQ(MagickRgb(dir + "/out.ppm"), want);
  }
}

TEST(TgaRead, AlphaOf32BitFilesIsTheMask) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("tga_alpha");
  MakeSources(dir);
  for (const char *compress : {"None", "RLE"}) {
    SCOPED_TRACE(compress);
    // copy-opacity takes the alpha of the result from the gray values of the second image, which
    // makes the file 32 bits deep.
    ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", dir + "/mask.pgm", "-compose", "copy-opacity", "-composite",
                   "-compress", compress, "tga:" + dir + "/in.tga"})
                  .status,
              0);
    RunResult info = RunTool({FioPath(), "info", dir + "/in.tga"});
    EXPECT_NE(info.out.find("maskchannels: 1\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", dir + "/in.tga", dir + "/out.ppm", "--mask", dir + "/m.pgm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(MagickRgb(dir + "/out.ppm"), MagickRgb(dir + "/in.tga"));
    // -auto-orient puts the rows in display order before the alpha is taken out. gray:- then
    // writes bare samples without a header, so the two outputs can be compared as strings.
    RunResult alpha = RunTool({"convert", dir + "/in.tga", "-auto-orient", "-alpha", "extract", "-depth", "8", "gray:-"});
    EXPECT_EQ(RunTool({"convert", dir + "/m.pgm", "-depth", "8", "gray:-"}).out, alpha.out);
  }
}

/* Hand-made files for what the tools do not write: 16-bit pixels, and
 * run-length packets that cross row ends. */
std::string Header(int type, int w, int h, int depth, int descriptor) {
  // Everything not set below stays 0: no identification text, no colour map, origin at 0.
  std::string s(18, '\0');
  s[2] = (char)type;
  // Only the low bytes of width and height are written, so sizes must stay below 256. Descriptor
  // bit 0x20 says the top row comes first, and 0x10 that pixels run right to left.
  s[12] = (char)w, s[14] = (char)h, s[16] = (char)depth, s[17] = (char)descriptor;
  return s;
}

TEST(TgaRead, HandMadeFilesMatchImageMagick) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("tga_hand");
  /* 16-bit: x-5-5-5 words; compared at 5 bits, since 5-bit values widen
   * to 8 bits by different rules. */
  std::string hi = Header(2, 3, 2, 16, 0x20);
  // Pure red, green and blue, then white, middle gray with 16 in each channel, and black. Each
  // word is stored low byte first.
  for (unsigned w : {0x7C00u, 0x03E0u, 0x001Fu, 0x7FFFu, 0x4210u, 0x0000u})
    hi += std::string{(char)(w & 0xFF), (char)(w >> 8)};
  /* Gray, 5 x 2, top first: a run of 7 crosses the first row end, a raw
   * packet of 3 ends the image. */
  std::string gray = Header(11, 5, 2, 8, 0x20) + std::string("\x86\x40\x02\x10\x20\x30", 6);
  /* RGB, 4 x 2, bottom first: a raw packet of 6 crosses the row end. */
  std::string rgb = Header(10, 4, 2, 24, 0) + std::string("\x05", 1);
  for (int i = 0; i < 6; i++)
    rgb += std::string{(char)(i * 40), (char)(255 - i * 40), (char)(i * 10)};
  // A packet byte of 0x05 announces 6 raw pixels, and 0x81 a run of 2. Together they fill the 8
  // pixels of 4 x 2; the raw packet ends two pixels into the second row.
  rgb += std::string("\x81\x01\x02\x03", 4);
  struct Case {
    const char *name;
    std::string bytes;
    bool fiveBit;
  } cases[] = {{"16-bit", hi, true}, {"gray run across rows", gray, false}, {"raw packet across rows", rgb, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.tga", c.bytes);
    RunResult read = RunTool({FioPath(), "read", dir + "/in.tga", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string got = MagickRgb(dir + "/out.ppm"), want = MagickRgb(dir + "/in.tga");
    // The loop below indexes both strings with one counter, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_EQ(c.fiveBit ? (BYTE)got[i] >> 3 : (BYTE)got[i], c.fiveBit ? (BYTE)want[i] >> 3 : (BYTE)want[i]) << i;
  }
}

/* Descriptor bit 4 says the rows run right to left: the same file with the
 * bit set must come out mirrored, as Pillow reads it, for every type. */
TEST(TgaRead, RightToLeftFilesComeOutMirrored) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("tga_mirror");
  MakeSources(dir);
  // The first row is a raw packet of red, green and blue, which changes when mirrored; the second
  // is a run of 3 white pixels. The length 10 is given because the literal contains zero bytes.
  std::string hi = Header(10, 3, 2, 16, 0x20) + std::string("\x02\x00\x7C\xE0\x03\x1F\x00\x82\xFF\x7F", 10);
  WriteBytes(dir + "/hi.tga", hi);
  const Args cases[] = {
      {"convert", "$/src.ppm", "-compress", "None", "tga:$/in.tga"},
      {"convert", "$/src.ppm", "-compress", "RLE", "tga:$/in.tga"},
      {"convert", "$/src.pgm", "-compress", "RLE", "tga:$/in.tga"},
      {"convert", "$/src.ppm", "-type", "palette", "-compress", "None", "tga:$/in.tga"},
      {"convert", "$/src.ppm", "$/mask.pgm", "-compose", "copy-opacity", "-composite", "-compress", "RLE", "tga:$/in.tga"},
      {kPy, "-c", "from PIL import Image; Image.open('$/src.ppm').save('$/in.tga', orientation=1)"},
      {"cp", "$/hi.tga", "$/in.tga"},
  };
  for (const Args &make : cases) {
    SCOPED_TRACE(make.back());
    ASSERT_EQ(RunTool(Expand(make, dir)).status, 0);
    std::string bytes = ReadBytes(dir + "/in.tga");
    // Must be taken before the bit is set, since the same path is overwritten below.
    std::string plain = PillowRgb(dir + "/in.tga");
    bytes[17] = (char)(bytes[17] | 0x10);
    WriteBytes(dir + "/in.tga", bytes);
    std::string mirrored = PillowRgb(dir + "/in.tga");
    // If the picture were symmetric, or Pillow ignored the bit, the final comparison would prove
    // nothing about mirroring.
    ASSERT_NE(plain, mirrored);
    RunResult read = RunTool({FioPath(), "read", dir + "/in.tga", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(PillowRgb(dir + "/out.ppm"), mirrored);
  }
}

/* Five-bit channels widen to the full scale: 31 is 255 and 0 stays 0, in
 * pixels and in colour maps. */
TEST(TgaRead, SixteenBitWhiteAndBlackAreFull) {
  std::string dir = ScratchDir("tga_five");
  // White and black, first with the top bit of the word clear and then with it set; that bit must
  // not change the colour.
  std::string raw = Header(2, 4, 1, 16, 0x20) + std::string("\xFF\x7F\x00\x00\xFF\xFF\x00\x80", 8);
  // Two runs of one pixel, white and black, then a run of 2 white pixels with the top bit set.
  std::string rle = Header(10, 4, 1, 16, 0x20) + std::string("\x80\xFF\x7F\x80\x00\x00\x81\xFF\xFF", 9);
  std::string map = Header(1, 4, 1, 8, 0x20);
  // Byte 1 says there is a colour map, byte 5 gives it 16 entries and byte 7 makes them 16 bits
  // wide. That is 32 bytes: white, black and 28 zero bytes, followed by the four pixel indices 0,
  // 1, 0, 1.
  map[1] = 1, map[5] = 16, map[7] = 16;
  map += std::string("\xFF\x7F\x00\x00", 4) + std::string(28, '\0') + std::string("\x00\x01\x00\x01", 4);
  for (const std::string &bytes : {raw, rle, map}) {
    WriteBytes(dir + "/in.tga", bytes);
    RunResult read = RunTool({FioPath(), "read", dir + "/in.tga", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string got = PillowRgb(dir + "/out.ppm");
    EXPECT_EQ(got, PillowRgb(dir + "/in.tga"));
    // A fixed expectation besides the one from Pillow. A plain shift would turn 31 into 248, and
    // this line would catch it even if both readers did so.
    EXPECT_EQ(got.substr(0, 6), std::string("\xFF\xFF\xFF\x00\x00\x00", 6));
  }
}

TEST(TgaWrite, EveryTypeReadsBackIdentically) {
  if (!NeedTool("convert") || !NeedTool("tgatoppm"))
    return;
  std::string dir = ScratchDir("tga_write");
  MakeSources(dir);
  struct Case {
    const char *source;
    const char *type;
    bool netpbmRef;
  } cases[] = {{"src.ppm", "7", false}, {"src.pgm", "5", false}, {"src.ppm", "4", true}, {"src.ppm", "6", false}};
  for (const Case &c : cases) {
    // Both settings must lead to the same pixels, so each type is written and checked twice.
    for (const char *comp : {"0", "2"}) {
      SCOPED_TRACE(std::string(c.type) + " compression " + comp);
      RunResult w = RunTool({FioPath(), "write", dir + "/" + c.source, dir + "/out.tga", "--type", c.type, "--opt",
                         std::string("saveCompression=") + comp});
      ASSERT_EQ(w.status, 0) << w.err;
      std::string ours = dir + "/back.ppm";
      ASSERT_EQ(RunTool({FioPath(), "read", dir + "/out.tga", ours}).status, 0);
      std::string theirs = c.netpbmRef ? Netpbm(dir + "/out.tga") : MagickRgb(dir + "/out.tga");
      std::string back = MagickRgb(ours), source = MagickRgb(dir + "/" + c.source);
      // The file keeps only the top five bits of a channel, so 0x47 and 0x40 both become 8.
      // Dropping the low three bits on all sides removes that loss and any difference in how
      // readers widen the value.
      if (std::string(c.type) == "6") { /* 5 bits a channel in the file */
        for (std::string *s : {&theirs, &back, &source})
          for (char &b : *s)
            b = (char)((BYTE)b >> 3);
      }
      EXPECT_EQ(theirs, back);
      // With the check above, this ties three things together: the independent decoder, fio's
      // reader and the source all agree.
      EXPECT_EQ(theirs, source);
    }
  }
  RunResult w = RunTool({FioPath(), "write", dir + "/src.ppm", dir + "/m.tga", "--mask", dir + "/mask.pgm"});
  ASSERT_EQ(w.status, 0) << w.err;
  // Byte 16 is the pixel depth. No type is given here, so the mask alone must make the writer
  // choose 32 bits.
  EXPECT_EQ(ReadBytes(dir + "/m.tga")[16], 32);
  RunResult alpha = RunTool({"convert", dir + "/m.tga", "-auto-orient", "-alpha", "extract", "-depth", "8", "gray:-"});
  EXPECT_EQ(alpha.out, RunTool({"convert", dir + "/mask.pgm", "-depth", "8", "gray:-"}).out);
}

TEST(TgaRead, DamagedFilesGetTheReadError) {
  std::string dir = ScratchDir("tga_damaged");
  // 0x86 is a run of 7, but 4 x 2 needs 8 pixels, so even the whole string ends one pixel early.
  // Its first 20 bytes stop after one of the three colour bytes.
  std::string ok = Header(10, 4, 2, 24, 0) + std::string("\x86\x01\x02\x03", 4);
  struct Case {
    const char *name;
    std::string bytes;
    // Where the text stops after the first number of the code, the rest of the code is left open.
    // The colour map case announces 256 entries of 24 bits, 768 bytes, in a file that ends with
    // its header.
    const char *text;
  } cases[] = {
      {"data ends inside a packet", ok.substr(0, 20), "File reading error. [1012-"},
      {"data ends before the last row", ok, "File reading error. [1012-"},
      {"raw rows missing", Header(2, 4, 2, 24, 0) + "abc", "File reading error. [1011-"},
      {"bad depth", Header(2, 4, 2, 17, 0), "Unknown file format. [1010-1-4/7020]"},
      {"colour map past the end", Header(1, 4, 2, 8, 0).replace(1, 1, "\x01").replace(5, 3, "\x00\x01\x18", 3),
       "File reading error. [1010-1-6/7021]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.tga", c.bytes);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.tga", dir + "/out.ppm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(TgaRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("tga_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "tga:" + dir + "/in.tga"}).status, 0);
  // 18 is the length of the Targa header.
  ExpectCutCopiesReported(dir + "/in.tga", 18);
}

} // namespace
