/* Where the selection lies on the canvas: image points mapped to canvas
 * points (in 32 bits, clamped to +-32000 so that points outside a zoomed
 * image never wrap), the invalidation of selection areas, the hit test of
 * a mask byte, the handle points and the marquee-shown word. */
#include "paint.h"
#include "select.h"

#include "bufstore.h"
#include "doc.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "progstandins.h"
#include "standins.h"
#include "xformframe.h"

namespace {

// Converts between the selection's image coordinates and the canvas, and answers questions about
// where it lies. Invalidation goes through SelImageToClient, which applies the view's zoom and
// scroll, while hit testing and handle points stay in image coordinates. Document and view records
// are locked only long enough to copy their fields, so each lock is released before buffers or
// windows are touched.
long Clamp(long v) { return v < -SEL_CANVAS_LIMIT ? -SEL_CANVAS_LIMIT : v > SEL_CANVAS_LIMIT ? SEL_CANVAS_LIMIT : v; }

short DocOfWindow(HWND window) { return ViewGetInfo(ToolViewOf(window), 3); }

// Showing only turns 0 into 1; another non-zero state is kept. Hiding resets whatever was there.
void SetMarqueeState(HWND paint, BOOL shown) {
  short doc = DocOfWindow(paint);
  if (LPDOCRECORD d = DocLock(doc)) {
    if (!shown)
      d->marqueeState = 0;
    else if (d->marqueeState == 0)
      d->marqueeState = 1;
    DocUnlock(doc);
  }
}

} // namespace

// Converts the points in place and leaves them unchanged when the view cannot be locked. At
// magnification 4 and scroll 50, x 100 becomes 350, while 20000 would give 79950 and is held at
// 32000.
void SelImageToClient(HWND view, POINT FAR *points, short count) {
  HWND owner = ToolViewOf(view);
  LPVIEWRECORD v = owner ? ViewLock(owner) : nullptr;
  if (!v)
    return;
  // A factor below 1 is taken as 1, which also rules out a division by zero when reducing.
  const short mode = v->zoomMode, factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  const long scroll[2] = {v->scrollX, v->scrollY};
  ViewUnlock(owner);
  for (short i = (short)(count - 1); i >= 0; i--) {
    long xy[2] = {points[i].x, points[i].y};
    for (int k = 0; k < 2; k++) {
      if (mode == ZOOM_MAGNIFY)
        xy[k] *= factor;
      else if (mode == ZOOM_REDUCE)
        xy[k] /= factor;
      xy[k] = Clamp(xy[k] - scroll[k]);
    }
    points[i].x = (int)xy[0];
    points[i].y = (int)xy[1];
  }
}

void InvalidateImageRect(HWND paint, const RECT FAR *image) {
  // The extra image pixels cover the rounding of a reduced view and the far edge of the last
  // pixel, which a magnified view draws several pixels wide.
  POINT c[2] = {{image->left - 1, image->top - 1}, {image->right + 2, image->bottom + 2}};
  SelImageToClient(GetParent(paint), c, 2);
  const int grow = ToolGetCurrent() == TOOL_MOVE || XformPending() ? 6 : 1;
  RECT r = {c[0].x - grow, c[0].y - grow, c[1].x + grow + 1, c[1].y + grow};
  InvalidateRect(paint, &r, FALSE);
}

// With the move tool the area is the selection's rectangle, otherwise the marquee's. A null paint
// window is looked up from the view.
void SelInvalidateRect(HWND view, HWND paint) {
  if (!paint)
    paint = (HWND)ViewGetInfo(view, 7);
  InvalidateImageRect(paint, ToolGetCurrent() == TOOL_MOVE ? &SelectionRect : &MarqueeRect);
}

short SelHitTest(HWND view, POINT image) {
  short doc = DocOfWindow(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  const short kind = d->selKind, mask = d->mask;
  const long x = d->selX, y = d->selY, w = d->selWidth, h = d->selHeight;
  DocUnlock(doc);
  const RECT &m = MarqueeRect;
  // A cheap test that avoids opening the mask for points outside the marquee, whose right and
  // bottom are inclusive.
  if (kind == SEL_KIND_NONE || image.x < m.left || image.x > m.right || image.y < m.top || image.y > m.bottom)
    return 0;
  // The mask covers x up to but not including x + w, so this check keeps the row index inside the
  // row.
  if (image.x < x || image.x >= x + w || image.y < y || image.y >= y + h || mask <= 0)
    return 0;
  ROWCURSOR c;
  if (BufOpenRows(mask, (short)(image.y - y), BUF_READ, -1, &c) < 0)
    return 0;
  const BYTE FAR *row = BufNextRow(&c);
  // A pixel counts as selected from 128 up, so the faint part of a soft edge does not hit. A row
  // that cannot be had is a miss.
  short hit = row && row[image.x - x] >= 128;
  BufCloseRows(&c);
  return hit;
}

void SelUpdateHandlePoints(void) {
  short doc = ViewActiveDoc();
  LPDOCRECORD d = ViewActiveWindow() ? DocLock(doc) : nullptr;
  if (!d)
    return;
  const short kind = d->selKind;
  const long x = d->selX, y = d->selY, right = x + d->selWidth, bottom = y + d->selHeight;
  DocUnlock(doc);
  if (kind == SEL_KIND_NONE)
    return;
  const long mx = (x + right) / 2, my = (y + bottom) / 2;
  // Edge middles come first (left, top, right, bottom), then the corners clockwise from the top
  // left. The index identifies the handle, so the order must stay.
  const long at[8][2] = {{x, my}, {mx, y}, {right, my}, {mx, bottom}, {x, y}, {right, y}, {right, bottom}, {x, bottom}};
  for (int i = 0; i < 8; i++)
    HandlePoints[i] = {(int)at[i][0], (int)at[i][1]};
}

short MarqueeMarkHidden(HWND paint, short) {
  SetMarqueeState(paint, FALSE);
  return 0;
}

short MarqueeMarkShown(HWND paint, WORD, WORD, WORD) {
  SetMarqueeState(paint, TRUE);
  return 0;
}
