/* The SSE2 kernels, which every x86-64 processor has: the 128-bit forward
 * transform and colour rows of xuvector.h, and the inverse transform on
 * four 32-bit lanes, whose signed 64-bit products SSE2 builds from
 * unsigned ones of the magnitudes. */
#include "xuvector.h"

#if defined(__x86_64__)

namespace {

/* ((int64) v x 2k + 2^14) >> 15, truncated to 32 bits: for v < 0 it is
 * -((|v| x 2k + 2^14 - 1) >> 15). k2 holds 2k in every lane. */
inline __m128i Product(__m128i v, __m128i k2) {
  const __m128i low = _mm_set1_epi64x(0xFFFFFFFF);
  __m128i s = _mm_srai_epi32(v, 31), a = _mm_sub_epi32(_mm_xor_si128(v, s), s);
  __m128i bias = _mm_add_epi32(_mm_set1_epi32(16384), s);
  __m128i even = _mm_srli_epi64(_mm_add_epi64(_mm_mul_epu32(a, k2), _mm_and_si128(bias, low)), 15);
  __m128i odd = _mm_srli_epi64(_mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), k2), _mm_srli_epi64(bias, 32)), 15);
  __m128i m = _mm_or_si128(_mm_and_si128(even, low), _mm_slli_epi64(odd, 32));
  return _mm_sub_epi32(_mm_xor_si128(m, s), s);
}

/* The 8-point inverse pass down the lanes of x[0..7]. */
inline void Inverse8(__m128i *x) {
  const __m128i c30274 = _mm_set1_epi32(2 * 30274), c23170 = _mm_set1_epi32(2 * 23170),
                c12540 = _mm_set1_epi32(2 * 12540);
  __m128i a0 = _mm_add_epi32(x[0], x[4]), a4 = _mm_sub_epi32(x[0], x[4]);
  __m128i a1 = _mm_add_epi32(x[1], x[7]), a2 = _mm_add_epi32(x[2], x[6]), a3 = _mm_add_epi32(x[3], x[5]);
  __m128i b7 = Product(_mm_sub_epi32(x[1], x[7]), c30274), b6 = Product(_mm_sub_epi32(x[2], x[6]), c23170);
  __m128i b5 = Product(_mm_sub_epi32(x[3], x[5]), c12540);
  __m128i k0 = _mm_add_epi32(a0, a2), k3 = _mm_sub_epi32(a0, a2), t = _mm_sub_epi32(b6, a2);
  __m128i k1 = _mm_add_epi32(a4, t), k2 = _mm_sub_epi32(a4, t);
  __m128i u = _mm_sub_epi32(b5, a3), w = _mm_sub_epi32(b7, a1), o1 = _mm_add_epi32(w, u);
  __m128i o2 = Product(_mm_sub_epi32(w, u), c23170), m = _mm_add_epi32(a1, a3);
  __m128i o3 = Product(_mm_sub_epi32(a1, a3), c23170);
  __m128i e = _mm_sub_epi32(o2, m), f = _mm_sub_epi32(o3, o1);
  x[0] = _mm_add_epi32(k0, m);
  x[7] = _mm_sub_epi32(k0, m);
  x[3] = _mm_add_epi32(k3, e);
  x[4] = _mm_sub_epi32(k3, e);
  x[1] = _mm_add_epi32(k1, o1);
  x[6] = _mm_sub_epi32(k1, o1);
  x[2] = _mm_add_epi32(k2, f);
  x[5] = _mm_sub_epi32(k2, f);
}

inline void Transpose4(const __m128i *r, __m128i *c) {
  __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
  __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
  c[0] = _mm_unpacklo_epi64(t0, t1);
  c[1] = _mm_unpackhi_epi64(t0, t1);
  c[2] = _mm_unpacklo_epi64(t2, t3);
  c[3] = _mm_unpackhi_epi64(t2, t3);
}

/* Row i of the block is left[i] (columns 0..3) and right[i] (4..7). */
inline void Transpose8(__m128i *left, __m128i *right) {
  __m128i l[8], r[8];
  Transpose4(left, l);
  Transpose4(right, l + 4);
  Transpose4(left + 4, r);
  Transpose4(right + 4, r + 4);
  for (int i = 0; i < 8; i++) {
    left[i] = l[i];
    right[i] = r[i];
  }
}

/* Columns, then rows; the 16-bit packing and three saturating doublings
 * give 32767 above 4095, -32768 below -4096 and 8x between. */
void InverseBlockSse2(int32_t *coef, bool dcOnly, int16_t *out) {
  if (dcOnly) {
    XuInverseBlockScalar(coef, true, out);
    return;
  }
  __m128i left[8], right[8];
  for (int i = 0; i < 8; i++) {
    left[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + 8 * i));
    right[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + 8 * i + 4));
  }
  Inverse8(left);
  Inverse8(right);
  Transpose8(left, right);
  Inverse8(left);
  Inverse8(right);
  Transpose8(left, right);
  for (int i = 0; i < 8; i++) {
    __m128i v = _mm_packs_epi32(left[i], right[i]);
    v = _mm_adds_epi16(v, v);
    v = _mm_adds_epi16(v, v);
    v = _mm_adds_epi16(v, v);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * i), v);
  }
}

} // namespace

const XuKernels kXuSse2 = {ForwardBlock128, InverseBlockSse2, EncodeRow, DecodeRow};

#endif
