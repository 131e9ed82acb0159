/* Fitting a view window to its zoom: the window sized so that the zoomed
 * image, frame, caption and rulers fit the MDI client, centred there and
 * moved to its cascade position. Applying a reduction keeps the image
 * point that lay at the canvas centre at the centre of the new canvas. */
#include "zoom.h"

#include "appstate.h"
#include "docstandins.h"
#include "msgbox.h"
#include "progstandins.h"
#include "uihelpers.h"
#include "view.h"
#include "viewwnd.h"
#include "wndlayout.h"
#include "zoomcmd.h"

namespace {

/* The view's zoom and scroll state, the image size and its canvas. */
struct ZoomState {
  short mode, factor, scrollX, scrollY;
  short width, height;
  HWND canvas;
};

bool ReadState(HWND view, ZoomState *s) {
  s->width = ViewGetInfo(view, 1);
  s->height = ViewGetInfo(view, 2);
  LPVIEWRECORD v = s->width >= 0 && s->height >= 0 ? ViewLock(view) : nullptr;
  if (!v)
    return false;
  s->mode = v->zoomMode;
  s->factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  s->scrollX = v->scrollX;
  s->scrollY = v->scrollY;
  s->canvas = v->canvas;
  ViewUnlock(view);
  return true;
}

/* A canvas coordinate with its scroll position in image pixels. */
long CanvasToImage(const ZoomState &s, long scroll, long at) {
  long zoomed = scroll + at;
  if (s.mode == ZOOM_MAGNIFY)
    return zoomed / s.factor;
  if (s.mode == ZOOM_REDUCE)
    return zoomed * s.factor;
  return zoomed;
}

/* The canvas's client size, 0 x 0 without one. */
void CanvasSize(HWND canvas, long *width, long *height) {
  RECT r{};
  if (IsWindow(canvas))
    GetClientRect(canvas, &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

/* Cuts the size to the MDI client, centres it there and moves it to its
 * cascade position; false without a client. */
bool PlaceInClient(long width, long height, RECT *placed) {
  RECT client;
  if (!IsWindow(AppMdiClient))
    return false;
  GetClientRect(AppMdiClient, &client);
  long cw = client.right - client.left, ch = client.bottom - client.top;
  if (width > cw)
    width = cw;
  if (height > ch)
    height = ch;
  placed->left = (int)((cw - width) / 2);
  placed->top = (int)((ch - height) / 2);
  placed->right = placed->left + (int)width;
  placed->bottom = placed->top + (int)height;
  ViewCascadeOffset(placed);
  return true;
}

void MoveTo(HWND view, const RECT &r) {
  MoveWindow(view, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

/* The view window's non-client size: window rectangle less client. */
void NonClientSize(HWND view, long *width, long *height) {
  RECT outer, inner;
  GetWindowRect(view, &outer);
  GetClientRect(view, &inner);
  *width = (outer.right - outer.left) - (inner.right - inner.left);
  *height = (outer.bottom - outer.top) - (inner.bottom - inner.top);
}

} // namespace

short ZoomApplyReduction(HWND view, short n) {
  ZoomState s;
  if (n < 1 || !IsWindow(view) || !ReadState(view, &s))
    return 0;
  long canvasW, canvasH;
  CanvasSize(s.canvas, &canvasW, &canvasH);
  long cx = CanvasToImage(s, s.scrollX, canvasW / 2), cy = CanvasToImage(s, s.scrollY, canvasH / 2);

  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  RECT client{};
  if (IsWindow(AppMdiClient))
    GetClientRect(AppMdiClient, &client);
  long shownW = s.width / n, shownH = s.height / n;
  long width = shownW + 2 * m.frameW + rulerW;
  long height = shownH + 2 * m.frameH + rulerH + m.caption - 1;
  if (shownW <= client.right)
    width += m.vScrollW;
  if (shownH <= client.bottom)
    height += m.hScrollH;
  if (shownW >= client.right)
    height += m.hScrollH;

  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  v->zoomMode = n == 1 ? ZOOM_ACTUAL : ZOOM_REDUCE;
  v->zoomFactor = n;
  ViewUnlock(view);

  RECT placed;
  if (PlaceInClient(width, height, &placed))
    MoveTo(view, placed);
  ViewUpdateTitle(view);
  ViewSetScrollRanges(view);

  CanvasSize(s.canvas, &canvasW, &canvasH);
  long x = cx / n - canvasW / 2, y = cy / n - canvasH / 2;
  ViewSetScrollPos(view, (short)(x < 0 ? 0 : x), (short)(y < 0 ? 0 : y));
  RECT inside;
  GetClientRect(view, &inside);
  WndLayoutView(view, SIZE_RESTORED, inside.bottom, inside.right);
  if (IsWindow(s.canvas))
    InvalidateRect(s.canvas, nullptr, TRUE);
  InvalidateRect(view, nullptr, TRUE);
  return 1;
}

short ViewFitWindow(HWND view, short n) {
  ZoomState s;
  if (n < 1 || !IsWindow(view) || !ReadState(view, &s))
    return 0;
  if (IsZoomed(view) || IsIconic(view))
    ShowWindow(view, SW_RESTORE);
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  long ncW, ncH;
  NonClientSize(view, &ncW, &ncH);
  RECT placed, now, client;
  if (!PlaceInClient((long)n * s.width + rulerW + ncW, (long)n * s.height + rulerH + ncH, &placed))
    return 1;
  GetWindowRect(view, &now);
  GetClientRect(AppMdiClient, &client);
  bool whole = placed.right - placed.left == client.right && placed.bottom - placed.top == client.bottom;
  bool already = now.right - now.left == client.right && now.bottom - now.top == client.bottom;
  if (!(whole && already))
    MoveTo(view, placed);
  return 1;
}

short ViewFitWindowZoom(HWND view, short n) {
  if (!ViewFitWindow(view, n))
    return 0;
  ZoomCommand(view, (WORD)(ZOOM_CMD_IN + n));
  return 1;
}

/* The best entry of the Fit in Window list that the menus rebuilt: the
 * largest fitting magnification from 2:1 on, else the smallest fitting
 * reduction. */
short ViewZoomToFit(HWND view) {
  MenuRefreshAll();
  short reduceFirst, reduceLast, first, last;
  short reduces = ZoomFitReduceRange(view, &reduceFirst, &reduceLast);
  WORD command = 0;
  if (ZoomFitEnlargeRange(view, &first, &last) && last >= 2)
    command = (WORD)(ZOOM_CMD_FITENLARGE + last);
  else if (reduces && reduceFirst > 0)
    command = (WORD)(ZOOM_CMD_FITREDUCE + reduceFirst);
  if (!command) {
    MessageBeep(0);
    return 0;
  }
  SendMessage(AppFrameWindow, WM_COMMAND, command, 0);
  return 1;
}
