/* Nearest-neighbour resampling for the print preview and the file
 * previews: one source pixel per target pixel, picked by 8.8 fixed-point
 * steps so that shrinking a large image to a preview costs one pass. */
#include "print.h"

#include "bufstore.h"
#include "resample.h"

#include <cstring>

namespace {

const short kRowFailed = -3;

} // namespace

short PrintResampleNearest(short source, short target, short type) {
  const short bits = BufGetInfo(source, 0);
  if (bits == 1) {
    /* One-bit images keep their look through the resampler's fast mode. */
    WORD quiet = ResampleQuietMode;
    ResampleQuietMode = 1;
    short r = ResampleImage(source, target, type);
    ResampleQuietMode = quiet;
    return r;
  }
  short sw = 0, sh = 0, sb = 0, tw = 0, th = 0, tb = 0;
  if (BufGetSize(source, &sw, &sh, &sb) != 1 || BufGetSize(target, &tw, &th, &tb) != 1 || sw <= 0 || sh <= 0 ||
      tw <= 0 || th <= 0 || sb != tb)
    return -52;
  const DWORD xStep = (DWORD)sw * 256u / (DWORD)tw;
  const DWORD yStep = (DWORD)sh * 256u / (DWORD)th;
  ROWCURSOR in{}, out{};
  short r = BufOpenRows(source, 0, BUF_READ, -1, &in);
  if (r != 1)
    return r < 0 ? r : kRowFailed;
  r = BufOpenRows(target, 0, BUF_READWRITE, -1, &out);
  if (r != 1) {
    BufCloseRows(&in);
    return r < 0 ? r : kRowFailed;
  }
  r = 1;
  DWORD y = 0;
  for (short i = 0; i < th; i++, y += yStep) {
    LPBYTE dst = BufSeekRow(&out, i);
    LPBYTE src = dst ? BufSeekRow(&in, (short)(y >> 8)) : nullptr;
    if (!src) {
      /* A target with rows left unfilled is no preview: say so. */
      r = kRowFailed;
      break;
    }
    DWORD x = 0;
    for (short j = 0; j < tw; j++, x += xStep)
      std::memcpy(dst + (size_t)j * sb, src + (size_t)(x >> 8) * sb, (size_t)sb);
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}
