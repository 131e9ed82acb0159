/* The 128-bit kernels: the forward transform and quantisation in 16-bit
 * lanes, and the Y, Cb, Cr colour rows. Each file that includes this one
 * builds its own copy for its instruction set (xusse2.cpp, xuavx2.cpp);
 * with SSSE3 the rounding multiply and the packing and unpacking of
 * 3-byte pixels use its instructions. Every step computes exactly what the scalar routine does:
 * the halving sums and differences are exact floors, the products are
 * rounded at the same bit. */
#pragma once

#if defined(__x86_64__)

#include "xustate.h"

#include <cstring>
#include <immintrin.h>

namespace {

/* ---- forward transform ---- */

/* floor((a + b) / 2) and floor((a - b) / 2), without overflow */
inline __m128i HalfSum(__m128i a, __m128i b) {
  return _mm_add_epi16(_mm_and_si128(a, b), _mm_srai_epi16(_mm_xor_si128(a, b), 1));
}

inline __m128i HalfDiff(__m128i a, __m128i b) {
  __m128i nb = _mm_xor_si128(b, _mm_set1_epi16(-1));
  return _mm_sub_epi16(_mm_or_si128(a, nb), _mm_srai_epi16(_mm_xor_si128(a, nb), 1));
}

/* (v x k + 2^14) >> 15 */
inline __m128i MulRound15(__m128i v, __m128i k) {
#if defined(__SSSE3__)
  return _mm_mulhrs_epi16(v, k);
#else
  __m128i hi = _mm_mulhi_epi16(v, k), lo = _mm_mullo_epi16(v, k);
  __m128i carry = _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(lo, 14), _mm_set1_epi16(1)), 1);
  return _mm_add_epi16(_mm_slli_epi16(hi, 1), carry);
#endif
}

inline void Transpose16(__m128i *r) {
  __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

/* The 8-point forward pass down the lanes of x[0..7]; every value stays
 * a 16-bit one, as in the scalar pass. */
inline void Forward8(__m128i *x) {
  const __m128i c23170 = _mm_set1_epi16(23170), c12540 = _mm_set1_epi16(12540), c30274 = _mm_set1_epi16(30274);
  __m128i d0 = HalfSum(x[0], x[7]), d7 = HalfDiff(x[0], x[7]), d1 = HalfSum(x[1], x[6]), d6 = HalfDiff(x[1], x[6]);
  __m128i d2 = HalfSum(x[2], x[5]), d5 = HalfDiff(x[2], x[5]), d3 = HalfSum(x[3], x[4]), d4 = HalfDiff(x[3], x[4]);
  __m128i k0 = HalfSum(d0, d3), k3 = HalfDiff(d0, d3), k1 = HalfSum(d1, d2), k2 = HalfDiff(d1, d2);
  __m128i z = MulRound15(k2, c23170), w = HalfDiff(k3, k2);
  x[0] = HalfSum(k0, k1);
  x[4] = HalfDiff(k0, k1);
  x[2] = HalfSum(w, z);
  x[6] = HalfDiff(w, z);
  __m128i m = HalfDiff(d7, d4), t = HalfDiff(d6, d5), p = MulRound15(d5, c23170), r = MulRound15(d4, c23170);
  __m128i o1 = HalfDiff(m, p), o2 = HalfSum(m, p), o3 = HalfDiff(t, r), o4 = HalfSum(t, r);
  z = MulRound15(o3, c12540);
  w = HalfDiff(o1, o3);
  x[3] = HalfSum(w, z);
  x[5] = HalfDiff(w, z);
  z = MulRound15(o4, c30274);
  w = HalfDiff(o2, o4);
  x[1] = HalfSum(w, z);
  x[7] = HalfDiff(w, z);
}

/* Rows, then columns; each value v quantised as the low 16 bits of
 * (2 v m + 2^14) >> 15 = (v m + 2^13) >> 14, from the halves of v m. */
void ForwardBlock128(const int16_t *samples, const XuQuantEnc *q, int16_t *out) {
  __m128i x[8];
  for (int i = 0; i < 8; i++)
    x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(samples + 8 * i));
  Transpose16(x);
  Forward8(x);
  Transpose16(x);
  Forward8(x);
  const __m128i one = _mm_set1_epi16(1);
  for (int i = 0; i < 8; i++) {
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q->multiplier + 8 * i));
    __m128i hi = _mm_mulhi_epi16(x[i], m), lo = _mm_mullo_epi16(x[i], m);
    __m128i carry = _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(lo, 13), one), 1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * i), _mm_add_epi16(_mm_slli_epi16(hi, 2), carry));
  }
}

/* ---- encoding colour row ---- */

/* ((v - 128) x K + 2^15) >> 16 for pairs (d << 8, d), d = v - 128, as one
 * multiply-add by (K >> 8, K & 255). */
inline __m128i PairFactor(int32_t k) {
  return _mm_set1_epi32((int32_t)((uint32_t)(k & 255) << 16 | (uint16_t)(k >> 8)));
}

inline __m128i Contribution(__m128i pairs, __m128i factor) {
  return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, factor), _mm_set1_epi32(32768)), 16);
}

#if defined(__SSSE3__)
/* Byte shuffles that pick channel c of 8 three-byte pixels out of the
 * first (k = 0) and second 16 bytes. */
struct Picks {
  signed char m[3][2][16];
};

constexpr Picks MakePicks() {
  Picks p{};
  for (int c = 0; c < 3; c++)
    for (int k = 0; k < 2; k++)
      for (int i = 0; i < 16; i++) {
        int at = 3 * i + c - 16 * k;
        p.m[c][k][i] = (signed char)(i < 8 && at >= 0 && at < 16 ? at : -128);
      }
  return p;
}

constexpr Picks kPicks = MakePicks();
#endif

/* Blue, green and red less 128 of pixels 8 h .. 8 h + 7 as 16-bit lanes. */
template <int BPP> inline void LoadBgr8(const BYTE *pixels, int half, __m128i *d) {
  const BYTE *p = pixels + 8 * BPP * half;
  const __m128i bias = _mm_set1_epi16(128);
  if constexpr (BPP == 2) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), five = _mm_set1_epi16(31 << 3);
    d[0] = _mm_and_si128(_mm_slli_epi16(w, 3), five);
    d[1] = _mm_and_si128(_mm_srli_epi16(w, 2), five);
    d[2] = _mm_and_si128(_mm_srli_epi16(w, 7), five);
  } else if constexpr (BPP == 4) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), low = _mm_set1_epi32(255);
    for (int c = 0; c < 3; c++)
      d[c] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8 * c), low), _mm_and_si128(_mm_srli_epi32(b, 8 * c), low));
  } else {
#if defined(__SSSE3__)
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 16));
    for (int c = 0; c < 3; c++) {
      __m128i v = _mm_or_si128(_mm_shuffle_epi8(a, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kPicks.m[c][0]))),
                               _mm_shuffle_epi8(b, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kPicks.m[c][1]))));
      d[c] = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    }
#else
    alignas(16) int16_t v[3][8];
    for (int x = 0; x < 8; x++)
      for (int c = 0; c < 3; c++)
        v[c][x] = p[3 * x + c];
    for (int c = 0; c < 3; c++)
      d[c] = _mm_load_si128(reinterpret_cast<const __m128i *>(v[c]));
#endif
  }
  for (int c = 0; c < 3; c++)
    d[c] = _mm_sub_epi16(d[c], bias);
}

template <int BPP> void EncodeRow128(const BYTE *pixels, int h, int16_t *y, int16_t *cbSum, int16_t *crSum) {
  __m128i factor[3][3];
  for (int o = 0; o < 3; o++)
    for (int c = 0; c < 3; c++)
      factor[o][c] = PairFactor(gEncK[o][c]);
  __m128i chroma[2][2];
  for (int half = 0; half < h; half++) {
    __m128i pairs[3][2], d[3];
    LoadBgr8<BPP>(pixels, half, d);
    for (int c = 0; c < 3; c++) {
      __m128i v = d[c], s = _mm_slli_epi16(v, 8);
      pairs[c][0] = _mm_unpacklo_epi16(s, v);
      pairs[c][1] = _mm_unpackhi_epi16(s, v);
    }
    __m128i sum[3];
    for (int o = 0; o < 3; o++) {
      __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
      for (int c = 0; c < 3; c++) {
        lo = _mm_add_epi32(lo, Contribution(pairs[c][0], factor[o][c]));
        hi = _mm_add_epi32(hi, Contribution(pairs[c][1], factor[o][c]));
      }
      sum[o] = _mm_packs_epi32(lo, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(y + 64 * half), sum[0]);
    chroma[half][0] = sum[1];
    chroma[half][1] = sum[2];
  }
  if (h == 1) {
    _mm_store_si128(reinterpret_cast<__m128i *>(cbSum), chroma[0][0]);
    _mm_store_si128(reinterpret_cast<__m128i *>(crSum), chroma[0][1]);
    return;
  }
  const __m128i one = _mm_set1_epi16(1);
  _mm_store_si128(reinterpret_cast<__m128i *>(cbSum),
                  _mm_packs_epi32(_mm_madd_epi16(chroma[0][0], one), _mm_madd_epi16(chroma[1][0], one)));
  _mm_store_si128(reinterpret_cast<__m128i *>(crSum),
                  _mm_packs_epi32(_mm_madd_epi16(chroma[0][1], one), _mm_madd_epi16(chroma[1][1], one)));
}

void EncodeRow(const BYTE *pixels, int bpp, int h, int16_t *y, int16_t *cbSum, int16_t *crSum) {
  switch (bpp) {
  case 2: EncodeRow128<2>(pixels, h, y, cbSum, crSum); return;
  case 3: EncodeRow128<3>(pixels, h, y, cbSum, crSum); return;
  default: EncodeRow128<4>(pixels, h, y, cbSum, crSum); return;
  }
}

/* ---- decoding colour row ---- */

/* 8 pixels from blue, green and red at scale 128 (clamped by the caller's
 * saturation and here): 5-5-5 words, B G R bytes, or B G R and the
 * fourth byte kept. */
template <int BPP> inline void Store8(BYTE *out, __m128i b, __m128i g, __m128i r) {
  b = _mm_srai_epi16(b, 7);
  g = _mm_srai_epi16(g, 7);
  r = _mm_srai_epi16(r, 7);
  if constexpr (BPP == 2) {
    const __m128i zero = _mm_setzero_si128();
    b = _mm_srli_epi16(_mm_max_epi16(b, zero), 3);
    g = _mm_srli_epi16(_mm_max_epi16(g, zero), 3);
    r = _mm_srli_epi16(_mm_max_epi16(r, zero), 3);
    __m128i w = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi16(g, 5), _mm_slli_epi16(r, 10)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), w);
    return;
  } else {
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_setzero_si128());
    __m128i p0 = _mm_unpacklo_epi16(bg, r0), p1 = _mm_unpackhi_epi16(bg, r0);
    if constexpr (BPP == 4) {
      const __m128i keep = _mm_set1_epi32((int32_t)0xFF000000u);
      __m128i *o = reinterpret_cast<__m128i *>(out);
      _mm_storeu_si128(o, _mm_or_si128(p0, _mm_and_si128(_mm_loadu_si128(o), keep)));
      _mm_storeu_si128(o + 1, _mm_or_si128(p1, _mm_and_si128(_mm_loadu_si128(o + 1), keep)));
    } else {
#if defined(__SSSE3__)
      const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
      p0 = _mm_shuffle_epi8(p0, pack);
      p1 = _mm_shuffle_epi8(p1, pack);
      _mm_storel_epi64(reinterpret_cast<__m128i *>(out), p0);
      uint32_t tail = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(p0, 8));
      std::memcpy(out + 8, &tail, 4);
      _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 12), p1);
      tail = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(p1, 8));
      std::memcpy(out + 20, &tail, 4);
#else
      alignas(16) BYTE px[32];
      _mm_store_si128(reinterpret_cast<__m128i *>(px), p0);
      _mm_store_si128(reinterpret_cast<__m128i *>(px + 16), p1);
      for (int i = 0; i < 8; i++)
        std::memcpy(out + 3 * i, px + 4 * i, 3);
#endif
    }
  }
}

/* Y added to the chrominance terms, eight pixels at a time. */
template <int BPP> void DecodeRow128(const int16_t *y, const int16_t *terms, int h, BYTE *out) {
  __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i *>(terms));
  __m128i vg = _mm_load_si128(reinterpret_cast<const __m128i *>(terms + 8));
  __m128i vr = _mm_load_si128(reinterpret_cast<const __m128i *>(terms + 16));
  const __m128i bias = _mm_set1_epi16(16384);
  for (int half = 0; half < h; half++) {
    __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + 64 * half));
    yv = _mm_add_epi16(_mm_srai_epi16(yv, 1), bias);
    __m128i cB = vb, cG = vg, cR = vr;
    if (h == 2 && half == 0) {
      cB = _mm_unpacklo_epi16(vb, vb);
      cG = _mm_unpacklo_epi16(vg, vg);
      cR = _mm_unpacklo_epi16(vr, vr);
    } else if (h == 2) {
      cB = _mm_unpackhi_epi16(vb, vb);
      cG = _mm_unpackhi_epi16(vg, vg);
      cR = _mm_unpackhi_epi16(vr, vr);
    }
    Store8<BPP>(out + 8 * BPP * half, _mm_adds_epi16(yv, cB), _mm_adds_epi16(yv, cG), _mm_adds_epi16(yv, cR));
  }
}

void DecodeRow(const int16_t *y, const int16_t *terms, int h, int bpp, BYTE *out) {
  switch (bpp) {
  case 2: DecodeRow128<2>(y, terms, h, out); return;
  case 3: DecodeRow128<3>(y, terms, h, out); return;
  default: DecodeRow128<4>(y, terms, h, out); return;
  }
}

} // namespace

#endif
