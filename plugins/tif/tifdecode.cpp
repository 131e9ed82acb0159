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

/* Each code above 257 stands for bytes already written to the block: its
 * string begins where the previous code's string began and is one byte
 * longer, so a code is decoded by copying from earlier in the block. One
 * decode at a time, as the host calls. */
struct LzwTable {
  DWORD offset[kCodes];
  WORD length[kCodes];
} gLzw;

short LzwError(void) { return (short)(PlugReportError(TIF_MOD_LZW, 1, 1, TIF_MSG_LZW), 0); }

} // namespace

short TifDecodeLzw(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD outBytes) {
  LzwTable &t = gLzw;
  int width = 9, next = kFirst, prev = -1;
  DWORD prevOffset = 0, prevLength = 0;
  DWORD pos = 0, inPos = 0;
  unsigned long long bits = 0;
  int have = 0;
  while (pos < outBytes) {
    if (have < width) {
      while (have <= 56 && inPos < inBytes)
        bits = bits << 8 | in[inPos++], have += 8;
      if (have < width)
        return -1;
    }
    int code = (int)(bits >> (have - width)) & ((1 << width) - 1);
    have -= width;
    if (code == kEnd)
      return -1;
    if (code == kClear) {
      width = 9, next = kFirst, prev = -1;
      continue;
    }
    DWORD room = outBytes - pos, length;
    if (code < 256) {
      out[pos] = (BYTE)code;
      length = 1;
    } else if (prev < 0) {
      return LzwError();
    } else if (code < next) {
      length = t.length[code];
      DWORD from = t.offset[code];
      /* Short strings far enough back go as one fixed 16-byte copy; the
       * bytes past the string are written over by the next codes. */
      if (length <= 16 && room >= 16 && pos - from >= 16)
        memcpy(out + pos, out + from, 16);
      else
        memcpy(out + pos, out + from, length < room ? length : room);
    } else if (code == next && next < kCodes) {
      /* The previous string and its own first byte. */
      length = prevLength + 1;
      memcpy(out + pos, out + prevOffset, prevLength < room ? prevLength : room);
      if (prevLength < room)
        out[pos + prevLength] = out[prevOffset];
    } else {
      return LzwError();
    }
    if (prev >= 0 && next < kCodes) {
      t.offset[next] = prevOffset;
      t.length[next] = (WORD)(prevLength + 1);
      next++;
    }
    prev = code;
    prevOffset = pos;
    prevLength = length;
    pos += length < room ? length : room;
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
