/* The ellipse rasteriser of the ellipse selection and the elliptical brush
 * masks: a midpoint walk in double precision over one quarter of the
 * ellipse (optionally with the coverage of each edge pixel), mirrored into
 * the mask row by row. The point list is sized by the ellipse itself, so
 * any ellipse within the 32,000-pixel limits can be made. */
#include "select.h"

#include "seltools.h"

#include "bufstore.h"

#include <cmath>

namespace {

struct Walk {
  ELLIPSEPOINT *list;
  long capacity, count;
  BOOL aa;
  double K, A2, B2;
  void Store(double x, double y, int coverage) {
    if (count < capacity)
      list[count++] = ELLIPSEPOINT{(short)x, (short)y, (BYTE)(coverage < 0 ? 0 : coverage > 255 ? 255 : coverage)};
  }
  /* A point of the steep part: x from the row y, bridged to the last
   * point when the edge jumped. */
  void StoreByRow(double x, double y) {
    if (!aa) {
      Store(x, y, 255);
      return;
    }
    double e = std::sqrt(std::fmax(0.0, K - y * y * A2)) / std::sqrt(B2);
    double u = e == x ? x : std::trunc(e) + 1;
    int c = (int)std::trunc((1 - u + e) * 255);
    if (count > 0) {
      const ELLIPSEPOINT &last = list[count - 1];
      if (u - last.x > 1 || last.y - y > 1) {
        long mx = ((long)u + last.x + 1) / 2, my = ((long)y + last.y + 1) / 2;
        int bc = (double)mx * mx * B2 + (double)my * my * A2 < K ? 255 : (c + last.coverage) / 2;
        Store(mx, my, bc);
      }
    }
    Store(u, y, c);
  }
};

} // namespace

long EllipseListSize(short a0, short b0) { return ((long)a0 + b0 + 10) / 2 + 4; }

long EllipseQuarterPoints(short a0, short b0, ELLIPSEPOINT *list, long capacity, BOOL antiAlias) {
  const double A = a0 / 2 > 1 ? a0 / 2 : 1, B = b0 / 2 > 1 ? b0 / 2 : 1;
  Walk w = {list, capacity, 0, antiAlias, A * A * B * B, A * A, B * B};
  const double A2 = w.A2, B2 = w.B2;
  double x = 0, y = B, dx = 0, dy = 2 * A2 * B, d = (A2 + 2) * 0.25 - A2 * B + B2;
  while (dy > dx) {
    if (antiAlias) {
      double e = std::sqrt(std::fmax(0.0, w.K - x * x * B2)) / A;
      double q = e == y ? y : std::trunc(e) + 1;
      w.Store(x, q, (int)std::trunc((1 - q + e) * 255));
    }
    if (d > 0) {
      if (!antiAlias)
        w.Store(x, y, 255);
      y -= 1;
      dy -= 2 * A2;
      d -= dy;
    }
    x += 1;
    dx += 2 * B2;
    d += dx + B2;
  }
  if (y < 0)
    return w.count;
  w.StoreByRow(x, y);
  d += ((A2 - B2) * 1.5 - (dy + dx) + 1.0) * 0.5;
  for (;;) {
    if (d < 0) {
      x += 1;
      dx += 2 * B2;
      d += dx;
    }
    dy -= 2 * A2;
    d += A2 - dy;
    y -= 1;
    if (y < 0)
      break;
    w.StoreByRow(x, y);
  }
  return w.count;
}

short EllipseFillMask(short mask, short w, short h, short dx0, short dy0, short combine, const ELLIPSEPOINT *list,
                      long count, BOOL antiAlias) {
  short mw, mh;
  short r = BufGetSize(mask, &mw, &mh, nullptr);
  if (r < 0)
    return r;
  ROWCURSOR c;
  r = BufOpenRows(mask, 0, BUF_READWRITE, -1, &c);
  if (r < 0)
    return r;
  const BYTE fill = combine == MASK_SUBTRACT ? 0 : 255;
  const long cx = (w - 1) / 2 + (long)dx0, extra = (w & 1) ? 1 : 2;
  short result = 1;
  LPBYTE row = nullptr;
  long at = -1; /* the mask row row points at */
  auto pixel = [&](long x, BYTE coverage) {
    if (x < 0 || x >= mw)
      return;
    BYTE &p = row[x];
    p = combine == MASK_NEW ? coverage : combine == MASK_ADD ? (p > coverage ? p : coverage)
                                                             : (p > coverage ? (BYTE)(p - coverage) : 0);
  };
  auto span = [&](long from, long length) {
    long l = from > 0 ? from : 0, e = from + length < mw ? from + length : mw;
    for (long x = l; x < e; x++)
      row[x] = fill;
  };
  /* Goes to mask row y: FALSE past the last row; row null above the first. */
  auto seek = [&](long y) -> BOOL {
    if (y >= mh)
      return FALSE;
    if (y < 0) {
      row = nullptr;
      return TRUE;
    }
    if (y != at) {
      row = BufSeekRow(&c, (short)y);
      at = y;
      if (!row) {
        result = VmStats.lastSwapError == SEL_ERR_SWAPREAD ? SEL_ERR_SWAPREAD : SEL_ERR_NOMEM;
        return FALSE;
      }
    }
    return TRUE;
  };
  auto edges = [&](const ELLIPSEPOINT &p) {
    if (antiAlias && row) {
      pixel(cx - p.x, p.coverage);
      pixel(cx + p.x + extra - 1, p.coverage);
    }
  };
  auto fillSpan = [&](const ELLIPSEPOINT &p) {
    if (!row)
      return;
    if (antiAlias)
      span(cx - p.x + 1, 2L * (p.x - 1) + extra);
    else
      span(cx - p.x, 2L * p.x + extra);
  };

  long k = -1;
  BOOL going = TRUE;
  for (long i = 0; i < count && going; i++) {
    if (i == 0 || list[i].y != list[i - 1].y) {
      k++;
      if (!(going = seek(dy0 + k)))
        break;
      fillSpan(list[i]);
    }
    edges(list[i]);
  }
  /* An odd height has one middle row: the lower half starts below it. */
  long last = count - 1;
  if (h & 1)
    while (last >= 0 && list[last].y == list[count - 1].y)
      last--;
  for (long i = last; i >= 0 && going; i--) {
    if (i == last || list[i].y != list[i + 1].y) {
      k++;
      if (!(going = seek(dy0 + k)))
        break;
    }
    edges(list[i]);
    if (i == 0 || list[i - 1].y != list[i].y)
      fillSpan(list[i]);
  }
  BufCloseRows(&c);
  return result;
}
