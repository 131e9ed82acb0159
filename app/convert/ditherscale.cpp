/* Bilinear resampling with cached coefficients for the engines that
 * resample while they reduce to black and white or eight colours: per
 * source column the halved horizontal and vertical differences and the
 * quartered cross difference as signed bytes, recomputed only when the
 * destination row moves to a new source row pair. */
#include "convint.h"

#include "resample.h"
#include "rowops.h"

short ConvBilinearBegin(ConvBilinear &b, short source, short dest, short bytes) {
  b = {};
  b.bytes = bytes;
  b.srcW = BufGetInfo(source, 1);
  b.srcH = BufGetInfo(source, 2);
  b.dstW = BufGetInfo(dest, 1);
  short r = ResampleBuildMaps(source, dest, 0, &b.xi, &b.xf, &b.yi, &b.yf);
  if (r < 0)
    return r;
  DWORD rowBytes = ((DWORD)b.srcW * bytes + 2) & ~1UL, w = ((DWORD)b.srcW + 2) & ~1UL;
  LPBYTE p;
  b.block = ConvAllocBlock(rowBytes + 3 * w + 4, &p);
  if (!b.block)
    return CONV_ERR_NOMEM;
  b.cache = p;
  b.dh = reinterpret_cast<signed char *>(p + rowBytes);
  b.dv = b.dh + w;
  b.dc = b.dv + w;
  return 1;
}

short ConvBilinearRow(ConvBilinear &b, ROWCURSOR *in, short row, short channel, LPBYTE out) {
  WORD y = b.yi[row];
  long fy = b.yf[row];
  long key = (long)y * 4 + channel;
  bool fresh = key != b.pair;
  if (fresh) {
    if (y != b.pair / 4 || b.pair < 0) {
      LPBYTE upper = BufSeekRow(in, (short)y);
      if (!upper)
        return CONV_ERR_READ;
      MemCopyFar(b.cache, upper, (WORD)(b.srcW * b.bytes));
      b.lower = b.cache;
      if (y < b.srcH - 1 && !(b.lower = BufSeekRow(in, (short)(y + 1))))
        return CONV_ERR_READ;
    }
    b.pair = key;
    for (short x = 0; x < b.srcW; x++) {
      int p00 = b.cache[x * b.bytes + channel], p01 = b.lower[x * b.bytes + channel];
      b.dv[x] = (signed char)((p01 - p00) >> 1);
      if (x < b.srcW - 1) {
        int p10 = b.cache[(x + 1) * b.bytes + channel], p11 = b.lower[(x + 1) * b.bytes + channel];
        b.dh[x] = (signed char)((p10 - p00) >> 1);
        b.dc[x] = (signed char)((p00 + p11 - p10 - p01) >> 2);
      } else {
        b.dh[x] = b.dc[x] = 0;
      }
    }
  }
  for (short c = 0; c < b.dstW; c++) {
    WORD x = b.xi[c];
    long fx = b.xf[c];
    long v = b.cache[x * b.bytes + channel] + (((long)b.dh[x] * fx) >> 15) + (((long)b.dv[x] * fy) >> 15) +
             (((long)b.dc[x] * (long)(((DWORD)fx * (DWORD)fy) >> 16)) >> 14);
    out[c] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return 1;
}

void ConvBilinearEnd(ConvBilinear &b) {
  ResampleFreeMaps(b.xi, b.xf, b.yi, b.yf);
  ConvFreeBlock(b.block);
  b = {};
}
