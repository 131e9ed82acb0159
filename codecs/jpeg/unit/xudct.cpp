/* DCT and quantisation: a fixed-point separable transform of the
 * Arai-Agui-Nakajima kind whose per-coefficient scale factors are folded
 * into the quantisation (compression) and dequantisation (decompression)
 * tables. The tables are built in floating point once per distinct table;
 * the per-block path uses integers only. */
#include "xustate.h"

#include <cmath>
#include <cstdint>

const BYTE kXuZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

static const double kS[8] = {0.70710679, 0.98078528, 0.92387953, 0.83146961,
                             0.70710679, 0.55557024, 0.38268345, 0.19509034};
/* Power of two by which output k of the forward 1-D pass is scaled down. */
static const int kE[8] = {0, 2, 1, 2, 0, 2, 1, 2};

/* n(q): 2^n(q) x q lies in 128..255 for q = 1..127. */
static int Normalise(int q) {
  if (q == 0)
    return 7;
  int n = 0;
  while ((q << n) < 128)
    n++;
  return n;
}

void XuBuildQuantEnc(const BYTE *zigzagTable, XuQuantEnc *form) {
  for (int k = 0; k < 64; k++) {
    int pos = kXuZigzag[k], u = pos >> 3, v = pos & 7, q = zigzagTable[k];
    double hv = std::ldexp(1.0, kE[u] + kE[v] - 4) * kS[u] * kS[v] * 32768.0 / q + 0.5;
    long h = hv > 32767 ? 32767 : (long)hv;
    form->multiplier[pos] = (int16_t)h;
  }
}

void XuBuildQuantDec(const BYTE *zigzagTable, XuQuantDec *form) {
  for (int k = 0; k < 64; k++) {
    int pos = kXuZigzag[k], u = pos >> 3, v = pos & 7, q = zigzagTable[k];
    int n = Normalise(q);
    double m = std::ldexp(1.0, n) * q * 128.0 * kS[u] * kS[v] + 0.5;
    form->multiplier[pos] = (int16_t)(m > 32767 ? 32767 : (long)m);
    form->shift[pos] = (int16_t)(11 - n);
  }
}

/* R(v, K) = (v x K + 2^14) >> 15 */
static inline int R(int v, int k) { return (v * k + 16384) >> 15; }

/* The 8-point forward pass on all eight columns of ws at once (the loop
 * over columns vectorises); every stage halves so that the values stay
 * within 16 bits. */
static void ForwardColumns(int *ws) {
  for (int c = 0; c < 8; c++) {
    int x0 = ws[c], x1 = ws[8 + c], x2 = ws[16 + c], x3 = ws[24 + c];
    int x4 = ws[32 + c], x5 = ws[40 + c], x6 = ws[48 + c], x7 = ws[56 + c];
    int d0 = (x0 + x7) >> 1, d7 = (x0 - x7) >> 1, d1 = (x1 + x6) >> 1, d6 = (x1 - x6) >> 1;
    int d2 = (x2 + x5) >> 1, d5 = (x2 - x5) >> 1, d3 = (x3 + x4) >> 1, d4 = (x3 - x4) >> 1;
    int k0 = (d0 + d3) >> 1, k3 = (d0 - d3) >> 1, k1 = (d1 + d2) >> 1, k2 = (d1 - d2) >> 1;
    int z = R(k2, 23170), w = (k3 - k2) >> 1;
    ws[c] = (k0 + k1) >> 1;
    ws[32 + c] = (k0 - k1) >> 1;
    ws[16 + c] = (w + z) >> 1;
    ws[48 + c] = (w - z) >> 1;
    int m = (d7 - d4) >> 1, t = (d6 - d5) >> 1, p = R(d5, 23170), r = R(d4, 23170);
    int o1 = (m - p) >> 1, o2 = (m + p) >> 1, o3 = (t - r) >> 1, o4 = (t + r) >> 1;
    z = R(o3, 12540);
    w = (o1 - o3) >> 1;
    ws[24 + c] = (w + z) >> 1;
    ws[40 + c] = (w - z) >> 1;
    z = R(o4, 30274);
    w = (o2 - o4) >> 1;
    ws[8 + c] = (w + z) >> 1;
    ws[56 + c] = (w - z) >> 1;
  }
}

static inline void Transpose(const int *in, int *out) {
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      out[c * 8 + r] = in[r * 8 + c];
}

void XuForwardBlockScalar(const int16_t *samples, const XuQuantEnc *q, int16_t *out) {
  alignas(32) int a[64], b[64];
  for (int i = 0; i < 64; i++)
    a[i] = samples[i];
  /* rows (as the columns of the transpose), then columns */
  Transpose(a, b);
  ForwardColumns(b);
  Transpose(b, a);
  ForwardColumns(a);
  /* the outputs doubled, then quantised by the reciprocal with halves
   * rounded up; a value below 16384 / multiplier rounds to 0 by itself,
   * so no threshold test is needed */
  for (int i = 0; i < 64; i++)
    out[i] = (int16_t)((a[i] * 2 * q->multiplier[i] + 16384) >> 15);
}

/* P(v, K) = (2v x K + 2^14) >> 15, from a 64-bit product. */
static inline int P(int v, int k) { return (int)(((int64_t)v * (2 * k) + 16384) >> 15); }

static inline void Inverse8(int32_t *x, int step) {
  int x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
  int x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
  int a0 = x0 + x4, a4 = x0 - x4, a1 = x1 + x7, a2 = x2 + x6, a3 = x3 + x5;
  int b7 = P(x1 - x7, 30274), b6 = P(x2 - x6, 23170), b5 = P(x3 - x5, 12540);
  int k0 = a0 + a2, k3 = a0 - a2, t = b6 - a2, k1 = a4 + t, k2 = a4 - t;
  int u = b5 - a3, w = b7 - a1, o1 = w + u, o2 = P(w - u, 23170), m = a1 + a3, o3 = P(a1 - a3, 23170);
  x[0] = k0 + m;
  x[7 * step] = k0 - m;
  x[3 * step] = k3 + (o2 - m);
  x[4 * step] = k3 - (o2 - m);
  x[1 * step] = k1 + o1;
  x[6 * step] = k1 - o1;
  x[2 * step] = k2 + (o3 - o1);
  x[5 * step] = k2 - (o3 - o1);
}

static inline int16_t Saturate(int x) { return x > 4095 ? 32767 : x < -4096 ? -32768 : (int16_t)(x * 8); }

void XuInverseBlockScalar(int32_t *coef, bool dcOnly, int16_t *out) {
  if (dcOnly) {
    int16_t v = Saturate(coef[0]);
    for (int i = 0; i < 64; i++)
      out[i] = v;
    return;
  }
  for (int col = 0; col < 8; col++)
    Inverse8(coef + col, 8);
  for (int row = 0; row < 8; row++)
    Inverse8(coef + 8 * row, 1);
  for (int i = 0; i < 64; i++)
    out[i] = Saturate(coef[i]);
}
