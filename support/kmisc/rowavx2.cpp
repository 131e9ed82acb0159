/* AVX2 row kernels: 32-byte unpacking and packing, the 3-byte pixel work
 * with byte shuffles, palette rows eight entries a register, gray rows by
 * multiply-add, and bit rows by spreading bytes and collecting sign masks.
 * Only the functions marked for AVX2 use it; they run once start-up has
 * found it. Each finishes its row with the plain loop's arithmetic, so it
 * equals that loop byte for byte. */
#include "rowvec.h"

#if defined(__x86_64__)

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define AVX2 __attribute__((target("avx2")))

namespace {

/* Two 16-byte loads, the first in the low lane. */
AVX2 static inline __m256i Lanes(const BYTE *low, const BYTE *high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)low)),
                                 _mm_loadu_si128((const __m128i *)high), 1);
}

AVX2 void Double8(BYTE *__restrict dst, const BYTE *__restrict src, size_t count) {
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i v = _mm256_loadu_si256((const __m256i *)(src + i));
    __m256i lo = _mm256_unpacklo_epi8(v, v), hi = _mm256_unpackhi_epi8(v, v);
    _mm256_storeu_si256((__m256i *)(dst + 2 * i), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256((__m256i *)(dst + 2 * i + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  for (; i < count; i++)
    dst[2 * i] = dst[2 * i + 1] = src[i];
}

/* Eight pixels (24 bytes) become 48: three 16-byte outputs, each shuffled
 * from the source bytes it covers. */
AVX2 void Double24(BYTE *__restrict dst, const BYTE *__restrict src, size_t count) {
  const __m128i m0 = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6);
  const __m128i m1 = _mm_setr_epi8(1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8, 9, 10);
  const __m128i m2 = _mm_setr_epi8(9, 7, 8, 9, 10, 11, 12, 10, 11, 12, 13, 14, 15, 13, 14, 15);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const BYTE *s = src + 3 * i;
    BYTE *d = dst + 6 * i;
    _mm_storeu_si128((__m128i *)d, _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)s), m0));
    _mm_storeu_si128((__m128i *)(d + 16), _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(s + 6)), m1));
    _mm_storeu_si128((__m128i *)(d + 32), _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(s + 8)), m2));
  }
  for (; i < count; i++) {
    memcpy(dst + 6 * i, src + 3 * i, 3);
    memcpy(dst + 6 * i + 3, src + 3 * i, 3);
  }
}

/* The source of count pixels ends at byte 2 x count - 2, so a block of 64
 * source bytes is read only while a further pixel follows it. */
AVX2 void Halve8(BYTE *dst, const BYTE *src, size_t count) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  size_t i = 0;
  for (; i + 33 <= count; i += 32) {
    __m256i a = _mm256_and_si256(_mm256_loadu_si256((const __m256i *)(src + 2 * i)), low);
    __m256i b = _mm256_and_si256(_mm256_loadu_si256((const __m256i *)(src + 2 * i + 32)), low);
    _mm256_storeu_si256((__m256i *)(dst + i), _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
  }
  for (; i < count; i++)
    dst[i] = src[2 * i];
}

/* Each byte three times: 32 pixels make three 32-byte stores, each lane
 * shuffled out of the 16 source bytes it repeats. The first store repeats
 * the first 16 pixels, the last the second 16; the middle one repeats one
 * half in each lane, so it shuffles a register holding both. */
AVX2 void Triple8(BYTE *__restrict dst, const BYTE *__restrict src, size_t count) {
  const __m256i m0 = _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5,
                                      5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m256i m1 = _mm256_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15,
                                      0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m256i m2 = _mm256_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10,
                                      10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i a = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)(src + i)));
    __m256i b = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)(src + i + 16)));
    BYTE *d = dst + 3 * i;
    _mm256_storeu_si256((__m256i *)d, _mm256_shuffle_epi8(a, m0));
    _mm256_storeu_si256((__m256i *)(d + 32), _mm256_shuffle_epi8(_mm256_blend_epi32(a, b, 0xF0), m1));
    _mm256_storeu_si256((__m256i *)(d + 64), _mm256_shuffle_epi8(b, m2));
  }
  for (; i < count; i++)
    dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
}

/* Every third byte: 32 of them from 96 source bytes, each lane taking its
 * bytes from three 16-byte blocks 48 bytes apart from the other lane's,
 * sorted into lanes out of three 32-byte loads. The last load reads two
 * bytes past the step's last pixel, so a step runs while a further pixel
 * follows it; a step reads all its source before it writes, so dst may be
 * src. */
AVX2 void Third8(BYTE *dst, const BYTE *src, size_t count) {
  const __m256i m0 = _mm256_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i m1 = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m256i m2 = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  size_t i = 0;
  for (; i + 33 <= count; i += 32) {
    const BYTE *s = src + 3 * i;
    __m256i x = _mm256_loadu_si256((const __m256i *)s), y = _mm256_loadu_si256((const __m256i *)(s + 32)),
            z = _mm256_loadu_si256((const __m256i *)(s + 64));
    __m256i a = _mm256_shuffle_epi8(_mm256_blend_epi32(x, y, 0xF0), m0);
    __m256i b = _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, z, 0x21), m1);
    __m256i c = _mm256_shuffle_epi8(_mm256_blend_epi32(y, z, 0xF0), m2);
    _mm256_storeu_si256((__m256i *)(dst + i), _mm256_or_si256(_mm256_or_si256(a, b), c));
  }
  for (; i < count; i++)
    dst[i] = src[3 * i];
}

/* Every second 3-byte pixel: output byte j is source byte 6 (j / 3) + j % 3.
 * Thirty-two pixels (96 output bytes, six 16-byte blocks) a step; block q
 * covers source bytes from HalveFirst(q) on, fewer than 32 of them, so it
 * is shuffled out of the 16-byte loads there and 16 bytes on. */
constexpr int HalveAt(int j) { return 6 * (j / 3) + j % 3; }
constexpr int HalveFirst(int q) { return HalveAt(16 * q); }

struct HalveMasks {
  alignas(32) signed char lo[3][32], hi[3][32]; /* two blocks a 256-bit register */
  constexpr HalveMasks() : lo(), hi() {
    for (int q = 0; q < 6; q++)
      for (int k = 0; k < 16; k++) {
        int off = HalveAt(16 * q + k) - HalveFirst(q);
        lo[q / 2][16 * (q % 2) + k] = (signed char)(off < 16 ? off : -1);
        hi[q / 2][16 * (q % 2) + k] = (signed char)(off >= 16 ? off - 16 : -1);
      }
  }
};
constexpr HalveMasks halveMasks;

/* Blocks 2r and 2r + 1 of a step. */
template <int R>
AVX2 static inline __m256i HalvePair(const BYTE *s, __m256i lo, __m256i hi) {
  const BYTE *a = s + HalveFirst(2 * R), *b = s + HalveFirst(2 * R + 1);
  return _mm256_or_si256(_mm256_shuffle_epi8(Lanes(a, b), lo), _mm256_shuffle_epi8(Lanes(a + 16, b + 16), hi));
}

/* The last block of a step reads one byte past its last pixel, so a step
 * runs while a further pixel follows it. A step reads all its source
 * before it writes, and writes only below the source later steps read, so
 * dst may be src. */
AVX2 void Halve24(BYTE *dst, const BYTE *src, size_t count) {
  const __m256i lo0 = _mm256_load_si256((const __m256i *)halveMasks.lo[0]);
  const __m256i lo1 = _mm256_load_si256((const __m256i *)halveMasks.lo[1]);
  const __m256i lo2 = _mm256_load_si256((const __m256i *)halveMasks.lo[2]);
  const __m256i hi0 = _mm256_load_si256((const __m256i *)halveMasks.hi[0]);
  const __m256i hi1 = _mm256_load_si256((const __m256i *)halveMasks.hi[1]);
  const __m256i hi2 = _mm256_load_si256((const __m256i *)halveMasks.hi[2]);
  size_t i = 0;
  for (; i + 33 <= count; i += 32) {
    const BYTE *s = src + 6 * i;
    __m256i a = HalvePair<0>(s, lo0, hi0), b = HalvePair<1>(s, lo1, hi1), c = HalvePair<2>(s, lo2, hi2);
    BYTE *d = dst + 3 * i;
    _mm256_storeu_si256((__m256i *)d, a);
    _mm256_storeu_si256((__m256i *)(d + 32), b);
    _mm256_storeu_si256((__m256i *)(d + 64), c);
  }
  for (; i < count; i++)
    memmove(dst + 3 * i, src + 6 * i, 3);
}

/* Eight pixels per 32 bytes: the dwords spread so that each lane holds
 * four whole pixels, swapped, and gathered back with the eight bytes after
 * them as they were read, so that dst may be src. Then four pixels per 16
 * bytes, the last four bytes again written back as read. */
AVX2 void SwapRb24(BYTE *dst, const BYTE *src, size_t count) {
  const __m256i swap = _mm256_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15,
                                        2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  const __m256i spread = _mm256_setr_epi32(0, 1, 2, 7, 3, 4, 5, 6);
  const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 3);
  size_t i = 0;
  for (; i + 11 <= count; i += 8) {
    __m256i v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)(src + 3 * i)), spread);
    v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, swap), gather);
    _mm256_storeu_si256((__m256i *)(dst + 3 * i), v);
  }
  for (; i + 6 <= count; i += 4)
    _mm_storeu_si128((__m128i *)(dst + 3 * i),
                     _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(src + 3 * i)), _mm256_castsi256_si128(swap)));
  for (; i < count; i++) {
    BYTE first = src[3 * i], middle = src[3 * i + 1], last = src[3 * i + 2];
    dst[3 * i] = last;
    dst[3 * i + 1] = middle;
    dst[3 * i + 2] = first;
  }
}

static inline int Entry(const BYTE *palette, BYTE index) {
  int e;
  memcpy(&e, palette + (size_t)index * 4, 4);
  return e;
}

/* Eight palette entries a step, loaded into one register (faster here
 * than a gather) and squeezed to their 24 colour bytes; the 32-byte store
 * runs eight bytes into the next step, so it is used while three further
 * pixels follow. */
AVX2 void IndexToRgb(BYTE *__restrict dst, const BYTE *__restrict palette, const BYTE *__restrict src, size_t count) {
  const __m256i compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i squeeze = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  size_t i = 0;
  for (; i + 11 <= count; i += 8) {
    const BYTE *s = src + i;
    __m256i e = _mm256_setr_epi32(Entry(palette, s[0]), Entry(palette, s[1]), Entry(palette, s[2]), Entry(palette, s[3]),
                                  Entry(palette, s[4]), Entry(palette, s[5]), Entry(palette, s[6]), Entry(palette, s[7]));
    e = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(e, compact), squeeze);
    _mm256_storeu_si256((__m256i *)(dst + 3 * i), e);
  }
  for (; i < count; i++)
    memcpy(dst + 3 * i, palette + (size_t)src[i] * 4, 3);
}

/* Sixteen pixels: one 32-byte load from 4 bytes before pixel 0 holds
 * pixels 0-3 at the top of its low lane and 4-7 at the bottom of its high
 * lane, a second one 24 bytes on pixels 8-15 alike. Each pixel is widened
 * to red, green, blue, 0, weighted by multiply-add into 30 R + 59 G and
 * 11 B, the two summed by a second multiply-add, and the sum divided by
 * 100 exactly as (sum x 5243) >> 19, which holds for every sum up to
 * 25,500. The words come out as pixels 0-3, 8-11 (low lane) and 4-7,
 * 12-15 (high lane). */
AVX2 static inline __m256i GraySums(const BYTE *s) {
  const __m256i widen = _mm256_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1,
                                         0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i weights = _mm256_set1_epi32(11 << 16 | 59 << 8 | 30);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i magic = _mm256_set1_epi16(5243);
  auto sums = [&](const BYTE *from) AVX2 {
    __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256((const __m256i *)(from - 4)), widen);
    return _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones);
  };
  return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_packs_epi32(sums(s), sums(s + 24)), magic), 3);
}

/* Thirty-two pixels a step, from the third pixel on so that the first load
 * stays inside the row; the last load of a step ends 4 bytes past its
 * pixels. The 4-pixel groups are put in order by one permutation. */
AVX2 void RgbToGray(BYTE *__restrict dst, const BYTE *__restrict src, size_t count) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t i = 0;
  auto plain = [&] { dst[i] = (BYTE)((30 * src[3 * i] + 59 * src[3 * i + 1] + 11 * src[3 * i + 2]) / 100); };
  for (; i < 2 && i < count; i++)
    plain();
  for (; i + 34 <= count; i += 32) {
    __m256i gray = _mm256_packus_epi16(GraySums(src + 3 * i), GraySums(src + 3 * i + 48));
    _mm256_storeu_si256((__m256i *)(dst + i), _mm256_permutevar8x32_epi32(gray, order));
  }
  for (; i < count; i++)
    plain();
}

/* Four source bytes spread to eight copies each, each copy tested against
 * its own bit, most significant first. */
AVX2 void BitsToBytes(BYTE *__restrict dst, const BYTE *__restrict src, size_t count, BYTE on) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bits = _mm256_set1_epi64x((long long)0x0102040810204080ULL);
  const __m256i value = _mm256_set1_epi8((char)on);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    uint32_t four;
    memcpy(&four, src + i / 8, 4);
    __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32((int)four), spread);
    v = _mm256_cmpeq_epi8(_mm256_and_si256(v, bits), bits);
    _mm256_storeu_si256((__m256i *)(dst + i), _mm256_and_si256(v, value));
  }
  for (; i < count; i++)
    dst[i] = (src[i / 8] & (0x80u >> (i % 8))) ? on : 0;
}

/* A byte's sign bit after one saturating step says whether it is above the
 * threshold t: adding 127 - t (t up to 127) or taking away t - 127 (t from
 * 128) leaves 128 or more exactly for the bytes above t. */
template <bool Low>
AVX2 static inline __m256i Above(const BYTE *s, __m256i shift) {
  __m256i v = _mm256_loadu_si256((const __m256i *)s);
  return Low ? _mm256_adds_epu8(v, shift) : _mm256_subs_epu8(v, shift);
}

/* Each group of eight bytes reversed, so that the sign mask's lowest bit of
 * each byte is the group's last pixel; 128 pixels a step. */
template <bool Low>
AVX2 static void BytesToBitsBy(BYTE *__restrict dst, const BYTE *__restrict src, size_t count, BYTE threshold) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i shift = _mm256_set1_epi8((char)(Low ? 127 - threshold : threshold - 127));
  auto mask = [&](const BYTE *s) AVX2 {
    return (uint32_t)_mm256_movemask_epi8(_mm256_shuffle_epi8(Above<Low>(s, shift), reverse));
  };
  size_t i = 0;
  for (; i + 128 <= count; i += 128) {
    uint64_t m0 = mask(src + i) | (uint64_t)mask(src + i + 32) << 32;
    uint64_t m1 = mask(src + i + 64) | (uint64_t)mask(src + i + 96) << 32;
    memcpy(dst + i / 8, &m0, 8);
    memcpy(dst + i / 8 + 8, &m1, 8);
  }
  for (; i + 32 <= count; i += 32) {
    uint32_t m = mask(src + i);
    memcpy(dst + i / 8, &m, 4);
  }
  size_t rest = count - i;
  unsigned acc = 0;
  for (size_t b = 0; b < rest; b++) {
    acc = (acc << 1) | (src[i + b] > threshold ? 1u : 0u);
    if (b % 8 == 7) {
      dst[(i + b) / 8] = (BYTE)acc;
      acc = 0;
    }
  }
  if (rest % 8)
    dst[(i + rest) / 8] = (BYTE)(acc << (8 - rest % 8));
}

AVX2 void BytesToBits(BYTE *__restrict dst, const BYTE *__restrict src, size_t count, BYTE threshold) {
  if (threshold < 128)
    BytesToBitsBy<true>(dst, src, count, threshold);
  else
    BytesToBitsBy<false>(dst, src, count, threshold);
}

} // namespace

void KmRowVecAvx2(KMROWVEC *vec) {
  vec->double8 = Double8;
  vec->double24 = Double24;
  vec->halve8 = Halve8;
  vec->halve24 = Halve24;
  vec->triple8 = Triple8;
  vec->third8 = Third8;
  vec->swapRb24 = SwapRb24;
  vec->indexToRgb = IndexToRgb;
  vec->rgbToGray = RgbToGray;
  vec->bitsToBytes = BitsToBytes;
  vec->bytesToBits = BytesToBits;
}

#endif
