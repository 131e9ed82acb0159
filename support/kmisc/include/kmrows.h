/* Byte and pixel-row kernels shared by KMISC's memory exports and the
 * program's row routines, so that both run one piece of code per job.
 *
 * No checking here: callers have refused null pointers and bad sizes, and
 * keep every block large enough for the count. Element sizes are 1 to 4
 * bytes; an element is moved as its bytes in memory order.
 */
#pragma once

#include <windows.h>

/* n bytes, first to last; a destination below the source inside the same
 * block is moved correctly. */
void KmCopy(void *dst, const void *src, size_t n);
/* count elements, each the first size bytes of pattern. */
void KmFillPattern(void *dst, const void *pattern, unsigned size, size_t count);
/* dst = NOT src for n bytes; dst may be src. */
void KmInvert(void *dst, const void *src, size_t n);
/* Each of count elements of src written factor times in a row. */
void KmReplicate(void *dst, const void *src, unsigned size, size_t count, unsigned factor);
/* count elements: src elements 0, step, 2 x step, ...; step 0 writes nothing. */
void KmPick(void *dst, const void *src, unsigned size, size_t count, unsigned step);
/* count bits, most significant first, into count bytes: on for 1, 0 for 0. */
void KmBitsToBytes(BYTE *dst, const BYTE *src, size_t count, BYTE on);
/* count bytes into count bits, most significant first: 1 when the byte is
 * above threshold. A last, partial byte has its remaining low bits 0. */
void KmBytesToBits(BYTE *dst, const BYTE *src, size_t count, BYTE threshold);

/* Vector kernels of the hot row jobs, chosen once at start for the best
 * level the processor has. A null entry means the plain loop of the
 * routine, which is the reference every kernel equals byte for byte and
 * the path on machines without the vector units. Counts are pixels. */
typedef struct tagKMROWVEC {
  void (*double8)(BYTE *dst, const BYTE *src, size_t count);  /* 1-byte pixels x2 */
  void (*double24)(BYTE *dst, const BYTE *src, size_t count); /* 3-byte pixels x2 */
  void (*halve8)(BYTE *dst, const BYTE *src, size_t count);   /* every 2nd 1-byte pixel */
  void (*halve24)(BYTE *dst, const BYTE *src, size_t count);  /* every 2nd 3-byte pixel */
  void (*triple8)(BYTE *dst, const BYTE *src, size_t count);  /* 1-byte pixels x3 (gray to RGB) */
  void (*third8)(BYTE *dst, const BYTE *src, size_t count);   /* every 3rd byte (one channel); dst may be src */
  void (*swapRb24)(BYTE *dst, const BYTE *src, size_t count); /* dst may be src */
  void (*indexToRgb)(BYTE *dst, const BYTE *palette, const BYTE *src, size_t count);
  /* (30 R + 59 G + 11 B) / 100, truncated. */
  void (*rgbToGray)(BYTE *dst, const BYTE *src, size_t count);
  void (*bitsToBytes)(BYTE *dst, const BYTE *src, size_t count, BYTE on);
  void (*bytesToBits)(BYTE *dst, const BYTE *src, size_t count, BYTE threshold);
} KMROWVEC;
/* Each module that links the kernels (KMISC.DLL, the program) keeps a table
 * of its own, so it is not exported. */
extern KMROWVEC KmRowVec __attribute__((visibility("hidden")));

enum { KM_ROWS_SCALAR, KM_ROWS_SSE2, KM_ROWS_AVX2 };
/* The best level this processor runs. */
int KmRowsBestLevel(void);
/* Switches KmRowVec to level, at most the best one; answers the level now
 * in use. */
int KmRowsUseLevel(int level);
