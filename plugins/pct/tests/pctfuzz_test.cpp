/* Fuzz smoke test: mutated copies of raster and vector pictures go
 * through identification and reading in-process, where the sanitizers
 * see every access. Each must end in an image or a report. */
#include "pcttest.h"

#include "fuzzloop.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 300;

TEST(PictFuzz, MutatedPicturesNeverCrash) {
  if (!NeedTool("convert") || !NeedTool("ppmtopict"))
    return;
  std::string dir = ScratchDir("pct_fuzz");
  ASSERT_EQ(RunTool({"convert", "-size", "1x12", "gradient:red-blue", "-rotate", "90", "-scale", "12x5!", "-depth", "8",
                     dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "pict:" + dir + "/direct.pct"}).status, 0);
  ASSERT_EQ(RunTool({"sh", "-c", "ppmtopict " + dir + "/src.ppm > " + dir + "/indexed.pct 2>/dev/null"}).status, 0);
  PictBuilder images;
  images.bottom = 12, images.right = 16;
  PixmapSpec s;
  s.width = 8, s.height = 2, s.rowBytes = 8, s.table = std::string("\xFF\x00\x00\x00\x00\xFF", 6);
  s.rows = {std::string("\x00\x01\x00\x01\x00\x01\x00\x01", 8), std::string(8, '\x01')};
  s.dst = QdRect(4, 4, 8, 12);
  images.Op(0x98, IndexedPixmap(s));
  images.Op(0x0B, Be16(4) + Be16(4));
  images.Op(0x40, QdRect(0, 0, 10, 10));
  images.Op(0x90, Be16(2) + QdRect(0, 0, 2, 16) + QdRect(0, 0, 2, 16) + QdRect(8, 0, 12, 16) + Be16(0) +
                      std::string("\xF0\x0F\x0F\xF0", 4));
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(1701);
  std::string target = dir + "/f.pct";
  const struct {
    const char *name;
    std::string good;
  } sources[] = {
      {"direct", ReadBytes(dir + "/direct.pct")},
      {"indexed", ReadBytes(dir + "/indexed.pct")},
      {"drawing", PictDrawing()},
      {"images", images.Build()},
  };
  for (const auto &src : sources) {
    SCOPED_TRACE(src.name);
    FuzzThroughPlugins(formats, target, src.good, kCopies, rng, false);
  }
}

} // namespace
