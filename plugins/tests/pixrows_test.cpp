/* The row converters and the packet encoder. */
#include "pixrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Bytes(const std::vector<int> &v) {
  std::string s;
  for (int b : v)
    s += (char)b;
  return s;
}

std::string Pack(const std::string &in, WORD e, bool packBits) {
  std::vector<BYTE> out(RLE_PACK_BOUND(in.size(), e));
  DWORD n = packBits ? RlePackRowPackBits(out.data(), (const BYTE *)in.data(), (DWORD)in.size())
                     : RlePackRowTga(out.data(), (const BYTE *)in.data(), (DWORD)in.size(), e);
  return std::string((const char *)out.data(), n);
}

TEST(RlePackRow, Packets) {
  std::string diff128, diff129;
  for (int i = 0; i < 129; i++)
    (i < 128 ? diff128 : diff129) += (char)i;
  diff129 = diff128 + diff129;
  struct Case {
    const char *name;
    std::string in;
    WORD e;
    bool packBits;
    std::string out;
  } cases[] = {
      {"runs and literals", "AAABCDD", 1, false, Bytes({0x82, 'A', 0x01, 'B', 'C', 0x81, 'D'})},
      {"two different", "AB", 1, false, Bytes({0x01, 'A', 'B'})},
      {"one", "A", 1, false, Bytes({0x80, 'A'})},
      {"128 different", diff128, 1, false, Bytes({127}) + diff128},
      {"129 different", diff129, 1, false, Bytes({127}) + diff128 + Bytes({0x80, 128})},
      {"128 equal", std::string(128, 'x'), 1, false, Bytes({0xFF, 'x'})},
      {"128 equal packbits", std::string(128, 'x'), 1, true, Bytes({0x81, 'x'})},
      {"300 equal packbits", std::string(300, 'x'), 1, true, Bytes({0x81, 'x', 0x81, 'x', 0xD5, 'x'})},
      {"3-byte elements", "abcabcabcxyz", 3, false, Bytes({0x82, 'a', 'b', 'c', 0x80, 'x', 'y', 'z'})},
      {"literal then run packbits", "ABB", 1, true, Bytes({0x00, 'A', 0xFF, 'B'})},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Pack(c.in, c.e, c.packBits), c.out) << c.name;
}

TEST(RlePackRow, WorstCaseFitsTheBound) {
  std::string in;
  for (int i = 0; i < 999; i++)
    in += (char)(i % 3 == 0 ? i : 7); /* a literal of one, a run of two, ... */
  EXPECT_LE(Pack(in, 1, false).size(), 4 * in.size() / 3 + 1);
}

TEST(PixRows, HiColourRoundTripLosesOnlyTheLowGreenBit) {
  for (unsigned v = 0; v < 0x10000; v += 7) {
    BYTE w[2] = {(BYTE)v, (BYTE)(v >> 8)}, tga[2], back[2] = {};
    Pix565To1555(w, tga, 2);
    EXPECT_EQ(tga[1] & 0x80, 0);
    back[0] = tga[0], back[1] = tga[1];
    Pix1555To565(back, 2);
    unsigned got = back[0] | back[1] << 8, want = v & ~0x2000u;
    ASSERT_EQ(got, want) << std::hex << v;
  }
}

TEST(PixRows, ByteOrderConverters) {
  BYTE bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8}, rgb[6], alpha[2], merged[8];
  PixBgraToRgb(rgb, bgra, 8);
  PixAlphaOf32(alpha, bgra, 8);
  EXPECT_EQ(std::string((char *)rgb, 6), Bytes({3, 2, 1, 7, 6, 5}));
  EXPECT_EQ(std::string((char *)alpha, 2), Bytes({4, 8}));
  PixMergeAlpha(merged, rgb, alpha, 2);
  EXPECT_EQ(std::string((char *)merged, 8), Bytes({3, 2, 1, 4, 7, 6, 5, 8}));
  BYTE swapped[6];
  PixCopySwapRB24(rgb, swapped, 2);
  PixSwapRB24(rgb, 2);
  EXPECT_EQ(std::string((char *)swapped, 6), Bytes({1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(std::string((char *)rgb, 6), Bytes({1, 2, 3, 5, 6, 7}));
}

} // namespace
