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

/* Both rulers repainted and the ribbon page told the new origin. */
void OriginChanged(HWND view) {
  RulerInvalidate(view, FALSE, TRUE, TRUE);
  RibbonRefreshPage();
}

} // namespace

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
