/*
 * Checks the row and memory routines (zooming, mirroring, inverting, channel swaps, palette
 * lookups, bit packing) against plain byte loops or values worked out by hand. A table pairs
 * routines with reference loops, and one test runs both on the same noise and compares whole
 * destinations, so that a wrong byte and a stray write fail alike. A second test repeats this for
 * replicate and pick over many factors, with sources of exact size and with the row as its own
 * destination. The remaining tests pin down the edges: zero counts, overlapping moves, sums that
 * overflow a byte, refused arguments and the bit packer, whose state lives in the global
 * RowBitCursor between calls.
 */
#include "rowops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The generator is seeded by the caller, so a failing case gives the same bytes on every run.
Bytes Noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (BYTE &x : b)
    x = (BYTE)gen();
  return b;
}

/* A routine and its straightforward reference: both get the same source
 * and write into destinations of the same size, prefilled alike, so that
 * a write past the end shows too. */
struct RowCase {
  // Goes into the trace together with the count, so a failure tells which row of the table broke.
  const char *name;
  // Bytes per counted unit, which need not be one pixel of the routine: Pick8 /3 reads one channel
  // out of three and so has 3 source bytes for 1 written.
  size_t srcPerPixel, dstPerPixel;
  WORD arg; /* factor, step, stride or value */
  // Routines with fewer parameters are wrapped in a lambda that drops or narrows arg, so that the
  // whole table can be called in one way.
  std::function<void(BYTE *, const BYTE *, WORD, WORD)> routine;
  std::function<void(BYTE *, const BYTE *, WORD, WORD)> reference;
};

// Source and destination must not be the same pixel here: d[0] is written before s[0] is read, so
// an in-place call would lose the first byte.
void Swap(BYTE *d, const BYTE *s) { d[0] = s[2], d[1] = s[1], d[2] = s[0]; }

const std::vector<RowCase> &Cases() {
  // The references also fix what a zero argument means. Replicate24, Pick24 and SwapRbPick24 with
  // 0 have an empty reference, so the destination must keep its prefill, while SwapRb24 x0 must
  // act as x1 does. For InvertStride the reference writes one byte in three, so the comparison
  // also proves that the two bytes between are left alone.
  static const std::vector<RowCase> cases = {
      {"Replicate8 x3", 1, 3, 3, RowReplicate8,
       [](BYTE *d, const BYTE *s, WORD n, WORD f) { for (int i = 0; i < n * f; i++) d[i] = s[i / f]; }},
      {"Replicate24 x2", 3, 6, 2, RowReplicate24,
       [](BYTE *d, const BYTE *s, WORD n, WORD f) { for (int i = 0; i < n * f; i++) for (int k = 0; k < 3; k++) d[i * 3 + k] = s[i / f * 3 + k]; }},
      {"Replicate32 x5", 4, 20, 5, RowReplicate32,
       [](BYTE *d, const BYTE *s, WORD n, WORD f) { for (int i = 0; i < n * f; i++) for (int k = 0; k < 4; k++) d[i * 4 + k] = s[i / f * 4 + k]; }},
      {"Replicate24 x0", 3, 3, 0, RowReplicate24, [](BYTE *, const BYTE *, WORD, WORD) {}},
      {"Pick8 /3 (one channel)", 3, 1, 3, RowPick8,
       [](BYTE *d, const BYTE *s, WORD n, WORD st) { for (int i = 0; i < n; i++) d[i] = s[i * st]; }},
      {"Pick24 /1", 3, 3, 1, RowPick24,
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n * 3; i++) d[i] = s[i]; }},
      {"Pick32 /2", 8, 4, 2, RowPick32,
       [](BYTE *d, const BYTE *s, WORD n, WORD st) { for (int i = 0; i < n; i++) for (int k = 0; k < 4; k++) d[i * 4 + k] = s[i * st * 4 + k]; }},
      {"Pick24 /0", 3, 3, 0, RowPick24, [](BYTE *, const BYTE *, WORD, WORD) {}},
      {"Mirror8", 1, 1, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowMirror8(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) d[n - 1 - i] = s[i]; }},
      {"Mirror24", 3, 3, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowMirror24(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) for (int k = 0; k < 3; k++) d[(n - 1 - i) * 3 + k] = s[i * 3 + k]; }},
      {"Mirror32", 4, 4, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowMirror32(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) for (int k = 0; k < 4; k++) d[(n - 1 - i) * 4 + k] = s[i * 4 + k]; }},
      {"Invert", 1, 1, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowInvert(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) d[i] = (BYTE)~s[i]; }},
      {"InvertStride 3", 3, 3, 3, RowInvertStride,
       [](BYTE *d, const BYTE *s, WORD n, WORD st) { for (int i = 0; i < n; i++) d[i * st] = (BYTE)~s[i * st]; }},
      {"AndNot 0x5A", 1, 1, 0x5A, [](BYTE *d, const BYTE *s, WORD n, WORD v) { RowAndNot(d, s, n, (BYTE)v); },
       [](BYTE *d, const BYTE *s, WORD n, WORD v) { for (int i = 0; i < n; i++) d[i] = (BYTE)(v & ~s[i]); }},
      {"ShiftRight2", 1, 1, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowShiftRight2(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) d[i] = s[i] / 4; }},
      {"GrayToRgb", 1, 3, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowGrayToRgb(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n * 3; i++) d[i] = s[i / 3]; }},
      {"SwapRb24 x1", 3, 3, 1, RowSwapRb24,
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) Swap(d + i * 3, s + i * 3); }},
      {"SwapRb24 x0", 3, 3, 0, RowSwapRb24,
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) Swap(d + i * 3, s + i * 3); }},
      {"SwapRb24 x3", 3, 9, 3, RowSwapRb24,
       [](BYTE *d, const BYTE *s, WORD n, WORD f) { for (int i = 0; i < n * f; i++) Swap(d + i * 3, s + i / f * 3); }},
      {"SwapRbPick24 /2", 6, 3, 2, RowSwapRbPick24,
       [](BYTE *d, const BYTE *s, WORD n, WORD st) { for (int i = 0; i < n; i++) Swap(d + i * 3, s + i * st * 3); }},
      {"SwapRbPick24 /0", 3, 3, 0, RowSwapRbPick24, [](BYTE *, const BYTE *, WORD, WORD) {}},
      {"RgbToGray", 3, 1, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { RowRgbToGray(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) d[i] = (BYTE)((30 * s[i * 3] + 59 * s[i * 3 + 1] + 11 * s[i * 3 + 2]) / 100); }},
      {"MemCopyFar", 1, 1, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { MemCopyFar(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n; i++) d[i] = s[i]; }},
      {"MemCopyWords", 2, 2, 0, [](BYTE *d, const BYTE *s, WORD n, WORD) { MemCopyWords(d, s, n); },
       [](BYTE *d, const BYTE *s, WORD n, WORD) { for (int i = 0; i < n * 2; i++) d[i] = s[i]; }},
      {"MemFillFar 0xC3", 1, 1, 0xC3, [](BYTE *d, const BYTE *, WORD n, WORD v) { MemFillFar(d, (BYTE)v, n); },
       [](BYTE *d, const BYTE *, WORD n, WORD v) { for (int i = 0; i < n; i++) d[i] = (BYTE)v; }},
      {"MemFillWords 0x1234", 2, 2, 0x1234, [](BYTE *d, const BYTE *, WORD n, WORD v) { EXPECT_EQ(MemFillWords(d, v, n), v); },
       [](BYTE *d, const BYTE *, WORD n, WORD v) { for (int i = 0; i < n; i++) memcpy(d + i * 2, &v, 2); }},
  };
  // The table is static, so the reference handed out stays valid and the cases are built once, on
  // the first call.
  return cases;
}

TEST(RowOps, MatchReferenceLoops) {
  // Small counts lie around 8, where a routine working in words changes over to single bytes. At
  // 16383 the Replicate32 x5 case writes 16383 * 20 = 327660 bytes, which a 16-bit byte offset
  // could not reach.
  const WORD counts[] = {1, 2, 3, 7, 8, 9, 255, 16383};
  unsigned seed = 1;
  for (const RowCase &c : Cases()) {
    for (WORD n : counts) {
      SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(n));
      Bytes src = Noise(n * c.srcPerPixel + 8, seed++);
      // The seed has already moved on, so the prefill differs from the source; a byte the routine
      // forgets to write then does not pass by holding the source value. The 8 extra bytes are the
      // guard.
      Bytes got = Noise(n * c.dstPerPixel + 8, seed), want = got;
      c.routine(got.data(), src.data(), n, c.arg);
      c.reference(want.data(), src.data(), n, c.arg);
      // Compares the guard bytes too, since both vectors carry them.
      ASSERT_EQ(got, want);
    }
  }
}

/* Zoom rows at every factor and step a view uses, for each pixel size:
 * runs shorter and longer than a machine word, and the long runs that
 * double what they have written. The source is exactly as long as the
 * routine may read, and the destination has guard bytes. */
TEST(RowOps, EveryZoomFactorAndStep) {
  using Zoom = void (*)(LPBYTE, const BYTE FAR *, WORD, WORD);
  // The replicate and pick routines of one pixel size share a signature, so plain function
  // pointers are enough and the loops below serve all three sizes.
  const struct {
    size_t size;
    Zoom replicate, pick;
  } kinds[] = {{1, RowReplicate8, RowPick8}, {3, RowReplicate24, RowPick24}, {4, RowReplicate32, RowPick32}};
  // Factor 0 is included: replicate and pick must then write nothing.
  const WORD factors[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 18, 40};
  const WORD counts[] = {1, 2, 5, 33};
  unsigned seed = 300;
  for (const auto &k : kinds)
    for (WORD f : factors)
      for (WORD n : counts) {
        SCOPED_TRACE("pixel size " + std::to_string(k.size) + " factor/step " + std::to_string(f) + " count " +
                     std::to_string(n));
        // No spare bytes here, unlike the table test, so a read past the last pixel leaves the
        // allocation.
        Bytes src = Noise(n * k.size, seed++);
        Bytes got = Noise(n * f * k.size + 8, seed), want = got;
        k.replicate(got.data(), src.data(), n, f);
        // With factor 3, destination pixels 0 to 2 come from source pixel 0 and 3 to 5 from pixel
        // 1. At factor 0 the loop body never runs, so i / f does not divide by zero, and want
        // stays as prefilled.
        for (size_t i = 0; i < (size_t)n * f; i++)
          memcpy(want.data() + i * k.size, src.data() + i / f * k.size, k.size);
        ASSERT_EQ(got, want);

        // The last pixel picked starts at (n - 1) * f, and nothing after it may be read. For 5
        // pixels of 3 bytes at step 3 that is (4 * 3 + 1) * 3 = 39 bytes, not 45. Step 0 gets an
        // empty source.
        Bytes wide = Noise(f ? ((size_t)(n - 1) * f + 1) * k.size : 0, seed++);
        got = Noise(n * k.size + 8, seed), want = got;
        k.pick(got.data(), wide.data(), n, f);
        // The test of f keeps want at its prefill for step 0, where the routine must not touch the
        // destination.
        for (size_t i = 0; f && i < n; i++)
          memcpy(want.data() + i * k.size, wide.data() + i * f * k.size, k.size);
        ASSERT_EQ(got, want);
        if (f) {
          // Picking in place works because pixel i is written at or before the place it is read
          // from, i * f. This must come last, as it overwrites the source that the comparison
          // above relied on.
          k.pick(wide.data(), wide.data(), n, f);
          // For a step of 1 or more the source holds at least n pixels, so this range lies inside
          // it. The rest of the row is leftover source and is not compared.
          ASSERT_TRUE(std::equal(wide.begin(), wide.begin() + (ptrdiff_t)(n * k.size), want.begin()));
        }
      }
}

// The mirror swaps pixels from both ends, so a row that is its own destination must not read a
// pixel already replaced. With 101 pixels, pixel 50 is the middle one and stays where it is.
TEST(RowOps, InPlaceAndZeroCounts) {
  Bytes row = Noise(3 * 101, 7), want(row.size());
  for (int i = 0; i < 101; i++)
    for (int k = 0; k < 3; k++)
      want[(100 - i) * 3 + k] = row[i * 3 + k];
  RowMirror24(row.data(), row.data(), 101);
  EXPECT_EQ(row, want);
  // Works on the row as mirrored above, so want is changed step by step in the same way rather
  // than built again.
  RowSwapRb24(row.data(), row.data(), 101, 1);
  for (int i = 0; i < 101; i++)
    std::swap(want[i * 3], want[i * 3 + 2]);
  EXPECT_EQ(row, want);

  // A count of zero must leave all 8 bytes at 0xEE. A loop that tested its count after the first
  // pass would, for instance, turn the first byte into 0x11 when inverting.
  Bytes untouched(8, 0xEE), copy = untouched;
  BYTE *d = untouched.data();
  MemCopyFar(d, copy.data(), 0);
  MemCopyWords(d, copy.data(), 0);
  MemFillFar(d, 1, 0);
  MemFillWords(d, 1, 0);
  RowInvert(d, copy.data(), 0);
  RowInvertStride(d, copy.data(), 0, 3);
  RowShiftRight1(d, 0);
  RowShiftRight4(d, 0);
  RowIndexToRgb(d, copy.data(), copy.data(), 0);
  RowIndexToGray(d, copy.data(), copy.data(), 0);
  RowRgbToGray(d, copy.data(), 0);
  EXPECT_EQ(untouched, copy);
}

TEST(RowOps, MemoryEdges) {
  // Static, so that these 128 KB do not lie on the stack.
  static BYTE big[65536], to[65536];
  for (int i = 0; i < 65536; i++)
    big[i] = (BYTE)(i * 31);
  memset(to, 0, sizeof to);
  MemCopyFar(to, big, 65535);
  EXPECT_EQ(memcmp(to, big, 65535), 0);
  // 65535 is the largest count a WORD holds. The source byte after it is 0xE1, so copying one byte
  // too many would show here as non-zero.
  EXPECT_EQ(to[65535], 0);

  const BYTE ones[] = {0xFF, 0xFF, 0xFE};
  // The result is 0 when all bytes are 0xFF and -1 when one is not, so it must not be read as a
  // truth value. An empty block counts as all ones.
  EXPECT_EQ(MemIsAllOnes(ones, 0), 0);
  EXPECT_EQ(MemIsAllOnes(ones, 2), 0);
  EXPECT_EQ(MemIsAllOnes(ones, 3), -1);
  /* A block moved down inside itself. */
  BYTE b[] = {0, 1, 2, 3, 4, 5};
  // The copy has to run from low to high addresses: from the top down, the final 5 would spread
  // over the whole block. The last byte is no destination and keeps its 5.
  MemCopyFar(b, b + 1, 5);
  EXPECT_EQ(std::string((char *)b, 6), std::string("\1\2\3\4\5\5", 6));
}

TEST(RowOps, ShiftsAndClamps) {
  Bytes row = {0x00, 0x0F, 0xF0, 0xFF};
  // Each byte shifts alone. 0x0F becomes 0, and none of its bits may reach a neighbour, as they
  // would if several bytes were shifted as one word without a mask.
  RowShiftRight4(row.data(), 4);
  EXPECT_EQ(row, (Bytes{0x00, 0x00, 0x0F, 0x0F}));
  row = {0x00, 0x03, 0x80, 0xFF};
  // The shift is unsigned: 0x80 gives 0x40, with no sign bit copied in.
  RowShiftRight1(row.data(), 4);
  EXPECT_EQ(row, (Bytes{0x00, 0x01, 0x40, 0x7F}));

  // The limit caps the sum but never lowers a value: 190 + 20 = 210 is cut to 200, while a row
  // byte already at 250 stays 250.
  struct Case {
    BYTE row, add, limit, want;
  } cases[] = {
      {10, 5, 200, 15},   {190, 20, 200, 200}, {200, 5, 200, 200}, /* at the limit: stays */
      {250, 9, 200, 250}, /* above it: stays */
      {250, 250, 255, 255}, /* the sum overflows a byte */
      {0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    BYTE r = c.row;
    // The sum must be formed wider than a byte: 250 + 250 = 500 would wrap to 244 and slip under
    // the limit of 255.
    RowAddClamp(&r, &c.add, 1, c.limit);
    EXPECT_EQ(r, c.want) << int(c.row) << "+" << int(c.add) << " limit " << int(c.limit);
  }
}

TEST(RowOps, PaletteLookups) {
  // Entries are 4 bytes apart, and three of them are used. Each entry has different values in its
  // three channels, so a swapped order would show.
  Bytes palette(256 * 4);
  for (int i = 0; i < 256; i++) {
    palette[i * 4] = (BYTE)i;
    palette[i * 4 + 1] = (BYTE)(255 - i);
    palette[i * 4 + 2] = (BYTE)(i / 2);
    palette[i * 4 + 3] = 0x99; /* the spare byte is never copied */
  }
  const BYTE idx[] = {0, 255, 16};
  Bytes rgb(9), gray(3);
  RowIndexToRgb(rgb.data(), palette.data(), idx, 3);
  EXPECT_EQ(rgb, (Bytes{0, 255, 0, 255, 0, 127, 16, 239, 8}));
  RowIndexToGray(gray.data(), palette.data(), idx, 3);
  // The weights are 30, 59 and 11 of 100, and the fraction is cut off. Entry 0 is 0, 255, 0 and
  // gives 15045 / 100 = 150; entry 255 is 255, 0, 127 and gives 9047 / 100 = 90.
  EXPECT_EQ(gray, (Bytes{150, 90, (BYTE)((30 * 16 + 59 * 239 + 11 * 8) / 100)}));
  // Starts at idx + 1, which is entry 255, so the first byte must change from 0 to 255.
  RowIndexToRgbInPlace(rgb.data(), palette.data(), idx + 1, 1);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(RowLuminance(255, 255, 255), 255);
  EXPECT_EQ(RowLuminance(0, 0, 255), 28);
}

TEST(RowOps, BitsToBytes) {
  const BYTE bits[] = {0xA0, 0x01};
  Bytes out(17, 0xEE);
  EXPECT_EQ(RowBitsToBytes(out.data(), bits, 3), 1);
  // Pixels come from the top bit down: 0xA0 is 1010 0000, so three pixels give FF 00 FF. The
  // fourth byte keeps its 0xEE although the source byte has bits left.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0xFF, 0x00, 0xFF, 0xEE}));
  EXPECT_EQ(RowBitsToBytes(out.data(), bits, 16), 1);
  EXPECT_EQ(out[15], 0xFF);
  EXPECT_EQ(out[14], 0x00);
  EXPECT_EQ(out[16], 0xEE);

  static BYTE wide[8192], packed[1024];
  // 0x80 sets every eighth pixel, the first of each byte. Pixel 8184 = 1023 * 8 is therefore set
  // and 8190 is not.
  memset(packed, 0x80, sizeof packed);
  EXPECT_EQ(RowBitsToBytes(wide, packed, 8191), 1);
  EXPECT_EQ(wide[8184], 0xFF);
  EXPECT_EQ(wide[8190], 0x00);
  Bytes kept(4, 0xEE);
  // 8191 pixels is the most that is accepted. One more, a count of zero or a null pointer returns
  // 0, and the destination must stay untouched.
  EXPECT_EQ(RowBitsToBytes(kept.data(), bits, 8192), 0);
  EXPECT_EQ(RowBitsToBytes(kept.data(), bits, 0), 0);
  EXPECT_EQ(RowBitsToBytes(nullptr, bits, 3), 0);
  EXPECT_EQ(RowBitsToBytes(kept.data(), nullptr, 3), 0);
  EXPECT_EQ(kept, Bytes(4, 0xEE));
}

TEST(RowOps, BitPacker) {
  BYTE out[3] = {0, 0, 0};
  // The cursor holds the byte being filled, the number of bits already in it and the length of the
  // next run. The put calls take no arguments, so run has to be set before each of them.
  RowBitCursor = {out, 0, 3};
  RowPutOneBits();
  RowBitCursor.run = 2;
  RowPutZeroBits();
  // This run crosses a byte: three ones complete out[0] and three start out[1].
  RowBitCursor.run = 6;
  RowPutOneBits();
  RowBitCursor.run = 5;
  RowPutZeroBits();
  /* 111 00 111 | 111 00000 */
  EXPECT_EQ(out[0], 0xE7);
  EXPECT_EQ(out[1], 0xE0);
  // The position moves on as soon as a byte is full, so after 16 bits it is already at out + 2
  // with no bits in it.
  EXPECT_EQ(RowBitCursor.pos, out + 2);
  EXPECT_EQ(RowBitCursor.bits, 0);
  /* The byte is not cleared first: earlier bits move up and out. */
  out[2] = 0xFF;
  RowBitCursor.run = 4;
  RowPutZeroBits();
  EXPECT_EQ(out[2], 0xF0);
  EXPECT_EQ(RowBitCursor.bits, 4);
}

} // namespace
