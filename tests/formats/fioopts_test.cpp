/* fio's save options reach the plug-ins: what is asked shows in the file as
 * an independent tool reads it. */
#include "toolrun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Writes one source with two sets of options and checks what identify and the file sizes show of
// them. The source and its random seed are the same for both files, so the sizes differ through
// the options alone.
TEST(FioOptions, JpegSamplingAndQualityReachTheFile) {
  if (!NeedTool("convert") || !NeedTool("identify"))
    return;
  std::string dir = ScratchDir("fio_opts");
  ASSERT_EQ(RunTool({"convert", "-seed", "3", "-size", "64x48", "plasma:fractal", "-depth", "8", dir + "/src.ppm"}).status, 0);
  struct Case {
    const char *quality, *h, *v, *sampling;
  } cases[] = {{"5", "1", "1", "1x1,1x1,1x1"}, {"255", "2", "2", "2x2,1x1,1x1"}};
  // Filled by case index and compared after the loop. A failed ASSERT inside the loop ends the
  // test before an unset entry is read.
  off_t sizes[2];
  for (int i = 0; i < 2; i++) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.sampling);
    std::string out = dir + "/out" + std::to_string(i) + ".jpg";
    RunResult w = RunTool({FioPath(), "write", dir + "/src.ppm", out, "--opt", std::string("quality=") + c.quality,
                           "--opt", std::string("hSampling=") + c.h, "--opt", std::string("vSampling=") + c.v});
    ASSERT_EQ(w.status, 0) << w.err;
    RunResult id = RunTool({"identify", "-format", "%[jpeg:sampling-factor]", out});
    EXPECT_EQ(id.out, c.sampling);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    sizes[i] = st.st_size;
  }
  EXPECT_GT(sizes[0], sizes[1]) << "a finer quantisation factor makes a larger file";
  // A quality of 7 is refused, so a bad option value ends in exit status 1.
  RunResult bad = RunTool({FioPath(), "write", dir + "/src.ppm", dir + "/bad.jpg", "--opt", "quality=7"});
  EXPECT_EQ(bad.status, 1);
}

TEST(FioOptions, TiffLayoutReachesTheFile) {
  if (!NeedTool("convert") || !NeedTool("tiffinfo") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("fio_tiff_opts");
  ASSERT_EQ(RunTool({"convert", "-seed", "5", "-size", "150x90", "plasma:fractal", "-depth", "8", dir + "/src.ppm"}).status, 0);
  // "magic" is the byte-order mark opening the file, "II" for little-endian and "MM" for
  // big-endian. In the strip case a row takes 150 * 3 = 450 bytes, so 4 KB hold 4096 / 450 = 9
  // whole rows.
  struct Case {
    std::vector<std::string> opts;
    std::vector<std::string> shown; /* in tiffinfo's report */
    const char *magic;
  } cases[] = {
      {{"compression=1", "predictor=2"}, {"LZW", "horizontal differencing"}, "II"},
      {{"bigEndian=1", "tiled=1", "tileWidth=64", "tileLength=32"}, {"Tile Width: 64 Tile Length: 32"}, "MM"},
      {{"stripKB=4"}, {"Rows/Strip: 9"}, "II"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opts.front());
    std::vector<std::string> argv = {FioPath(), "write", dir + "/src.ppm", dir + "/out.tif"};
    // fio takes one setting per --opt, so the switch is repeated for each of them.
    for (const std::string &o : c.opts)
      argv.insert(argv.end(), {"--opt", o});
    RunResult w = RunTool(argv);
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(ReadBytes(dir + "/out.tif").substr(0, 2), c.magic);
    RunResult info = RunTool({"tiffinfo", dir + "/out.tif"});
    for (const std::string &s : c.shown)
      EXPECT_NE(info.out.find(s), std::string::npos) << info.out;
    RunResult pnm = RunTool({"tifftopnm", dir + "/out.tif"});
    // The whole files are compared, so the PPM header with its size and maximum value has to match
    // too.
    EXPECT_EQ(pnm.out, ReadBytes(dir + "/src.ppm")) << "tifftopnm gives the source pixels";
  }
}
