/* The shared byte and row kernels (kmrows.h). They are the inner loops of
 * reading, writing and zooming images, so each is one pass with no call
 * per element; the copy and the fills lean on the C library's block moves,
 * which are as fast as this machine allows. The jobs KmRowVec has a vector
 * kernel for go to it; the loops here are the reference it equals. */
#include "kmrows.h"

#include <cstdint>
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

/* One pixel's bytes repeated through a 64-bit word, first byte lowest,
 * starting phase bytes into the pixel (only 3-byte pixels need a phase:
 * 8 and 4 are multiples of the other sizes). */
template <unsigned Size>
static inline uint64_t Pattern(const BYTE *px, unsigned phase) {
  if constexpr (Size == 1)
    return px[0] * 0x0101010101010101ULL;
  if constexpr (Size == 2)
    return (uint64_t)(px[0] | px[1] << 8) * 0x0001000100010001ULL;
  if constexpr (Size == 4) {
    uint32_t v;
    memcpy(&v, px, 4);
    return (uint64_t)v * 0x0000000100000001ULL;
  }
  const uint64_t v = px[phase % 3] | px[(phase + 1) % 3] << 8 | (uint64_t)px[(phase + 2) % 3] << 16;
  return v | v << 24 | v << 48;
}

/* Each of count pixels written as a run of len = Size x factor bytes:
 * word-sized stores a whole number of pixels apart, the last one ending
 * exactly at the end of the run, so that no byte past it is touched. The
 * shape of a run is worked out once, outside the pixel loop. */
template <unsigned Size, typename Word>
static void Runs(BYTE *out, const BYTE *in, size_t count, size_t len) {
  const size_t width = sizeof(Word), step = width - width % Size, last = len - width;
  /* len is whole pixels, so the last store starts this far into a pixel. */
  constexpr unsigned phase = (Size - sizeof(Word) % Size) % Size;
  for (size_t i = 0; i < count; i++, in += Size, out += len) {
    const Word word = (Word)Pattern<Size>(in, 0), tail = (Word)Pattern<Size>(in, phase);
    for (size_t o = 0; o < last; o += step)
      memcpy(out + o, &word, width);
    memcpy(out + last, &tail, width);
  }
}

template <unsigned Size>
static void RunsOfLength(BYTE *out, const BYTE *in, size_t count, size_t len) {
  if (len >= 8)
    return Runs<Size, uint64_t>(out, in, count, len);
  if (len >= 4)
    return Runs<Size, uint32_t>(out, in, count, len);
  for (size_t i = 0; i < count; i++, in += Size)
    for (size_t k = 0; k < len; k++)
      *out++ = in[k % Size];
}

template <unsigned Size>
static void ReplicateN(BYTE *out, const BYTE *in, size_t count, unsigned factor) {
  const unsigned kShort = 16;
  if (factor <= kShort)
    return RunsOfLength<Size>(out, in, count, (size_t)Size * factor);
  /* Long runs (a fill) copy what is written so far, doubling each time. */
  for (size_t i = 0; i < count; i++, in += Size) {
    BYTE *first = out;
    RunsOfLength<Size>(out, in, 1, (size_t)Size * kShort);
    out += (size_t)Size * kShort;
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
  if (factor == 1 && size >= 1 && size <= 4)
    return KmCopy(out, in, (size_t)size * count);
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
    ReplicateN<1>(out, in, count, factor);
    break;
  case 2: ReplicateN<2>(out, in, count, factor); break;
  case 3: ReplicateN<3>(out, in, count, factor); break;
  case 4: ReplicateN<4>(out, in, count, factor); break;
  default: break;
  }
}

/* 2- and 4-byte pixels, each moved as one unit. */
template <unsigned Size>
static void PickN(BYTE *out, const BYTE *in, size_t count, unsigned step) {
  size_t stride = (size_t)step * Size;
  for (size_t i = 0; i < count; i++, out += Size, in += stride)
    memcpy(out, in, Size);
}

/* Bytes four a step, so that the loop's own work does not outweigh the
 * moves. */
static void Pick1(BYTE *out, const BYTE *in, size_t count, size_t step) {
  size_t i = 0;
  for (; i + 4 <= count; i += 4, in += 4 * step) {
    out[i] = in[0];
    out[i + 1] = in[step];
    out[i + 2] = in[2 * step];
    out[i + 3] = in[3 * step];
  }
  for (; i < count; i++, in += step)
    out[i] = *in;
}

/* Each 3-byte pixel moved as a 4-byte word, its extra byte overwritten by
 * the next pixel; the last pixel gets its three bytes only, so no word is
 * read past the next source pixel's first byte. The extra byte written
 * lies below every source byte still to be read (or, for step 1 in place,
 * is that byte unchanged), so dst may be src. */
static void Pick3(BYTE *out, const BYTE *in, size_t count, size_t step) {
  if (count == 0)
    return;
  const size_t stride = step * 3;
  for (size_t i = 0; i + 1 < count; i++, out += 3, in += stride) {
    uint32_t v;
    memcpy(&v, in, 4);
    memcpy(out, &v, 4);
  }
  memmove(out, in, 3);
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
  case 1: Pick1(out, in, count, step); break;
  case 2: PickN<2>(out, in, count, step); break;
  case 3: Pick3(out, in, count, step); break;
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
