/* The ruler windows of an image view: the corner box and the horizontal
 * and vertical rulers, children of the view whose handles the view record
 * keeps; the unit they count in and the origin they count from. The
 * active view's origin is also kept program-wide for the position
 * readouts. */
#include "ruler.h"

#include "progstandins.h"
#include "standins.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

void RulerInvalidate(HWND view, BOOL corner, BOOL horizontal, BOOL vertical) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  const HWND chosen[] = {corner ? v->cornerRuler : (HWND)0, horizontal ? v->horizontalRuler : (HWND)0,
                         vertical ? v->verticalRuler : (HWND)0};
  ViewUnlock(view);
  for (HWND ruler : chosen)
    if (ruler && IsWindow(ruler))
      InvalidateRect(ruler, nullptr, TRUE);
}

namespace {

const long kLargestCoord = 32767;

/* The image coordinate under canvas coordinate c, scrolled by scroll. */
short ImageCoord(const VIEWRECORD *v, int c, int scroll) {
  long at = (long)c + scroll;
  if (v->zoomMode == ZOOM_MAGNIFY && v->zoomFactor > 1)
    at /= v->zoomFactor;
  else if (v->zoomMode == ZOOM_REDUCE && v->zoomFactor > 1)
    at *= v->zoomFactor;
  return (short)(at > kLargestCoord ? kLargestCoord : at);
}

const COLORREF kMarkColor = RGB(0xC0, 0xC0, 0xC0);

/* A dotted line of XOR pixels, every second one, from (x, y) stepping by
 * (dx, dy) across the device context's clip box. */
void DottedXorLine(HDC dc, int x, int y, int dx, int dy) {
  RECT box;
  GetClipBox(dc, &box);
  HBRUSH brush = CreateSolidBrush(kMarkColor);
  HGDIOBJ old = SelectObject(dc, brush);
  for (; x < box.right && y < box.bottom; x += dx, y += dy)
    PatBlt(dc, x, y, 1, 1, PATINVERT);
  SelectObject(dc, old);
  DeleteObject(brush);
}

/* Moves one ruler's mark from *mark to at (XOR: drawing again erases). */
void MoveMark(HWND ruler, short *mark, short at, void (*draw)(HDC, int)) {
  if (at == *mark)
    return;
  HDC dc = GetDC(ruler);
  draw(dc, *mark);
  draw(dc, at);
  ReleaseDC(ruler, dc);
  *mark = at;
}

/* Both rulers repainted and the ribbon page told the new origin. */
void OriginChanged(HWND view) {
  RulerInvalidate(view, FALSE, TRUE, TRUE);
  RibbonRefreshPage();
}

} // namespace

void RulerDrawMarkV(HDC dc, int x) {
  if (x >= 0)
    DottedXorLine(dc, x, 0, 0, 2);
}

void RulerDrawMarkH(HDC dc, int y) {
  if (y >= 0)
    DottedXorLine(dc, 0, y, 2, 0);
}

void RulerMoveMarks(HWND view, short y, short x) {
  if (!view || view != ViewActiveWindow())
    return;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  HWND across = v->horizontalRuler, down = v->verticalRuler;
  short markX = v->markX, markY = v->markY;
  ViewUnlock(view);
  if (!across || !down || !IsWindow(across) || !IsWindow(down))
    return;
  UpdateWindow(across);
  UpdateWindow(down);
  MoveMark(across, &markX, x, RulerDrawMarkV);
  MoveMark(down, &markY, y, RulerDrawMarkH);
  if ((v = ViewLock(view)) != nullptr) {
    v->markX = markX;
    v->markY = markY;
    ViewUnlock(view);
  }
}

void RulerSetOriginAt(HWND view, int x, int y) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  RECT canvas{};
  if (v->canvas && IsWindow(v->canvas))
    GetClientRect(v->canvas, &canvas);
  if (x >= 0 && x < canvas.right)
    v->originX = ImageCoord(v, x, v->scrollX);
  if (y >= 0 && y < canvas.bottom)
    v->originY = ImageCoord(v, y, v->scrollY);
  ViewRulerOriginX = v->originX;
  ViewRulerOriginY = v->originY;
  ViewUnlock(view);
  OriginChanged(view);
}

void RulerResetOrigin(void) {
  HWND view = ViewActiveWindow();
  LPVIEWRECORD v = view ? ViewLock(view) : nullptr;
  ViewRulerOriginX = ViewRulerOriginY = 0;
  if (!v)
    return;
  v->originX = v->originY = 0;
  ViewUnlock(view);
  OriginChanged(view);
}

short RulerSetUnit(short unit) {
  if (unit < UNIT_PIXELS || unit > UNIT_MM)
    return 0;
  HWND view;
  for (short slot = 0; (slot = ViewEnumNext(slot, &view, VIEW_IMAGE)) > 0;) {
    LPVIEWRECORD v = ViewLock(view);
    if (!v)
      continue;
    BOOL shown = v->rulersShown;
    if (shown)
      v->rulerUnit = unit;
    ViewUnlock(view);
    if (shown)
      RulerInvalidate(view, FALSE, TRUE, TRUE);
  }
  return 1;
}
