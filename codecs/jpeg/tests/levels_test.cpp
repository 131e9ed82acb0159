/* The codec at every kernel level (KF2XU_LEVEL) writes the bytes and reads
 * the pixels of the scalar routines: a plasma picture at widths that put
 * the right edge at every place of an MCU, in every pixel kind and
 * sampling, and cjpeg's files of it decoded into each Y, Cb, Cr pixel
 * kind. */
#include "jeptest.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace jeptest;

namespace {

const char *const kLevelNames[] = {"scalar", "sse2", "avx2"};
// Width 0 is the case the encoder must refuse. 31 and 33 fall one pixel short of and past two
// 16-pixel MCUs.
const int kWidths[] = {0, 1, 2, 3, 7, 8, 15, 16, 31, 33, 8191};
// 16 + 3 lines, so the bottom MCU row is cut, and with bands of 16 lines a second band is needed.
const int kHeight = 19;

/* Runs the codec at one level while it lives. */
struct AtLevel {
  // The codec calls under test must run inside the object's scope. Don't nest two of them: the
  // inner destructor removes the variable altogether instead of restoring the outer level.
  explicit AtLevel(const char *name) { setenv("KF2XU_LEVEL", name, 1); }
  ~AtLevel() { unsetenv("KF2XU_LEVEL"); }
};

struct Kind {
  const char *name;
  int bpp;
  WORD layout, model, bits[4], pad[4], h[4], v[4];
};

// bpp must equal the sum of bits and pad divided by 8, because Decompress works out its pixel size
// from those fields: 5+5+5+1 bits give 2 bytes, 8+8+8+8 give 4.
const Kind kKinds[] = {
    {"gray", 1, 1, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}},
    {"bgr24_11", 3, 0, 0, {8, 8, 8, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}},
    {"bgr24_21", 3, 0, 0, {8, 8, 8, 0}, {0, 0, 0, 0}, {2, 1, 1, 0}, {1, 1, 1, 0}},
    {"bgr24_22", 3, 0, 0, {8, 8, 8, 0}, {0, 0, 0, 0}, {2, 1, 1, 0}, {2, 1, 1, 0}},
    {"rgb555_22", 2, 0, 0, {5, 5, 5, 0}, {0, 0, 1, 0}, {2, 1, 1, 0}, {2, 1, 1, 0}},
    {"bgr32_21", 4, 0, 0, {8, 8, 8, 0}, {0, 0, 8, 0}, {2, 1, 1, 0}, {1, 1, 1, 0}},
    {"cmyk11", 4, 2, 3, {8, 8, 8, 8}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"cmyk22", 4, 2, 3, {8, 8, 8, 8}, {0, 0, 0, 0}, {2, 1, 1, 2}, {2, 1, 1, 2}},
};

// Leaves the sampling alone: the encoding test sets it separately, and for decoding it comes from
// the file.
void SetKind(const Kind &k, JpegParams *p) {
  p->pixelLayout = k.layout;
  for (int i = 0; i < 4; i++) {
    p->componentBits[i] = k.bits[i];
    p->componentPadBits[i] = k.pad[i];
  }
}

/* The first w columns of the B G R picture in this kind's bytes; pad bits
 * and bytes carry a pattern the codec must ignore. */
Image Pixels(const Image &bgr, const Kind &k, int w) {
  Image img;
  img.width = w;
  img.height = bgr.height;
  img.channels = k.bpp;
  img.pixels.resize((size_t)w * img.height * k.bpp);
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < w; x++) {
      // Needs a 3-byte picture at least w pixels wide. The source line is found with the picture's
      // full width, not w.
      const unsigned char *s = bgr.pixels.data() + ((size_t)y * bgr.width + x) * 3;
      unsigned char *d = img.Row(y) + x * k.bpp;
      if (k.bpp == 1) {
        d[0] = s[1];
      } else if (k.bpp == 2) {
        // Blue is in the low five bits, red in the high ones, and bit 15 is padding that
        // alternates by column. B 255, G 0, R 8 at an odd x give 0x841F, stored as 1F 84.
        unsigned v = (s[0] >> 3) | (s[1] >> 3) << 5 | (s[2] >> 3) << 10 | (x & 1) << 15;
        d[0] = (unsigned char)v;
        d[1] = (unsigned char)(v >> 8);
      } else {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // In layout 2 the fourth byte is a real component and must survive the codec, so it comes
        // from the picture; otherwise it is padding.
        if (k.bpp == 4)
          d[3] = (unsigned char)(k.layout == 2 ? s[0] ^ s[2] : x * 7);
      }
    }
  return img;
}

short DecodeAs(const Kind &k, const std::vector<unsigned char> &file, Image *out) {
  JpegParams p;
  APPJEPSETDEFAULTDECOMPRESS(&p);
  p.bandWidth = 65535;
  p.bandHeight = 16;
  SetKind(k, &p);
  return Decompress(p, file, out);
}

class Levels : public ::testing::Test {
protected:
  // Runs once before the tests, which share the picture and only read it. If a tool fails, its
  // width stays 0 and the first assertion of each test stops there.
  static void SetUpTestSuite() {
    /* a plasma of 8191 x 19 is slow to make: strips of a squarer one */
    std::string path = ScratchDir() + "/plasma.ppm";
    // Four strips of 2048 x 20 joined side by side make 8192 x 20, then cut to 8191 x 19. Run
    // needs its namespace here, since the plain name would find a member of the gtest base class.
    if (HaveTool("convert") && jeptest::Run({"convert", "-seed", "7", "-size", "2048x80", "plasma:fractal", "-crop",
                                             "2048x20", "+repage", "+append", "-crop", "8191x19+0+0", "+repage",
                                             "-depth", "8", path}) == 0)
      ReadPnm(path, &picture);
  }
  static Image picture;
};

Image Levels::picture;

TEST_F(Levels, FilesAndPixelsMatchScalar) {
  ASSERT_EQ(picture.width, 8191) << "ImageMagick (convert) is missing or failed";
  for (const Kind &k : kKinds)
    for (int w : kWidths) {
      Image src = Pixels(picture, k, w);
      JpegParams p = CompressBlock(w, kHeight, k.layout == 1 ? 1 : k.layout == 2 ? 4 : 3);
      // SetKind must follow CompressBlock, which fills in the defaults it replaces; the same goes
      // for the sampling loop below.
      SetKind(k, &p);
      for (int i = 0; i < 4; i++) {
        p.hSampling[i] = k.h[i];
        p.vSampling[i] = k.v[i];
      }
      std::vector<unsigned char> ref, file;
      Image refPixels, pixels;
      short refEnc, refDec = 0;
      {
        AtLevel at("scalar");
        refEnc = Compress(p, src, &ref);
        if (refEnc == 0)
          refDec = DecodeAs(k, ref, &refPixels);
      }
      // Encoding has to fail for width 0 and for no other width, so a codec that refuses
      // everything cannot pass by failing alike at each level.
      EXPECT_EQ(refEnc != 0, w == 0) << k.name << " width " << w;
      EXPECT_EQ(refDec, 0) << k.name << " width " << w;
      for (const char *level : kLevelNames) {
        AtLevel at(level);
        ASSERT_EQ(Compress(p, src, &file), refEnc) << k.name << " width " << w << " " << level;
        // For width 0 both vectors are empty, because Compress writes its result only on success.
        ASSERT_EQ(file, ref) << k.name << " width " << w << " " << level;
        if (refEnc)
          continue;
        // The file just proved equal to ref, so decoding ref tests this level's decoder on the
        // same bytes.
        ASSERT_EQ(DecodeAs(k, ref, &pixels), refDec) << k.name << " width " << w << " " << level;
        ASSERT_EQ(pixels.pixels, refPixels.pixels) << k.name << " width " << w << " " << level;
      }
    }
}

TEST_F(Levels, CjpegFilesDecodeAsScalar) {
  ASSERT_EQ(picture.width, 8191) << "ImageMagick (convert) is missing or failed";
  if (!HaveTool("cjpeg"))
    return;
  std::string dir = ScratchDir(), src = dir + "/src.ppm";
  Image part;
  part.width = 1001;
  part.height = kHeight;
  part.channels = 3;
  // Lines must be copied one at a time, since the picture's lines are 8191 pixels long and only
  // the first 1001 are kept. 1001 is 62 * 16 + 9, so the right MCU is cut.
  for (int y = 0; y < kHeight; y++)
    part.pixels.insert(part.pixels.end(), picture.Row(y), picture.Row(y) + part.width * 3);
  ASSERT_TRUE(WritePnm(src, part));
  const std::vector<std::vector<std::string>> options = {
      {"-sample", "2x2", "-quality", "75"}, {"-sample", "1x1", "-quality", "95"}, {"-sample", "2x1", "-restart", "3B"}};
  for (const std::vector<std::string> &o : options) {
    std::vector<std::string> argv = {"cjpeg"};
    argv.insert(argv.end(), o.begin(), o.end());
    argv.insert(argv.end(), {"-outfile", dir + "/c.jpg", src});
    ASSERT_EQ(jeptest::Run(argv), 0);
    std::vector<unsigned char> file = ReadFile(dir + "/c.jpg");
    for (const Kind &k : kKinds) {
      // A colour PPM makes cjpeg write Y, Cb, Cr files, so the gray and CMYK kinds don't apply.
      if (k.layout != 0)
        continue;
      Image ref, got;
      {
        AtLevel at("scalar");
        ASSERT_EQ(DecodeAs(k, file, &ref), 0) << k.name;
      }
      for (const char *level : kLevelNames) {
        AtLevel at(level);
        ASSERT_EQ(DecodeAs(k, file, &got), 0) << k.name << " " << level;
        ASSERT_EQ(got.pixels, ref.pixels) << k.name << " " << o[1] << " " << level;
      }
    }
  }
}

} // namespace
