/* Fuzz smoke test: mutated copies of EPS files of every layout the reader
 * takes (our own ASCII with a clipping path and a TIFF preview, our own
 * binary, "%ImageData:" hexadecimal and binary) go through
 * identification and reading in-process, where the sanitizers see every
 * access. Each must end in an image or a report. */
#include "epstest.h"

#include "fuzzloop.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCopies = 400;

TEST(EpsFuzz, MutatedFilesNeverCrash) {
  std::string dir = ScratchDir("eps_fuzz"), error;
  std::vector<std::string> seeds;
  FioImage rgb = EpsPattern(FIO_TRUECOLOR, 9, 6, 1), small = EpsPattern(FIO_TRUECOLOR, 4, 3, 2);
  EpsRingMask(&rgb);
  EpsSave ascii;
  ascii.preview = &small;
  ASSERT_TRUE(EpsWrite(dir + "/a.eps", rgb, ascii, &error)) << error;
  seeds.push_back(ReadBytes(dir + "/a.eps"));
  EpsSave binary;
  binary.asciiHex = 0;
  ASSERT_TRUE(EpsWrite(dir + "/b.eps", EpsPattern(FIO_BW, 13, 5, 3), binary, &error)) << error;
  seeds.push_back(ReadBytes(dir + "/b.eps"));
  seeds.push_back("%!PS-Adobe-3.0 EPSF-3.0\r\n%ImageData: 2 2 8 3 1 2 2 \"beginimage\"\r\n"
                  "%3842494D03ED000000000010012C00000001000100B4000000010001\r\nbeginimage\r\n"
                  "102030405060FFFF\r\n1121314151\r\n61FFFF\r\n");
  seeds.push_back("%!PS-Adobe-3.0 EPSF-3.0\n%ImageData: 3 2 8 1 0 3 1 \"data\"\ndata\n" + std::string("\1\2\3\4\5\6", 6));
  std::vector<FioFormat> formats;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  std::mt19937 rng(2027);
  std::string target = dir + "/f.eps";
  for (size_t i = 0; i < seeds.size(); i++) {
    SCOPED_TRACE("seed " + std::to_string(i));
    EXPECT_GT(FuzzThroughPlugins(formats, target, seeds[i], kCopies, rng), 0);
  }
}

} // namespace
