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
