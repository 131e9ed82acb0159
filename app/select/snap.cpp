/* Snap to Edge for the lasso: the edge strength of a pixel is the Sobel
 * gradient magnitude (|Gx| + |Gy|) summed over its colour channels; a
 * clicked corner moves to the strongest pixel of a small window around
 * it, and the segment between two corners becomes a chain of the
 * strongest pixels on perpendiculars across it, weighted toward the
 * previous choice so the chain does not jump between edges.
 *
 * One read cursor on the active view's image serves every sample. Indexed
 * pixel bytes look up the similarity tables' 256-entry palette copy, so a
 * byte past the palette's count reads black instead of past the copy. */
#include "lasso.h"

#include "wandint.h"

#include "bufstore.h"
#include "doc.h"
#include "view.h"
#include "viewwnd.h"

#include "toolopts.h"

#include <cmath>
#include <cstdlib>

namespace {

/* The eight samples of the last pixel (TL, T, TR, L, R, BL, B, BR), four
 * bytes each. */
BYTE EdgeSamples[8][4];

enum { EDGE_OK = 1, EDGE_NOMEM = -1 };
constexpr int kPerpendicularRoom = 39;

struct EdgeSearchState {
  BOOL open;
  ROWCURSOR rows;
  short width, height;
  short displayType, channel, bytesPerPixel;
  const BYTE FAR *palette;
  long imageBytes;
};
EdgeSearchState Edge;

/* Channels of a display type's samples. */
int Channels(short displayType) {
  switch (displayType) {
  case DOC_RGB:
  case DOC_INDEXED: return 3;
  case DOC_CMYK: return 4;
  default: return 1;
  }
}

/* The samples of one row: columns xl, x, xr into the given slots (-1 none). */
void SampleRow(const BYTE FAR *row, const short cols[3], const int slots[3]) {
  const EdgeSearchState &e = Edge;
  for (int k = 0; k < 3; k++) {
    if (slots[k] < 0)
      continue;
    BYTE *out = EdgeSamples[slots[k]];
    const BYTE FAR *px = row + (long)cols[k] * e.bytesPerPixel;
    switch (e.displayType) {
    case DOC_RGB: out[0] = px[0], out[1] = px[1], out[2] = px[2]; break;
    case DOC_CMYK: out[0] = px[0], out[1] = px[1], out[2] = px[2], out[3] = px[3]; break;
    case DOC_INDEXED: {
      const BYTE FAR *entry = e.palette + (size_t)px[0] * 4;
      out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
      break;
    }
    default: out[0] = px[e.channel]; break;
    }
  }
}

BOOL Inside(POINT p) { return p.x >= 0 && p.y >= 0 && p.x < Edge.width && p.y < Edge.height; }

short Sample(POINT p) {
  const EdgeSearchState &e = Edge;
  return EdgeSample3x3((short)p.x, (short)p.y, e.width, e.height, e.displayType, e.channel, e.bytesPerPixel,
                       e.palette);
}

/* The strength of p weighted by its distance d from the previous choice. */
LONG Weighted(LONG strength, long d, long width) {
  const long factor = d < width / 4 ? 10 : d < width / 2 ? 6 : d < 2 * width / 3 ? 3 : 1;
  return strength * factor / 10;
}

/* The candidate order around mid: mid, mid - 1, mid + 1, mid - 2, ... */
long Around(long mid, long k) { return k == 0 ? mid : k % 2 ? mid - (k + 1) / 2 : mid + k / 2; }

} // namespace

short EdgeSearchOpen(POINT p) {
  EdgeSearchClose();
  EdgeSearchState &e = Edge;
  HWND view = ViewActiveWindow();
  short type = 0;
  if (ViewGetPixelLayout(view, &type, &e.displayType, &e.channel, &e.bytesPerPixel) < 0)
    return DOC_ERR_INVALID;
  e.width = ViewGetInfo(view, 1);
  e.height = ViewGetInfo(view, 2);
  e.imageBytes = (long)e.width * e.height * e.bytesPerPixel;
  e.palette = nullptr;
  if (e.displayType == DOC_INDEXED) {
    const short r = WandLoadPalette(ViewGetInfo(view, 3), DOC_INDEXED);
    if (r < 0)
      return r;
    e.palette = WandState.palette;
  }
  const short row = (short)(p.y < 0 ? 0 : p.y >= e.height ? e.height - 1 : p.y);
  const WORD mode = e.displayType == DOC_BW ? (WORD)(BUF_READ | BUF_ROWS_WIDEN) : (WORD)BUF_READ;
  const short r = BufOpenRows(ViewGetInfo(view, 4), row, mode, -1, &e.rows);
  if (r < 0)
    return r;
  e.open = TRUE;
  return EDGE_OK;
}

void EdgeSearchClose(void) {
  if (Edge.open)
    BufCloseRows(&Edge.rows);
  Edge.open = FALSE;
  Edge.palette = nullptr;
}

short EdgeSample3x3(short x, short y, short width, short height, short displayType, short channel,
                    short bytesPerPixel, const BYTE FAR *palette) {
  EdgeSearchState &e = Edge;
  e.displayType = displayType;
  e.channel = channel;
  e.bytesPerPixel = bytesPerPixel;
  e.palette = palette;
  const short cols[3] = {(short)(x > 0 ? x - 1 : x), x, (short)(x < width - 1 ? x + 1 : x)};
  const short rows[3] = {(short)(y > 0 ? y - 1 : y), y, (short)(y < height - 1 ? y + 1 : y)};
  /* TL T TR / L - R / BL B BR. */
  static const int slots[3][3] = {{0, 1, 2}, {3, -1, 4}, {5, 6, 7}};
  for (int k = 0; k < 3; k++) {
    const BYTE FAR *row = e.open ? BufSeekRow(&e.rows, rows[k]) : nullptr;
    if (!row)
      return -1;
    SampleRow(row, cols, slots[k]);
  }
  return 1;
}

LONG EdgeStrength(short displayType) {
  const BYTE(&s)[8][4] = EdgeSamples;
  LONG sum = 0;
  for (int c = 0; c < Channels(displayType); c++) {
    const long TL = s[0][c], T = s[1][c], TR = s[2][c], L = s[3][c], R = s[4][c], BL = s[5][c], B = s[6][c],
               BR = s[7][c];
    const long gx = 2 * (L - R) + TL + BL - TR - BR;
    const long gy = 2 * (T - B) + TL + TR - BL - BR;
    sum += labs(gx) + labs(gy);
  }
  return sum;
}

short EdgeSnapPoint(POINT FAR *p) {
  const long width = RibbonLassoOptions.distance;
  const int n = width <= 4 ? 3 : width == 5 ? 4 : 5;
  static const int offsets[5] = {0, -1, 1, -2, 2};
  LONG best = 0;
  POINT result = *p;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      const POINT q = {p->x + offsets[j], p->y + offsets[i]};
      if (!Inside(q))
        continue;
      const short r = Sample(q);
      if (r < 0)
        return r;
      const LONG s = EdgeStrength(Edge.displayType);
      if (s > best) {
        best = s;
        result = q;
      }
    }
  *p = result;
  return EDGE_OK;
}

void LinePoints(short x0, short y0, short x1, short y1, POINT FAR *out, long FAR *count) {
  const long dx = labs((long)x1 - x0), dy = labs((long)y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const BOOL xMajor = dx >= dy;
  const long m = xMajor ? dx : dy, e = 2 * (xMajor ? dy : dx);
  long f = e - m;
  long x = x0, y = y0;
  for (long i = 0; i <= m; i++) {
    out[i] = POINT{(int)x, (int)y};
    if (f >= 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      f -= 2 * m;
    }
    f += e;
    if (xMajor)
      x += sx;
    else
      y += sy;
  }
  *count = m + 1;
}

short EdgeTraceSegment(POINT a, POINT b, BOOL noDraw) {
  LassoToolState &t = LassoTool;
  HWND canvas = t.canvas;
  if (a.x == b.x && a.y == b.y) {
    t.corner = t.cursor = b;
    return EDGE_OK;
  }
  if (!noDraw) {
    LassoDrawLine(canvas, t.corner, b);
    if (t.closing)
      LassoDrawLine(canvas, t.start, b);
  }
  const long width = RibbonLassoOptions.distance;
  const long dx = (long)b.x - a.x, dy = (long)b.y - a.y;
  const double len = std::sqrt((double)dx * dx + (double)dy * dy);
  const double u = dy / len * width, s = dy != 0 ? -(double)dx / dy : 0.0;
  const long room = (labs(dx) > labs(dy) ? labs(dx) : labs(dy)) + 2;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)room * sizeof(POINT));
  POINT *path = block ? (POINT *)GlobalLock(block) : nullptr;
  if (!path) {
    if (block)
      GlobalFree(block);
    t.cursor = t.corner;
    if (!noDraw && t.closing)
      LassoDrawLine(canvas, t.start, t.cursor);
    return EDGE_NOMEM;
  }
  long count;
  LinePoints((short)a.x, (short)a.y, (short)b.x, (short)b.y, path, &count);
  HCURSOR cursor = 0;
  if (count > 100 || (count > 50 && Edge.imageBytes > 1048576L))
    cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = EDGE_OK;
  POINT last = t.corner;
  long previous = -1;
  for (long i = 0; i < count && r > 0; i += 2) {
    const POINT c = path[i];
    POINT ends[2];
    if (dy != 0) {
      const long ux = (long)std::trunc(c.x + u), vy = (long)std::trunc(u * s);
      ends[0] = POINT{(int)ux, (int)(c.y + vy)};
      ends[1] = POINT{(int)std::trunc(c.x - u), (int)(c.y - vy)};
    } else {
      ends[0] = POINT{c.x, (int)(c.y - width)};
      ends[1] = POINT{c.x, (int)(c.y + width)};
    }
    POINT across[kPerpendicularRoom];
    long n;
    LinePoints((short)ends[0].x, (short)ends[0].y, (short)ends[1].x, (short)ends[1].y, across, &n);
    const long mid = (n - 1) / 2;
    if (previous < 0)
      previous = mid;
    LONG best = 0;
    long chosen = -1;
    /* Outwards from the middle, alternately before and after it; with an
     * even count one side runs out first and its turns are skipped. */
    for (long k = 0, seen = 0; seen < n && k <= 2 * n; k++) {
      const long index = Around(mid, k);
      if (index < 0 || index >= n)
        continue;
      seen++;
      if (!Inside(across[index]))
        continue;
      if ((r = Sample(across[index])) < 0)
        break;
      const LONG w = Weighted(EdgeStrength(Edge.displayType), labs(index - previous), width);
      if (w > best) {
        best = w;
        chosen = index;
      }
    }
    if (r < 0)
      break;
    const POINT winner = chosen >= 0 ? across[chosen] : c;
    previous = chosen >= 0 ? chosen : mid;
    const POINT from = LassoPoints.count > 0 ? LassoPoints.last : last;
    const long before = LassoPoints.count;
    if (!LassoAddPoint(winner, TRUE)) {
      r = 0;
      break;
    }
    if (!noDraw && LassoPoints.count > before)
      LassoDrawLine(canvas, from, winner);
    last = winner;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  if (cursor)
    SetCursor(cursor);
  t.corner = t.cursor = last;
  t.closing = LassoPoints.count > 1;
  if (!noDraw && t.closing)
    LassoDrawLine(canvas, t.start, last);
  return r;
}
