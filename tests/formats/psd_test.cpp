/* Photoshop files through fio: files of ImageMagick decoded by Pillow and
 * by fio alike, and the files that are refused. */
#include "toolrun.h"

#include <gtest/gtest.h>

namespace {

const char kPy[] = "/usr/bin/python3";

/* Pillow's decode: RGB pixels, or the raw CMYK ink amounts, or the alpha. */
std::string Pillow(const std::string &file, const std::string &what) {
  std::string expr = what == "A"      ? "im.getchannel('A').tobytes()"
                     : what == "CMYK" ? "im.tobytes()"
                                      : "im.convert('RGB').tobytes()";
  RunResult r = RunTool({kPy, "-c",
                         "from PIL import Image\nimport sys\nim = Image.open('" + file + "')\nsys.stdout.buffer.write(" +
                             expr + ")"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::string NetpbmRaster(const std::string &file) {
  std::string b = ReadBytes(file);
  size_t end = b.find("ENDHDR\n");
  return end == std::string::npos ? b : b.substr(end + 7);
}

TEST(PsdRead, ImageMagickFilesGiveThePixelsPillowReads) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("psd_read");
  ASSERT_EQ(RunTool({"convert", "-size", "37x9", "plasma:", "-seed", "2", "-depth", "8", dir + "/src.ppm"}).status, 0);
  struct Case {
    const char *name;
    std::vector<std::string> options;
    const char *type, *out;
  } cases[] = {
      {"RGB", {}, "7", "out.ppm"},
      {"gray", {"-colorspace", "gray"}, "5", "out.pgm"},
      {"CMYK", {"-colorspace", "cmyk"}, "10", "out.pam"},
      {"indexed", {"-type", "palette", "-colors", "50"}, "4", "out.ppm"},
      {"RGB with alpha", {"-alpha", "set", "-channel", "A", "-fx", "i/w", "-channel", "RGB"}, "7", "out.ppm"},
  };
  for (const Case &c : cases) {
    for (const char *compress : {"None", "RLE"}) {
      SCOPED_TRACE(std::string(c.name) + " " + compress);
      std::vector<std::string> argv = {"convert", dir + "/src.ppm"};
      argv.insert(argv.end(), c.options.begin(), c.options.end());
      argv.insert(argv.end(), {"-depth", "8", "-compress", compress, "psd:" + dir + "/in.psd"});
      ASSERT_EQ(RunTool(argv).status, 0);
      RunResult info = RunTool({FioPath(), "info", dir + "/in.psd"});
      ASSERT_EQ(info.status, 0) << info.err;
      EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
      EXPECT_NE(info.out.find(std::string("compression: ") + (compress[0] == 'R' ? "2" : "0") + "\n"),
                std::string::npos)
          << info.out;
      std::string out = dir + "/" + c.out;
      RunResult read = RunTool({FioPath(), "read", dir + "/in.psd", out, "--mask", dir + "/mask.pgm"});
      ASSERT_EQ(read.status, 0) << read.err;
      if (std::string(c.type) == "10") {
        EXPECT_EQ(NetpbmRaster(out), Pillow(dir + "/in.psd", "CMYK"));
      } else {
        EXPECT_EQ(MagickRgb(out), Pillow(dir + "/in.psd", "RGB"));
      }
      if (c.name == std::string("RGB with alpha")) {
        std::string mask = ReadBytes(dir + "/mask.pgm");
        EXPECT_EQ(mask.substr(mask.size() - 37 * 9), Pillow(dir + "/in.psd", "A"));
      }
    }
  }
}

std::string Be(unsigned v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--)
    s += (char)(v >> (8 * i) & 0xFF);
  return s;
}

/* A file without resources or layers: header, empty sections, data. */
std::string PsdFile(int channels, unsigned rows, unsigned columns, int depth, int mode, int compression,
                    const std::string &data) {
  return "8BPS" + Be(1, 2) + std::string(6, '\0') + Be(channels, 2) + Be(rows, 4) + Be(columns, 4) + Be(depth, 2) +
         Be(mode, 2) + Be(0, 4) + Be(0, 4) + Be(0, 4) + Be(compression, 2) + data;
}

TEST(PsdRead, RefusedAndDamagedFilesGetThePluginsText) {
  std::string dir = ScratchDir("psd_damaged");
  /* Two rows of 4 grey pixels, PackBits: counts 2 and 2, each row one run. */
  std::string packed = Be(2, 2) + Be(2, 2) + "\xFD\x10\xFD\x20";
  struct Case {
    const char *name;
    std::string file, text;
  } cases[] = {
      {"16 bits a sample", PsdFile(1, 2, 4, 16, 1, 0, std::string(16, '\x40')), "[1032-1-17/7023]"},
      {"Lab", PsdFile(3, 2, 4, 8, 9, 0, std::string(24, '\x40')), "Unknown file format. [1032-1-7/7020]"},
      {"multichannel", PsdFile(2, 2, 4, 8, 7, 0, std::string(16, '\x40')), "[1032-1-7/7020]"},
      {"RGB with two channels", PsdFile(2, 2, 4, 8, 3, 0, std::string(16, '\x40')), "[1032-1-6/7021]"},
      {"17 channels", PsdFile(17, 2, 4, 8, 1, 0, std::string(136, '\x40')), "[1032-1-6/7021]"},
      {"rows past 16 bits", PsdFile(1, 0x10002, 4, 8, 1, 0, std::string(16, '\x40')), "[1032-1-18/7023]"},
      {"columns past 16 bits", PsdFile(1, 2, 0x10004, 8, 1, 0, std::string(16, '\x40')), "[1032-1-18/7023]"},
      {"raw data short", PsdFile(1, 2, 4, 8, 1, 0, std::string(6, '\x40')), "[1033-3-2/7021]"},
      {"a count above twice the row", PsdFile(1, 2, 4, 8, 1, 1, Be(9, 2) + Be(2, 2) + std::string(11, '\x01')),
       "[1034-2-3/7021]"},
      {"a run past the row", PsdFile(1, 2, 4, 8, 1, 1, Be(2, 2) + Be(2, 2) + "\xFB\x10\xFD\x20"), "[1034-5-1/7021]"},
      {"a literal past the row", PsdFile(1, 2, 4, 8, 1, 1, Be(2, 2) + Be(2, 2) + "\x05\x10\xFD\x20"),
       "[1034-5-2/7021]"},
      {"packets ending before the row", PsdFile(1, 2, 4, 8, 1, 1, Be(2, 2) + Be(2, 2) + "\xFE\x10\xFD\x20"),
       "[1034-5-3/7021]"},
      {"a lost colour-mode length", std::string("8BPS") + Be(1, 2) + std::string(6, '\0') + Be(1, 2) + Be(2, 4) +
                                        Be(4, 4) + Be(8, 2) + Be(1, 2) + Be(0x7FFFFFF0, 4),
       "[1032-1-9/7021]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.psd", c.file);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.psd", dir + "/out.pgm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
  /* An undamaged file of the same kind: a run of 4 fills each row. */
  WriteBytes(dir + "/good.psd", PsdFile(1, 2, 4, 8, 1, 1, packed));
  RunResult r = RunTool({FioPath(), "read", dir + "/good.psd", dir + "/out.pgm"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(NetpbmRaster(dir + "/out.pgm").substr(ReadBytes(dir + "/out.pgm").size() - 8), "\x10\x10\x10\x10\x20\x20\x20\x20");
}

} // namespace
