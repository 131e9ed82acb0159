/* The TIFF container: the writer's layout at its positions, round trips
 * through our reader (no independent tool reads this header), and the
 * reader's refusals. */
#include "jeptest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace jeptest;

namespace {

Image Picture(int w, int h, int channels) {
  Image img;
  img.width = w;
  img.height = h;
  img.channels = channels;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++)
        img.pixels.push_back((unsigned char)(128 + 90 * std::sin(x / 9.0 + c) * std::cos(y / 7.0 - c)));
  return img;
}

std::vector<unsigned char> Tiff(int w, int h, int channels, WORD tileW = 65535, WORD tileH = 65535, WORD restart = 0) {
  JpegParams p = CompressBlock(w, h, channels);
  p.container = 2;
  p.tileWidth = tileW;
  p.tileHeight = tileH;
  p.restartInterval = restart;
  std::vector<unsigned char> out;
  EXPECT_EQ(Compress(p, Picture(w, h, channels), &out), 0);
  return out;
}

DWORD L32(const std::vector<unsigned char> &f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | (DWORD)f[at + 3] << 24;
}
WORD L16(const std::vector<unsigned char> &f, size_t at) { return (WORD)(f[at] | f[at + 1] << 8); }

short ReadTiff(const std::vector<unsigned char> &f, Image *img) {
  JpegParams p;
  APPJEPSETDEFAULTDECOMPRESS(&p);
  p.container = 2;
  p.bandWidth = 65535;
  p.bandHeight = 16;
  return Decompress(p, f, img);
}

TEST(TiffContainer, GrayLayout) {
  std::vector<unsigned char> f = Tiff(100, 50, 1);
  const unsigned char head[10] = {0x49, 0x49, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 20, 0};
  ASSERT_GT(f.size(), 300u);
  EXPECT_EQ(0, std::memcmp(f.data(), head, 10));
  /* BitsPerSample: SHORT, count 1, at 254 */
  EXPECT_EQ(L16(f, 10 + 12 * 3), 258);
  EXPECT_EQ(L16(f, 10 + 12 * 3 + 2), 3);
  EXPECT_EQ(L32(f, 10 + 12 * 3 + 4), 1u);
  EXPECT_EQ(L32(f, 10 + 12 * 3 + 8), 254u);
  EXPECT_EQ(L16(f, 254), 8);
  EXPECT_EQ(L32(f, 10 + 12 * 7 + 8), 256u); /* XResolution */
  EXPECT_EQ(L32(f, 10 + 12 * 8 + 8), 264u); /* YResolution */
  EXPECT_EQ(L32(f, 10 + 12 * 17 + 8), 272u); /* JPEGQTables */
  EXPECT_EQ(L32(f, 272), 276u);
}

TEST(TiffContainer, YccLayout) {
  std::vector<unsigned char> f = Tiff(64, 32, 3);
  EXPECT_EQ(L16(f, 8), 23);
  EXPECT_EQ(L16(f, 10 + 12 * 22), 532);
  EXPECT_EQ(L32(f, 10 + 12 * 22 + 8), 296u);
  EXPECT_EQ(L32(f, 296 + 4), 255u);
}

TEST(TiffContainer, RoundTrips) {
  struct Case {
    int w, h, channels;
    WORD tileW, tileH, restart;
  } cases[] = {{100, 50, 1, 65535, 65535, 0}, {64, 32, 3, 65535, 65535, 2}, {256, 256, 3, 64, 64, 0},
               {100, 70, 1, 32, 32, 3},      {90, 40, 4, 65535, 65535, 0}, {75, 33, 3, 32, 65535, 0}};
  for (const Case &c : cases) {
    std::vector<unsigned char> f = Tiff(c.w, c.h, c.channels, c.tileW, c.tileH, c.restart);
    Image back;
    ASSERT_EQ(ReadTiff(f, &back), 0) << c.w << "x" << c.h;
    Difference d = Compare(back, Picture(c.w, c.h, c.channels));
    EXPECT_LT(d.mean, 3.0) << c.w << "x" << c.h << " tiles " << c.tileW;
    /* in small pieces too */
    SetPieces(5, 4096);
    Image again;
    EXPECT_EQ(ReadTiff(f, &again), 0);
    EXPECT_EQ(again.pixels, back.pixels);
    SetPieces(65535, 4096);
  }
}

TEST(TiffContainer, TileArraysInTraversalOrder) {
  std::vector<unsigned char> f = Tiff(128, 128, 1, 64, 64);
  size_t entry = 10 + 12 * 13; /* TileOffsets */
  ASSERT_EQ(L16(f, entry), 324);
  ASSERT_EQ(L32(f, entry + 4), 4u);
  DWORD offs = L32(f, entry + 8), counts = L32(f, entry + 12 + 8);
  DWORD expect = offs + 32;
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(L32(f, offs + 4 * i), expect) << "tile " << i;
    expect += L32(f, counts + 4 * i);
  }
  EXPECT_EQ(expect, f.size());
}

/* An IFD entry rewritten, by tag. */
std::vector<unsigned char> WithEntry(std::vector<unsigned char> f, WORD tag, WORD newTag, DWORD count, DWORD value) {
  for (size_t at = 10; at < 10 + 12 * (size_t)L16(f, 8); at += 12)
    if (L16(f, at) == tag) {
      f[at] = (BYTE)newTag;
      f[at + 1] = (BYTE)(newTag >> 8);
      for (int k = 0; k < 4; k++) {
        f[at + 4 + k] = (BYTE)(count >> (8 * k));
        f[at + 8 + k] = (BYTE)(value >> (8 * k));
      }
    }
  return f;
}

TEST(TiffContainer, ReaderRefusals) {
  std::vector<unsigned char> f = Tiff(128, 128, 1, 64, 64);
  std::vector<unsigned char> swapped = f;
  std::swap_ranges(swapped.begin() + 10 + 12, swapped.begin() + 10 + 24, swapped.begin() + 10 + 24);
  std::vector<unsigned char> header = f;
  header[2] = 0x2A;
  header[3] = 0x00;
  struct Case {
    const char *what;
    std::vector<unsigned char> data;
    short rc;
  } cases[] = {
      {"as written", f, 0},
      {"JPEGProc 1", WithEntry(f, 512, 512, 1, 1), JEPERR_STREAM},
      {"ImageLength before ImageWidth", swapped, JEPERR_STREAM},
      {"standard header order", header, JEPERR_STREAM},
      {"NewSubfileType missing", WithEntry(f, 254, 305, 1, 0), JEPERR_STREAM},
      {"fewer tile offsets than tiles", WithEntry(f, 324, 324, 3, L32(f, 10 + 12 * 13 + 8)), JEPERR_STREAM},
      {"more byte counts than tiles", WithEntry(f, 325, 325, 5, L32(f, 10 + 12 * 14 + 8)), JEPERR_STREAM},
      {"truncated", std::vector<unsigned char>(f.begin(), f.begin() + 200), JEPERR_STREAM},
  };
  for (const Case &c : cases) {
    Image img;
    EXPECT_EQ(ReadTiff(c.data, &img), c.rc) << c.what;
  }
}

/* An extra tag between the expected ones is skipped. */
TEST(TiffContainer, ExtraTagSkipped) {
  std::vector<unsigned char> f = Tiff(40, 24, 1);
  /* make room for one more entry after NewSubfileType: rebuild with the
   * entry count raised and every offset moved on by 12 */
  std::vector<unsigned char> g = f;
  const std::vector<unsigned char> extra = {0x31, 0x01, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  g.insert(g.begin() + 22, extra.begin(), extra.end());
  g[8] = 21;
  auto fix = [&](size_t at) {
    DWORD v = L32(g, at) + 12;
    for (int k = 0; k < 4; k++)
      g[at + k] = (BYTE)(v >> (8 * k));
  };
  for (int e = 0; e < 21; e++) {
    size_t at = 10 + 12 * e;
    WORD tag = L16(g, at);
    DWORD count = L32(g, at + 4);
    bool isOffset = tag == 258 || tag == 282 || tag == 283 || tag == 324 || tag == 325 || tag >= 519;
    if (isOffset && tag != 305)
      fix(at + 8);
    if (tag == 324 || tag >= 519) {
      size_t arr = L32(g, at + 8);
      for (DWORD i = 0; i < count; i++)
        fix(arr + 4 * i);
    }
  }
  Image a, b;
  ASSERT_EQ(ReadTiff(f, &a), 0);
  ASSERT_EQ(ReadTiff(g, &b), 0);
  EXPECT_EQ(a.pixels, b.pixels);
}

} // namespace
