/* BMP through fio against ImageMagick, netpbm and Pillow. */
#include "toolrun.h"

#include <gtest/gtest.h>

namespace {

const char kPy[] = "/usr/bin/python3";

// The width of 13 makes the row padding matter: 39 bytes of 24-bit pixels are padded to 40, and 13
// single bits take 2 bytes padded to 4. The background and three drawing colours suit the 4-bit
// cases. A failed ASSERT leaves this helper alone; the calling test goes on.
void MakeSources(const std::string &dir) {
  ASSERT_EQ(RunTool({"convert", "-size", "13x5", "xc:#204080", "-fill", "#ff0000", "-draw", "rectangle 0,0 5,1",
                     "-fill", "#00ff00", "-draw", "point 7,2", "-fill", "#ffffff", "-draw", "line 0,4 12,4", "-depth",
                     "8", dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-monochrome", dir + "/src.pbm"}).status, 0);
  /* 40 colours, so that the tools choose 8 bits. */
  ASSERT_EQ(RunTool({"convert", "-size", "1x40", "gradient:red-blue", "-rotate", "90", "-scale", "40x6!", "-depth", "8",
                     dir + "/g.ppm"})
                .status,
            0);
}

TEST(BmpRead, FilesOfTheIndependentToolsGiveTheirPixels) {
  if (!NeedTool("convert") || !NeedTool("ppmtobmp"))
    return;
  std::string dir = ScratchDir("bmp_read");
  MakeSources(dir);
  // "make" is the command that leaves dir/in.bmp, and "type" is the number fio info must print for
  // it: 1, 3, 4 and 7 stand for 1, 4, 8 and 24 bits a pixel. ppmtobmp writes to standard output,
  // so those cases need a shell for the redirection.
  struct Case {
    const char *name;
    std::vector<std::string> make;
    const char *type;
  } cases[] = {
      {"bmp3 24", {"convert", dir + "/src.ppm", "bmp3:" + dir + "/in.bmp"}, "7"},
      {"bmp3 8", {"convert", dir + "/g.ppm", "-type", "palette", "-compress", "None", "bmp3:" + dir + "/in.bmp"}, "4"},
      {"bmp3 4", {"convert", dir + "/src.ppm", "-colors", "4", "-type", "palette", "-define", "bmp:bits-per-pixel=4",
                  "bmp3:" + dir + "/in.bmp"}, "3"},
      {"bmp3 1", {"convert", dir + "/src.pbm", "-type", "bilevel", "bmp3:" + dir + "/in.bmp"}, "1"},
      {"bmp2 24", {"convert", dir + "/src.ppm", "bmp2:" + dir + "/in.bmp"}, "7"},
      {"bmp2 8", {"convert", dir + "/g.ppm", "-type", "palette", "bmp2:" + dir + "/in.bmp"}, "4"},
      {"ppmtobmp 24", {"sh", "-c", "ppmtobmp -bpp 24 " + dir + "/src.ppm > " + dir + "/in.bmp"}, "7"},
      {"ppmtobmp 8", {"sh", "-c", "ppmtobmp -bpp 8 " + dir + "/g.ppm > " + dir + "/in.bmp"}, "4"},
      {"ppmtobmp 4", {"sh", "-c", "ppmtobmp -bpp 4 " + dir + "/src.ppm > " + dir + "/in.bmp"}, "3"},
      {"ppmtobmp os2 1", {"sh", "-c", "ppmtobmp -os2 -bpp 1 " + dir + "/src.pbm > " + dir + "/in.bmp"}, "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RunResult made = RunTool(c.make);
    // The cases share in.bmp, so a failed tool has to end the test; otherwise the file of the case
    // before would be read again.
    ASSERT_EQ(made.status, 0) << made.err;
    RunResult info = RunTool({FioPath(), "info", dir + "/in.bmp"});
    ASSERT_EQ(info.status, 0) << info.err;
    // The newline belongs to the search text, so that "type: 1" does not match a longer number
    // such as 10.
    EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", dir + "/in.bmp", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    // Both files go through the same decoder, which leaves the pixels as the one thing compared.
    EXPECT_EQ(MagickRgb(dir + "/out.ppm"), MagickRgb(dir + "/in.bmp"));
  }
}

TEST(BmpRead, RefusedFilesGetThePluginsText) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("bmp_refused");
  MakeSources(dir);
  // Plain "bmp:" asks ImageMagick for a newer header than the 40-byte one that "bmp3:" gives, and
  // the reader refuses it.
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "bmp:" + dir + "/v5.bmp"}).status, 0);
  std::string good = ReadBytes(dir + "/v5.bmp");
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "bmp3:" + dir + "/w.bmp"}).status, 0);
  std::string short24 = ReadBytes(dir + "/w.bmp");
  // The headers stay whole and only the end of the pixel data is lost, so the file passes
  // identification and fails later, with a reading error.
  WriteBytes(dir + "/short.bmp", short24.substr(0, short24.size() - 7));
  /* Top first by a height of -2^31, which has no positive counterpart. */
  WriteBytes(dir + "/lowest.bmp", short24.substr(0, 22) + std::string("\x00\x00\x00\x80", 4) + short24.substr(26));
  struct Case {
    const char *file, *text;
  } cases[] = {
      {"v5.bmp", "Unknown file type or file with unsupported characteristics. [811-1-6/7023]"},
      {"short.bmp", "File reading error. [812-2-5/7021]"},
      {"lowest.bmp", "Unknown file type or file with unsupported characteristics. [811-1-7/7023]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    // A refusal shows in two places: exit status 1 and the text on standard error.
    RunResult r = RunTool({FioPath(), "read", dir + "/" + c.file, dir + "/out.ppm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

/* A 1-bit bitmap of two colours: the darker by luminance is black, in
 * either order of the colour table (green before dark red puts the darker
 * second, though its red is the larger). */
TEST(BmpRead, TwoColoursMapTheDarkerToBlack) {
  std::string dir = ScratchDir("bmp_two");
  // Appends the low n bytes of v, lowest first, as BMP fields are stored: le(62, 4) gives 3E 00 00
  // 00.
  auto le = [](unsigned v, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
      s += (char)(v >> (8 * i));
    return s;
  };
  // Colour table entries are blue, green, red and a spare byte, so these are a green of 200 and a
  // red of 100. The explicit length of 4 is needed because the literals contain zero bytes.
  const std::string green = std::string("\x00\xC8\x00\x00", 4), red = std::string("\x00\x00\x64\x00", 4);
  for (bool greenFirst : {true, false}) {
    SCOPED_TRACE(greenFirst ? "green first" : "dark red first");
    // Ten pixels take 10 bits, hence 2 bytes padded to 4. A5 C0 is 1010010111 and 5A 40 is
    // 0101101001, the opposite pixels in all but the last place. With a positive height the first
    // row stored is the bottom one.
    std::string rows = std::string("\xA5\xC0\0\0", 4) + std::string("\x5A\x40\0\0", 4);
    // The pixels start at 14 + 40 + 8 = 62, behind the file header, the info header and two table
    // entries, and the file is 70 bytes long.
    std::string bmp = "BM" + le(14 + 40 + 8 + 8, 4) + le(0, 4) + le(14 + 40 + 8, 4) + le(40, 4) + le(10, 4) + le(2, 4) +
                      le(1, 2) + le(1, 2) + le(0, 4) + le(8, 4) + le(2835, 4) + le(2835, 4) + le(2, 4) + le(0, 4) +
                      (greenFirst ? green + red : red + green) + rows;
    WriteBytes(dir + "/in.bmp", bmp);
    RunResult read = RunTool({FioPath(), "read", dir + "/in.bmp", dir + "/out.pbm"});
    ASSERT_EQ(read.status, 0) << read.err;
    // The PBM holds plain black and white, so the source's two colours are mapped to those before
    // the comparison.
    EXPECT_EQ(PillowRgb(dir + "/out.pbm"), LighterAsWhite(PillowRgb(dir + "/in.bmp")));
  }
}

TEST(BmpWrite, ReadBackIdenticallyByTheIndependentTools) {
  if (!NeedTool("convert") || !NeedTool("bmptoppm"))
    return;
  std::string dir = ScratchDir("bmp_write");
  MakeSources(dir);
  for (const char *type : {"1", "3", "4", "7"}) {
    for (const char *kind : {"0", "1"}) {
      SCOPED_TRACE(std::string("type ") + type + " header kind " + kind);
      // Type 1 is written from the bilevel source and the others from the colour one, whose few
      // colours fit the palettes of types 3 and 4 without loss.
      RunResult w = RunTool({FioPath(), "write", dir + (type[0] == '1' ? "/src.pbm" : "/src.ppm"), dir + "/out.bmp",
                             "--type", type, "--opt", std::string("headerKind=") + kind});
      ASSERT_EQ(w.status, 0) << w.err;
      std::string bytes = ReadBytes(dir + "/out.bmp");
      ASSERT_GT(bytes.size(), 18u);
      // Byte 14, right behind the file header, is the low byte of the info header's size: 12 for
      // the OS/2 form, 40 for the Windows one.
      EXPECT_EQ((int)(unsigned char)bytes[14], kind[0] == '0' ? 12 : 40);
      std::string want = MagickRgb(dir + (type[0] == '1' ? "/src.pbm" : "/src.ppm"));
      EXPECT_EQ(MagickRgb(dir + "/out.bmp"), want);
      RunResult netpbm = RunTool({"bmptoppm", dir + "/out.bmp"});
      // bmptoppm answers on standard output, so its picture is saved first for MagickRgb to read.
      WriteBytes(dir + "/netpbm.ppm", netpbm.out);
      EXPECT_EQ(MagickRgb(dir + "/netpbm.ppm"), want);
      RunResult pil = RunTool({kPy, "-c",
                               "from PIL import Image\nimport sys\nsys.stdout.buffer.write(Image.open('" + dir +
                                   "/out.bmp').convert('RGB').tobytes())"});
      EXPECT_EQ(pil.out, want) << pil.err;
    }
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(BmpRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("bmp_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "bmp3:" + dir + "/in.bmp"}).status, 0);
  // 54 is 14 + 40, the length of the two headers in front of the pixels of a 24-bit file.
  ExpectCutCopiesReported(dir + "/in.bmp", 54);
}

} // namespace
