/* Fuzz smoke test: mutated copies of TIFF files of every layout the
 * reader takes go through identification, reading and the escape's
 * reads in-process, where the sanitizers see every access. Each must end
 * in an image or a report. */
#include "tiftest.h"

#include "fuzzloop.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 1500;

TEST(TifFuzz, MutatedFilesNeverCrash) {
  if (!NeedTool("convert") || !NeedTool("tiffcp") || !NeedTool("python3"))
    return;
  std::string dir = ScratchDir("tif_fuzz");
  ASSERT_EQ(RunTool({"convert", "-size", "1x24", "gradient:red-blue", "-rotate", "90", "-scale", "24x9!", "-depth", "8",
                     "-compress", "none", dir + "/src.tif"})
                .status,
            0);
  const std::vector<Args> makers = {
      {"tiffcp", "-c", "lzw:2", "-r", "3", "$/src.tif", "$/f.tif"},
      {"tiffcp", "-c", "packbits", "-B", "-t", "-w", "16", "-l", "16", "$/src.tif", "$/f.tif"},
      {"tiffcp", "-p", "separate", "-c", "lzw", "$/src.tif", "$/f.tif"},
      {"convert", "$/src.tif", "-type", "palette", "-compress", "lzw", "$/f.tif"},
      {"convert", "$/src.tif", "-colors", "16", "-type", "palette", "-depth", "4", "$/f.tif"},
      {"convert", "$/src.tif", "-alpha", "on", "-compress", "none", "$/f.tif"},
      {"convert", "$/src.tif", "-colorspace", "CMYK", "-compress", "rle", "$/f.tif"},
      {"/usr/bin/python3", "-c", "from PIL import Image; Image.open('$/src.tif').convert('1').save('$/f.tif', "
                        "compression='tiff_ccitt')"},
  };
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(4242);
  std::string target = dir + "/f.tif";
  for (const Args &maker : makers) {
    ASSERT_EQ(RunTool(Expand(maker, dir)).status, 0) << maker[0];
    SCOPED_TRACE(maker[0] + " " + maker[1] + " " + maker[2]);
    FuzzThroughPlugins(formats, target, ReadBytes(target), kCopies, rng);
  }
}

} // namespace
