/* Memory and pixel-row routines: the innermost loops of the renderers, the
 * zoom paths, the geometry commands and the pixel commands.
 *
 * Rows are at most 64 KB and counts are 16-bit: pixels for the row
 * routines, bytes for the memory routines. Nothing here allocates or
 * reports errors; callers keep every row large enough for its count.
 * 24-bit rows are red, green, blue (KMISC's colour helpers use blue,
 * green, red; RowSwapRb24 crosses between the two). Palettes are arrays of
 * 4-byte entries red, green, blue, spare, as a logical palette holds them.
 */
#pragma once

#include <windows.h>

/* Memory. MemCopyFar copies forward; a destination below its source
 * inside one block is moved correctly. */
void MemCopyFar(void FAR *dst, const void FAR *src, WORD count);
void MemCopyWords(void FAR *dst, const void FAR *src, WORD count);
void MemFillFar(void FAR *dst, BYTE value, WORD count);
/* count words set to value; answers value. */
WORD MemFillWords(void FAR *dst, WORD value, WORD count);
/* 0 when all count bytes are 0xFF (also for count 0), else -1. */
short MemIsAllOnes(const void FAR *block, WORD count);

/* Zoom in: each of count pixels written factor times; factor 0 writes
 * nothing. */
void RowReplicate8(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor);
void RowReplicate24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor);
void RowReplicate32(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor);
/* Zoom out: dst pixel i = src pixel i x step; step 0 writes nothing. With
 * a step of the pixel size of interleaved data RowPick8 takes one channel. */
void RowPick8(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step);
void RowPick24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step);
void RowPick32(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step);
/* dst pixel count-1-i = src pixel i; dst may be src. */
void RowMirror8(LPBYTE dst, const BYTE FAR *src, WORD count);
void RowMirror24(LPBYTE dst, const BYTE FAR *src, WORD count);
void RowMirror32(LPBYTE dst, const BYTE FAR *src, WORD count);

/* Bytes. */
void RowInvert(LPBYTE dst, const BYTE FAR *src, WORD count);
/* NOT of count bytes, one every stride bytes (one channel of pixels). */
void RowInvertStride(LPBYTE dst, const BYTE FAR *src, WORD count, WORD stride);
/* dst[i] = value AND NOT src[i]. */
void RowAndNot(LPBYTE dst, const BYTE FAR *src, WORD count, BYTE value);
void RowShiftRight4(LPBYTE row, WORD count);
void RowShiftRight1(LPBYTE row, WORD count);
/* 8-bit values to 6-bit DAC values. */
void RowShiftRight2(LPBYTE dst, const BYTE FAR *src, WORD count);
/* Each byte of row below limit gets the source byte added, limited to
 * limit; bytes at or above limit stay. */
void RowAddClamp(LPBYTE row, const BYTE FAR *src, WORD count, BYTE limit);
/* Each byte of row less the source byte, at least 0. */
void RowSubtractFloor(LPBYTE row, const BYTE FAR *src, WORD count);

/* Colour. */
void RowGrayToRgb(LPBYTE dst, const BYTE FAR *src, WORD count);
/* Red and blue exchanged in each 3-byte pixel; factor 2 or more writes
 * each swapped pixel factor times. dst may be src when factor is below 2. */
void RowSwapRb24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor);
/* Every step-th pixel, swapped; step 0 writes nothing. */
void RowSwapRbPick24(LPBYTE dst, const BYTE FAR *src, WORD count, WORD step);
void RowIndexToRgb(LPBYTE dst, const BYTE FAR *palette, const BYTE FAR *src, WORD count);
/* The same in flat memory, where rows have no segments to tell apart. */
inline void RowIndexToRgbInPlace(LPBYTE dst, const BYTE FAR *palette, const BYTE FAR *src, WORD count) {
  RowIndexToRgb(dst, palette, src, count);
}
void RowIndexToGray(LPBYTE dst, const BYTE FAR *palette, const BYTE FAR *src, WORD count);
void RowRgbToGray(LPBYTE dst, const BYTE FAR *src, WORD count);

/* (30 R + 59 G + 11 B) / 100, truncated: the luminance of every routine. */
inline BYTE RowLuminance(unsigned r, unsigned g, unsigned b) { return (BYTE)((30 * r + 59 * g + 11 * b) / 100); }

/* 1-bit pixels, most significant bit first, to bytes 0x00 and 0xFF.
 * 1; 0 with nothing written for count 0, count 8192 or more, or a null
 * pointer. */
short RowBitsToBytes(LPBYTE dst, const BYTE FAR *src, WORD count);

/* The bit packer's cursor: the byte bits go into, the bits already in it
 * (0 to 7) and the length of the next run. */
typedef struct tagROWBITCURSOR {
  LPBYTE pos;
  WORD bits;
  WORD run;
} ROWBITCURSOR;
extern ROWBITCURSOR RowBitCursor;
/* Append RowBitCursor.run zero or one bits. Each bit enters the current
 * byte at its lowest position; the byte is not cleared first. */
void RowPutZeroBits(void);
void RowPutOneBits(void);
