/* EPS files we write: Ghostscript renders the image and its clipping
 * path, the TIFF preview passes libtiff's tools, and every file reopens
 * through our reader with the pixels it was written with. */
#include "epstest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

/* The samples of an image as the netpbm tools give them: one a pixel for
 * black-and-white and grey, three for colour. */
std::string PnmOf(const FioImage &im) {
  std::string rgb = RgbOf(im), out;
  if (im.type == FIO_TRUECOLOR)
    return rgb;
  for (size_t i = 0; i < rgb.size(); i += 3)
    out += rgb[i];
  return out;
}

/* Where two renderings differ by more than tolerance, as "x,y". */
std::string FirstDifference(const std::string &got, const std::string &want, int width, int tolerance) {
  if (got.size() != want.size())
    return "size " + std::to_string(got.size()) + " for " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); i++)
    if (std::abs((unsigned char)got[i] - (unsigned char)want[i]) > tolerance)
      return std::to_string(i / 3 % width) + "," + std::to_string(i / 3 / width);
  return "";
}

const char *Name(FioType t) { return t == FIO_BW ? "bw" : t == FIO_GRAY ? "gray" : "rgb"; }

TEST(EpsWrite, EveryTypeModeMaskAndPreviewRendersAndReopens) {
  if (!NeedTool("gs") || !NeedTool("tiffinfo") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("eps_write");
  int seed = 0;
  for (FioType type : {FIO_BW, FIO_GRAY, FIO_TRUECOLOR})
    for (int ascii : {1, 0})
      for (bool mask : {false, true})
        for (bool preview : {false, true}) {
          std::string name = std::string(Name(type)) + (ascii ? "_ascii" : "_binary") + (mask ? "_mask" : "") +
                             (preview ? "_preview" : "");
          SCOPED_TRACE(name);
          FioImage image = EpsPattern(type, 45, 23, ++seed), small = EpsPattern(type, 19, 11, seed + 100);
          if (mask)
            EpsRingMask(&image);
          EpsSave save;
          save.asciiHex = ascii;
          save.preview = preview ? &small : nullptr;
          std::string path = dir + "/" + name + ".eps", error;
          ASSERT_TRUE(EpsWrite(path, image, save, &error)) << error;
          std::string bytes = ReadBytes(path);
          EXPECT_EQ(FirstDifference(GsRender(path, 72), ExpectedRender(image), image.width, 2), "");

          FioImage back;
          ASSERT_TRUE(EpsRead(path, &back, &error)) << error;
          EXPECT_EQ(back.type, type);
          EXPECT_TRUE(RgbOf(back) == RgbOf(image));

          std::string tiff = TiffSection(bytes);
          EXPECT_EQ(tiff.empty(), !preview);
          if (!preview)
            continue;
          std::string tif = dir + "/" + name + ".tif";
          WriteBytes(tif, tiff);
          RunResult info = RunTool({"tiffinfo", tif});
          EXPECT_EQ(info.status, 0);
          EXPECT_EQ(info.err, "");
          EXPECT_TRUE(PnmSamples(RunTool({"tifftopnm", tif}).out) == PnmOf(small));
          FioImage p;
          ASSERT_TRUE(EpsReadPreview(path, &p, &error)) << error;
          EXPECT_EQ(p.width, small.width);
          EXPECT_TRUE(RgbOf(p) == RgbOf(small));
        }
}

/* The bounding box in points, rounded up, and Ghostscript at the file's
 * own resolution giving back the image's pixels one for one. */
TEST(EpsWrite, BoundingBoxInPointsAtTheImageResolution) {
  if (!NeedTool("gs"))
    return;
  std::string dir = ScratchDir("eps_bbox");
  const struct {
    int width, height;
    LONG dpi;
    const char *box;
  } cases[] = {
      {100, 50, 300, "%%BoundingBox: 0 0 24 12\r\n"},
      {101, 50, 300, "%%BoundingBox: 0 0 25 12\r\n"},
      {30, 20, 0, "%%BoundingBox: 0 0 2160 1440\r\n"}, /* below 1 dpi: written as 1 */
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.box);
    FioImage image = EpsPattern(FIO_TRUECOLOR, c.width, c.height, c.width);
    EpsSave save;
    save.resolution = c.dpi ? c.dpi * 10000 : 5000; /* 0: half a dot per inch */
    std::string path = dir + "/box.eps", error;
    ASSERT_TRUE(EpsWrite(path, image, save, &error)) << error;
    std::string ps = PostScriptSection(ReadBytes(path));
    EXPECT_NE(ps.find(c.box), std::string::npos) << ps.substr(0, 200);
    if (c.dpi == 300 && c.width == 100) {
      EXPECT_EQ(FirstDifference(GsRender(path, c.dpi), ExpectedRender(image), image.width, 2), "");
    }
  }
}

} // namespace
