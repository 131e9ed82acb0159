/* A closed lasso outline into a mask: the outline drawn into an empty work
 * mask of its bounding box, the outer contour traced from the rightmost
 * point (marking the left and right boundary pixel of every run in the
 * high bits) and the runs between marks filled; then optional
 * anti-aliasing and the combine with the old selection by the mode. */
#include "lasso.h"

#include "contour.h"
#include "select.h"
#include "selmask.h"
#include "seltools.h"

#include "progress.h"

#include <cstdlib>

namespace {

// Turns the collected lasso points into an 8-bit mask and merges it with the old selection.
// SelPolygonToMask shifts the points to the work mask's origin, OutlineMask draws them and, if
// asked, has ContourFill close the area, and MaskCombine puts the result in place. The point list
// is used up on the way, so one call needs one freshly collected outline.
constexpr char kAntiAliasText[] = " Anti-aliasing...";
// The filled outline uses only the low four bits, leaving the high ones free for the marks of
// ContourFill. Without a fill the outline is already the final mask, so it is drawn at 255.
constexpr BYTE kOutlineFill = 15;
constexpr BYTE kOutlinePlain = 255;

BOOL IsOutline(ContourGrid &g, short x, short y) { return (ContourGet(g, x, y) & 0x0F) != 0; }

// A second mark is added to the first, so a pixel can be both the left and the right end of a run.
void Mark(ContourGrid &g, short x, short y, BYTE value) {
  const BYTE old = ContourGet(g, x, y);
  ContourPut(g, x, y, (BYTE)((old & 0x0F) || (old & 0x40) ? old | value : value));
}

/* Draws the closed list (points already relative to the work mask); 1, or
 * 0 when a row cannot be had. */
short PolygonDrawOutline(ContourGrid &g, const LASSOPOINT *p, long count, BYTE value) {
  auto put = [&](short x, short y) {
    if (!BufSeekRow(g.cursor, y))
      return false;
    ContourPut(g, x, y, value);
    return true;
  };
  if (count > 0 && !put(p[0].x, p[0].y))
    return 0;
  for (long i = 1; i < count; i++) {
    // Each segment leaves out its end point, which the next one draws as its start. From (0,0) to
    // (4,2) e starts at 2 and the pixels are (0,0), (1,1), (2,1) and (3,2).
    short x = p[i - 1].x, y = p[i - 1].y;
    const short dx = (short)abs(p[i].x - x), dy = (short)abs(p[i].y - y);
    if (!dx && !dy)
      continue;
    const short sx = p[i].x > x ? 1 : -1, sy = p[i].y > y ? 1 : -1;
    if (dy < dx) {
      short e = (short)(dx / 2);
      for (short k = 0; k < dx; k++) {
        if (!put(x, y))
          return 0;
        e = (short)(e + dy);
        if (e >= dx) {
          y = (short)(y + sy);
          e = (short)(e - dx);
        }
        x = (short)(x + sx);
      }
    } else {
      short e = (short)(dy / 2);
      for (short k = 0; k < dy; k++) {
        if (!put(x, y))
          return 0;
        y = (short)(y + sy);
        e = (short)(e + dx);
        if (e >= dy) {
          e = (short)(e - dy);
          x = (short)(x + sx);
        }
      }
    }
  }
  return 1;
}

// Walks around the outline from a start on its right edge. An empty neighbour in direction 0 marks
// the pixel as a right end, one in direction 4 as a left end.
void ContourFill(ContourGrid &g, short sx, short sy) {
  short x = sx, y = sy, d = 6;
  BOOL done = FALSE;
  for (;;) {
    if (d == 5)
      Mark(g, x, y, CONTOUR_RIGHT);
    if (d == 1)
      Mark(g, x, y, CONTOUR_LEFT);
    d = (short)(d + 3);
    for (int i = 0; i < 8; i++) {
      d = (short)((d + 7) & 7);
      short nx = x, ny = y;
      ContourStep(d, nx, ny);
      if (IsOutline(g, nx, ny)) {
        x = nx, y = ny;
        break;
      }
      if (d == 0)
        Mark(g, x, y, CONTOUR_RIGHT);
      if (d == 4)
        Mark(g, x, y, CONTOUR_LEFT);
    }
    // Being back at the start need not mean the end, since a narrow outline can pass through it
    // twice. If direction 2 or 3 still holds outline, the walk goes on once more, and done ends it
    // at the next return.
    if (x == sx && y == sy) {
      if (done || (d != 2 && d != 1))
        break;
      Mark(g, sx, sy, CONTOUR_LEFT);
      short nx = sx, ny = sy, mx = sx, my = sy;
      ContourStep(2, nx, ny);
      ContourStep(3, mx, my);
      if (!IsOutline(g, nx, ny) && !IsOutline(g, mx, my))
        break;
      done = TRUE;
    }
  }
  if (d == 5)
    Mark(g, x, y, CONTOUR_RIGHT);
  if (d == 1)
    Mark(g, x, y, CONTOUR_LEFT);
  short start = 0;
  for (short row = 0; row < g.height; row++) {
    LPBYTE r = BufSeekRow(g.cursor, row);
    if (!r)
      return;
    for (short col = 0; col < g.width; col++) {
      // High bits C open a run, 5 closes it, and D, which is C and 5 together, does both, so a run
      // of one pixel is filled too.
      const BYTE high = (BYTE)(r[col] >> 4);
      if (high == 0x0C || high == 0x0D)
        start = col;
      if ((high == 0x05 || high == 0x0D) && col >= start)
        for (short i = start; i <= col; i++)
          r[i] = 255;
    }
  }
}

/* The work mask of the outline; a negative code on failure. */
short OutlineMask(short w, short h, BOOL fill) {
  short work = BufCreate(8, w, h, 1, 4, BUF_CREATE_ZERO);
  if (work <= 0)
    return work < 0 ? work : (short)SEL_ERR_NOMEM;
  ROWCURSOR c;
  short r = BufOpenRows(work, 0, BUF_READWRITE, -1, &c);
  if (r > 0) {
    LASSOPOINT *p = LassoPoints.block ? (LASSOPOINT *)GlobalLock(LassoPoints.block) : nullptr;
    ContourGrid g{&c, w, h};
    r = p ? PolygonDrawOutline(g, p, LassoPoints.count, fill ? kOutlineFill : kOutlinePlain) : (short)0;
    if (r > 0 && fill) {
      const LASSOPOINT s = p[LassoPoints.rightmost < LassoPoints.count ? LassoPoints.rightmost : 0];
      ContourFill(g, s.x, s.y);
    }
    if (p)
      GlobalUnlock(LassoPoints.block);
    BufCloseRows(&c);
    // Zero means no points or no row; it becomes negative so that the work mask is freed below.
    if (r == 0)
      r = -1;
  }
  if (r < 0) {
    BufFree(work);
    return r;
  }
  return work;
}

} // namespace

short SelPolygonToMask(short old, short width, short height, short mode, BOOL fill, BOOL antiAlias) {
  const RECT R = SelNormalised(SelRubber), S = SelectionRect, P = PrevSelectionRect;
  // The points are shifted in place, so the list no longer holds image positions; it is freed
  // below whether or not the mask succeeds.
  if (LassoPoints.block) {
    LASSOPOINT *p = (LASSOPOINT *)GlobalLock(LassoPoints.block);
    for (long i = 0; i < LassoPoints.count; i++)
      p[i] = LASSOPOINT{(short)(p[i].x - R.left), (short)(p[i].y - R.top)};
    GlobalUnlock(LassoPoints.block);
  }
  if (old <= 0)
    mode = MASK_NEW;
  const short ww = (short)(R.right - R.left + 1), wh = (short)(R.bottom - R.top + 1);
  short work = OutlineMask(ww, wh, fill);
  LassoFreePoints();
  if (work < 0)
    return work;
  if (antiAlias) {
    ProgressBegin(kAntiAliasText, wh, TRUE);
    const short smooth = MaskAntiAliasEdges(work, 255);
    ProgressEnd(TRUE);
    BufFree(work);
    if (smooth < 0)
      return smooth;
    work = smooth;
  }
  if (mode == MASK_NEW)
    return work;
  short result;
  // The old mask has its origin at P and the result at S. An intersection starts from the part of
  // the old mask at S - P; the other modes copy the old mask into an empty one at P - S, so 10
  // against 4 puts it at column 6.
  if (mode == MASK_INTERSECT)
    result = BufShareRect(old, 0, (short)(S.left - P.left), (short)(S.top - P.top), width, height);
  else {
    result = BufCreate(8, width, height, 1, 4, BUF_CREATE_ZERO);
    if (result > 0) {
      short ow, oh;
      BufGetSize(old, &ow, &oh, nullptr);
      const short r = MaskCombine(result, old, ow, oh, (short)(P.left - S.left), (short)(P.top - S.top), MASK_COPY);
      if (r < 0) {
        BufFree(result);
        result = r;
      }
    }
  }
  if (result <= 0) {
    BufFree(work);
    return result < 0 ? result : (short)SEL_ERR_NOMEM;
  }
  const short r = MaskCombine(result, work, ww, wh, (short)(R.left - S.left), (short)(R.top - S.top), mode);
  BufFree(work);
  if (r < 0) {
    BufFree(result);
    return r;
  }
  return result;
}
