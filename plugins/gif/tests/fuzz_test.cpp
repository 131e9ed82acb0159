/* Fuzz smoke test of the GIF, PCX and MacPaint readers: mutated copies of
 * files of every kind they read go through identification and reading
 * in-process, where the sanitizers see every access. Each must end in an
 * image or a report. The three share one loop, so they share this file. */
#include "fuzzloop.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 1500;

TEST(FuzzSmoke, MutatedGifPcxAndMacPaintFilesNeverCrash) {
  if (!NeedTool("convert") || !NeedTool("ppmtopcx") || !NeedTool("pbmtomacp"))
    return;
  std::string dir = ScratchDir("fuzz_gifpcx");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "plasma:", "-seed", "3", "-colors", "40", "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-threshold", "50%", dir + "/src.pbm"}).status, 0);
  const std::vector<std::vector<std::string>> makers = {
      {"convert", "$/src.ppm", "gif87:$/f.gif"},
      {"convert", "$/src.ppm", "-interlace", "GIF", "gif:$/f.gif"},
      {"convert", "$/src.ppm", "-colors", "6", "gif87:$/f.gif"},
      {"convert", "$/src.pbm", "gif87:$/f.gif"},
      {"sh", "-c", "ppmtopcx $/src.ppm > $/f.pcx"},
      {"sh", "-c", "ppmtopcx -24bit $/src.ppm > $/f.pcx"},
      {"sh", "-c", "ppmtopcx -8bit $/src.ppm > $/f.pcx"},
      {"sh", "-c", "pnmquant 16 $/src.ppm | ppmtopcx -packed > $/f.pcx"},
      {"sh", "-c", "ppmtopcx $/src.pbm > $/f.pcx"},
      {"sh", "-c", "pbmtomacp $/src.pbm > $/f.mac"},
  };
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(2468);
  for (std::vector<std::string> argv : makers) {
    for (std::string &s : argv)
      for (size_t p; (p = s.find('$')) != std::string::npos;)
        s.replace(p, 1, dir);
    ASSERT_EQ(RunTool(argv).status, 0) << argv.back();
    std::string target = argv.back().substr(argv.back().find_last_of(" :") + 1);
    SCOPED_TRACE(argv.back());
    FuzzThroughPlugins(formats, target, ReadBytes(target), kCopies, rng);
  }
}

} // namespace
