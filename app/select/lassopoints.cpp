/* The lasso's point list: a movable block of image points grown one at a
 * time, bounded at 10,000 points, with the rubber rectangle widened as
 * points arrive (for the trackers of other tools) or once at the end (for
 * the lasso). */
#include "lasso.h"

#include "seltools.h"

#include "msgbox.h"

// The points sit in one movable global block, locked only around each access. LassoAddPoint grows
// it to the exact new size and keeps the newest point in last; unless lassoTool is set it also
// widens SelRubber at once, otherwise LassoComputeBounds rebuilds the rectangle from the whole
// list. Dropping a point lowers only the count, and freeing leaves lassoTool as it was.
LassoPointList LassoPoints = {0, 0, {0, 0}, 0, FALSE};

namespace {

constexpr UINT IDS_TOOMANYPOINTS = 506;

void Widen(POINT p, long index) {
  RECT r = SelNormalised(SelRubber);
  if (p.x < r.left)
    r.left = p.x;
  else if (p.x > r.right) {
    r.right = p.x;
    // Only a strictly larger x moves the index, so among equally far points the first one added
    // stays rightmost.
    LassoPoints.rightmost = index;
  }
  if (p.y < r.top)
    r.top = p.y;
  else if (p.y > r.bottom)
    r.bottom = p.y;
  SelRubber[0] = POINT{r.left, r.top};
  SelRubber[1] = POINT{r.right, r.bottom};
}

} // namespace

short LassoAddPoint(POINT p, BOOL skip) {
  LassoPointList &l = LassoPoints;
  if (l.count > 0) {
    if (l.count >= LASSO_MAX_POINTS) {
      MsgBoxById(0, IDS_TOOMANYPOINTS, 0, 0);
      return 0;
    }
    // A repeat counts as success without being stored; skip FALSE stores it anyway. The limit is
    // tested first, so a full list refuses repeats too.
    if (skip && p.x == l.last.x && p.y == l.last.y)
      return 1;
  }
  const DWORD size = (DWORD)(l.count + 1) * sizeof(LASSOPOINT);
  HGLOBAL grown = l.block ? GlobalReAlloc(l.block, size, GMEM_MOVEABLE) : GlobalAlloc(GMEM_MOVEABLE, size);
  if (!grown) {
    ErrShowCode(0, -1, 0, 0);
    return 0;
  }
  // The handle is replaced only after success, since a failed GlobalReAlloc leaves the old block
  // valid.
  l.block = grown;
  LASSOPOINT *points = (LASSOPOINT *)GlobalLock(l.block);
  points[l.count] = LASSOPOINT{(short)p.x, (short)p.y};
  GlobalUnlock(l.block);
  l.last = p;
  if (!l.lassoTool)
    Widen(p, l.count);
  l.count++;
  return 1;
}

void LassoComputeBounds(POINT start, short imageWidth, short imageHeight, BOOL antiAlias) {
  SelRubber[0] = SelRubber[1] = start;
  LassoPoints.rightmost = 0;
  const LASSOPOINT *points = LassoPoints.block ? (const LASSOPOINT *)GlobalLock(LassoPoints.block) : nullptr;
  for (long i = 0; points && i < LassoPoints.count; i++)
    Widen(POINT{points[i].x, points[i].y}, i);
  if (points)
    GlobalUnlock(LassoPoints.block);
  if (!antiAlias)
    return;
  RECT r = SelNormalised(SelRubber);
  if (r.left > 0)
    r.left--;
  if (r.top > 0)
    r.top--;
  if (r.right < imageWidth - 1)
    r.right++;
  if (r.bottom < imageHeight - 1)
    r.bottom++;
  SelRubber[0] = POINT{r.left, r.top};
  SelRubber[1] = POINT{r.right, r.bottom};
}

void LassoFreePoints(void) {
  if (LassoPoints.block)
    GlobalFree(LassoPoints.block);
  LassoPoints.block = 0;
  LassoPoints.count = 0;
  LassoPoints.rightmost = 0;
}

void LassoDropLastPoint(void) {
  LassoPointList &l = LassoPoints;
  if (l.count <= 0)
    return;
  l.count--;
  if (l.rightmost >= l.count)
    l.rightmost = 0;
  // The next duplicate test must compare with the new end of the list, not the dropped point.
  if (l.count > 0)
    l.last = LassoPointAt(l.count - 1);
}

POINT LassoPointAt(long index) {
  const LassoPointList &l = LassoPoints;
  // The fallback 0,0 is also a possible image point, so callers must check the index against count
  // themselves.
  if (!l.block || index < 0 || index >= l.count)
    return POINT{0, 0};
  const LASSOPOINT *points = (const LASSOPOINT *)GlobalLock(l.block);
  const POINT p = {points[index].x, points[index].y};
  GlobalUnlock(l.block);
  return p;
}
