/* Damaged and unsupported streams: refused with the codec's codes, never
 * read past their end. The sanitizer build runs these too. */
#include "jeptest.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jeptest;

namespace {

std::vector<unsigned char> Sample(int channels, WORD restart = 0) {
  Image img;
  img.width = 37;
  img.height = 29;
  img.channels = channels;
  for (int i = 0; i < img.width * img.height * channels; i++)
    img.pixels.push_back((unsigned char)((i * 37) ^ (i >> 3)));
  JpegParams p = CompressBlock(img.width, img.height, channels);
  p.restartInterval = restart;
  std::vector<unsigned char> out;
  EXPECT_EQ(Compress(p, img, &out), 0);
  return out;
}

size_t Segment(const std::vector<unsigned char> &f, unsigned char marker) {
  for (size_t i = 2; i + 3 < f.size(); i += 2 + ((f[i + 2] << 8) | f[i + 3]))
    if (f[i + 1] == marker)
      return i;
  return 0;
}

/* A DHT whose code lengths overfill the code space (here 3 codes of
 * length 1) is refused rather than filling the decode tables past their
 * size. */
TEST(DamagedStreams, HuffmanCodeSpace) {
  std::vector<unsigned char> f = Sample(1);
  size_t dht = Segment(f, 0xC4);
  ASSERT_NE(dht, 0u);
  struct Case {
    BYTE counts[3];
    short rc;
  } cases[] = {{{0, 1, 5}, 0}, {{3, 0, 0}, JEPERR_STREAM}, {{0, 5, 0}, JEPERR_STREAM}, {{1, 1, 2}, JEPERR_STREAM}};
  for (const Case &c : cases) {
    std::vector<unsigned char> g = f;
    /* the DC table: counts of lengths 1..3, the total kept at 7 so that
     * the segment still adds up */
    BYTE *counts = &g[dht + 5];
    int rest = 7 - c.counts[0] - c.counts[1] - c.counts[2];
    counts[0] = c.counts[0];
    counts[1] = c.counts[1];
    counts[2] = c.counts[2];
    counts[3] = (BYTE)(counts[3] + rest);
    Image img;
    short rc = Decompress(g, &img);
    if (c.rc) {
      EXPECT_EQ(rc, c.rc);
    }
  }
}

TEST(DamagedStreams, CallerTablesOutsideTheCodeSpace) {
  static BYTE dc[28] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2};
  JpegParams p = CompressBlock(16, 16, 1);
  p.dcTables[0] = JepFarRef(dc);
  std::vector<unsigned char> out;
  Image img;
  img.width = img.height = 16;
  img.channels = 1;
  img.pixels.assign(256, 7);
  EXPECT_EQ(Compress(p, img, &out), JEPERR_DCTABLE);
}

TEST(DamagedStreams, UnsupportedProcesses) {
  std::vector<unsigned char> f = Sample(3);
  size_t sof = Segment(f, 0xC0);
  struct Case {
    const char *what;
    BYTE marker, precision;
  } cases[] = {{"extended 12-bit", 0xC1, 12}, {"12-bit baseline frame", 0xC0, 12}, {"progressive", 0xC2, 8},
               {"lossless", 0xC3, 8},          {"arithmetic", 0xC9, 8},            {"hierarchical", 0xC5, 8}};
  for (const Case &c : cases) {
    std::vector<unsigned char> g = f;
    g[sof + 1] = c.marker;
    g[sof + 4] = c.precision;
    Image img;
    EXPECT_EQ(Decompress(g, &img), JEPERR_STREAM) << c.what;
  }
}

TEST(DamagedStreams, ArithmeticFileFromCjpeg) {
  if (!HaveTool("convert") || !HaveTool("cjpeg"))
    return;
  std::string dir = ScratchDir();
  ASSERT_TRUE(MakePicture(40, 30, false, dir + "/src.ppm"));
  for (const char *mode : {"-arithmetic", "-progressive"}) {
    ASSERT_EQ(jeptest::Run({"cjpeg", mode, "-outfile", dir + "/a.jpg", dir + "/src.ppm"}), 0);
    Image img;
    EXPECT_EQ(Decompress(ReadFile(dir + "/a.jpg"), &img), JEPERR_STREAM) << mode;
  }
}

/* Every prefix of a stream, read in small pieces: an error code or a
 * complete image, never a read past the data. */
TEST(DamagedStreams, TruncatedAnywhere) {
  for (WORD restart : {0, 2}) {
    std::vector<unsigned char> f = Sample(3, restart);
    SetPieces(7, 4096);
    for (size_t n = 0; n < f.size(); n += (n < 700 ? 1 : 13)) {
      std::vector<unsigned char> cut(f.begin(), f.begin() + n);
      Image img;
      short rc = Decompress(cut, &img);
      if (n < Segment(f, 0xDA) + 14) {
        EXPECT_NE(rc, 0) << "cut at " << n;
      }
    }
    SetPieces(65535, 4096);
  }
}

/* Bytes of the entropy-coded data and of the headers overwritten. */
TEST(DamagedStreams, CorruptBytes) {
  std::vector<unsigned char> f = Sample(3, 3);
  unsigned seed = 12345;
  for (int round = 0; round < 300; round++) {
    std::vector<unsigned char> g = f;
    for (int k = 0; k < 4; k++) {
      seed = seed * 1103515245 + 12345;
      size_t at = (seed >> 8) % g.size();
      seed = seed * 1103515245 + 12345;
      g[at] = (BYTE)(seed >> 16);
    }
    Image img;
    short rc = Decompress(g, &img);
    (void)rc;
    APPJEPABORT();
  }
}

} // namespace
