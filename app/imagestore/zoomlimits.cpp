/* Zoom limits and the ranges of fitting zooms: how far an image of a size
 * may be magnified before a zoomed side passes 32,767 pixels or reduced
 * before a side falls below 2 pixels, and which zooms let a view window
 * with its frame, caption and rulers fit the MDI client. The View menu's
 * Fit in Window list and the first zoom of a new view come from here. */
#include "zoom.h"

#include "appstate.h"
#include "bufstore.h"
#include "view.h"

namespace {

const long kMaxZoomed = 32767; /* the largest zoomed side */
const long kMaxHeight = 32766; /* window heights beyond never fit */

/* The MDI client's client size; false without a client. */
bool MdiClientSize(long *width, long *height) {
  RECT r;
  if (!IsWindow(AppMdiClient))
    return false;
  GetClientRect(AppMdiClient, &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return true;
}

/* The outer size of a view window showing width x height reduced 1:n. */
void ReducedWindowSize(long width, long height, short n, int rulerW, int rulerH, long *w, long *h) {
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  *w = width / n + 2 * m.frameW + rulerW;
  *h = height / n + 2 * m.frameH + rulerH + m.caption - 1;
}

} // namespace

void ZoomGetMetrics(ZoomMetricsRec *m) {
  const AppScreenRec &s = AppScreen;
  m->frameW = s.cxFrame;
  m->frameH = s.cyFrame;
  m->caption = s.cyCaption;
  m->vScrollW = s.cxVScroll - s.cxBorder;
  m->hScrollH = s.cyHScroll - s.cyBorder;
  m->minW = s.cxMin;
  m->minH = s.cyMin;
  m->rulerW = s.cxSize + s.cxBorder;
  m->rulerH = m->rulerW + 2 * s.cyBorder;
}

void ViewRulerSizes(HWND view, int *width, int *height) {
  *width = *height = 0;
  if (ViewGetInfo(view, 12) != 1)
    return;
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  *width = m.rulerW;
  *height = m.rulerH;
}

void ZoomLimits(short width, short height, short FAR *maxMagnify, short FAR *maxReduce) {
  long larger = width > height ? width : height;
  long smaller = width > height ? height : width;
  short n = ZOOM_MAX_FACTOR;
  while (n > 1 && larger * n > kMaxZoomed)
    n--;
  short m = smaller < ZOOM_MAX_FACTOR ? (short)smaller : (short)ZOOM_MAX_FACTOR;
  while (m > 1 && smaller / m < 2)
    m--;
  *maxMagnify = n;
  *maxReduce = m < 1 ? 1 : m;
}

short ZoomFitReduction(short buffer) {
  short width, height, bpp;
  long clientW, clientH;
  if (BufGetSize(buffer, &width, &height, &bpp) <= 0 || !MdiClientSize(&clientW, &clientH))
    return ZOOM_MAX_FACTOR;
  for (short n = 1; n <= ZOOM_MAX_FACTOR; n++) {
    if (width / n == 0 || height / n == 0)
      return n > 1 ? (short)(n - 1) : (short)1;
    long w, h;
    ReducedWindowSize(width, height, n, 0, 0, &w, &h);
    if (w < clientW && h < clientH)
      return n;
  }
  return ZOOM_MAX_FACTOR;
}

short ZoomFitReduceRange(HWND view, short FAR *first, short FAR *last) {
  *first = *last = 0;
  short width = ViewGetInfo(view, 1), height = ViewGetInfo(view, 2);
  if (!IsWindow(view) || width < 0 || height < 0)
    return 0;
  short maxMagnify, maxReduce;
  ZoomLimits(width, height, &maxMagnify, &maxReduce);
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  v->maxMagnify = maxMagnify;
  v->maxReduce = maxReduce;
  ViewUnlock(view);
  long clientW, clientH;
  if (!MdiClientSize(&clientW, &clientH))
    return 1;
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  short n = 1;
  for (; n <= maxReduce; n++) {
    long w, h;
    ReducedWindowSize(width, height, n, rulerW, rulerH, &w, &h);
    if (w > 0 && w < clientW && h < clientH && h <= kMaxHeight)
      break;
  }
  if (n > maxReduce)
    return 1;
  *first = n;
  for (; n <= maxReduce; n++) {
    long w, h;
    ReducedWindowSize(width, height, n, rulerW, rulerH, &w, &h);
    if (w < m.minW || h < m.minH)
      break;
  }
  *last = n - 1 > *first ? (short)(n - 1) : *first;
  return 1;
}

short ZoomFitEnlargeRange(HWND view, short FAR *first, short FAR *last) {
  *first = *last = 0;
  short width = ViewGetInfo(view, 1), height = ViewGetInfo(view, 2);
  LPVIEWRECORD v = IsWindow(view) && width >= 0 && height >= 0 ? ViewLock(view) : nullptr;
  if (!v)
    return 0;
  short maxMagnify = v->maxMagnify < 1 ? (short)1 : v->maxMagnify;
  ViewUnlock(view);
  long clientW, clientH;
  RECT outer, inner;
  if (!MdiClientSize(&clientW, &clientH))
    return 0;
  GetWindowRect(view, &outer);
  GetClientRect(view, &inner);
  long ncW = (outer.right - outer.left) - (inner.right - inner.left);
  long ncH = (outer.bottom - outer.top) - (inner.bottom - inner.top);
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  short n = 0;
  while (n < maxMagnify && (long)(n + 1) * width + rulerW + ncW <= clientW &&
         (long)(n + 1) * height + rulerH + ncH <= clientH)
    n++;
  if (n == 0)
    return 0;
  *first = 1;
  *last = n;
  return 1;
}
