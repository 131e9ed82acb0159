/* PCX through fio against netpbm, ImageMagick and Pillow. */
#include "toolrun.h"

#include <gtest/gtest.h>

typedef unsigned char BYTE;

namespace {

using Args = std::vector<std::string>;

const char kPy[] = "/usr/bin/python3";

Args Expand(Args a, const std::string &dir) {
  for (std::string &s : a)
    for (size_t p; (p = s.find('$')) != std::string::npos;)
      s.replace(p, 1, dir);
  return a;
}

/* An odd-sized source of 12 colours, a 200-colour one, a gray and a
 * black-and-white one. */
void MakeSources(const std::string &dir) {
  ASSERT_EQ(RunTool({"convert", "-size", "9x6", "xc:#204080", "-fill", "#ff0000", "-draw", "rectangle 0,0 3,1", "-fill",
                     "#00ff00", "-draw", "point 5,2", "-fill", "#ffff00", "-draw", "line 0,5 8,5", "-fill", "#102030",
                     "-draw", "point 8,0", "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", "-size", "41x33", "plasma:", "-seed", "7", "-colors", "200", "-depth", "8",
                     dir + "/many.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/many.ppm", "-colorspace", "gray", "-depth", "8", dir + "/gray.pgm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", "-size", "17x7", "pattern:checkerboard", "-threshold", "50%", dir + "/bw.pbm"}).status, 0);
}

std::string Netpbm(const std::string &pcx) {
  RunResult r = RunTool({"pcxtoppm", pcx});
  EXPECT_EQ(r.status, 0) << r.err;
  WriteBytes(pcx + ".ref.ppm", r.out);
  return MagickRgb(pcx + ".ref.ppm");
}

TEST(PcxRead, FilesOfTheIndependentToolsGivePcxtoppmsPixels) {
  if (!NeedTool("convert") || !NeedTool("ppmtopcx") || !NeedTool("pcxtoppm"))
    return;
  std::string dir = ScratchDir("pcx_read");
  MakeSources(dir);
  const std::string py = "from PIL import Image; ";
  struct Case {
    const char *name;
    Args make;
    const char *type;
  } cases[] = {
      {"ppmtopcx planes", {"sh", "-c", "ppmtopcx $/src.ppm > $/in.pcx"}, "3"},
      {"ppmtopcx 24-bit", {"sh", "-c", "ppmtopcx -24bit $/src.ppm > $/in.pcx"}, "7"},
      {"ppmtopcx 8-bit", {"sh", "-c", "ppmtopcx -8bit $/many.ppm > $/in.pcx"}, "4"},
      {"ppmtopcx 3 planes", {"sh", "-c", "pnmquant 8 $/src.ppm | ppmtopcx -planes 3 > $/in.pcx"}, "3"},
      {"ppmtopcx packed 4 bits", {"sh", "-c", "ppmtopcx -packed $/src.ppm > $/in.pcx"}, "3"},
      {"ppmtopcx packed 2 bits", {"sh", "-c", "pnmquant 4 $/src.ppm | ppmtopcx -packed > $/in.pcx"}, "3"},
      {"ppmtopcx standard palette", {"sh", "-c", "pnmremap -mapfile=$/std.ppm $/src.ppm | ppmtopcx -stdpalette > $/in.pcx"}, "3"},
      {"ppmtopcx black and white", {"sh", "-c", "ppmtopcx $/bw.pbm > $/in.pcx"}, "1"},
      {"magick 24-bit", {"convert", "$/many.ppm", "pcx:$/in.pcx"}, "7"},
      {"magick palette", {"convert", "$/many.ppm", "-type", "palette", "pcx:$/in.pcx"}, "4"},
      {"magick two colours", {"convert", "$/bw.pbm", "pcx:$/in.pcx"}, "7"},
      {"pillow rgb", {kPy, "-c", py + "Image.open('$/many.ppm').save('$/in.pcx')"}, "7"},
      {"pillow palette", {kPy, "-c", py + "Image.open('$/many.ppm').quantize(200).save('$/in.pcx')"}, "4"},
      {"pillow gray", {kPy, "-c", py + "Image.open('$/gray.pgm').save('$/in.pcx')"}, "4"},
      {"pillow bilevel", {kPy, "-c", py + "Image.open('$/bw.pbm').save('$/in.pcx')"}, "1"},
  };
  /* Colours of ppmtopcx's standard palette, for -stdpalette. */
  ASSERT_EQ(RunTool({"convert", "-size", "4x1", "xc:black", "-fill", "#0000aa", "-draw", "point 1,0", "-fill", "#aa0000",
                     "-draw", "point 2,0", "-fill", "#ffff55", "-draw", "point 3,0", "-depth", "8", dir + "/std.ppm"})
                .status,
            0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RunResult made = RunTool(Expand(c.make, dir));
    ASSERT_EQ(made.status, 0) << made.err;
    RunResult info = RunTool({FioPath(), "info", dir + "/in.pcx"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", dir + "/in.pcx", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(MagickRgb(dir + "/out.ppm"), Netpbm(dir + "/in.pcx"));
  }
}

TEST(PcxWrite, EveryTypeReadsBackIdenticallyByPcxtoppmAndPillow) {
  if (!NeedTool("convert") || !NeedTool("pcxtoppm"))
    return;
  std::string dir = ScratchDir("pcx_write");
  MakeSources(dir);
  struct Case {
    const char *source, *type;
  } cases[] = {{"bw.pbm", "1"},   {"src.ppm", "3"},  {"many.ppm", "4"},
               {"gray.pgm", "5"}, {"many.ppm", "6"}, {"many.ppm", "7"}, {"src.ppm", "7"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.source) + " as type " + c.type);
    std::string pcx = dir + "/out.pcx";
    RunResult w = RunTool({FioPath(), "write", dir + "/" + c.source, pcx, "--type", c.type});
    ASSERT_EQ(w.status, 0) << w.err;
    std::string want = MagickRgb(dir + "/" + c.source);
    if (std::string(c.type) == "6") { /* 5 and 6 bits a channel on the way */
      ASSERT_EQ(RunTool({FioPath(), "read", pcx, dir + "/back.ppm"}).status, 0);
      want = MagickRgb(dir + "/back.ppm");
    }
    EXPECT_EQ(Netpbm(pcx), want);
    RunResult pil = RunTool({kPy, "-c", "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                        "sys.stdout.buffer.write(im.convert('RGB').tobytes())",
                             pcx});
    EXPECT_EQ(pil.status, 0) << pil.err;
    EXPECT_EQ(pil.out, want);
  }
}

/* A header of the given fields; the data follows. */
std::string Header(int version, int bits, int planes, int xMax, int yMax, int bpl, int xMin = 0) {
  std::string h(128, '\0');
  h[0] = 10, h[1] = (char)version, h[2] = 1, h[3] = (char)bits;
  h[4] = (char)xMin, h[5] = (char)(xMin >> 8);
  h[8] = (char)xMax, h[9] = (char)(xMax >> 8), h[10] = (char)yMax;
  h[65] = (char)planes, h[66] = (char)bpl, h[67] = (char)(bpl >> 8);
  return h;
}

TEST(PcxRead, HandMadeFilesAndDamage) {
  std::string dir = ScratchDir("pcx_hand");
  /* Gray 5 x 2 (bytesPerLine 6): a run of 7 covers the last 3 bytes of
   * row 0 and the first 4 of row 1; then a run of 1 of 0xC5 and a pad. */
  std::string gray = Header(3, 8, 1, 4, 1, 6) + std::string("\x01\x02\x03\xC7\x40\xC1\xC5\x00", 8);
  struct Case {
    const char *name;
    std::string bytes;
    int status;
    const char *text; /* the report, or the gray pixels */
  } cases[] = {
      {"a run across rows", gray, 0, "\x01\x02\x03\x40\x40\x40\x40\x40\x40\xC5"},
      {"data end before the last row", gray.substr(0, 131), 1, "File reading error. [822-6-2/7021]"},
      {"xMax below xMin", Header(5, 8, 3, 2, 1, 6, 9), 1, "[821-1-8/7023]"},
      {"bytesPerLine too small", Header(5, 8, 3, 300, 1, 6), 1, "[821-1-8/7023]"},
      {"bytesPerLine too small for bits", Header(5, 1, 4, 63, 1, 6), 1, "[821-1-8/7023]"},
      {"no end palette", Header(5, 8, 1, 4, 1, 6) + std::string(900, '\x01'), 1, "File reading error. [821-5-4/7021]"},
      {"3 bits a plane", Header(5, 3, 1, 4, 1, 6), 1, "Unknown file type or file with unsupported characteristics. [821-1-4/7023]"},
      {"2 bits in 4 planes", Header(5, 2, 4, 4, 1, 6), 1, "Unknown file format."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.pcx", c.bytes);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.pcx", dir + "/out.pgm"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      std::string pgm = ReadBytes(dir + "/out.pgm");
      EXPECT_EQ(pgm.substr(pgm.size() - 10), std::string(c.text, 10));
    } else {
      EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(PcxRead, CutCopiesAreReported) {
  if (!NeedTool("convert") || !NeedTool("ppmtopcx"))
    return;
  std::string dir = ScratchDir("pcx_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", dir + "/src.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"sh", "-c", "ppmtopcx -24bit " + dir + "/src.ppm > " + dir + "/in.pcx"}).status, 0);
  ExpectCutCopiesReported(dir + "/in.pcx", 128);
}

} // namespace
