/* Fuzz smoke test: mutated copies of files of every kind the plug-ins
 * read go through identification and reading in-process, where the
 * sanitizers see every access. Each must end in an image or a report. */
#include "fuzzloop.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 2000;

TEST(FuzzSmoke, MutatedFilesNeverCrash) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("fuzz");
  ASSERT_EQ(RunTool({"convert", "-size", "1x24", "gradient:red-blue", "-rotate", "90", "-scale", "24x5!", "-depth", "8",
                     dir + "/src.ppm"})
                .status,
            0);
  const std::vector<std::vector<std::string>> makers = {
      {"-compress", "None", "tga:" + dir + "/f.tga"},
      {"-compress", "RLE", "tga:" + dir + "/f.tga"},
      {"-type", "palette", "-compress", "RLE", "tga:" + dir + "/f.tga"},
      {"-colorspace", "gray", "-compress", "RLE", "tga:" + dir + "/f.tga"},
      {"-alpha", "set", "-compress", "RLE", "tga:" + dir + "/f.tga"},
      {"bmp3:" + dir + "/f.bmp"},
      {"-type", "palette", "-compress", "None", "bmp3:" + dir + "/f.bmp"},
      {"-colors", "8", "-type", "palette", "bmp2:" + dir + "/f.bmp"},
      {"-monochrome", "-type", "bilevel", "bmp3:" + dir + "/f.bmp"},
      {"-type", "palette", "-compress", "RLE", "bmp3:" + dir + "/f.rle"},
      {"-depth", "8", "-compress", "None", "psd:" + dir + "/f.psd"},
      {"-depth", "8", "-compress", "RLE", "psd:" + dir + "/f.psd"},
      {"-colorspace", "cmyk", "-depth", "8", "-compress", "RLE", "psd:" + dir + "/f.psd"},
      {"-alpha", "set", "-depth", "8", "-compress", "RLE", "psd:" + dir + "/f.psd"},
  };
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(12345);
  for (const auto &maker : makers) {
    std::vector<std::string> argv = {"convert", dir + "/src.ppm"};
    argv.insert(argv.end(), maker.begin(), maker.end());
    ASSERT_EQ(RunTool(argv).status, 0);
    std::string target = maker.back().substr(maker.back().find(':') + 1);
    SCOPED_TRACE(target + " made with " + maker.front());
    FuzzThroughPlugins(formats, target, ReadBytes(target), kCopies, rng);
  }
}

} // namespace
