/* The ruler windows of an image view: the corner box and the horizontal
 * and vertical rulers, children of the view whose handles the view record
 * keeps. */
#include "ruler.h"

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
