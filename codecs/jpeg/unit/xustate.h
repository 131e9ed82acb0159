/* KF2XU's library-wide state and the interfaces between its files: the
 * frame of the current image, the derived sizes, the table cache, the
 * entropy coder's bit buffers and the MCU's blocks. */
#pragma once

#include "../jepapi.h"
#include "../jepunit.h"

#include <cstdint>

/* Pixel formats (bytes per pixel) and sampling layouts the unit knows. */
enum XuPixel { XU_RGB555 = 0, XU_BGR24 = 1, XU_BGR32 = 2, XU_GRAY8 = 3, XU_CMYK32 = 4 };
enum XuSampling { XU_YCC21 = 0, XU_YCC22 = 1, XU_YCC11 = 2, XU_GRAY = 3, XU_CMYK22 = 4, XU_CMYK11 = 5 };

/* Compression form of a quantisation table (natural order): the
 * reciprocal multipliers. */
struct XuQuantEnc {
  int16_t multiplier[64];
};
/* Decompression form (natural order). */
struct XuQuantDec {
  int16_t multiplier[64];
  int16_t shift[64];
};
/* Encoding form of a Huffman table: code length (0 = absent) and code by
 * symbol. */
struct XuHuffEnc {
  BYTE length[256];
  WORD code[256];
};
/* Decoding form: a first level of 2^bits entries indexed by the next bits
 * of the stream, then second-level tables of 2^(16 - bits) entries for the
 * prefixes of longer codes. Entry: (length << 8) | symbol, or 0x8000 |
 * second-level table number. */
struct XuHuffDec {
  int bits;
  WORD *entries;
};

struct XuCacheSlot {
  BYTE *copy;        /* private copy of the source table; null = free */
  WORD size;
  void *encForm;     /* XuQuantEnc or XuHuffEnc */
  void *decForm;     /* XuQuantDec or WORD entries of XuHuffDec */
};

/* Entropy coder output: whole bytes go straight into the buffer that
 * XUJEPPUTCOMPRESSED hands out. */
struct XuOut {
  BYTE *start, *p, *end;
  uint64_t acc;      /* pending bits, right-aligned */
  int bits;          /* number of pending bits */
  short status;      /* first failure of a buffer hand-over */
};

/* Entropy decoder input: 64-bit window, valid bits at the top. */
struct XuIn {
  const BYTE *p, *end;
  uint64_t acc;
  int bits;
  bool marker;       /* a marker was reached: zero bits follow */
  bool last;         /* the buffering reported the tile's last piece */
  BYTE markerCode;
  short status;
};

struct XuUnit {
  XuFrame frame;
  WORD pixelKey[8], samplingKey[8];
  int pixel, sampling;          /* XuPixel, XuSampling */
  bool ycck;                    /* decoding: CMYK pixels from Y, Cb, Cr and K */
  int bytesPerPixel, components, mcuW, mcuH;
  int blocksPer[4];             /* H x V of each component */
  int h[4], v[4];
  int blocks;                   /* per MCU */
  int compress;                 /* direction of the current image */
  int quantSlot[4], dcSlot[4], acSlot[4];
  XuCacheSlot cache[3][4];
  int prediction[4];
  int restartLeft, restartNumber;
  int chunksLeft;
  long mcusLeftInTile;
  XuOut out;
  XuIn in;
  alignas(16) int16_t block[10][64];
};

extern XuUnit gXu;

/* Instruction-set levels of the per-block and per-row kernels. Each
 * vector kernel gives exactly the scalar reference's results. */
enum XuLevel { XU_LEVEL_SCALAR = 0, XU_LEVEL_SSE2 = 1, XU_LEVEL_AVX2 = 2 };

/* The kernels of one level. The colour rows cover one MCU row of 8 x h
 * pixels (h = 1 or 2) of a Y, Cb, Cr layout with bpp bytes per pixel; Y
 * samples of pixels 8..15 lie 64 entries after those of pixels 0..7.
 * encodeRow gives each pixel's Y and, per group of h pixels, the sums of
 * their Cb and Cr contributions; decodeRow writes the pixels from Y and
 * the blue, green and red terms of the row's 8 chrominance samples
 * (terms[0..7], [8..15], [16..23]). A null colour row: the scalar routine
 * serves. */
struct XuKernels {
  void (*forward)(const int16_t *samples, const XuQuantEnc *q, int16_t *out);
  void (*inverse)(int32_t *coef, bool dcOnly, int16_t *out);
  void (*encodeRow)(const BYTE *pixels, int bpp, int h, int16_t *y, int16_t *cbSum, int16_t *crSum);
  void (*decodeRow)(const int16_t *y, const int16_t *terms, int h, int bpp, BYTE *out);
};

/* xulevel.cpp: the level is the processor's best, lowered by the
 * environment variable KF2XU_LEVEL (scalar, sse2, avx2), which the tests
 * set to compare each level with the scalar reference. XuSelectKernels
 * runs at each image init; XuUseLevel sets a level directly. */
extern XuKernels gXuKernels;
int XuBestLevel(void);
void XuSelectKernels(void);
void XuUseLevel(int level);
extern const XuKernels kXuScalar, kXuSse2, kXuAvx2;

/* xucolour.cpp: one MCU between pixel rows and the blocks. Encoding reads
 * w x r visible pixels (edges repeated; nothing visible: flat 128).
 * Decoding writes MCU columns x0..x1 and rows y0..y1 into rows (row 0 =
 * MCU row y0, column 0 = MCU column x0). */
void XuColourInit(void);
void XuEncodeMcu(LPBYTE FAR *rows, int w, int r);
void XuDecodeMcu(LPBYTE FAR *rows, int x0, int y0, int x1, int y1);

/* The encoding contributions as multipliers: contribution (v - 128) x K
 * rounded at bit 16, by output (Y, Cb, Cr) and byte position; valid when
 * gEncExact (each of the 256 values per table checked). */
extern int32_t gEncK[3][3];
extern bool gEncExact;

/* xudct.cpp */
extern const BYTE kXuZigzag[64]; /* zig-zag position -> natural position */
void XuBuildQuantEnc(const BYTE *zigzagTable, XuQuantEnc *form);
void XuBuildQuantDec(const BYTE *zigzagTable, XuQuantDec *form);
/* Forward transform and quantisation: natural-order samples in,
 * natural-order quantised values out. */
void XuForwardBlockScalar(const int16_t *samples, const XuQuantEnc *q, int16_t *out);
/* Dequantised natural-order coefficients in (clobbered), samples at scale
 * 256 out; dcOnly marks a block whose AC coefficients are all 0. */
void XuInverseBlockScalar(int32_t *coef, bool dcOnly, int16_t *out);
/* A quantised value c at natural position pos, dequantised. */
inline int32_t XuDequantise(int c, int pos, const XuQuantDec *q) {
  int64_t d = (((int64_t)c << q->shift[pos]) * q->multiplier[pos] + 16384) >> 15;
  /* valid data stay far inside; damaged data must not overflow the
   * transform */
  return (int32_t)(d > 65535 ? 65535 : d < -65535 ? -65535 : d);
}

/* xuhuffman.cpp */
/* T.81 Annex C: the code lengths fit the code space. */
bool XuHuffmanFits(const BYTE *counts);
void XuBuildHuffEnc(const BYTE *table, XuHuffEnc *form);
WORD *XuBuildHuffDec(const BYTE *table, int bits);
void XuOutStart(void);
/* Codes one block of natural-order quantised values in zig-zag order. */
void XuEncodeBlock(const int16_t *coef, int *prediction, const XuHuffEnc *dc, const XuHuffEnc *ac);
void XuRestartMarker(int number);
void XuOutEndTile(void);
void XuInStart(bool keep);
/* Decodes one block into dequantised natural-order coefficients; returns
 * true when only the DC coefficient is non-zero. */
bool XuDecodeBlock(int32_t *coef, int *prediction, const XuHuffDec &dc, const XuHuffDec &ac, const XuQuantDec *q);
void XuInRestart(void);
