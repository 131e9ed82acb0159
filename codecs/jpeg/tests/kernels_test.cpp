/* Each kernel level of the compression unit against the scalar routines:
 * the forward transform on every block of a picture and on random blocks
 * over the whole 16-bit range, the inverse transform on the dequantised
 * coefficients of those blocks and on random ones up to the dequantiser's
 * bound, and the colour stage of one MCU for every pixel kind and
 * sampling, at odd alignments, whole and cut by the picture's edge. */
#include "unit/xustate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

XuUnit gXu;

namespace {

/* A w x h ImageMagick plasma as B G R bytes. */
bool Plasma(int w, int h, std::vector<BYTE> *bgr) {
  std::string cmd = "convert -seed 5 -size " + std::to_string(w) + "x" + std::to_string(h) +
                    " plasma:fractal -depth 8 ppm:- 2>/dev/null";
  FILE *f = popen(cmd.c_str(), "r");
  if (!f)
    return false;
  int pw = 0, ph = 0, max = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &pw, &ph, &max) == 3 && pw == w && ph == h && max == 255 && fgetc(f) != EOF;
  bgr->resize((size_t)w * h * 3);
  ok = ok && std::fread(bgr->data(), 1, bgr->size(), f) == bgr->size();
  pclose(f);
  for (size_t i = 0; ok && i < bgr->size(); i += 3)
    std::swap((*bgr)[i], (*bgr)[i + 2]);
  return ok;
}

const int kLevels[] = {XU_LEVEL_SSE2, XU_LEVEL_AVX2};

/* Quantisation tables in zig-zag order: all 1 (nothing discarded), a
 * photographic one, all 255, and random ones. */
std::vector<std::vector<BYTE>> QuantTables(std::mt19937 &rng) {
  std::vector<std::vector<BYTE>> t(3, std::vector<BYTE>(64));
  for (int k = 0; k < 64; k++) {
    t[0][k] = 1;
    t[1][k] = (BYTE)(8 + k * 3 / 2);
    t[2][k] = 255;
  }
  for (int n = 0; n < 3; n++) {
    std::vector<BYTE> r(64);
    for (BYTE &q : r)
      q = (BYTE)(1 + rng() % 255);
    t.push_back(r);
  }
  return t;
}

/* The sample blocks of every MCU of a plasma picture (Y, Cb and Cr at 2 x
 * 2), and random blocks over the whole 16-bit range and over the range
 * of samples. */
std::vector<std::vector<int16_t>> SampleBlocks(std::mt19937 &rng) {
  std::vector<std::vector<int16_t>> blocks;
  const int width = 96, height = 64;
  std::vector<BYTE> img;
  if (Plasma(width, height, &img)) {
    XuUseLevel(XU_LEVEL_SCALAR);
    XuColourInit();
    gXu.sampling = XU_YCC22;
    gXu.bytesPerPixel = 3;
    gXu.mcuW = gXu.mcuH = 16;
    gXu.blocks = 6;
    for (int my = 0; my < height; my += 16)
      for (int mx = 0; mx < width; mx += 16) {
        LPBYTE rows[16];
        for (int y = 0; y < 16; y++)
          rows[y] = img.data() + ((size_t)(my + y) * width + mx) * 3;
        XuEncodeMcu(rows, 16, 16);
        for (int b = 0; b < 6; b++)
          blocks.emplace_back(gXu.block[b], gXu.block[b] + 64);
      }
  }
  std::uniform_int_distribution<int> full(-32768, 32767), samples(-16384, 16256);
  for (int n = 0; n < 2000; n++) {
    std::vector<int16_t> b(64);
    for (int16_t &v : b)
      v = (int16_t)(n % 2 ? full(rng) : samples(rng));
    blocks.push_back(b);
  }
  blocks.push_back(std::vector<int16_t>(64, -32768));
  blocks.push_back(std::vector<int16_t>(64, 32767));
  return blocks;
}

TEST(Kernels, TransformsMatchScalar) {
  std::mt19937 rng(31);
  std::vector<std::vector<int16_t>> blocks = SampleBlocks(rng);
  ASSERT_EQ(blocks.size(), 2002u + 6 * 24) << "ImageMagick (convert) is missing or failed";
  /* coefficient blocks: the picture's and random blocks quantised and
   * dequantised as the decoder does, and random sparse and dense ones */
  std::vector<std::vector<int32_t>> coefs;
  for (const std::vector<BYTE> &table : QuantTables(rng)) {
    XuQuantEnc enc;
    XuQuantDec dec;
    XuBuildQuantEnc(table.data(), &enc);
    XuBuildQuantDec(table.data(), &dec);
    for (const std::vector<int16_t> &b : blocks) {
      alignas(16) int16_t ref[64], got[64];
      XuForwardBlockScalar(b.data(), &enc, ref);
      for (int level : kLevels) {
        XuUseLevel(level);
        gXuKernels.forward(b.data(), &enc, got);
        ASSERT_EQ(0, std::memcmp(ref, got, sizeof ref)) << "level " << level;
      }
      std::vector<int32_t> c(64);
      for (int i = 0; i < 64; i++)
        c[i] = XuDequantise(ref[i], i, &dec);
      coefs.push_back(c);
    }
  }
  std::uniform_int_distribution<int> coef(-65535, 65535);
  for (int n = 0; n < 3000; n++) {
    std::vector<int32_t> c(64, 0);
    int filled = n % 3 == 0 ? 64 : 1 + n % 6;
    for (int i = 0; i < filled; i++)
      c[n % 3 == 0 ? i : rng() % 64] = coef(rng);
    coefs.push_back(c);
  }
  coefs.push_back(std::vector<int32_t>(64, 65535));
  coefs.push_back(std::vector<int32_t>(64, -65535));
  for (const std::vector<int32_t> &c : coefs) {
    bool dcOnly = true;
    for (int i = 1; i < 64; i++)
      dcOnly = dcOnly && c[i] == 0;
    alignas(16) int16_t ref[64], got[64];
    alignas(32) int32_t work[64];
    std::memcpy(work, c.data(), sizeof work);
    XuInverseBlockScalar(work, dcOnly, ref);
    for (int level : kLevels) {
      XuUseLevel(level);
      std::memcpy(work, c.data(), sizeof work);
      gXuKernels.inverse(work, dcOnly, got);
      ASSERT_EQ(0, std::memcmp(ref, got, sizeof ref)) << "level " << level;
    }
  }
}

struct Layout {
  const char *name;
  int sampling, bpp, mcuW, mcuH, blocks;
  bool ycck;
};

const Layout kLayouts[] = {
    {"rgb555_11", XU_YCC11, 2, 8, 8, 3, false},    {"rgb555_21", XU_YCC21, 2, 16, 8, 4, false},
    {"rgb555_22", XU_YCC22, 2, 16, 16, 6, false},  {"bgr24_11", XU_YCC11, 3, 8, 8, 3, false},
    {"bgr24_21", XU_YCC21, 3, 16, 8, 4, false},    {"bgr24_22", XU_YCC22, 3, 16, 16, 6, false},
    {"bgr32_11", XU_YCC11, 4, 8, 8, 3, false},     {"bgr32_21", XU_YCC21, 4, 16, 8, 4, false},
    {"bgr32_22", XU_YCC22, 4, 16, 16, 6, false},   {"gray", XU_GRAY, 1, 8, 8, 1, false},
    {"cmyk11", XU_CMYK11, 4, 8, 8, 4, false},      {"cmyk22", XU_CMYK22, 4, 16, 16, 10, false},
    {"ycck11", XU_CMYK11, 4, 8, 8, 4, true},       {"ycck22", XU_CMYK22, 4, 16, 16, 10, true},
};

class ColourMcu : public ::testing::TestWithParam<Layout> {
protected:
  void SetUp() override {
    const Layout &l = GetParam();
    XuColourInit();
    gXu.sampling = l.sampling;
    gXu.bytesPerPixel = l.bpp;
    gXu.mcuW = l.mcuW;
    gXu.mcuH = l.mcuH;
    gXu.blocks = l.blocks;
    gXu.ycck = l.ycck;
  }
};

/* Visible parts of an MCU: whole, cut on the right, at the bottom, both,
 * one pixel. */
const int kCuts[][2] = {{16, 16}, {9, 16}, {16, 3}, {5, 7}, {1, 1}};

TEST_P(ColourMcu, EncodeMatchesScalar) {
  const Layout &l = GetParam();
  std::mt19937 rng(7);
  std::vector<BYTE> pixels(16 * 16 * 4 * 2 + 8);
  for (int round = 0; round < 40; round++) {
    for (BYTE &p : pixels)
      p = (BYTE)(round == 0 ? 0 : round == 1 ? 255 : rng());
    for (int offset = 0; offset < 4; offset++)
      for (const int *cut : kCuts) {
        int w = cut[0] < l.mcuW ? cut[0] : l.mcuW, r = cut[1] < l.mcuH ? cut[1] : l.mcuH;
        LPBYTE rows[16];
        for (int y = 0; y < 16; y++)
          rows[y] = pixels.data() + offset + (size_t)y * (l.mcuW * l.bpp + 3);
        XuUseLevel(XU_LEVEL_SCALAR);
        XuEncodeMcu(rows, w, r);
        std::vector<int16_t> ref(&gXu.block[0][0], &gXu.block[0][0] + 64 * l.blocks);
        for (int level : kLevels) {
          XuUseLevel(level);
          std::memset(gXu.block, 0x5A, sizeof gXu.block);
          XuEncodeMcu(rows, w, r);
          ASSERT_EQ(0, std::memcmp(ref.data(), gXu.block, ref.size() * 2))
              << "level " << level << " offset " << offset << " cut " << w << "x" << r;
        }
      }
  }
}

TEST_P(ColourMcu, DecodeMatchesScalar) {
  const Layout &l = GetParam();
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  const int stride = 16 * 4 + 3;
  std::vector<BYTE> fill(16 * stride + 8), ref, got;
  for (int round = 0; round < 40; round++) {
    std::vector<int16_t> blocks(64 * l.blocks);
    for (int16_t &s : blocks)
      s = (int16_t)(round == 0 ? -32768 : round == 1 ? 32767 : round % 2 ? sample(rng) / 4 : sample(rng));
    for (BYTE &b : fill)
      b = (BYTE)rng();
    for (int offset = 0; offset < 4; offset++)
      for (const int *cut : kCuts) {
        /* columns x0..x1, rows y0..y1 of the MCU */
        int x1 = (cut[0] < l.mcuW ? cut[0] : l.mcuW) - 1, y1 = (cut[1] < l.mcuH ? cut[1] : l.mcuH) - 1;
        int x0 = cut[0] == 5 ? 2 : 0, y0 = cut[1] == 7 ? 1 : 0;
        auto run = [&](int level, std::vector<BYTE> *out) {
          XuUseLevel(level);
          std::memcpy(gXu.block, blocks.data(), blocks.size() * 2);
          *out = fill;
          LPBYTE rows[16];
          for (int y = 0; y < 16; y++)
            rows[y] = out->data() + offset + (size_t)y * stride;
          XuDecodeMcu(rows, x0, y0, x1, y1);
        };
        run(XU_LEVEL_SCALAR, &ref);
        for (int level : kLevels) {
          run(level, &got);
          ASSERT_EQ(ref, got) << "level " << level << " offset " << offset << " columns " << x0 << ".." << x1;
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ColourMcu, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout> &i) { return std::string(i.param.name); });

} // namespace
