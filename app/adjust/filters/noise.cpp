/* Add Noise and Diffuse, with the pseudo-random generator they share,
 * seeded from the time of day at the start of every run. Add Noise adds a
 * uniform or normal noise value to the bytes, one draw for four bytes
 * mirrored through the image centre; Diffuse replaces each pixel by a
 * pixel drawn from the N x N cell around it. */
#include "filterkern.h"

#include <dos.h>

#include <algorithm>
#include <cmath>

namespace {

DWORD NoiseState;

} // namespace

void NoiseSeed(void) {
  DOSTIME t;
  DosGetTime(&t);
  NoiseState = (WORD)(t.hour * 3600L + t.minute * 60 + t.second);
}

WORD NoiseDraw(void) {
  NoiseState = NoiseState * 214013UL + 2531011UL;
  return (WORD)((NoiseState >> 16) & 0x7FFF);
}

void NoiseFillUniform(short FAR *table, short amount) {
  for (int i = 0; i < 511; i++)
    table[i] = (short)((i - 255) * amount / 100);
  table[511] = table[510];
}

/* The cumulative fill of the magnitudes; the entries past the last share
 * reached keep the last magnitude written. */
void NoiseFillNormal(LPBYTE table, short amount) {
  DWORD w[256], total = 0;
  const double a = amount;
  for (int i = 0; i < 256; i++) {
    w[i] = (DWORD)(10000.0 * std::exp(-0.5 * (double)i * i / (a * a)));
    total += w[i];
  }
  DWORD r = 0, j = 0;
  for (int q = 0; q < 256; q++) {
    r += w[q] * 16384UL / total;
    if (r < 16384) {
      for (; j < r; j++)
        table[j] = (BYTE)q;
    }
  }
  const BYTE last = j ? table[j - 1] : 0;
  for (; j < NOISE_NORMAL_ENTRIES; j++)
    table[j] = last;
}

namespace {

/* Adds draw() to the four mirrored bytes of each step, row pairs from the
 * outside in. The walk from both ends of a row runs until the two meet,
 * so the middle pixel's byte is written in every channel view. */
template <class Draw> short AddNoise(Draw &&draw) {
  const short h = FilterGeometry.height, bpp = FilterGeometry.bytesPerPixel;
  const short stride = FilterGeometry.channelStride, off = FilterGeometry.channelOffset;
  const long rowBytes = (long)FilterGeometry.width * bpp;
  ROWPAIR dst, src;
  short r = BufOpenRowPair(FilterGeometry.target, BUF_READWRITE, &dst);
  if (r < 0)
    return r;
  r = BufOpenRowPair(FilterGeometry.source, BUF_READ, &src);
  if (r < 0) {
    BufCloseRowPair(&dst);
    return r;
  }
  /* The last processed byte: the channel's byte of the last pixel. */
  const long last = stride == 1 ? rowBytes - 1 : off + rowBytes - bpp;
  r = 0;
  for (short k = 0; k <= (h - 1) / 2 && r == 0; k++) {
    const short k2 = (short)(h - 1 - k);
    LPBYTE ta, tb, sa, sb;
    if ((r = BufGetRowPair(k, k2, &ta, &tb, &dst)) < 0 || (r = BufGetRowPair(k, k2, &sa, &sb, &src)) < 0)
      break;
    if (stride != 1) {
      memcpy(ta, sa, (size_t)rowBytes);
      memcpy(tb, sb, (size_t)rowBytes);
    }
    for (long p = stride == 1 ? 0 : off, q = last; p <= q; p += stride, q -= stride) {
      const int n = draw();
      ta[p] = (BYTE)std::clamp(sa[p] + n, 0, 255);
      ta[q] = (BYTE)std::clamp(sa[q] + n, 0, 255);
      tb[p] = (BYTE)std::clamp(sb[p] + n, 0, 255);
      tb[q] = (BYTE)std::clamp(sb[q] + n, 0, 255);
    }
    if (ProgressStep(k)) {
      r = FILTER_ERR_CANCEL;
      break;
    }
    FileProgressiveRow(ta, k);
    if (k2 != k)
      FileProgressiveRow(tb, k2);
    r = 0;
  }
  BufCloseRowPair(&src);
  BufCloseRowPair(&dst);
  return r;
}

} // namespace

short FilterNoiseUniform(short amount) {
  NoiseSeed();
  short table[512];
  NoiseFillUniform(table, (short)std::clamp<int>(amount, 1, 100));
  return AddNoise([&] { return (int)table[NoiseDraw() >> 6]; });
}

short FilterNoiseNormal(short amount) {
  NoiseSeed();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, NOISE_NORMAL_ENTRIES);
  if (!block)
    return FILTER_ERR_NOMEM;
  LPBYTE table = (LPBYTE)GlobalLock(block);
  NoiseFillNormal(table, (short)std::clamp<int>(amount, 1, 100));
  short r = AddNoise([&] {
    const int d = (int)NoiseDraw() - 16384;
    return d >= 0 ? (int)table[d] : -(int)table[-d];
  });
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

short FilterDiffuse(short n) {
  if (n < 1 || n > 50)
    return FILTER_ERR_INVALID;
  NoiseSeed();
  short rowOf[50];
  for (int i = 0; i < n; i++)
    rowOf[i] = (short)(NoiseDraw() % n);
  const int w = FilterGeometry.width, bpp = FilterGeometry.bytesPerPixel, half = n / 2;
  const BOOL one = FilterGeometry.channelStride != 1;
  const int off = one ? FilterGeometry.channelOffset : 0, bytes = one ? 1 : bpp;
  return FilterRowsLoop(n, (short)-half, one, [&](LPBYTE out, const LPBYTE *rows, short) {
    for (int x = 0; x < w; x++) {
      const int d = NoiseDraw() % n, sx = x + d - half;
      const size_t from = (size_t)(sx < 0 || sx >= w ? x : sx) * bpp + off, to = (size_t)x * bpp + off;
      const BYTE *s = rows[rowOf[d]] + from;
      for (int c = 0; c < bytes; c++)
        out[to + c] = s[c];
    }
  });
}
