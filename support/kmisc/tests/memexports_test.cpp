#include "kmtest.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

TEST(MemExports, CopiesFillsAndSwaps) {
  for (WORD n : {1, 5, 6, 65535}) {
    SCOPED_TRACE(n);
    Bytes src(n + 2), dst(n + 2, 0xEE);
    for (size_t i = 0; i < src.size(); i++)
      src[i] = (BYTE)(i * 7 + 1);
    ASSERT_EQ(KXMISCMEMCOPY(dst.data(), src.data(), n), 1);
    EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + n, src.begin()));
    EXPECT_EQ(dst[n], 0xEE);
  }
  /* A block moved to a lower address inside itself. */
  Bytes b = {0, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(KXMISCMEMCOPY(b.data(), b.data() + 2, 6), 1);
  EXPECT_EQ(b, (Bytes{2, 3, 4, 5, 6, 7, 6, 7}));

  Bytes fill(8, 0xEE);
  const BYTE pattern[] = {1, 2, 3, 4};
  ASSERT_EQ(KXMISCMEMFILL(fill.data(), pattern, 3, 2), 1);
  EXPECT_EQ(fill, (Bytes{1, 2, 3, 1, 2, 3, 0xEE, 0xEE}));
  ASSERT_EQ(KXMISCMEMFILL(fill.data(), pattern, 0, 5), 1);
  EXPECT_EQ(fill[0], 1) << "size 0 writes nothing";

  Bytes x = {1, 2, 3}, y = {7, 8, 9};
  ASSERT_EQ(KXMISCMEMEXCHANGE(x.data(), y.data(), 3), 1);
  EXPECT_EQ(x, (Bytes{7, 8, 9}));
  EXPECT_EQ(y, (Bytes{1, 2, 3}));

  Bytes inv = {0x00, 0x0F, 0xFF}, out(3);
  ASSERT_EQ(KXMISCMEMBYTEINVERT(out.data(), inv.data(), 3), 1);
  EXPECT_EQ(out, (Bytes{0xFF, 0xF0, 0x00}));
  ASSERT_EQ(KXMISCMEMBYTEINVERT(nullptr, inv.data(), 2), 1);
  EXPECT_EQ(inv, (Bytes{0xFF, 0xF0, 0xFF})) << "in place, count bytes only";
}

TEST(MemExports, Compare) {
  const BYTE a[] = {1, 2, 3}, b[] = {1, 2, 4};
  ResetRecord();
  EXPECT_EQ(KXMISCMEMCMP(a, b, 3), 3);
  EXPECT_EQ(KXMISCMEMCMP(a, b, 2), 0);
  EXPECT_EQ(KXMISCMEMCMP(a, b, 0), 1);
  EXPECT_EQ(KXMISCMEMCMP(nullptr, b, 3), 1);
  ExpectNoRecord();
  Bytes big(40000, 5), other(40000, 5);
  other[39999] = 6;
  EXPECT_EQ(KXMISCMEMCMP(big.data(), other.data(), 40000), 40000);
}

TEST(MemExports, BitsAndBytes) {
  const BYTE bytes[] = {0, 200, 200, 0, 0, 0, 0, 200, 200, 0};
  BYTE packed[2] = {0xEE, 0xEE};
  ASSERT_EQ(KXMISCMEMBYTETOBIT(packed, bytes, 10, 128), 1);
  EXPECT_EQ(packed[0], 0x61);
  EXPECT_EQ(packed[1], 0x80);
  /* Only the threshold's low byte counts, compared unsigned. */
  ASSERT_EQ(KXMISCMEMBYTETOBIT(packed, bytes, 8, 0x1C7), 1);
  EXPECT_EQ(packed[0], 0x61);
  ASSERT_EQ(KXMISCMEMBYTETOBIT(packed, bytes, 8, 200), 1);
  EXPECT_EQ(packed[0], 0x00);

  const BYTE bits[] = {0xA0};
  Bytes out(4, 0xEE);
  ASSERT_EQ(KXMISCMEMBITTOBYTE(out.data(), bits, 3), 1);
  EXPECT_EQ(out, (Bytes{1, 0, 1, 0xEE}));
}

TEST(MemExports, ReduceAndEnlarge) {
  Bytes src(24);
  for (size_t i = 0; i < src.size(); i++)
    src[i] = (BYTE)i;
  Bytes out(12, 0xEE);
  ASSERT_EQ(KXMISCMEMREDUCE(out.data(), src.data(), 4, 3, 2), 1);
  EXPECT_EQ(out, (Bytes{0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19}));

  const BYTE ab[] = {0xA1, 0xA2, 0xB1, 0xB2};
  Bytes big(14, 0xEE);
  ASSERT_EQ(KXMISCMEMENLARGE(big.data(), ab, 2, 2, 3), 1);
  EXPECT_EQ(big, (Bytes{0xA1, 0xA2, 0xA1, 0xA2, 0xA1, 0xA2, 0xB1, 0xB2, 0xB1, 0xB2, 0xB1, 0xB2, 0xEE, 0xEE}));

  /* Factor 0 and size 0 write nothing. */
  Bytes none(4, 0xEE);
  ASSERT_EQ(KXMISCMEMENLARGE(none.data(), ab, 2, 2, 0), 1);
  ASSERT_EQ(KXMISCMEMREDUCE(none.data(), ab, 2, 2, 0), 1);
  ASSERT_EQ(KXMISCMEMREDUCE(none.data(), ab, 0, 2, 1), 1);
  EXPECT_EQ(none, Bytes(4, 0xEE));
}

/* Every element size at factors below, at and above a machine word's
 * worth of bytes, against plain loops; the destination has guard bytes. */
TEST(MemExports, EnlargeAndReduceEveryFactor) {
  for (short size = 1; size <= 4; size++)
    for (WORD f : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 30})
      for (WORD n : {1, 3, 10}) {
        SCOPED_TRACE("size " + std::to_string(size) + " factor " + std::to_string(f) + " count " + std::to_string(n));
        const size_t el = (size_t)size;
        Bytes src((size_t)n * f * el);
        for (size_t i = 0; i < src.size(); i++)
          src[i] = (BYTE)(i * 37 + size);
        Bytes got((size_t)n * f * el + 8, 0xEE), want = got;
        ASSERT_EQ(KXMISCMEMENLARGE(got.data(), src.data(), size, n, f), 1);
        for (size_t i = 0; i < (size_t)n * f; i++)
          std::copy_n(src.begin() + (ptrdiff_t)(i / f * el), el, want.begin() + (ptrdiff_t)(i * el));
        ASSERT_EQ(got, want);
        got.assign(n * el + 8, 0xEE), want = got;
        ASSERT_EQ(KXMISCMEMREDUCE(got.data(), src.data(), size, n, f), 1);
        for (size_t i = 0; i < n; i++)
          std::copy_n(src.begin() + (ptrdiff_t)(i * f * el), el, want.begin() + (ptrdiff_t)(i * el));
        ASSERT_EQ(got, want);
      }
}

TEST(MemExports, Conversions565And888) {
  struct Case {
    Bytes p565;
    Bytes bgr; /* 5-6-5 to 24-bit */
  } up[] = {
      {{0xF8, 0x00}, {7, 3, 255}},     /* pure red */
      {{0xFF, 0xFF}, {255, 255, 255}}, /* full intensity */
      {{0x00, 0x00}, {7, 3, 7}},
      {{0x07, 0xE0}, {7, 255, 7}},     /* pure green */
      {{0x00, 0x1F}, {255, 3, 7}},     /* pure blue */
  };
  for (const Case &c : up) {
    Bytes out(3);
    KXMISCMEM565TO888(out.data(), c.p565.data(), 1);
    EXPECT_EQ(out, c.bgr);
  }
  struct Down {
    Bytes bgr;
    Bytes p565;
  } down[] = {
      {{255, 255, 255}, {0xFF, 0xFF}},
      {{0, 0, 255}, {0xF8, 0x00}},
      {{7, 3, 7}, {0x00, 0x00}}, /* low bits dropped, no rounding */
      {{0, 255, 0}, {0x07, 0xE0}},
      {{255, 0, 0}, {0x00, 0x1F}},
  };
  for (const Down &c : down) {
    Bytes out(2);
    KXMISCMEM888TO565(out.data(), c.bgr.data(), 1);
    EXPECT_EQ(out, c.p565);
  }
  /* Every 5-6-5 value survives the way up and back. */
  Bytes all(65536 * 2), wide(65536 * 3), back(65536 * 2);
  for (unsigned v = 0; v < 65536; v++) {
    all[v * 2] = (BYTE)(v >> 8);
    all[v * 2 + 1] = (BYTE)v;
  }
  for (unsigned half = 0; half < 2; half++) {
    KXMISCMEM565TO888(wide.data() + half * 32768 * 3, all.data() + half * 32768 * 2, 32768);
    KXMISCMEM888TO565(back.data() + half * 32768 * 2, wide.data() + half * 32768 * 3, 32768);
  }
  EXPECT_EQ(back, all);
}

TEST(MemExports, RefusalsWriteTheirRecordAndNothingElse) {
  BYTE buf[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  static BYTE big[65536];
  const BYTE pattern[4] = {1, 2, 3, 4};
  struct Case {
    const char *what;
    std::function<short()> call;
    WORD module, place;
  } cases[] = {
      {"copy length 0", [&] { return KXMISCMEMCOPY(buf, pattern, 0); }, 105, 1},
      {"copy null source", [&] { return KXMISCMEMCOPY(buf, nullptr, 4); }, 105, 1},
      {"copy null destination", [&] { return KXMISCMEMCOPY(nullptr, pattern, 4); }, 105, 1},
      {"exchange length 0", [&] { return KXMISCMEMEXCHANGE(buf, big, 0); }, 105, 2},
      {"exchange null", [&] { return KXMISCMEMEXCHANGE(nullptr, buf, 2); }, 105, 2},
      {"invert count 0", [&] { return KXMISCMEMBYTEINVERT(nullptr, buf, 0); }, 105, 3},
      {"invert null source", [&] { return KXMISCMEMBYTEINVERT(buf, nullptr, 2); }, 105, 3},
      {"pack count 0", [&] { return KXMISCMEMBYTETOBIT(buf, pattern, 0, 1); }, 105, 4},
      {"pack null", [&] { return KXMISCMEMBYTETOBIT(nullptr, pattern, 4, 1); }, 105, 4},
      {"expand count 0", [&] { return KXMISCMEMBITTOBYTE(buf, pattern, 0); }, 105, 5},
      {"expand null", [&] { return KXMISCMEMBITTOBYTE(buf, nullptr, 4); }, 105, 5},
      {"fill null", [&] { return KXMISCMEMFILL(nullptr, pattern, 1, 4); }, 107, 1},
      {"fill null pattern", [&] { return KXMISCMEMFILL(buf, nullptr, 2, 4); }, 107, 1},
      {"fill size 5", [&] { return KXMISCMEMFILL(buf, pattern, 5, 1); }, 107, 1},
      {"fill negative size", [&] { return KXMISCMEMFILL(buf, pattern, -1, 1); }, 107, 1},
      {"fill count 0", [&] { return KXMISCMEMFILL(buf, pattern, 1, 0); }, 107, 1},
      {"fill 65,536 bytes", [&] { return KXMISCMEMFILL(big, pattern, 4, 16384); }, 107, 1},
      {"enlarge 65,536 bytes", [&] { return KXMISCMEMENLARGE(big, pattern, 4, 4096, 4); }, 107, 2},
      {"enlarge size 5", [&] { return KXMISCMEMENLARGE(buf, pattern, 5, 1, 1); }, 107, 2},
      {"enlarge null", [&] { return KXMISCMEMENLARGE(buf, nullptr, 1, 1, 1); }, 107, 2},
      {"reduce 32-bit product", [&] { return KXMISCMEMREDUCE(buf, big, 2, 256, 128); }, 107, 3},
      {"reduce negative size", [&] { return KXMISCMEMREDUCE(buf, big, -4, 1, 1); }, 107, 3},
      {"reduce null", [&] { return KXMISCMEMREDUCE(nullptr, big, 1, 1, 1); }, 107, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecord();
    EXPECT_EQ(c.call(), 0);
    ExpectRecord(c.module, c.place, 1, 1);
    for (BYTE b : buf)
      ASSERT_EQ(b, 0xEE);
  }
  /* The largest fill that is taken: 65,535 bytes. */
  EXPECT_EQ(KXMISCMEMFILL(big, pattern, 3, 21845), 1);
  EXPECT_EQ(big[65534], 3);
}

} // namespace
