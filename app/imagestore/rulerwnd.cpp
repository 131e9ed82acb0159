/* The ruler windows of an image view: the corner box and the horizontal
 * and vertical rulers, children of the view whose handles the view record
 * keeps. */
#include "ruler.h"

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
