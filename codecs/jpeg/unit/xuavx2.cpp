/* The AVX2 kernels (this file is built for AVX2): the inverse transform
 * on eight 32-bit lanes with 64-bit products, and the 128-bit kernels of
 * xuvector.h with SSSE3's instructions. */
#include "xuvector.h"

#if defined(__x86_64__)

namespace {

/* ((int64) v x 2k + 2^14) >> 15, truncated to 32 bits as the scalar
 * routine does; k2 holds 2k in every lane. */
inline __m256i Product(__m256i v, __m256i k2) {
  const __m256i half = _mm256_set1_epi64x(16384);
  __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(v, k2), half), 15);
  __m256i odd = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(v, 32), k2), half), 15);
  return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

/* The 8-point inverse pass down the lanes of x[0..7]. */
inline void Inverse8(__m256i *x) {
  const __m256i c30274 = _mm256_set1_epi32(2 * 30274), c23170 = _mm256_set1_epi32(2 * 23170),
                c12540 = _mm256_set1_epi32(2 * 12540);
  __m256i a0 = _mm256_add_epi32(x[0], x[4]), a4 = _mm256_sub_epi32(x[0], x[4]);
  __m256i a1 = _mm256_add_epi32(x[1], x[7]), a2 = _mm256_add_epi32(x[2], x[6]), a3 = _mm256_add_epi32(x[3], x[5]);
  __m256i b7 = Product(_mm256_sub_epi32(x[1], x[7]), c30274), b6 = Product(_mm256_sub_epi32(x[2], x[6]), c23170);
  __m256i b5 = Product(_mm256_sub_epi32(x[3], x[5]), c12540);
  __m256i k0 = _mm256_add_epi32(a0, a2), k3 = _mm256_sub_epi32(a0, a2), t = _mm256_sub_epi32(b6, a2);
  __m256i k1 = _mm256_add_epi32(a4, t), k2 = _mm256_sub_epi32(a4, t);
  __m256i u = _mm256_sub_epi32(b5, a3), w = _mm256_sub_epi32(b7, a1), o1 = _mm256_add_epi32(w, u);
  __m256i o2 = Product(_mm256_sub_epi32(w, u), c23170), m = _mm256_add_epi32(a1, a3);
  __m256i o3 = Product(_mm256_sub_epi32(a1, a3), c23170);
  __m256i e = _mm256_sub_epi32(o2, m), f = _mm256_sub_epi32(o3, o1);
  x[0] = _mm256_add_epi32(k0, m);
  x[7] = _mm256_sub_epi32(k0, m);
  x[3] = _mm256_add_epi32(k3, e);
  x[4] = _mm256_sub_epi32(k3, e);
  x[1] = _mm256_add_epi32(k1, o1);
  x[6] = _mm256_sub_epi32(k1, o1);
  x[2] = _mm256_add_epi32(k2, f);
  x[5] = _mm256_sub_epi32(k2, f);
}

inline void Transpose32(__m256i *r) {
  __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

/* Columns, then rows; out of range saturates as in the scalar routine
 * (x > 4095 gives 32767, x < -4096 gives -32768, else 8x). */
void InverseBlockAvx2(int32_t *coef, bool dcOnly, int16_t *out) {
  if (dcOnly) {
    XuInverseBlockScalar(coef, true, out);
    return;
  }
  __m256i x[8];
  for (int i = 0; i < 8; i++)
    x[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(coef + 8 * i));
  Inverse8(x);
  Transpose32(x);
  Inverse8(x);
  Transpose32(x);
  const __m256i lo = _mm256_set1_epi32(-4096), hi = _mm256_set1_epi32(4096);
  for (int i = 0; i < 8; i += 2) {
    __m256i a = _mm256_slli_epi32(_mm256_min_epi32(_mm256_max_epi32(x[i], lo), hi), 3);
    __m256i b = _mm256_slli_epi32(_mm256_min_epi32(_mm256_max_epi32(x[i + 1], lo), hi), 3);
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * i), packed);
  }
}

} // namespace

const XuKernels kXuAvx2 = {ForwardBlock128, InverseBlockAvx2, EncodeRow, DecodeRow};

#endif
