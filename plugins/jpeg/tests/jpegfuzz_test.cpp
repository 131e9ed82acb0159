/* Fuzz smoke test: mutated JPEG files go through identification and
 * reading in-process, where the sanitizers see every access. Each must
 * end in an image or a report. */
#include "fiohost.h"
#include "toolrun.h"

#include "kmisc.h"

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
    std::string good = ReadBytes(target);
    ASSERT_FALSE(good.empty());
    SCOPED_TRACE(maker[1]);
    int images = 0, reports = 0;
    for (int n = 0; n < kCopies; n++) {
      std::string bad = good;
      int edits = 1 + (int)(rng() % 4);
      for (int k = 0; k < edits; k++) {
        size_t at = rng() % bad.size();
        switch (rng() % 4) {
        case 0: bad[at] = (char)rng(); break;
        case 1: bad[at] = (char)(rng() % 2 ? 0xFF : 0); break;
        case 2: bad.resize(at + 1); break;
        default: bad[at] ^= (char)(1 << (rng() % 8)); break;
        }
      }
      WriteBytes(target, bad);
      KXERRSETERRSTRING(0, 0, 0, 0, "");
      HGLOBAL h = FioIdentify(formats, target, &error);
      if (!h) {
        reports++;
        continue;
      }
      FioImage image;
      if (FioRead(formats, h, target, false, &image, &error)) {
        images++;
      } else {
        reports++;
        EXPECT_NE(error.find('['), std::string::npos) << error;
      }
      FioFreeFileData(h);
    }
    EXPECT_EQ(images + reports, kCopies);
    EXPECT_GT(images, 0);
  }
}

} // namespace
