/* KMISC's memory and pixel-row exports: checked front ends over the shared
 * row kernels. A refused call writes the error record and returns 0
 * without touching the destination. */
#include "kmisc.h"
#include "kmiscint.h"
#include "kmrows.h"

/* The element routines refuse sizes above 4 (a negative size counts as
 * large) and any block of 64 KB or more. */
static bool ElementsFit(short elemSize, DWORD count, DWORD factor) {
  WORD size = (WORD)elemSize;
  return size <= 4 && (DWORD)size * count * factor < 0x10000;
}

short KXMISCMEMCOPY(LPVOID dst, LPCVOID src, WORD length) {
  if (length == 0 || !dst || !src)
    return KmFail(KM_MOD_MEMORY, 1, 1, KM_MSG_BADPARAM);
  KmCopy(dst, src, length);
  return 1;
}

short KXMISCMEMFILL(LPVOID dst, LPCVOID pattern, short elemSize, WORD count) {
  if (!dst || count == 0 || !ElementsFit(elemSize, count, 1) || (elemSize > 0 && !pattern))
    return KmFail(KM_MOD_ROWS, 1, 1, KM_MSG_BADPARAM);
  KmFillPattern(dst, pattern, (unsigned)elemSize, count);
  return 1;
}

short KXMISCMEMEXCHANGE(LPVOID block1, LPVOID block2, WORD length) {
  if (length == 0 || !block1 || !block2)
    return KmFail(KM_MOD_MEMORY, 2, 1, KM_MSG_BADPARAM);
  BYTE *a = static_cast<BYTE *>(block1);
  BYTE *b = static_cast<BYTE *>(block2);
  for (size_t i = 0; i < length; i++) {
    BYTE t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
  return 1;
}

short KXMISCMEMBYTEINVERT(LPVOID dst, LPVOID src, WORD count) {
  if (count == 0 || !src)
    return KmFail(KM_MOD_MEMORY, 3, 1, KM_MSG_BADPARAM);
  KmInvert(dst ? dst : src, src, count);
  return 1;
}

WORD KXMISCMEMCMP(LPCVOID block1, LPCVOID block2, WORD count) {
  if (count == 0 || !block1 || !block2)
    return 1;
  const BYTE *a = static_cast<const BYTE *>(block1);
  const BYTE *b = static_cast<const BYTE *>(block2);
  for (DWORD i = 0; i < count; i++)
    if (a[i] != b[i])
      return (WORD)(i + 1);
  return 0;
}

short KXMISCMEMBYTETOBIT(LPBYTE dst, const BYTE FAR *src, WORD count, WORD threshold) {
  if (count == 0 || !dst || !src)
    return KmFail(KM_MOD_MEMORY, 4, 1, KM_MSG_BADPARAM);
  KmBytesToBits(dst, src, count, LOBYTE(threshold));
  return 1;
}

short KXMISCMEMBITTOBYTE(LPBYTE dst, const BYTE FAR *src, WORD count) {
  if (count == 0 || !dst || !src)
    return KmFail(KM_MOD_MEMORY, 5, 1, KM_MSG_BADPARAM);
  KmBitsToBytes(dst, src, count, 1);
  return 1;
}

short KXMISCMEMREDUCE(LPVOID dst, LPCVOID src, short elemSize, WORD count, WORD factor) {
  if (!dst || !src || !ElementsFit(elemSize, count, factor))
    return KmFail(KM_MOD_ROWS, 3, 1, KM_MSG_BADPARAM);
  KmPick(dst, src, (unsigned)elemSize, count, factor);
  return 1;
}

short KXMISCMEMENLARGE(LPVOID dst, LPCVOID src, short elemSize, WORD count, WORD factor) {
  if (!dst || !src || !ElementsFit(elemSize, count, factor))
    return KmFail(KM_MOD_ROWS, 2, 1, KM_MSG_BADPARAM);
  KmReplicate(dst, src, (unsigned)elemSize, count, factor);
  return 1;
}

/* Each component's top bits move up and its missing low bits become 1, so
 * full intensity stays 255. */
void KXMISCMEM565TO888(LPBYTE dst, const BYTE FAR *src, WORD count) {
  if (!dst || !src)
    return;
  for (size_t i = 0; i < count; i++, src += 2, dst += 3) {
    unsigned word = (unsigned)src[0] << 8 | src[1];
    dst[0] = (BYTE)((src[1] << 3) | 0x07);
    dst[1] = (BYTE)((word >> 3) | 0x03);
    dst[2] = (BYTE)(src[0] | 0x07);
  }
}

/* The low bits of each component are dropped; no rounding. */
void KXMISCMEM888TO565(LPBYTE dst, const BYTE FAR *src, WORD count) {
  if (!dst || !src)
    return;
  for (size_t i = 0; i < count; i++, src += 3, dst += 2) {
    BYTE blue = src[0], green = src[1], red = src[2];
    dst[0] = (BYTE)((red & 0xF8) + (green >> 5));
    dst[1] = (BYTE)((((green >> 2) & 7) << 5) + (blue >> 3));
  }
}
