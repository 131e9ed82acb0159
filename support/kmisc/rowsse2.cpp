/* SSE2 row kernels, which every x86-64 processor has: byte doubling and
 * halving by unpacking and packing, bit rows by spreading and masks, and
 * palette look-ups by whole-entry stores. Each finishes its row with the
 * plain loop's arithmetic, so it equals that loop byte for byte. */
#include "rowvec.h"

#if defined(__x86_64__)

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace {

void Double8(BYTE *__restrict dst, const BYTE *__restrict src, size_t count) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i v = _mm_loadu_si128((const __m128i *)(src + i));
    _mm_storeu_si128((__m128i *)(dst + 2 * i), _mm_unpacklo_epi8(v, v));
    _mm_storeu_si128((__m128i *)(dst + 2 * i + 16), _mm_unpackhi_epi8(v, v));
  }
  for (; i < count; i++)
    dst[2 * i] = dst[2 * i + 1] = src[i];
}

/* The source of count pixels ends at byte 2 x count - 2, so a block of 32
 * source bytes is read only while a further pixel follows it. */
void Halve8(BYTE *dst, const BYTE *src, size_t count) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  size_t i = 0;
  for (; i + 17 <= count; i += 16) {
    __m128i a = _mm_and_si128(_mm_loadu_si128((const __m128i *)(src + 2 * i)), low);
    __m128i b = _mm_and_si128(_mm_loadu_si128((const __m128i *)(src + 2 * i + 16)), low);
    _mm_storeu_si128((__m128i *)(dst + i), _mm_packus_epi16(a, b));
  }
  for (; i < count; i++)
    dst[i] = src[2 * i];
}

/* Each entry stored whole, its spare byte overwritten by the next pixel;
 * the last pixel gets its three bytes only. Four pixels a step, so that
 * the loop's own work does not outweigh the loads and stores. */
void IndexToRgb(BYTE *__restrict dst, const BYTE *__restrict palette, const BYTE *__restrict src, size_t count) {
  if (count == 0)
    return;
  size_t i = 0;
  for (; i + 4 < count; i += 4) {
    BYTE *out = dst + 3 * i;
    memcpy(out, palette + (size_t)src[i] * 4, 4);
    memcpy(out + 3, palette + (size_t)src[i + 1] * 4, 4);
    memcpy(out + 6, palette + (size_t)src[i + 2] * 4, 4);
    memcpy(out + 9, palette + (size_t)src[i + 3] * 4, 4);
  }
  for (; i + 1 < count; i++)
    memcpy(dst + 3 * i, palette + (size_t)src[i] * 4, 4);
  memcpy(dst + 3 * i, palette + (size_t)src[i] * 4, 3);
}

void BitsToBytesTail(BYTE *dst, const BYTE *src, size_t from, size_t count, BYTE on) {
  for (size_t b = from; b < count; b++)
    dst[b] = (src[b / 8] & (0x80u >> (b % 8))) ? on : 0;
}

/* Two source bytes spread to eight copies each, then each copy tested
 * against its own bit, most significant first. */
void BitsToBytes(BYTE *__restrict dst, const BYTE *__restrict src, size_t count, BYTE on) {
  const __m128i bits = _mm_set1_epi64x((long long)0x0102040810204080ULL);
  const __m128i value = _mm_set1_epi8((char)on);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    uint16_t two;
    memcpy(&two, src + i / 8, 2);
    __m128i v = _mm_cvtsi32_si128(two);
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
    v = _mm_cmpeq_epi8(_mm_and_si128(v, bits), bits);
    _mm_storeu_si128((__m128i *)(dst + i), _mm_and_si128(v, value));
  }
  BitsToBytesTail(dst, src, i, count, on);
}

/* movemask puts the first byte in the lowest bit; the row wants it in the
 * highest, so each mask byte is read back through a bit-reversal table. */
struct Reversed {
  BYTE b[256];
  constexpr Reversed() : b() {
    for (int i = 0; i < 256; i++) {
      int r = 0;
      for (int k = 0; k < 8; k++)
        r |= (i >> k & 1) << (7 - k);
      b[i] = (BYTE)r;
    }
  }
};
constexpr Reversed reversed;

void BytesToBits(BYTE *__restrict dst, const BYTE *__restrict src, size_t count, BYTE threshold) {
  const __m128i flip = _mm_set1_epi8((char)0x80);
  const __m128i limit = _mm_set1_epi8((char)(threshold ^ 0x80));
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i v = _mm_xor_si128(_mm_loadu_si128((const __m128i *)(src + i)), flip);
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpgt_epi8(v, limit));
    dst[i / 8] = reversed.b[mask & 0xFF];
    dst[i / 8 + 1] = reversed.b[mask >> 8];
  }
  size_t rest = count - i;
  if (!rest)
    return;
  unsigned bits = 0;
  size_t b = 0;
  for (; b < rest; b++) {
    bits = (bits << 1) | (src[i + b] > threshold ? 1u : 0u);
    if (b % 8 == 7) {
      dst[(i + b) / 8] = (BYTE)bits;
      bits = 0;
    }
  }
  if (rest % 8)
    dst[(i + b) / 8] = (BYTE)(bits << (8 - rest % 8));
}

} // namespace

void KmRowVecSse2(KMROWVEC *vec) {
  vec->double8 = Double8;
  vec->halve8 = Halve8;
  vec->indexToRgb = IndexToRgb;
  vec->bitsToBytes = BitsToBytes;
  vec->bytesToBits = BytesToBits;
}

#endif
