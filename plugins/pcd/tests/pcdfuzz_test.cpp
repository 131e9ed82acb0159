/* Fuzz smoke test of the Photo CD reader and PCDLIB: mutated copies of an
 * ImageMagick file, whole and cut to Base/16 (so that more edits hit the
 * header), through identification and reading in-process. */
#include "fuzzloop.h"
#include "pcdtest.h"

#include <gtest/gtest.h>

namespace {

TEST(PcdFuzz, MutatedPhotoCdFilesNeverCrash) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("pcd_fuzz");
  std::string good = ReadBytes(MakeMagickPcd(dir));
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(1357);
  const struct {
    size_t bytes;
    int copies;
  } cases[] = {{0xB800, 300}, {good.size(), 40}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    int images = FuzzThroughPlugins(formats, dir + "/f.pcd", good.substr(0, c.bytes), c.copies, rng, false);
    EXPECT_GT(images, 0);
  }
}

} // namespace
