/* Colour conversion and sampling: one MCU between the caller's pixel rows
 * and the component blocks. Encoding converts B, G, R to Y, Cb, Cr through
 * per-byte contribution tables, averages chrominance where the layout
 * subsamples and level-shifts to samples at scale 128; decoding repeats
 * chrominance over the pixels it covers and clamps to 0..255. */
#include "xustate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

/* Contributions of a byte value to Y (scale 128), Cb and Cr (scale 64),
 * by byte position: 0 blue, 1 green, 2 red. */
static int16_t gEnc[3][256][3];
/* By the top 10 bits of a chrominance sample: Cb to blue and green, Cr to
 * green and red, at scale 128 with the rounding half of the final shift. */
static int32_t gCbB[1024], gCbG[1024], gCrG[1024], gCrR[1024];
int32_t gEncK[3][3];
bool gEncExact;

void XuColourInit(void) {
  static bool done;
  if (done)
    return;
  static const double kY[3] = {0.114, 0.587, 0.299};
  static const double kCb[3] = {0.5, -0.331264, -0.168736};
  static const double kCr[3] = {-0.081312, -0.418688, 0.5};
  for (int c = 0; c < 3; c++)
    for (int v = 0; v < 256; v++) {
      double d = v - 128;
      gEnc[c][v][0] = (int16_t)std::lround(kY[c] * d * 128);
      gEnc[c][v][1] = (int16_t)std::lround(kCb[c] * d * 64);
      gEnc[c][v][2] = (int16_t)std::lround(kCr[c] * d * 64);
    }
  /* the vector rows compute each contribution as ((v - 128) x K + 2^15)
   * >> 16; they serve only if that reproduces every table entry */
  static const double *const kK[3] = {kY, kCb, kCr};
  gEncExact = true;
  for (int o = 0; o < 3; o++)
    for (int c = 0; c < 3; c++) {
      gEncK[o][c] = (int32_t)std::lround(kK[o][c] * (o ? 64 : 128) * 65536.0);
      for (int v = 0; v < 256; v++)
        if ((((v - 128) * gEncK[o][c] + 32768) >> 16) != gEnc[c][v][o])
          gEncExact = false;
    }
  for (int i = 0; i < 1024; i++) {
    double d = (i < 512 ? i : i - 1024) / 4.0;
    gCbB[i] = 64 + (int32_t)std::lround(1.770 * d * 128);
    gCbG[i] = 64 - (int32_t)std::lround(0.3437 * d * 128);
    gCrG[i] = -(int32_t)std::lround(0.7143 * d * 128);
    gCrR[i] = 64 + (int32_t)std::lround(1.402 * d * 128);
  }
  done = true;
}

/* ---- encoding ---- */

template <int BPP> static inline void ReadBgr(const BYTE *p, int &b, int &g, int &r) {
  if constexpr (BPP == 2) {
    unsigned w = p[0] | (unsigned)p[1] << 8;
    b = (w & 31) << 3;
    g = ((w >> 5) & 31) << 3;
    r = ((w >> 10) & 31) << 3;
  } else {
    b = p[0];
    g = p[1];
    r = p[2];
  }
}

/* Pixel (x, y) of the MCU; edges repeat the last visible column and row. */
template <int BPP, bool FULL>
static inline const BYTE *Pixel(LPBYTE FAR *rows, int x, int y, int w, int r) {
  if (FULL)
    return rows[y] + x * BPP;
  return rows[y < r ? y : r - 1] + (x < w ? x : w - 1) * BPP;
}

/* Chrominance sums of MCU row y into the blocks, as the scalar path
 * combines them. */
template <int H, int V> static void StoreChroma(int y, const int16_t *sumCb, const int16_t *sumCr) {
  int16_t *cb = gXu.block[H * V] + (y / V) * 8, *cr = gXu.block[H * V + 1] + (y / V) * 8;
  for (int j = 0; j < 8; j++) {
    if (H == 1) {
      cb[j] = (int16_t)(sumCb[j] << 1);
      cr[j] = (int16_t)(sumCr[j] << 1);
    } else if (V == 1) {
      cb[j] = sumCb[j];
      cr[j] = sumCr[j];
    } else if ((y & 1) == 0) {
      cb[j] = (int16_t)(sumCb[j] >> 1);
      cr[j] = (int16_t)(sumCr[j] >> 1);
    } else {
      cb[j] = (int16_t)(cb[j] + (sumCb[j] >> 1));
      cr[j] = (int16_t)(cr[j] + (sumCr[j] >> 1));
    }
  }
}

template <int BPP, int H, int V, bool FULL> static void EncodeYcc(LPBYTE FAR *rows, int w, int r) {
  int16_t *cb = gXu.block[H * V], *cr = gXu.block[H * V + 1];
  if (FULL && gXuKernels.encodeRow && gEncExact) {
    alignas(16) int16_t sumCb[8], sumCr[8];
    for (int y = 0; y < 8 * V; y++) {
      gXuKernels.encodeRow(rows[y], BPP, H, gXu.block[(y >> 3) * H] + (y & 7) * 8, sumCb, sumCr);
      StoreChroma<H, V>(y, sumCb, sumCr);
    }
    return;
  }
  for (int y = 0; y < 8 * V; y++) {
    int16_t *ys = gXu.block[(y >> 3) * H] + (y & 7) * 8;
    for (int x = 0; x < 8 * H; x += H) {
      int sumCb = 0, sumCr = 0;
      for (int i = 0; i < H; i++) {
        int b, g, rr;
        ReadBgr<BPP>(Pixel<BPP, FULL>(rows, x + i, y, w, r), b, g, rr);
        const int16_t *eb = gEnc[0][b], *eg = gEnc[1][g], *er = gEnc[2][rr];
        int xi = x + i;
        ys[(xi >> 3) * 64 + (xi & 7)] = (int16_t)(eb[0] + eg[0] + er[0]);
        sumCb += eb[1] + eg[1] + er[1];
        sumCr += eb[2] + eg[2] + er[2];
      }
      int pos = (y / V) * 8 + x / H;
      if (H == 1) {
        cb[pos] = (int16_t)(sumCb << 1);
        cr[pos] = (int16_t)(sumCr << 1);
      } else if (V == 1) {
        cb[pos] = (int16_t)sumCb;
        cr[pos] = (int16_t)sumCr;
      } else if ((y & 1) == 0) {
        cb[pos] = (int16_t)(sumCb >> 1);
        cr[pos] = (int16_t)(sumCr >> 1);
      } else {
        cb[pos] = (int16_t)(cb[pos] + (sumCb >> 1));
        cr[pos] = (int16_t)(cr[pos] + (sumCr >> 1));
      }
    }
  }
}

template <bool FULL> static void EncodeGray(LPBYTE FAR *rows, int w, int r) {
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      gXu.block[0][y * 8 + x] = (int16_t)((*Pixel<1, FULL>(rows, x, y, w, r) - 128) << 7);
}

template <int H, bool FULL> static void EncodeCmyk(LPBYTE FAR *rows, int w, int r) {
  if (H == 1) {
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        const BYTE *p = Pixel<4, FULL>(rows, x, y, w, r);
        for (int c = 0; c < 4; c++)
          gXu.block[c][y * 8 + x] = (int16_t)((p[c] - 128) << 7);
      }
    return;
  }
  /* C and K at 2 x 2 (blocks 0..3 and 6..9), M and Y averaged (4, 5) */
  std::memset(gXu.block[4], 0, 2 * 64 * sizeof(int16_t));
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const BYTE *p = Pixel<4, FULL>(rows, x, y, w, r);
      int in = (y & 7) * 8 + (x & 7), blk = (y >> 3) * 2 + (x >> 3), half = (y >> 1) * 8 + (x >> 1);
      gXu.block[blk][in] = (int16_t)((p[0] - 128) << 7);
      gXu.block[6 + blk][in] = (int16_t)((p[3] - 128) << 7);
      gXu.block[4][half] = (int16_t)(gXu.block[4][half] + ((p[1] - 128) << 5));
      gXu.block[5][half] = (int16_t)(gXu.block[5][half] + ((p[2] - 128) << 5));
    }
}

template <bool FULL> static void EncodeAny(LPBYTE FAR *rows, int w, int r) {
  switch (gXu.sampling) {
  case XU_GRAY: EncodeGray<FULL>(rows, w, r); return;
  case XU_CMYK11: EncodeCmyk<1, FULL>(rows, w, r); return;
  case XU_CMYK22: EncodeCmyk<2, FULL>(rows, w, r); return;
  default: break;
  }
#define LV_YCC(bpp)                                                                                                   \
  switch (gXu.sampling) {                                                                                             \
  case XU_YCC21: EncodeYcc<bpp, 2, 1, FULL>(rows, w, r); return;                                                      \
  case XU_YCC22: EncodeYcc<bpp, 2, 2, FULL>(rows, w, r); return;                                                      \
  default: EncodeYcc<bpp, 1, 1, FULL>(rows, w, r); return;                                                            \
  }
  switch (gXu.bytesPerPixel) {
  case 2: LV_YCC(2)
  case 3: LV_YCC(3)
  default: LV_YCC(4)
  }
#undef LV_YCC
}

void XuEncodeMcu(LPBYTE FAR *rows, int w, int r) {
  if (w <= 0 || r <= 0) {
    std::memset(gXu.block, 0, sizeof(int16_t) * 64 * gXu.blocks);
    return;
  }
  if (w >= gXu.mcuW && r >= gXu.mcuH)
    EncodeAny<true>(rows, w, r);
  else
    EncodeAny<false>(rows, w, r);
}

/* ---- decoding ---- */

/* t at scale 256 to a byte, rounded. */
static inline BYTE Level(int t) {
  int v = (t + 32768 + 128) >> 8;
  return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
}

static inline BYTE Clamp7(int v) { return (BYTE)(v < 0 ? 0 : v > 32767 ? 255 : v >> 7); }

template <int BPP> static inline void WriteBgr(BYTE *p, int b, int g, int r) {
  if constexpr (BPP == 2) {
    unsigned w = (unsigned)(b >> 3) | (unsigned)(g >> 3) << 5 | (unsigned)(r >> 3) << 10;
    p[0] = (BYTE)w;
    p[1] = (BYTE)(w >> 8);
  } else {
    p[0] = (BYTE)b;
    p[1] = (BYTE)g;
    p[2] = (BYTE)r;
  }
}

template <int BPP, int H, int V> static void DecodeYcc(LPBYTE FAR *rows, int x0, int y0, int x1, int y1) {
  const int16_t *cb = gXu.block[H * V], *cr = gXu.block[H * V + 1];
  if (x0 == 0 && x1 == 8 * H - 1 && gXuKernels.decodeRow) {
    /* the terms of each chrominance row, once for the V rows it covers */
    alignas(16) int16_t terms[24];
    int termsRow = -1;
    for (int y = y0; y <= y1; y++) {
      if (y / V != termsRow) {
        termsRow = y / V;
        for (int j = 0; j < 8; j++) {
          unsigned ib = (uint16_t)cb[termsRow * 8 + j] >> 6, ir = (uint16_t)cr[termsRow * 8 + j] >> 6;
          terms[j] = (int16_t)gCbB[ib];
          terms[8 + j] = (int16_t)(gCbG[ib] + gCrG[ir]);
          terms[16 + j] = (int16_t)gCrR[ir];
        }
      }
      gXuKernels.decodeRow(gXu.block[(y >> 3) * H] + (y & 7) * 8, terms, H, BPP, rows[y - y0]);
    }
    return;
  }
  for (int y = y0; y <= y1; y++) {
    BYTE *out = rows[y - y0];
    const int16_t *ys = gXu.block[(y >> 3) * H] + (y & 7) * 8;
    const int16_t *cbRow = cb + (y / V) * 8, *crRow = cr + (y / V) * 8;
    for (int x = x0; x <= x1; x++) {
      int yv = (ys[(x >> 3) * 64 + (x & 7)] >> 1) + 16384;
      unsigned ib = (uint16_t)cbRow[x / H] >> 6, ir = (uint16_t)crRow[x / H] >> 6;
      WriteBgr<BPP>(out + (x - x0) * BPP, Clamp7(yv + gCbB[ib]), Clamp7(yv + gCbG[ib] + gCrG[ir]), Clamp7(yv + gCrR[ir]));
    }
  }
}

static void DecodeGray(LPBYTE FAR *rows, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; y++) {
    BYTE *out = rows[y - y0];
    const int16_t *s = gXu.block[0] + y * 8;
    for (int x = x0; x <= x1; x++)
      out[x - x0] = Level(s[x]);
  }
}

/* Y, Cb, Cr samples (scale 256) of a YCCK pixel to its C, M, Y: they code
 * the inverted C, M, Y as red, green and blue. */
static inline void YccToCmy(BYTE *p, int ys, int cbs, int crs) {
  int yv = (ys >> 1) + 16384;
  unsigned ib = (uint16_t)cbs >> 6, ir = (uint16_t)crs >> 6;
  p[0] = (BYTE)(255 - Clamp7(yv + gCrR[ir]));
  p[1] = (BYTE)(255 - Clamp7(yv + gCbG[ib] + gCrG[ir]));
  p[2] = (BYTE)(255 - Clamp7(yv + gCbB[ib]));
}

template <int H, bool YCCK> static void DecodeCmyk(LPBYTE FAR *rows, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; y++) {
    BYTE *out = rows[y - y0];
    for (int x = x0; x <= x1; x++) {
      BYTE *p = out + (x - x0) * 4;
      int in = y * 8 + x, blk = 0, half = in;
      if (H == 2)
        in = (y & 7) * 8 + (x & 7), blk = (y >> 3) * 2 + (x >> 3), half = (y >> 1) * 8 + (x >> 1);
      const int16_t *c0 = gXu.block[blk], *c1 = gXu.block[H == 1 ? 1 : 4], *c2 = gXu.block[H == 1 ? 2 : 5];
      const int16_t *c3 = gXu.block[H == 1 ? 3 : 6 + blk];
      if constexpr (YCCK) {
        YccToCmy(p, c0[in], c1[half], c2[half]);
      } else {
        p[0] = Level(c0[in]);
        p[1] = Level(c1[half]);
        p[2] = Level(c2[half]);
      }
      p[3] = Level(c3[in]);
    }
  }
}

void XuDecodeMcu(LPBYTE FAR *rows, int x0, int y0, int x1, int y1) {
  switch (gXu.sampling) {
  case XU_GRAY: DecodeGray(rows, x0, y0, x1, y1); return;
  case XU_CMYK11: (gXu.ycck ? DecodeCmyk<1, true> : DecodeCmyk<1, false>)(rows, x0, y0, x1, y1); return;
  case XU_CMYK22: (gXu.ycck ? DecodeCmyk<2, true> : DecodeCmyk<2, false>)(rows, x0, y0, x1, y1); return;
  default: break;
  }
#define LV_YCC(bpp)                                                                                                   \
  switch (gXu.sampling) {                                                                                             \
  case XU_YCC21: DecodeYcc<bpp, 2, 1>(rows, x0, y0, x1, y1); return;                                                  \
  case XU_YCC22: DecodeYcc<bpp, 2, 2>(rows, x0, y0, x1, y1); return;                                                  \
  default: DecodeYcc<bpp, 1, 1>(rows, x0, y0, x1, y1); return;                                                        \
  }
  switch (gXu.bytesPerPixel) {
  case 2: LV_YCC(2)
  case 3: LV_YCC(3)
  default: LV_YCC(4)
  }
#undef LV_YCC
}
