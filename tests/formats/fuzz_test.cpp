/* Fuzz smoke test: mutated copies of files of every kind the plug-ins
 * read go through identification and reading in-process, where the
 * sanitizers see every access. Each must end in an image or a report. */
#include "fuzzloop.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 2000;

/* ImageMagick's arguments after the source, and the target's format and
 * name in the scratch folder. */
struct Maker {
  std::vector<std::string> args;
  std::string format, name;
};
using Makers = std::vector<Maker>;

/* The gradient written by each maker, then mutated copies of it read. The
 * kinds run as tests of their own so that they share the machine's cores. */
void FuzzKind(const std::string &kind, const Makers &makers) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("fuzz-" + kind);
  ASSERT_EQ(RunTool({"convert", "-size", "1x24", "gradient:red-blue", "-rotate", "90", "-scale", "24x5!", "-depth", "8",
                     dir + "/src.ppm"})
                .status,
            0);
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(12345);
  for (const auto &maker : makers) {
    std::vector<std::string> argv = {"convert", dir + "/src.ppm"};
    argv.insert(argv.end(), maker.args.begin(), maker.args.end());
    const std::string target = dir + "/" + maker.name;
    argv.push_back(maker.format + ":" + target);
    ASSERT_EQ(RunTool(argv).status, 0);
    SCOPED_TRACE(target + " made with " + (maker.args.empty() ? maker.format : maker.args.front()));
    FuzzThroughPlugins(formats, target, ReadBytes(target), kCopies, rng);
  }
}

TEST(FuzzSmoke, MutatedTargaFilesNeverCrash) {
  FuzzKind("tga", {
                      {{"-compress", "None"}, "tga", "f.tga"},
                      {{"-compress", "RLE"}, "tga", "f.tga"},
                      {{"-type", "palette", "-compress", "RLE"}, "tga", "f.tga"},
                      {{"-colorspace", "gray", "-compress", "RLE"}, "tga", "f.tga"},
                      {{"-alpha", "set", "-compress", "RLE"}, "tga", "f.tga"},
                  });
}

TEST(FuzzSmoke, MutatedBmpFilesNeverCrash) {
  FuzzKind("bmp", {
                      {{}, "bmp3", "f.bmp"},
                      {{"-type", "palette", "-compress", "None"}, "bmp3", "f.bmp"},
                      {{"-colors", "8", "-type", "palette"}, "bmp2", "f.bmp"},
                      {{"-monochrome", "-type", "bilevel"}, "bmp3", "f.bmp"},
                      {{"-type", "palette", "-compress", "RLE"}, "bmp3", "f.rle"},
                  });
}

TEST(FuzzSmoke, MutatedPsdFilesNeverCrash) {
  FuzzKind("psd", {
                      {{"-depth", "8", "-compress", "None"}, "psd", "f.psd"},
                      {{"-depth", "8", "-compress", "RLE"}, "psd", "f.psd"},
                      {{"-colorspace", "cmyk", "-depth", "8", "-compress", "RLE"}, "psd", "f.psd"},
                      {{"-alpha", "set", "-depth", "8", "-compress", "RLE"}, "psd", "f.psd"},
                  });
}

} // namespace
