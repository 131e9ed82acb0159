/* SoftEdgeMask, the feather engine of Soft Edge, Expand, Border and the
 * bucket fill: the mask is padded by the edge width on every side
 * (optionally hardened on the way), blurred by the mask blur with a
 * radius of two thirds of the width, and the blur kept inside, outside or
 * on both sides of the half-way level. A padded side past 32,000 pixels is
 * refused (-35 wide, -36 high) rather than cut short of its rectangle. */
#include "selmask.h"

#include "filter.h"
#include "progress.h"

#include <algorithm>
#include <cstring>

namespace {

const short SOFT_NOROW = -1, SOFT_CANCEL = -10, SOFT_TOOWIDE = -35, SOFT_TOOHIGH = -36, SOFT_EMPTY = -60;
const long kMaxSide = 32000;

/* The input at (b, b) of a zeroed buffer b larger on every side. */
short Pad(short mask, short w, short h, short b, BOOL progress, BOOL harden) {
  short padded = BufCreate(8, (short)(w + 2 * b), (short)(h + 2 * b), 1, 4, BUF_CREATE_ZERO);
  if (padded <= 0)
    return padded < 0 ? padded : SOFT_NOROW;
  ROWCURSOR in, out;
  short r = BufOpenRows(mask, 0, BUF_READ, -1, &in);
  if (r >= 0) {
    r = BufOpenRows(padded, b, BUF_READWRITE, -1, &out);
    if (r < 0)
      BufCloseRows(&in);
  }
  if (r < 0) {
    BufFree(padded);
    return r;
  }
  for (short y = 0; y < h && r >= 0; y++) {
    LPBYTE s = BufNextRow(&in), d = s ? BufNextRow(&out) : nullptr;
    if (!d) {
      r = SOFT_NOROW;
      break;
    }
    if (harden)
      for (short x = 0; x < w; x++)
        d[b + x] = s[x] >= 128 ? 255 : 0;
    else
      memcpy(d + b, s, (size_t)w);
    if (b == 0 && progress && ProgressStep(y))
      r = SOFT_CANCEL;
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  if (r < 0) {
    BufFree(padded);
    return r;
  }
  return padded;
}

/* 1 when some byte is at 128 or above, 0 when none, or an error. */
short AnySelected(short mask) {
  ROWCURSOR c;
  short r = BufOpenRows(mask, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  short found = 0;
  for (short y = 0; y < c.height && !found; y++) {
    LPBYTE p = BufNextRow(&c);
    if (!p) {
      found = SOFT_NOROW;
      break;
    }
    for (short x = 0; x < c.width; x++)
      if (p[x] >= 128) {
        found = 1;
        break;
      }
  }
  BufCloseRows(&c);
  return found;
}

} // namespace

short SoftEdgeMask(short mask, short b, short direction, BOOL progress, BOOL harden, BOOL check) {
  short w, h;
  short r = BufGetSize(mask, &w, &h, nullptr);
  if (r < 0)
    return r;
  if (b < 0)
    b = 0;
  if ((long)w + 2L * b > kMaxSide)
    return SOFT_TOOWIDE;
  if ((long)h + 2L * b > kMaxSide)
    return SOFT_TOOHIGH;
  short result = Pad(mask, w, h, b, progress, harden);
  if (result < 0 || b == 0) {
    if (result > 0 && check && AnySelected(result) == 0) {
      BufFree(result);
      return SOFT_EMPTY;
    }
    return result;
  }
  short blurred = BufDuplicate(result, 0);
  if (blurred <= 0) {
    BufFree(result);
    return blurred < 0 ? blurred : SOFT_NOROW;
  }
  const short radius = (short)std::clamp((2 * b + 1) / 3, 1, 100);
  const short savedCounting = ProgressCountingMode;
  ProgressCountingMode = 1;
  FilterGeometry.running = 1;
  r = FilterGaussBlurMask(blurred, result, progress, (short)(w + 2 * b), (short)(h + 2 * b), radius, direction);
  FilterGeometry.running = 0;
  ProgressCountingMode = savedCounting;
  BufFree(result);
  if (r < 0) {
    BufFree(blurred);
    return r;
  }
  result = blurred;
  if (direction == 0) {
    short cut = BufShareRect(result, 0, b, b, w, h);
    BufFree(result);
    if (cut <= 0)
      return cut < 0 ? cut : SOFT_NOROW;
    result = cut;
  }
  if (check) {
    short any = AnySelected(result);
    if (any <= 0) {
      BufFree(result);
      return any < 0 ? any : SOFT_EMPTY;
    }
  }
  return result;
}
