/* The shared byte and row kernels (kmrows.h). They are the inner loops of
 * reading, writing and zooming images, so each is one pass with no call
 * per element; the copy and the fills lean on the C library's block moves,
 * which are as fast as this machine allows. The jobs KmRowVec has a vector
 * kernel for go to it; the loops here are the reference it equals. */
#include "kmrows.h"

#include <cstring>

void KmCopy(void *dst, const void *src, size_t n) { memmove(dst, src, n); }

void KmFillPattern(void *dst, const void *pattern, unsigned size, size_t count) {
  BYTE *out = static_cast<BYTE *>(dst);
  size_t total = (size_t)size * count;
  if (total == 0)
    return;
  if (size == 1) {
    memset(out, *static_cast<const BYTE *>(pattern), count);
    return;
  }
  /* One element, then the filled part doubles by copying itself. */
  memcpy(out, pattern, size);
  size_t done = size;
  while (done < total) {
    size_t n = done < total - done ? done : total - done;
    memcpy(out + done, out, n);
    done += n;
  }
}

void KmInvert(void *dst, const void *src, size_t n) {
  BYTE *out = static_cast<BYTE *>(dst);
  const BYTE *in = static_cast<const BYTE *>(src);
  for (size_t i = 0; i < n; i++)
    out[i] = (BYTE)~in[i];
}

/* The element loops are spelled out per size so that the compiler moves
 * each element as one unit. */
template <unsigned Size>
static void ReplicateN(BYTE *out, const BYTE *in, size_t count, unsigned factor) {
  /* Long runs (a fill) copy what is written so far, doubling each time. */
  const unsigned kShort = 16;
  for (size_t i = 0; i < count; i++, in += Size) {
    if (factor <= kShort) {
      for (unsigned k = 0; k < factor; k++, out += Size)
        memcpy(out, in, Size);
      continue;
    }
    BYTE *first = out;
    for (unsigned k = 0; k < kShort; k++, out += Size)
      memcpy(out, in, Size);
    for (size_t done = kShort, left = factor - kShort; left;) {
      const size_t n = left < done ? left : done;
      memcpy(out, first, n * Size);
      out += n * Size, done += n, left -= n;
    }
  }
}

void KmReplicate(void *dst, const void *src, unsigned size, size_t count, unsigned factor) {
  BYTE *out = static_cast<BYTE *>(dst);
  const BYTE *in = static_cast<const BYTE *>(src);
  if (factor == 2 && size == 1 && KmRowVec.double8)
    return KmRowVec.double8(out, in, count);
  if (factor == 2 && size == 3 && KmRowVec.double24)
    return KmRowVec.double24(out, in, count);
  if (factor == 3 && size == 1 && KmRowVec.triple8)
    return KmRowVec.triple8(out, in, count);
  switch (size) {
  case 1:
    if (factor == 2) {
      for (size_t i = 0; i < count; i++, out += 2)
        out[0] = out[1] = in[i];
      break;
    }
    for (size_t i = 0; i < count; i++)
      for (unsigned k = 0; k < factor; k++)
        *out++ = in[i];
    break;
  case 2: ReplicateN<2>(out, in, count, factor); break;
  case 3: ReplicateN<3>(out, in, count, factor); break;
  case 4: ReplicateN<4>(out, in, count, factor); break;
  default: break;
  }
}

template <unsigned Size>
static void PickN(BYTE *out, const BYTE *in, size_t count, unsigned step) {
  size_t stride = (size_t)step * Size;
  for (size_t i = 0; i < count; i++, out += Size, in += stride)
    memcpy(out, in, Size);
}

void KmPick(void *dst, const void *src, unsigned size, size_t count, unsigned step) {
  BYTE *out = static_cast<BYTE *>(dst);
  const BYTE *in = static_cast<const BYTE *>(src);
  if (step == 0)
    return;
  if (step == 2 && size == 1 && KmRowVec.halve8)
    return KmRowVec.halve8(out, in, count);
  if (step == 2 && size == 3 && KmRowVec.halve24)
    return KmRowVec.halve24(out, in, count);
  if (step == 3 && size == 1 && KmRowVec.third8)
    return KmRowVec.third8(out, in, count);
  switch (size) {
  case 1: PickN<1>(out, in, count, step); break;
  case 2: PickN<2>(out, in, count, step); break;
  case 3: PickN<3>(out, in, count, step); break;
  case 4: PickN<4>(out, in, count, step); break;
  default: break;
  }
}

void KmBitsToBytes(BYTE *dst, const BYTE *src, size_t count, BYTE on) {
  if (KmRowVec.bitsToBytes)
    return KmRowVec.bitsToBytes(dst, src, count, on);
  size_t whole = count / 8;
  for (size_t i = 0; i < whole; i++) {
    unsigned bits = src[i];
    BYTE *out = dst + i * 8;
    for (int b = 0; b < 8; b++)
      out[b] = (bits & (0x80u >> b)) ? on : 0;
  }
  unsigned bits = whole < (count + 7) / 8 ? src[whole] : 0;
  for (size_t b = 0; b < count % 8; b++)
    dst[whole * 8 + b] = (bits & (0x80u >> b)) ? on : 0;
}

void KmBytesToBits(BYTE *dst, const BYTE *src, size_t count, BYTE threshold) {
  if (KmRowVec.bytesToBits)
    return KmRowVec.bytesToBits(dst, src, count, threshold);
  size_t whole = count / 8;
  for (size_t i = 0; i < whole; i++) {
    const BYTE *in = src + i * 8;
    unsigned bits = 0;
    for (int b = 0; b < 8; b++)
      bits = (bits << 1) | (in[b] > threshold ? 1u : 0u);
    dst[i] = (BYTE)bits;
  }
  size_t rest = count % 8;
  if (rest) {
    unsigned bits = 0;
    for (size_t b = 0; b < rest; b++)
      bits = (bits << 1) | (src[whole * 8 + b] > threshold ? 1u : 0u);
    dst[whole] = (BYTE)(bits << (8 - rest));
  }
}
