#include "kmtest.h"
#include "palbuild.h"

#include <string>
#include <vector>

namespace {

struct Entry {
  int r, g, b, flags;
  bool operator==(const Entry &o) const { return r == o.r && g == o.g && b == o.b && flags == o.flags; }
};

/* The work block read back: its version, count and entries. */
std::vector<Entry> Read(HGLOBAL block) {
  std::vector<Entry> out;
  EXPECT_NE(block, 0);
  if (!block)
    return out;
  const BYTE *p = static_cast<const BYTE *>(GlobalLock(block));
  WORD version = (WORD)(p[0] | p[1] << 8), count = (WORD)(p[2] | p[3] << 8);
  EXPECT_EQ(version, 0x300);
  EXPECT_EQ(GlobalSize(block), (count + 2u) * 4);
  for (WORD i = 0; i < count; i++)
    out.push_back({p[4 + i * 4], p[5 + i * 4], p[6 + i * 4], p[7 + i * 4]});
  GlobalUnlock(block);
  GlobalFree(block);
  return out;
}

TEST(Palettes, Kinds) {
  struct Case {
    short kind;
    size_t count;
    std::vector<std::pair<size_t, Entry>> samples;
  } cases[] = {
      {1, 216, {{0, {0, 0, 0, 0}}, {1, {0, 0, 51, 0}}, {6, {0, 51, 0, 0}}, {36, {51, 0, 0, 0}}, {215, {255, 255, 255, 0}}}},
      {2, 2, {{0, {0, 0, 0, 0}}, {1, {255, 255, 255, 0}}}},
      {3, 16, {{1, {128, 0, 0, 0}}, {7, {128, 128, 128, 0}}, {8, {192, 192, 192, 0}}, {12, {0, 0, 255, 0}}, {15, {255, 255, 255, 0}}}},
      {4, 256, {{0, {0, 0, 0, 0}}, {100, {100, 100, 100, 0}}, {255, {255, 255, 255, 0}}}},
      {5, 128, {{1, {2, 2, 2, 0}}, {127, {255, 255, 255, 0}}}},
      {6, 64, {{1, {4, 4, 4, 0}}, {63, {255, 255, 255, 0}}}},
      {7, 32, {{1, {8, 8, 8, 0}}, {31, {255, 255, 255, 0}}}},
      {8, 16, {{1, {17, 17, 17, 0}}, {15, {255, 255, 255, 0}}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<Entry> e = Read(KmPalKindBlock(c.kind, nullptr));
    ASSERT_EQ(e.size(), c.count);
    for (const auto &[at, want] : c.samples)
      EXPECT_EQ(e[at], want) << "entry " << at;
    if (c.kind >= 4) {
      for (size_t i = 0; i < e.size(); i++)
        ASSERT_EQ(e[i].r, (int)(i * 255 / (c.count - 1)));
    }
  }
  for (short kind : {0, 9, -1}) {
    ResetRecord();
    EXPECT_EQ(KmPalKindBlock(kind, nullptr), 0);
    ExpectRecord(103, 2, 1, 1);
  }
}

TEST(Palettes, CubesAndRamps) {
  std::vector<Entry> corners = Read(KmPalCubeBlock(2, 2, 2, nullptr));
  std::vector<Entry> want;
  for (int r : {0, 255})
    for (int g : {0, 255})
      for (int b : {0, 255})
        want.push_back({r, g, b, 0});
  EXPECT_EQ(corners, want);

  std::vector<Entry> eight = Read(KmPalCubeBlock(8, 2, 2, nullptr));
  const int levels[] = {0, 36, 73, 109, 146, 182, 219, 255};
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(eight[i * 4].r, levels[i]);

  /* Above 216 entries only the first 216 are filled. */
  std::vector<Entry> big = Read(KmPalCubeBlock(4, 8, 8, nullptr));
  ASSERT_EQ(big.size(), 256u);
  EXPECT_EQ(big[215], (Entry{255, 73, 255, 0}));
  EXPECT_EQ(big[216], (Entry{0, 0, 0, 0}));

  std::vector<Entry> reds = Read(KmPalRampBlock(4, nullptr, 1));
  EXPECT_EQ(reds, (std::vector<Entry>{{0, 0, 0, 0}, {85, 0, 0, 0}, {170, 0, 0, 0}, {255, 0, 0, 0}}));

  /* The refused cube is the palette module's own record. */
  struct Case {
    WORD r, g, b;
    WORD detail;
  } refused[] = {{7, 7, 6, 3}, {257, 1, 1, 4}, {1, 6, 6, 4}, {0, 6, 6, 4}, {65535, 65535, 2, 3}};
  for (const Case &c : refused) {
    SCOPED_TRACE(testing::Message() << c.r << "x" << c.g << "x" << c.b);
    ResetRecord();
    EXPECT_EQ(KmPalCubeBlock(c.r, c.g, c.b, nullptr), 0);
    ExpectRecord(103, 5, c.detail, 1);
  }
  for (WORD n : {0, 1, 257}) {
    ResetRecord();
    EXPECT_EQ(KmPalRampBlock(n, nullptr, 7), 0);
    ExpectRecord(103, 4, 3, 1);
  }
}

TEST(Palettes, LookupTable) {
  BYTE lut[768];
  for (int i = 0; i < 256; i++) {
    lut[i] = (BYTE)(255 - i);   /* red inverted */
    lut[256 + i] = (BYTE)(i / 2); /* green halved */
    lut[512 + i] = 9;           /* blue constant */
  }
  std::vector<Entry> ramp = Read(KmPalRampBlock(4, lut, 2));
  /* A channel outside the flags takes its table's byte at 0. */
  EXPECT_EQ(ramp, (std::vector<Entry>{{255, 0, 9, 0}, {255, 42, 9, 0}, {255, 85, 9, 0}, {255, 127, 9, 0}}));
  std::vector<Entry> fixed = Read(KmPalKindBlock(3, lut));
  EXPECT_EQ(fixed[9], (Entry{0, 0, 9, 0}));
  std::vector<Entry> cube = Read(KmPalKindBlock(1, lut));
  EXPECT_EQ(cube[215], (Entry{0, 127, 9, 0}));
}

} // namespace
