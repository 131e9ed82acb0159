/* The bitmap run-length rows: decoding one row of RLE4 or RLE8 packets,
 * and the two encoders. A row holds one byte a pixel in both forms. */
#include "rle.h"

#include <cstring>

namespace {

BYTE Nibble(const BYTE FAR *in, DWORD k) { return (BYTE)(k % 2 ? in[k / 2] & 0x0F : in[k / 2] >> 4); }

/* A packet starting at i is absolute when three pixels remain from it
 * and none of them equals its neighbour. */
bool AbsoluteAt(const BYTE FAR *p, DWORD i, DWORD n) { return n - i >= 3 && p[i] != p[i + 1] && p[i + 1] != p[i + 2]; }

DWORD PutAbsolute(LPBYTE out, const BYTE FAR *p, DWORD len, bool nibbles) {
  DWORD o = 0;
  out[o++] = 0;
  out[o++] = (BYTE)len;
  if (nibbles) {
    for (DWORD k = 0; k < len; k += 2)
      out[o++] = (BYTE)((p[k] & 0x0F) << 4 | (k + 1 < len ? p[k + 1] & 0x0F : 0));
  } else {
    memcpy(out + o, p, len);
    o += len;
  }
  if (o % 2)
    out[o++] = 0;
  return o;
}

} // namespace

LONG RleDecodeRow(RLEDECODE *s, const BYTE FAR *in, DWORD n, LPBYTE row, WORD width) {
  memset(row, 0, width);
  if (s->endOfBitmap)
    return 0;
  if (s->pendingRows) {
    s->pendingRows--;
    return 0;
  }
  bool nibbles = s->bits == 4;
  /* Writers may encode the row's padding to whole 32-bit words as well:
   * pixels up to that length are dropped, not refused. */
  DWORD limit = nibbles ? (width + 7u) & ~7u : (width + 3u) & ~3u, x = s->pendingX, i = 0;
  s->pendingX = 0;
  for (;;) {
    if (x >= width) {
      /* A full row: its end-of-line pair, when there, belongs to it, and
       * so do further runs of its padding. */
      if (n - i >= 2 && in[i] == 0 && in[i + 1] == 0)
        return (LONG)i + 2;
      if (n - i < 2 || x >= limit || (in[i] ? x + in[i] : in[i + 1] >= 3 ? x + in[i + 1] : limit + 1) > limit)
        return (LONG)i;
    }
    if (n - i < 2)
      return RLE_ROW_SHORT;
    DWORD c = in[i], v = in[i + 1];
    i += 2;
    if (c > 0) {
      if (x + c > limit)
        return RLE_ROW_BAD;
      for (DWORD k = 0; k < c; k++, x++)
        if (x < width)
          row[x] = nibbles ? (BYTE)(k % 2 ? v & 0x0F : v >> 4) : (BYTE)v;
      continue;
    }
    switch (v) {
    case 0:
      return (LONG)i;
    case 1:
      s->endOfBitmap = TRUE;
      return (LONG)i;
    case 2: {
      if (n - i < 2)
        return RLE_ROW_SHORT;
      DWORD dx = in[i], dy = in[i + 1];
      i += 2;
      if (x + dx > limit)
        return RLE_ROW_BAD;
      x += dx;
      if (dy) {
        s->pendingRows = dy - 1;
        s->pendingX = x;
        return (LONG)i;
      }
      continue;
    }
    default: {
      DWORD bytes = nibbles ? (v + 1) / 2 : v, padded = (bytes + 1) & ~1u;
      if (n - i < padded)
        return RLE_ROW_SHORT;
      if (x + v > limit)
        return RLE_ROW_BAD;
      for (DWORD k = 0; k < v; k++, x++)
        if (x < width)
          row[x] = nibbles ? Nibble(in + i, k) : in[i + k];
      i += padded;
    }
    }
  }
}

DWORD RleEncodeRow8(const BYTE FAR *p, LPBYTE out, WORD width) {
  DWORD n = width, i = 0, o = 0;
  while (i < n) {
    DWORD start = i, len = 1;
    if (AbsoluteAt(p, i, n)) {
      /* Take pixels until a pixel starts a run of three: the last one
       * taken then leaves to begin that run. */
      for (i++; i < n && len < 255; i++, len++)
        if (len > 3 && i + 1 < n && p[i] == p[i - 1] && p[i] == p[i + 1]) {
          len--, i--;
          break;
        }
      o += PutAbsolute(out + o, p + start, len, false);
    } else {
      for (i++; i < n && len < 255 && p[i] == p[start]; i++)
        len++;
      out[o++] = (BYTE)len;
      out[o++] = p[start];
    }
  }
  out[o++] = 0;
  out[o++] = 0;
  return o;
}

DWORD RleEncodeRow4(const BYTE FAR *p, LPBYTE out, WORD width) {
  DWORD n = width, i = 0, o = 0;
  bool forceEncoded = false;
  while (i < n) {
    DWORD start = i, len = 1;
    if (!forceEncoded && AbsoluteAt(p, i, n)) {
      /* Take every pixel until two pixels repeat twice from here, which
       * an encoded packet holds. */
      for (i++; i < n && len < 255; i++, len++)
        if (len >= 3 && n - i >= 4 && p[i] == p[i + 2] && p[i + 1] == p[i + 3])
          break;
      forceEncoded = i < n && len < 255;
      o += PutAbsolute(out + o, p + start, len, true);
    } else {
      forceEncoded = false;
      BYTE a = p[start] & 0x0F, b = start + 1 < n ? p[start + 1] & 0x0F : 0;
      for (i++; i < n && len < 255 && (len == 1 || (p[i] & 0x0F) == (len % 2 ? b : a)); i++)
        len++;
      out[o++] = (BYTE)len;
      out[o++] = (BYTE)(a << 4 | (len > 1 ? b : 0));
    }
  }
  out[o++] = 0;
  out[o++] = 0;
  return o;
}
