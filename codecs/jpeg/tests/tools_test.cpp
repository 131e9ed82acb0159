/* The codec against independent tools: files made by cjpeg and
 * ImageMagick decode close to djpeg's output, and what we write decodes
 * through djpeg without warnings and shows its sampling and density. */
#include "jeptest.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jeptest;

namespace {

struct ToolCase {
  const char *name;
  bool gray;
  std::vector<std::string> cjpegArgs; /* empty: ImageMagick makes the file */
};

class DecodeToolFile : public ::testing::TestWithParam<ToolCase> {};

/* djpeg's output with chrominance repeated, as our decoder does, by its
 * fast DCT (the same family as ours) and by its accurate one. */
bool Reference(const std::string &dct, const std::string &jpg, const std::string &out, Image *img) {
  return jeptest::Run({"djpeg", "-dct", dct, "-nosmooth", "-outfile", out, jpg}) == 0 && ReadPnm(out, img);
}

TEST_P(DecodeToolFile, MatchesDjpeg) {
  const ToolCase &c = GetParam();
  if (!HaveTool("convert") || !HaveTool("cjpeg") || !HaveTool("djpeg"))
    return;
  std::string dir = ScratchDir(), src = dir + (c.gray ? "/src.pgm" : "/src.ppm"), jpg = dir + "/in.jpg";
  ASSERT_TRUE(MakePicture(97, 61, c.gray, src));
  if (c.cjpegArgs.empty()) {
    ASSERT_EQ(jeptest::Run({"convert", src, "-quality", "85", jpg}), 0);
  } else {
    std::vector<std::string> argv = {"cjpeg"};
    argv.insert(argv.end(), c.cjpegArgs.begin(), c.cjpegArgs.end());
    argv.insert(argv.end(), {"-outfile", jpg, src});
    ASSERT_EQ(jeptest::Run(argv), 0);
  }
  Image fast, accurate, ours;
  ASSERT_TRUE(Reference("fast", jpg, dir + "/fast.pnm", &fast));
  ASSERT_TRUE(Reference("int", jpg, dir + "/int.pnm", &accurate));
  ASSERT_EQ(Decompress(ReadFile(jpg), &ours), 0);
  WritePnm(dir + "/ours.pnm", ours);
  Difference f = Compare(ours, fast), a = Compare(ours, accurate), ff = Compare(fast, accurate);
  std::printf("[ %s ] per sample: against djpeg -dct fast largest %d mean %.3f; against -dct int largest %d mean %.3f"
              " (fast against int: mean %.3f)\n",
              c.name, f.largest, f.mean, a.largest, a.mean, ff.mean);
  /* At high quality djpeg's fast transform is itself a unit away from
   * its accurate one; we must be as close to the accurate one. */
  EXPECT_LE(a.mean, 1.0);
  EXPECT_LE(f.mean, 1.0 + ff.mean);
  EXPECT_LE(a.largest, 8);

  /* a crop window gives the same pixels as the full picture */
  JpegParams p;
  APPJEPSETDEFAULTDECOMPRESS(&p);
  p.bandWidth = 65535;
  p.bandHeight = 16;
  p.cropLeft = 9;
  p.cropTop = 5;
  p.cropRight = 70;
  p.cropBottom = 40;
  Image crop;
  ASSERT_EQ(Decompress(p, ReadFile(jpg), &crop), 0);
  ASSERT_EQ(crop.width, 62);
  ASSERT_EQ(crop.height, 36);
  for (int y = 0; y < crop.height; y++)
    ASSERT_EQ(0, std::memcmp(crop.Row(y), ours.Row(y + 5) + 9 * ours.channels, (size_t)crop.width * crop.channels))
        << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeToolFile,
    ::testing::Values(ToolCase{"gray", true, {"-quality", "80"}}, ToolCase{"ycc11", false, {"-sample", "1x1"}},
                      ToolCase{"ycc21", false, {"-sample", "2x1"}}, ToolCase{"ycc22", false, {"-sample", "2x2"}},
                      ToolCase{"restart", false, {"-sample", "2x2", "-restart", "5B"}},
                      ToolCase{"restart_gray", true, {"-restart", "1"}},
                      ToolCase{"optimised", false, {"-optimize", "-quality", "95"}},
                      ToolCase{"imagemagick", false, {}}),
    [](const ::testing::TestParamInfo<ToolCase> &i) { return std::string(i.param.name); });

/* Optimised tables of flat pictures hold only a few codes (one DC value,
 * a handful of AC values): such valid streams must decode. */
TEST(DecodeFlatFile, OptimisedTablesWithFewCodes) {
  if (!HaveTool("convert") || !HaveTool("cjpeg") || !HaveTool("djpeg"))
    return;
  std::string dir = ScratchDir();
  for (const char *colour : {"gray50", "rgb(10,200,30)"}) {
    SCOPED_TRACE(colour);
    std::string src = dir + "/flat.ppm", jpg = dir + "/flat.jpg";
    ASSERT_EQ(jeptest::Run({"convert", "-size", "64x48", std::string("xc:") + colour, src}), 0);
    ASSERT_EQ(jeptest::Run({"cjpeg", "-optimize", "-outfile", jpg, src}), 0);
    Image ours, reference;
    ASSERT_EQ(Decompress(ReadFile(jpg), &ours), 0);
    ASSERT_TRUE(Reference("int", jpg, dir + "/int.pnm", &reference));
    EXPECT_LE(Compare(ours, reference).largest, 2);
  }
}

/* ImageMagick writes CMYK as Adobe's YCCK (APP14 transform 2): we must
 * give the C, M, Y, K bytes its own decoder gives, as ink = 255 - ours,
 * chrominance repeated as ours is. A four-component file without the
 * marker keeps its samples as they are. */
TEST(DecodeCmykFile, AdobeYcckAsImageMagickDecodesIt) {
  if (!HaveTool("convert"))
    return;
  std::string dir = ScratchDir(), src = dir + "/src.ppm", jpg = dir + "/in.jpg";
  ASSERT_TRUE(MakePicture(97, 61, false, src));
  for (const char *sampling : {"1x1", "2x2,1x1,1x1,2x2"}) {
    SCOPED_TRACE(sampling);
    ASSERT_EQ(jeptest::Run({"convert", src, "-colorspace", "CMYK", "-sampling-factor", sampling, "-quality", "90", jpg}),
              0);
    std::vector<unsigned char> data = ReadFile(jpg);
    std::string bytes(data.begin(), data.end());
    size_t adobe = bytes.find("Adobe");
    ASSERT_NE(adobe, std::string::npos);
    ASSERT_EQ(bytes[adobe + 11], 2) << "ImageMagick wrote YCCK";
    ASSERT_EQ(jeptest::Run({"convert", "-define", "jpeg:fancy-upsampling=off", jpg, "-depth", "8",
                            "cmyk:" + dir + "/ink.raw"}),
              0);
    Image ours, theirs;
    ASSERT_EQ(Decompress(data, &ours), 0);
    ASSERT_EQ(ours.channels, 4);
    theirs = ours;
    std::vector<unsigned char> ink = ReadFile(dir + "/ink.raw");
    ASSERT_EQ(ink.size(), ours.pixels.size());
    for (size_t i = 0; i < ink.size(); i++)
      theirs.pixels[i] = (unsigned char)(255 - ink[i]);
    Difference d = Compare(ours, theirs);
    EXPECT_LE(d.mean, 1.0);
    EXPECT_LE(d.largest, 8);

    /* The same stream with its Adobe segment renamed: plain CMYK, the
     * decoded components untouched. */
    bytes[adobe] = 'X';
    Image plain;
    ASSERT_EQ(Decompress(std::vector<unsigned char>(bytes.begin(), bytes.end()), &plain), 0);
    EXPECT_GT(Compare(plain, theirs).mean, 10.0);
  }
}

struct EncodeCase {
  const char *name;
  int channels;
  int h0, v0;
  const char *sampling; /* as identify -verbose shows it */
};

class EncodeForDjpeg : public ::testing::TestWithParam<EncodeCase> {};

std::string Text(const std::string &path) {
  std::vector<unsigned char> d = ReadFile(path);
  return std::string(d.begin(), d.end());
}

TEST_P(EncodeForDjpeg, DecodesWithoutWarnings) {
  const EncodeCase &c = GetParam();
  if (!HaveTool("convert") || !HaveTool("cjpeg") || !HaveTool("djpeg") || !HaveTool("jpegtran") ||
      !HaveTool("identify"))
    return;
  std::string dir = ScratchDir(), srcName = dir + (c.channels == 1 ? "/src.pgm" : "/src.ppm");
  Image src;
  ASSERT_TRUE(MakePicture(203, 77, c.channels == 1, srcName));
  ASSERT_TRUE(ReadPnm(srcName, &src));
  if (c.channels == 4) {
    Image cmyk;
    cmyk.width = src.width;
    cmyk.height = src.height;
    cmyk.channels = 4;
    for (size_t i = 0; i < src.pixels.size(); i += 3)
      cmyk.pixels.insert(cmyk.pixels.end(), {src.pixels[i], src.pixels[i + 1], src.pixels[i + 2],
                                             (unsigned char)((src.pixels[i] + src.pixels[i + 2]) / 2)});
    src = cmyk;
  }
  JpegParams p = CompressBlock(src.width, src.height, c.channels);
  p.hSampling[0] = (WORD)c.h0;
  p.vSampling[0] = (WORD)c.v0;
  if (c.channels == 4)
    p.hSampling[3] = p.vSampling[3] = (WORD)c.h0;
  p.densityUnits = 1;
  p.xDensity = 300;
  p.yDensity = 150;
  std::vector<unsigned char> jpg;
  ASSERT_EQ(Compress(p, src, &jpg), 0);
  std::string ours = dir + "/ours.jpg";
  ASSERT_TRUE(WriteFile(ours, jpg));

  std::string err;
  if (c.channels == 4) {
    /* djpeg converts no CMYK; jpegtran decodes the whole scan, and
     * ImageMagick reads the samples (as ink: 255 - our bytes) */
    EXPECT_EQ(jeptest::Run({"jpegtran", "-copy", "none", "-outfile", dir + "/t.jpg", ours}, "", &err), 0);
    EXPECT_EQ(err, "") << "jpegtran warned";
    ASSERT_EQ(jeptest::Run({"convert", ours, "-depth", "8", "cmyk:" + dir + "/ink.raw"}), 0);
    std::vector<unsigned char> ink = ReadFile(dir + "/ink.raw");
    Image back = src;
    ASSERT_EQ(ink.size(), back.pixels.size());
    for (size_t i = 0; i < ink.size(); i++)
      back.pixels[i] = (unsigned char)(255 - ink[i]);
    Difference d = Compare(back, src);
    std::printf("[ %s ] ImageMagick against the source: largest %d, mean %.3f\n", c.name, d.largest, d.mean);
    EXPECT_LT(d.mean, 2.0);
  } else {
    /* as close to the source as cjpeg at the same quantisation */
    std::string theirs = dir + "/cjpeg.jpg";
    std::vector<std::string> argv = {"cjpeg", "-quality", "75", "-outfile", theirs};
    if (c.channels == 3)
      argv.insert(argv.end(), {"-sample", std::to_string(c.h0) + "x" + std::to_string(c.v0)});
    argv.push_back(srcName);
    ASSERT_EQ(jeptest::Run(argv), 0);
    EXPECT_EQ(jeptest::Run({"djpeg", "-outfile", dir + "/ours.pnm", ours}, "", &err), 0);
    EXPECT_EQ(err, "") << "djpeg warned";
    ASSERT_EQ(jeptest::Run({"djpeg", "-outfile", dir + "/cjpeg.pnm", theirs}), 0);
    Image back, ref;
    ASSERT_TRUE(ReadPnm(dir + "/ours.pnm", &back));
    ASSERT_TRUE(ReadPnm(dir + "/cjpeg.pnm", &ref));
    Difference d = Compare(back, src), r = Compare(ref, src);
    std::printf("[ %s ] against the source: ours largest %d mean %.3f, cjpeg's largest %d mean %.3f\n", c.name,
                d.largest, d.mean, r.largest, r.mean);
    EXPECT_LT(d.mean, r.mean + 0.3);
  }

  ASSERT_EQ(jeptest::Run({"identify", "-verbose", ours}, dir + "/identify.txt"), 0);
  std::string t = Text(dir + "/identify.txt");
  EXPECT_NE(t.find(std::string("jpeg:sampling-factor: ") + c.sampling + "\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Resolution: 300x150"), std::string::npos);
  EXPECT_NE(t.find("Units: PixelsPerInch"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EncodeForDjpeg,
                         ::testing::Values(EncodeCase{"gray", 1, 1, 1, "1x1"},
                                           EncodeCase{"ycc11", 3, 1, 1, "1x1,1x1,1x1"},
                                           EncodeCase{"ycc21", 3, 2, 1, "2x1,1x1,1x1"},
                                           EncodeCase{"ycc22", 3, 2, 2, "2x2,1x1,1x1"},
                                           EncodeCase{"cmyk11", 4, 1, 1, "1x1,1x1,1x1,1x1"},
                                           EncodeCase{"cmyk22", 4, 2, 2, "2x2,1x1,1x1,2x2"}),
                         [](const ::testing::TestParamInfo<EncodeCase> &i) { return std::string(i.param.name); });

/* Our default Huffman tables are those cjpeg writes (T.81 Annex K). */
TEST(DefaultTables, MatchCjpeg) {
  if (!HaveTool("convert") || !HaveTool("cjpeg"))
    return;
  std::string dir = ScratchDir();
  ASSERT_TRUE(MakePicture(16, 16, false, dir + "/src.ppm"));
  ASSERT_EQ(jeptest::Run({"cjpeg", "-outfile", dir + "/c.jpg", dir + "/src.ppm"}), 0);
  std::vector<unsigned char> f = ReadFile(dir + "/c.jpg");
  int found = 0;
  for (size_t i = 0; i + 4 < f.size(); i++) {
    if (f[i] != 0xFF || f[i + 1] != 0xC4)
      continue;
    size_t len = (f[i + 2] << 8) | f[i + 3], at = i + 4;
    while (at < i + 2 + len) {
      int tc = f[at];
      /* slot 0 of gray is the luminance set, of CMYK the chrominance set */
      LPBYTE q, dc, ac;
      ASSERT_EQ(APPJEPGETDEFAULTTABLES((tc & 1) ? 3 : 1, &q, &dc, &ac), 0);
      LPBYTE ours = (tc & 0x10) ? ac : dc;
      WORD size;
      ASSERT_EQ(APPJEPGETTABLESIZE((tc & 0x10) ? 2 : 1, ours, &size), 0);
      EXPECT_EQ(0, std::memcmp(&f[at + 1], ours, size)) << "table " << tc;
      at += 1 + size;
      found++;
    }
  }
  EXPECT_EQ(found, 4);
}

} // namespace
