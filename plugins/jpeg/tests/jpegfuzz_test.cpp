/* Fuzz smoke test: mutated JPEG files go through identification and
 * reading in-process, where the sanitizers see every access. Each must
 * end in an image or a report. */
#include "fuzzloop.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 600;

TEST(JpegFuzzSmoke, MutatedFilesNeverCrash) {
  if (!NeedTool("convert") || !NeedTool("cjpeg"))
    return;
  std::string dir = ScratchDir("jpeg_fuzz");
  ASSERT_EQ(RunTool({"convert", "-size", "37x29", "-seed", "3", "plasma:", "-depth", "8", dir + "/src.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "gray", dir + "/src.pgm"}).status, 0);
  std::string target = dir + "/f.jpg";
  const std::vector<std::vector<std::string>> makers = {
      {"cjpeg", "-outfile", target, dir + "/src.pgm"},
      {"cjpeg", "-sample", "2x2", "-restart", "1", "-outfile", target, dir + "/src.ppm"},
      {"cjpeg", "-sample", "2x1", "-optimize", "-outfile", target, dir + "/src.ppm"},
      {"convert", dir + "/src.ppm", "-colorspace", "cmyk", "-define", "jpeg:optimize-coding=false", target},
  };
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(4242);
  for (const auto &maker : makers) {
    ASSERT_EQ(RunTool(maker).status, 0);
    SCOPED_TRACE(maker[1]);
    EXPECT_GT(FuzzThroughPlugins(formats, target, ReadBytes(target), kCopies, rng, false), 0);
  }
}

} // namespace
