/* The bicubic (Catmull-Rom) kernel of the Best engines: weights quantised
 * to 16 phases of the 8-bit fraction and pre-multiplied by every byte
 * value, so that one output byte costs 16 table reads, four
 * multiplications and a few shifts. The horizontal sums are rounded to
 * 1/256 before the vertical weights apply; a negative row sum adds
 * nothing. */
#include "resample.h"

#include "bufstore.h"
#include "doc.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

// Computes output pixels and mask bytes from 4 x 4 source neighbourhoods by table lookup.
// ResampleKernelPrepare has to succeed before a Select call, which points the kernel at its phase
// of the table; a Gather call then fills the neighbourhood, and ResampleKernelPixel or
// ResampleKernelMask evaluates it and advances its destination pointer. All of them work on the
// one global ResampleKernel. After ResampleKernelRelease the table must be prepared and a phase
// selected again.
RESAMPLEKERNEL ResampleKernel;
LONG ResampleKernelWeights[16][4];
WORD ResamplePhase[256];
HGLOBAL ResampleKernelBlock;

namespace {

const LONG FAR *Products;  /* [phase][tap][byte] */

void BuildWeights(void) {
  // Phase p stands for the fraction 17 * p / 256, and adding 8 picks the nearest: 8 gives 0, 9
  // gives 1 and 255 gives 15.
  for (int f = 0; f < 256; f++)
    ResamplePhase[f] = (WORD)((f + 8) / 17);
  for (LONG p = 0; p < 16; p++) {
    LONG c = 17 * p;
    // With t = c / 256, e is t squared, g is t cubed and h is t / 2, all scaled by 16384. Phase 8
    // has c = 136, e = 4624, g = 2457 and h = 4352, so its weights are -956, 8509, 9915 and -1084,
    // which add up to 16384.
    LONG e = (c * c + 1) >> 2, g = (c * c * c + 512) >> 10, h = 32 * c;
    ResampleKernelWeights[p][0] = e - g / 2 - h;
    ResampleKernelWeights[p][1] = (3 * g) / 2 - (5 * e) / 2 + 16384;
    ResampleKernelWeights[p][2] = h + 2 * e - (3 * g) / 2;
    ResampleKernelWeights[p][3] = g / 2 - e / 2;
  }
}

/* One kernel evaluation over a 4 x 4 neighbourhood of stride bytes a
 * pixel, starting at byte b of the first pixel. */
inline BYTE Evaluate(const BYTE *n, int stride, const LONG *h, const LONG *v) {
  // Unsigned, so that products with negative weights wrap and the total reads correctly once cast
  // back to LONG. The scale is 2^14 for a row sum, 2^8 after the shift by 6 and 2^22 after the
  // vertical weight. A flat 200 at phase 8 gives 3276800, then 51200, then 838860800, and the
  // shift by 22 returns 200.
  DWORD acc = 0;
  const int rowBytes = 4 * stride;
  for (int r = 0; r < 4; r++, n += rowBytes) {
    LONG s = h[n[0]] + h[256 + n[stride]] + h[512 + n[2 * stride]] + h[768 + n[3 * stride]];
    if (s >= 0)
      acc += (DWORD)((s + 32) >> 6) * (DWORD)v[r];
  }
  LONG a = (LONG)acc;
  if (a < 0)
    return 0;
  a >>= 22;
  return (BYTE)(a > 255 ? 255 : a);
}

} // namespace

short ResampleKernelPrepare(short, short mask) {
  RESAMPLEKERNEL &k = ResampleKernel;
  k.uniform = FALSE;
  if (mask > 0) {
    HWND view = ViewActiveWindow();
    short doc = view ? ViewGetDocId(view) : 0;
    BYTE value = 0;
    // This mask counts as 255 throughout without its pixels being examined.
    if (doc > 0 && DocGetAttr(doc, 18) == mask && DocGetAttr(doc, 24) == 1) {
      k.uniform = TRUE;
      k.uniformValue = 255;
    } else if (BufGetUniformValue(mask, &value) == 1) {
      k.uniform = TRUE;
      k.uniformValue = value;
    }
  }
  // The table is kept between calls, but the uniform flags above belong to the mask of this call
  // and are redone each time.
  if (ResampleKernelBlock)
    return RES_OK;
  // 16 phases x 4 taps x 256 byte values x 4 bytes. The block stays locked until
  // ResampleKernelRelease, because Products points into it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 65536);
  if (!h)
    return RES_ERR_NOMEM;
  LONG FAR *t = static_cast<LONG FAR *>(GlobalLock(h));
  BuildWeights();
  for (int p = 0; p < 16; p++)
    for (int j = 0; j < 4; j++)
      for (LONG v = 0; v < 256; v++)
        t[(p * 4 + j) * 256 + v] = ResampleKernelWeights[p][j] * v;
  ResampleKernelBlock = h;
  Products = t;
  return RES_OK;
}

void ResampleKernelRelease(void) {
  if (!ResampleKernelBlock)
    return;
  GlobalUnlock(ResampleKernelBlock);
  GlobalFree(ResampleKernelBlock);
  ResampleKernelBlock = 0;
  Products = nullptr;
}

void ResampleKernelSelect(WORD fx, WORD fy) {
  RESAMPLEKERNEL &k = ResampleKernel;
  k.fx = fx;
  k.fy = fy;
  // A phase spans 1024 entries, 256 for each tap. The vertical pass takes plain weights instead,
  // since row sums are not bytes and cannot index the table.
  k.h = Products + ResamplePhase[fx & 255] * 1024;
  k.v = ResampleKernelWeights[ResamplePhase[fy & 255]];
}

void ResampleKernelSelectPhase(WORD phase) { ResampleKernel.h = Products + (phase & 15) * 1024; }

void ResampleKernelPixel(void) {
  RESAMPLEKERNEL &k = ResampleKernel;
  for (short b = 0; b < k.bytes; b++)
    k.dst[b] = Evaluate(k.image + b, k.bytes, k.h, k.v);
  k.dst += k.bytes;
}

void ResampleKernelMask(void) {
  RESAMPLEKERNEL &k = ResampleKernel;
  const BYTE *m = k.mask;
  // Sixteen equal bytes are passed on unchanged, which skips the evaluation and its rounding.
  bool flat = true;
  for (int i = 1; i < 16 && flat; i++)
    flat = m[i] == m[0];
  k.maskValue = flat ? m[0] : Evaluate(m, 1, k.h, k.v);
  *k.dstMask++ = k.maskValue;
}

BYTE ResampleKernel1D(const BYTE FAR *q) {
  const LONG *h = ResampleKernel.h;
  LONG s = h[q[0]] + h[256 + q[1]] + h[512 + q[2]];
  // The fourth weight is zero or negative in every phase, so the last tap could only lower a sum
  // that is already below zero.
  if (s < 0)
    return 0;
  s += h[768 + q[3]];
  if (s < 0)
    return 0;
  s >>= 14;
  return (BYTE)(s > 255 ? 255 : s);
}

namespace {

// Reads pixels first to first + 3 of all four rows without a bounds check; near the left and right
// edges the Limited variants are the ones that clamp.
void Gather(short first, int bytes) {
  RESAMPLEKERNEL &k = ResampleKernel;
  for (int r = 0; r < 4; r++)
    std::memcpy(k.image + r * 4 * bytes, k.rows[r] + (long)first * bytes, (size_t)(4 * bytes));
}

} // namespace

void ResampleGatherGray(short first) { Gather(first, 1); }
void ResampleGatherRgb(short first) { Gather(first, 3); }
void ResampleGatherCmyk(short first) { Gather(first, 4); }

void ResampleGatherMask(short first) {
  RESAMPLEKERNEL &k = ResampleKernel;
  for (int r = 0; r < 4; r++)
    std::memcpy(k.mask + r * 4, k.maskRows[r] + first, 4);
}

void ResampleGatherLimited(short first, short width) {
  RESAMPLEKERNEL &k = ResampleKernel;
  int bytes = k.bytes;
  for (int r = 0; r < 4; r++)
    for (int j = 0; j < 4; j++) {
      long c = (long)first + j;
      // Columns outside the row repeat its edge pixel: first = -1 with a width of 10 reads columns
      // 0, 0, 1 and 2.
      c = c < 0 ? 0 : c >= width ? width - 1 : c;
      std::memcpy(k.image + (r * 4 + j) * bytes, k.rows[r] + c * bytes, (size_t)bytes);
    }
}

void ResampleGatherMaskLimited(short first, short width) {
  RESAMPLEKERNEL &k = ResampleKernel;
  for (int r = 0; r < 4; r++)
    for (int j = 0; j < 4; j++) {
      long c = (long)first + j;
      c = c < 0 ? 0 : c >= width ? width - 1 : c;
      k.mask[r * 4 + j] = k.maskRows[r][c];
    }
}
