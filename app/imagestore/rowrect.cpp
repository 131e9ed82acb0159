/* Byte rectangles between rows of two strides: plain copies, saturating
 * sums and differences, and one byte column of interleaved pixels
 * gathered into packed rows and scattered back. */
#include "bufstore.h"

#include <cstring>

void RowCopyRect(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD srcStride, WORD srcX, WORD dstX,
                 WORD bytes, WORD rows) {
  for (WORD y = 0; y < rows; y++)
    memcpy(dst + (size_t)y * dstStride + dstX, src + (size_t)y * srcStride + srcX, bytes);
}

void RowAddSaturate(const BYTE FAR *src, WORD srcStride, LPBYTE dst, WORD dstStride, WORD dstX, WORD srcX,
                    WORD bytes, WORD rows, BYTE limit) {
  for (WORD y = 0; y < rows; y++) {
    const BYTE *s = src + (size_t)y * srcStride + srcX;
    LPBYTE d = dst + (size_t)y * dstStride + dstX;
    for (WORD i = 0; i < bytes; i++) {
      if (d[i] >= limit)
        continue; /* already at or above the limit: left as it is */
      unsigned v = (unsigned)d[i] + s[i];
      d[i] = (BYTE)(v < limit ? v : limit);
    }
  }
}

void RowSubtractFloor(const BYTE FAR *src, WORD srcStride, LPBYTE dst, WORD dstStride, WORD dstX, WORD srcX,
                      WORD bytes, WORD rows, BYTE) {
  for (WORD y = 0; y < rows; y++) {
    const BYTE *s = src + (size_t)y * srcStride + srcX;
    LPBYTE d = dst + (size_t)y * dstStride + dstX;
    for (WORD i = 0; i < bytes; i++)
      d[i] = (BYTE)(d[i] > s[i] ? d[i] - s[i] : 0);
  }
}

void RowGatherColumn(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD srcStride, WORD count, WORD step,
                     WORD offset, WORD rows) {
  for (WORD y = 0; y < rows; y++) {
    const BYTE *s = src + (size_t)y * srcStride + offset;
    LPBYTE d = dst + (size_t)y * dstStride;
    for (WORD i = 0; i < count; i++, s += step)
      d[i] = *s;
  }
}

void RowScatterColumn(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD srcStride, WORD count, WORD step,
                      WORD offset, WORD rows) {
  for (WORD y = 0; y < rows; y++) {
    const BYTE *s = src + (size_t)y * srcStride;
    LPBYTE d = dst + (size_t)y * dstStride + offset;
    for (WORD i = 0; i < count; i++, d += step)
      *d = s[i];
  }
}
