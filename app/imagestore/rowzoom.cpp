/* Row replication, picking and mirroring: a zoomed or flipped row is made
 * by one call per row, never pixel by pixel. */
#include "rowops.h"

#include "kmrows.h"

#include <cstring>

void RowReplicate8(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor) { KmReplicate(dst, src, 1, count, factor); }
void RowReplicate24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor) { KmReplicate(dst, src, 3, count, factor); }
void RowReplicate32(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor) { KmReplicate(dst, src, 4, count, factor); }

void RowPick8(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step) { KmPick(dst, src, 1, count, step); }
void RowPick24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step) { KmPick(dst, src, 3, count, step); }
void RowPick32(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step) { KmPick(dst, src, 4, count, step); }

/* Swaps whole pixels from both ends, so that a row may be mirrored in
 * place. */
static void Mirror(LPBYTE dst, const BYTE FAR *src, WORD count, unsigned size) {
  if (count == 0)
    return;
  if (dst != src)
    memcpy(dst, src, (size_t)count * size);
  BYTE *lo = dst, *hi = dst + (size_t)(count - 1) * size;
  BYTE t[4];
  for (; lo < hi; lo += size, hi -= size) {
    memcpy(t, lo, size);
    memcpy(lo, hi, size);
    memcpy(hi, t, size);
  }
}

void RowMirror8(LPBYTE dst, const BYTE FAR *src, WORD count) { Mirror(dst, src, count, 1); }
void RowMirror24(LPBYTE dst, const BYTE FAR *src, WORD count) { Mirror(dst, src, count, 3); }
void RowMirror32(LPBYTE dst, const BYTE FAR *src, WORD count) { Mirror(dst, src, count, 4); }

void RowSwapRb24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor) {
  if (factor < 2 && KmRowVec.swapRb24)
    return KmRowVec.swapRb24(dst, src, count);
  if (factor < 2) {
    for (size_t i = 0; i < count; i++, src += 3, dst += 3) {
      BYTE first = src[0], middle = src[1], last = src[2];
      dst[0] = last;
      dst[1] = middle;
      dst[2] = first;
    }
    return;
  }
  for (size_t i = 0; i < count; i++, src += 3) {
    BYTE pixel[3] = {src[2], src[1], src[0]};
    for (unsigned k = 0; k < factor; k++, dst += 3)
      memcpy(dst, pixel, 3);
  }
}

void RowSwapRbPick24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step) {
  if (step == 0)
    return;
  size_t stride = (size_t)step * 3;
  for (size_t i = 0; i < count; i++, src += stride, dst += 3) {
    BYTE first = src[0], middle = src[1], last = src[2];
    dst[0] = last;
    dst[1] = middle;
    dst[2] = first;
  }
}
