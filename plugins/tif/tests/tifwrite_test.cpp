/* TIFF writing with every save option, read back by tiffinfo (no
 * warnings), tifftopnm and our reader. The options
 * go into slot 1 of the record as the save-options dialog leaves them. */
#include "tiftest.h"

#include "fiohost.h"
#include "netpbm.h"
#include "plugskel.h"
#include "tif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// One set of save options, copied field by field into a TIFFIMAGE, so the rows of the tables below
// follow this order. predictor is 1 for none and 2 for horizontal differencing.
struct Options {
  WORD bigEndian, compression, predictor, stripKB, tiled, tileWidth, tileLength;
};

// Loads the plug-ins for each test and keeps the index of the TIFF format, which Write passes to
// FioWrite.
class TifWrite : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
    // Three characters are taken by length, so Extension needs no closing zero here. tif starts as
    // the largest size_t and stays so when no format matches, which the ASSERT_LT below turns into
    // a failure.
    for (size_t i = 0; i < formats.size(); i++)
      if (std::string(formats[i].info.Extension, 3) == "TIF")
        tif = i;
    ASSERT_LT(tif, formats.size());
  }

  /* Writes image with the options; false with a test failure. */
  bool Write(const FioImage &image, const Options &o, const std::string &path) {
    HGLOBAL h = PlugNewFileData(sizeof(TIFFTAIL));
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    // The plug-in's private tail begins FILEDATA_SIZE bytes into the block. The options go into
    // slot[0], the main image; the preview and mask slots are marked empty below.
    LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
    TIFFIMAGE &m = tail->slot[0];
    m.bigEndian = o.bigEndian, m.compression = o.compression, m.predictor = o.predictor, m.stripKB = o.stripKB;
    m.tiled = o.tiled, m.tileWidth = o.tileWidth, m.tileLength = o.tileLength;
    tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
    // The pointers into the block are not used past this point, as FioWrite takes the handle. The
    // block is freed whether or not the write succeeds.
    GlobalUnlock(h);
    std::string error;
    bool ok = FioWrite(formats, tif, h, image, path, &error);
    EXPECT_TRUE(ok) << error;
    FileDataFree(h);
    return ok;
  }

  std::vector<FioFormat> formats;
  size_t tif = ~size_t(0);
};

/* tiffinfo's complaints, but that it does not know the private tags. */
std::string Warnings(const std::string &file) {
  RunResult r = RunTool({"tiffinfo", "-D", file});
  EXPECT_EQ(r.status, 0);
  std::istringstream in(r.err);
  std::string line, left;
  // The prefix 3439 covers both private tags, 34391 and 34392. Other lines are kept, so a file
  // without complaints gives an empty string.
  while (std::getline(in, line))
    if (line.find("Unknown field with tag 3439") == std::string::npos)
      left += line + "\n";
  return left;
}

std::string Tifftopnm(const std::string &file) {
  RunResult r = RunTool({"tifftopnm", file});
  EXPECT_EQ(r.status, 0) << r.err;
  return PnmSamples(r.out);
}

const char *Extension(FioType t) { return t == FIO_BW ? ".pbm" : t == FIO_GRAY ? ".pgm" : ".ppm"; }

TEST_F(TifWrite, EveryTypeAndOptionReadsBack) {
  if (!NeedTool("convert") || !NeedTool("tiffinfo") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("tif_write");
  // As RGB, 70x45 takes 9450 bytes, more than 4 or 8 KB and less than 16 KB. Tiles of 64x64 need 2
  // columns, and one of 256x32 is wider than the whole image.
  ASSERT_EQ(RunTool({"convert", "-size", "70x45", "gradient:orange-teal", "-fill", "#ffffff", "-draw", "circle 30,20 40,30",
                     "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
  // Reduced beforehand, so the conversion to FIO_INDEX16 starts from a picture with no more
  // colours than its palette can hold.
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colors", "16", dir + "/src16.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "CMYK", dir + "/srccmyk.pam"}).status, 0);
  FioImage src, src16, srcCmyk;
  std::string error;
  ASSERT_TRUE(NetpbmRead(dir + "/src.ppm", &src, &error) && NetpbmRead(dir + "/src16.ppm", &src16, &error) &&
              NetpbmRead(dir + "/srccmyk.pam", &srcCmyk, &error))
      << error;
  const Options opts[] = {
      {0, TIF_COMP_NONE, 1, 8, 0, 0, 0},    {1, TIF_COMP_NONE, 1, 4, 0, 0, 0},   {0, TIF_COMP_LZW, 1, 16, 0, 0, 0},
      {1, TIF_COMP_LZW, 2, 4, 0, 0, 0},     {0, TIF_COMP_PACKBITS, 1, 8, 0, 0, 0}, {0, TIF_COMP_NONE, 1, 8, 1, 64, 64},
      {1, TIF_COMP_LZW, 2, 8, 1, 128, 32},  {0, TIF_COMP_LZW, 1, 8, 1, 256, 32},
  };
  for (FioType type : {FIO_BW, FIO_INDEX16, FIO_INDEX256, FIO_GRAY, FIO_HICOLOR, FIO_TRUECOLOR, FIO_CMYK}) {
    FioImage image;
    ASSERT_TRUE(FioConvert(type == FIO_INDEX16 ? src16 : type == FIO_CMYK ? srcCmyk : src, type, &image, &error)) << error;
    // The converted image is written out as the reference, so what FioConvert loses, as from
    // colour to bilevel, does not count against the TIFF writer.
    std::string source = dir + "/source" + Extension(type);
    ASSERT_TRUE(NetpbmWrite(type == FIO_CMYK ? dir + "/source.pam" : source, image, &error)) << error;
    for (const Options &o : opts) {
      SCOPED_TRACE("type " + std::to_string(type) + " compression " + std::to_string(o.compression) + " predictor " +
                   std::to_string(o.predictor) + (o.bigEndian ? " MM" : " II") + " strip " + std::to_string(o.stripKB) +
                   " tile " + std::to_string(o.tileWidth));
      std::string out = dir + "/out.tif";
      ASSERT_TRUE(Write(image, o, out));
      EXPECT_EQ(Warnings(out), "");
      std::string back = dir + "/back" + std::string(type == FIO_CMYK ? ".pam" : Extension(type));
      RunResult r = RunTool({FioPath(), "read", out, back});
      ASSERT_EQ(r.status, 0) << r.err;
      // CMYK goes through ImageMagick for all three: the TIFF, what fio reads back from it, and
      // the source.
      if (type == FIO_CMYK) {
        std::string theirs = RunTool({"convert", out, "-depth", "8", "cmyk:-"}).out;
        EXPECT_TRUE(theirs == RunTool({"convert", back, "-depth", "8", "cmyk:-"}).out);
        EXPECT_TRUE(theirs == RunTool({"convert", dir + "/source.pam", "-depth", "8", "cmyk:-"}).out);
        continue;
      }
      std::string theirs = Tifftopnm(out);
      // Agreement here shows that fio and tifftopnm read the file alike; the comparison with the
      // source below shows that the right pixels were written.
      EXPECT_TRUE(theirs == PnmSamples(ReadBytes(back)));
      if (type != FIO_HICOLOR) { /* widened from 5 and 6 bits by each its own rule */
        EXPECT_TRUE(theirs == PnmSamples(ReadBytes(source)));
      }
    }
  }
}

/* Noise fills the LZW table several times in a 32 KB strip; a single
 * byte is Clear, the byte and End of Information in 9 bits: 4 bytes. */
TEST_F(TifWrite, LzwStripsThatFillTheTableAndTheSmallest) {
  if (!NeedTool("convert") || !NeedTool("tifftopnm") || !NeedTool("tiffdump"))
    return;
  std::string dir = ScratchDir("tif_write_lzw");
  // 100 x 100 x 3 = 30000 bytes, which fit in a single strip of 32 KB.
  ASSERT_EQ(RunTool({"convert", "-size", "100x100", "xc:gray", "+noise", "Random", "-depth", "8", dir + "/noise.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", "-size", "1x1", "xc:#808080", "-depth", "8", dir + "/one.pgm"}).status, 0);
  std::string error;
  for (const char *name : {"noise.ppm", "one.pgm"}) {
    FioImage image;
    ASSERT_TRUE(NetpbmRead(dir + "/" + name, &image, &error)) << error;
    for (WORD predictor : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " predictor " + std::to_string(predictor));
      ASSERT_TRUE(Write(image, {0, TIF_COMP_LZW, predictor, 32, 0, 0, 0}, dir + "/out.tif"));
      EXPECT_TRUE(Tifftopnm(dir + "/out.tif") == PnmSamples(ReadBytes(dir + "/" + name)));
    }
  }
  // This looks at the file left by the last round of the loops, one.pgm with predictor 2, so the
  // order of the names matters. Differencing leaves a row's first pixel as it is. Three 9-bit
  // codes are 27 bits, rounded up to 4 bytes.
  RunResult dump = RunTool({"tiffdump", dir + "/out.tif"});
  EXPECT_NE(dump.out.find("StripByteCounts (279) LONG (4) 1<4>"), std::string::npos) << dump.out;
}

TEST_F(TifWrite, MaskAsExtraSampleAndAsSeparateImage) {
  if (!NeedTool("convert") || !NeedTool("tiffinfo") || !NeedTool("tiffdump"))
    return;
  std::string dir = ScratchDir("tif_write_mask");
  ASSERT_EQ(RunTool({"convert", "-size", "33x17", "gradient:red-blue", "-depth", "8", dir + "/src.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", "-size", "33x17", "gradient:white-black", "-depth", "8", dir + "/mask.pgm"}).status, 0);
  FioImage src;
  std::string error;
  ASSERT_TRUE(NetpbmRead(dir + "/src.ppm", &src, &error) && NetpbmReadMask(dir + "/mask.pgm", &src, &error)) << error;
  std::string maskBytes = RunTool({"convert", dir + "/mask.pgm", "gray:-"}).out;
  for (FioType type : {FIO_GRAY, FIO_TRUECOLOR, FIO_BW}) {
    for (const Options &o : {Options{0, TIF_COMP_LZW, 2, 8, 0, 0, 0}, Options{1, TIF_COMP_NONE, 1, 4, 1, 64, 64}}) {
      SCOPED_TRACE("type " + std::to_string(type) + (o.bigEndian ? " MM" : " II"));
      FioImage image;
      ASSERT_TRUE(FioConvert(src, type, &image, &error)) << error;
      // The mask is taken from the source, so every type is written with the same one and can be
      // checked against maskBytes.
      image.mask = src.mask;
      std::string out = dir + "/out.tif";
      ASSERT_TRUE(Write(image, o, out));
      EXPECT_EQ(Warnings(out), "");
      RunResult dump = RunTool({"tiffdump", out});
      if (type == FIO_BW) { /* a second directory: NewSubfileType 4, Photometric 4, 8 x the width */
        EXPECT_NE(dump.out.find("SubFileType (254) LONG (4) 1<4>"), std::string::npos) << dump.out;
        EXPECT_NE(dump.out.find("ImageWidth (256) LONG (4) 1<264>"), std::string::npos) << dump.out;
        EXPECT_NE(dump.out.find("Photometric (262) SHORT (3) 1<4>"), std::string::npos) << dump.out;
      } else {
        // ExtraSamples 2 means unassociated alpha: the colours are not premultiplied by it.
        EXPECT_NE(dump.out.find("ExtraSamples (338) SHORT (3) 1<2>"), std::string::npos) << dump.out;
        EXPECT_TRUE(RunTool({"convert", out, "-alpha", "extract", "-depth", "8", "gray:-"}).out == maskBytes);
      }
      RunResult r = RunTool({FioPath(), "read", out, dir + "/back.ppm", "--mask", dir + "/m.pgm"});
      ASSERT_EQ(r.status, 0) << r.err;
      // Both layouts must give the 8-bit mask back byte for byte, so the separate image 33 x 8 =
      // 264 columns wide may not lose grey levels either.
      EXPECT_TRUE(RunTool({"convert", dir + "/m.pgm", "gray:-"}).out == maskBytes);
    }
  }
}

} // namespace
