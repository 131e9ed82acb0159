/* LZW (codes of 9 to 12 bits, most significant bit first, the width
 * raised one code early) and PackBits decoding of TIFF strips and tiles.
 * Every write is bounded by the output block and every read by the input
 * bytes given. */
#include "tifdecode.h"

#include "tif.h"
#include "plugskel.h"

#include <cstring>

namespace {

const int kClear = 256, kEnd = 257, kFirst = 258, kCodes = 4096;

/* The string table: each code's prefix code, last byte, first byte and
 * length. One decode at a time, as the host calls. */
struct LzwTable {
  WORD prefix[kCodes];
  BYTE last[kCodes], first[kCodes];
  WORD length[kCodes];
} gLzw;

short LzwError(void) { return (short)(PlugReportError(TIF_MOD_LZW, 1, 1, TIF_MSG_LZW), 0); }

} // namespace

short TifDecodeLzw(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD outBytes) {
  LzwTable &t = gLzw;
  for (int i = 0; i < 256; i++)
    t.prefix[i] = 0, t.last[i] = t.first[i] = (BYTE)i, t.length[i] = 1;
  int width = 9, next = kFirst, prev = -1;
  DWORD pos = 0, inPos = 0;
  unsigned long long bits = 0; /* bit buffer, filled from the top */
  int have = 0;
  while (pos < outBytes) {
    while (have < width && inPos < inBytes)
      bits = bits << 8 | in[inPos++], have += 8;
    if (have < width)
      return -1;
    int code = (int)(bits >> (have - width)) & ((1 << width) - 1);
    have -= width;
    if (code == kEnd)
      return -1;
    if (code == kClear) {
      width = 9, next = kFirst, prev = -1;
      continue;
    }
    if (prev < 0) {
      if (code > 255)
        return LzwError();
      out[pos++] = (BYTE)code;
      prev = code;
      continue;
    }
    int emit;       /* the code whose string is written */
    BYTE tailByte;  /* written behind it for the code not yet in the table */
    bool extra;
    if (code < next) {
      emit = code, extra = false, tailByte = 0;
    } else if (code == next && next < kCodes) {
      emit = prev, extra = true, tailByte = t.first[prev];
    } else {
      return LzwError();
    }
    DWORD len = t.length[emit];
    /* The string is unwound from its end; the part past the block is
     * skipped. */
    DWORD room = outBytes - pos;
    DWORD total = len + (extra ? 1 : 0);
    if (extra && len < room)
      out[pos + len] = tailByte;
    int c = emit;
    for (DWORD k = len; k-- > 0;) {
      if (k < room)
        out[pos + k] = t.last[c];
      c = t.prefix[c];
    }
    pos += total < room ? total : room;
    if (next < kCodes) {
      t.prefix[next] = (WORD)prev;
      t.last[next] = extra ? tailByte : t.first[code];
      t.first[next] = t.first[prev];
      t.length[next] = (WORD)(t.length[prev] + 1);
      next++;
    }
    prev = code;
    if (next == (1 << width) - 1 && width < 12)
      width++;
  }
  return 1;
}

short TifDecodePackBits(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD rowBytes, DWORD rows) {
  DWORD inPos = 0;
  for (DWORD r = 0; r < rows; r++) {
    LPBYTE row = out + r * rowBytes;
    DWORD x = 0;
    while (x < rowBytes) {
      if (inPos >= inBytes)
        return -1;
      BYTE c = in[inPos++];
      if (c == 128)
        continue;
      if (c > 128) {
        if (inPos >= inBytes)
          return -1;
        DWORD n = 257u - c, take = n < rowBytes - x ? n : rowBytes - x;
        memset(row + x, in[inPos++], take);
        x += take;
      } else {
        DWORD n = c + 1u;
        if (n > inBytes - inPos)
          return -1;
        DWORD take = n < rowBytes - x ? n : rowBytes - x;
        memcpy(row + x, in + inPos, take);
        inPos += n;
        x += take;
      }
    }
  }
  return 1;
}
