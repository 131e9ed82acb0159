/* Byte-wise row routines: inversion, masking, shifts and clamped sums. */
#include "rowops.h"

#include "kmrows.h"

// Stateless loops over count bytes, each result depending only on the bytes at its own offset.
void RowInvert(LPBYTE dst, const BYTE FAR *src, WORD count) { KmInvert(dst, src, count); }

void RowInvertStride(LPBYTE dst, const BYTE FAR *src, WORD count, WORD stride) {
  // One offset steps both rows, so the bytes between are left alone: count 3 with stride 4 inverts
  // offsets 0, 4 and 8.
  for (size_t i = 0, at = 0; i < count; i++, at += stride)
    dst[at] = (BYTE)~src[at];
}

void RowAndNot(LPBYTE dst, const BYTE FAR *src, WORD count, BYTE value) {
  for (size_t i = 0; i < count; i++)
    dst[i] = (BYTE)(value & ~src[i]);
}

void RowShiftRight4(LPBYTE row, WORD count) {
  for (size_t i = 0; i < count; i++)
    row[i] >>= 4;
}

void RowShiftRight1(LPBYTE row, WORD count) {
  for (size_t i = 0; i < count; i++)
    row[i] >>= 1;
}

void RowShiftRight2(LPBYTE dst, const BYTE FAR *src, WORD count) {
  for (size_t i = 0; i < count; i++)
    dst[i] = (BYTE)(src[i] >> 2);
}

// A byte already at or above limit is kept, not lowered: at limit 100, 120 stays 120, while 90 +
// 20 becomes 100.
void RowAddClamp(LPBYTE row, const BYTE FAR *src, WORD count, BYTE limit) {
  for (size_t i = 0; i < count; i++)
    if (row[i] < limit) {
      unsigned sum = (unsigned)row[i] + src[i];
      row[i] = (BYTE)(sum > limit ? limit : sum);
    }
}

void RowSubtractFloor(LPBYTE row, const BYTE FAR *src, WORD count) {
  for (size_t i = 0; i < count; i++)
    row[i] = (BYTE)(row[i] > src[i] ? row[i] - src[i] : 0);
}
