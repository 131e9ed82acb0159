/* Least stand-ins for the Open dialog (fdlgstandins.h). */
#include "fdlgstandins.h"

#include "bufstore.h"

#include <cstring>

short PrintResampleNearest(short source, short target, short) {
  short sw = 0, sh = 0, sb = 0, tw = 0, th = 0, tb = 0;
  if (BufGetSize(source, &sw, &sh, &sb) != 1 || BufGetSize(target, &tw, &th, &tb) != 1 ||
      BufGetInfo(source, 0) != BufGetInfo(target, 0) || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
    return 0;
  short bits = BufGetInfo(source, 0);
  ROWCURSOR in{}, out{};
  if (BufOpenRows(source, 0, BUF_READ, -1, &in) != 1)
    return 0;
  if (BufOpenRows(target, 0, BUF_WRITEONLY, -1, &out) != 1) {
    BufCloseRows(&in);
    return 0;
  }
  short r = 1;
  for (short y = 0; y < th && r == 1; y++) {
    LPBYTE dst = BufSeekRow(&out, y);
    LPBYTE src = dst ? BufSeekRow(&in, (short)((long)y * sh / th)) : nullptr;
    if (!src) {
      r = 0;
      break;
    }
    for (short x = 0; x < tw; x++) {
      long sx = (long)x * sw / tw;
      if (bits == 1) {
        BYTE bit = (BYTE)((src[sx / 8] >> (7 - sx % 8)) & 1);
        dst[x / 8] = (BYTE)((dst[x / 8] & ~(0x80 >> (x % 8))) | (bit << (7 - x % 8)));
      } else {
        memcpy(dst + (long)x * sb, src + sx * sb, (size_t)sb);
      }
    }
  }
  BufCloseRows(&in);
  BufCloseRows(&out);
  return r;
}

short FileIsOpenElsewhere(LPCSTR, WORD, short, BOOL) { return 0; }
