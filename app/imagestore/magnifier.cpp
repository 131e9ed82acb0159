/* The magnifier ("LVZoomMag"): a bordered, sizeable child of a view's
 * canvas that shows the image about one point a few zoom steps closer
 * than the view. It has a view record of its own, copied from the view's
 * as an auxiliary view, and paints through the band renderers with its
 * scroll offsets chosen so that its point lies at its centre. There is at
 * most one, with the zoom tool in magnifier mode. */
#include "paint.h"
#include "zoomcmd.h"

#include "appinstance.h"
#include "appstate.h"
#include "clone.h"
#include "docstandins.h"
#include "msgbox.h"
#include "renderband.h"
#include "standins.h"
#include "tooldisp.h"
#include "uihelpers.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "stroke.h"

// Opens, places and paints a zoomed child window whose whole state is one global. Opening creates
// the window, gives it a record copied from the view, steps that record's zoom and then shows and
// paints it. Each WM_PAINT works the scroll offsets out afresh from the stored centre, so code
// that moves the magnifier sets the centre before it repaints. Destruction clears the handles but
// keeps the client size, which the next opening uses.
ZoomMagnifierRec ZoomMagnifier = {0, 0, {0, 0}, ZOOM_ACTUAL, 1, 160, 120};

namespace {

const char kClass[] = "LVZoomMag";
const DWORD kStyle = WS_CHILD | WS_BORDER | WS_THICKFRAME | WS_CLIPSIBLINGS;
const int kMagnifierId = 100;
enum { kErrRegister = -64 };

/* The canvas position of an image point of the view. */
POINT CanvasPoint(HWND view, POINT image) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return POINT{0, 0};
  long xy[2] = {image.x, image.y};
  const long scroll[2] = {v->scrollX, v->scrollY};
  // Scaling comes before the subtraction because the scroll offsets count zoomed pixels: at
  // magnification 4, image column 100 with scrollX 50 lies at canvas column 350.
  for (int k = 0; k < 2; k++) {
    if (v->zoomMode == ZOOM_MAGNIFY)
      xy[k] *= v->zoomFactor;
    else if (v->zoomMode == ZOOM_REDUCE && v->zoomFactor > 1)
      xy[k] /= v->zoomFactor;
    xy[k] -= scroll[k];
  }
  ViewUnlock(view);
  return POINT{(int)xy[0], (int)xy[1]};
}

/* The image point under the canvas centre. */
POINT CentreImagePoint(HWND view, HWND canvas) {
  RECT r;
  GetClientRect(canvas, &r);
  POINT image{0, 0};
  ToolClientToImage(view, POINT{r.right / 2, r.bottom / 2}, &image);
  return image;
}

/* Moves the magnifier, its size kept, so that its centre is at the
 * canvas point. */
void CentreAt(HWND window, POINT at) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // A child is placed in its parent's client coordinates, so the canvas point serves directly. The
  // move asks for no repaint; callers that leave the window visible call Repaint afterwards.
  MoveWindow(window, at.x - w / 2, at.y - h / 2, w, h, FALSE);
}

// UpdateWindow paints before it returns, so the centre and the record must already hold their new
// values.
void Repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

/* The copy of the view's record that the magnifier paints with. */
BOOL TakeRecord(HWND window, HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return FALSE;
  // The copy goes through a local, so the two records are never locked here at the same time.
  VIEWRECORD copy = *v;
  ViewUnlock(view);
  LPVIEWRECORD m = ViewLock(window);
  if (!m)
    return FALSE;
  // The slot was given to this window by ViewAllocRecord and must survive the copying of the whole
  // record.
  short slot = m->slot;
  *m = copy;
  m->slot = slot;
  m->window = m->canvas = window;
  m->viewKind = VIEW_AUX;
  m->rulersShown = 0;
  // The rulers, their cache and the saved document stay with the view; the magnifier's copy must
  // not refer to them.
  m->cornerRuler = m->verticalRuler = m->horizontalRuler = 0;
  m->rulerCache = 0;
  m->savedDoc = 0;
  ViewUnlock(window);
  return TRUE;
}

/* One direction of the scroll offset that puts the centre point at the
 * middle of the visible part, extent pixels long, of an image size long. */
long CentredOffset(long centre, long extent, long size, short mode, short factor) {
  long x;
  if (mode == ZOOM_REDUCE) {
    // A reduced image that fits the extent needs no scrolling.
    if (extent >= size / factor)
      return 0;
    // Worked in image pixels, then turned into zoomed ones: centre 500, extent 100, size 1000 and
    // factor 2 give 500 - 2 * 50 = 400, hence offset 200.
    x = centre - factor * (extent / 2);
    if (x + factor * extent > size)
      x = size - factor * extent;
    x /= factor;
  } else {
    // With centre 100, extent 160 and factor 4, the first image column is 100 - 80 / 4 = 80, hence
    // offset 320.
    x = centre - (extent / 2) / factor;
    // Near the far edge the image's end is held at the extent's end, and the point leaves the
    // middle.
    if (x + extent / factor > size)
      x = size - extent / factor;
    x *= factor;
  }
  // Negative when the point is near the near edge or the image is smaller than the extent; both
  // start at 0.
  return x < 0 ? 0 : x;
}

void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HWND view = ToolViewOf(ZoomMagnifier.canvas);
  LPVIEWRECORD m = view ? ViewLock(window) : nullptr;
  if (!m) {
    // Even with nothing to draw, the BeginPaint and EndPaint pair must run, or Windows would keep
    // sending WM_PAINT.
    EndPaint(window, &ps);
    return;
  }
  m->displayPalette = (HPALETTE)ViewGetInfo(view, 6);
  m->hScrollMax = m->vScrollMax = 1;
  // A factor below 1 is raised to 1, since CentredOffset divides by it.
  const short mode = m->zoomMode, factor = m->zoomFactor < 1 ? (short)1 : m->zoomFactor;
  HPALETTE palette = m->displayPalette;
  ViewUnlock(window);

  /* The part of the client area inside the canvas. */
  RECT client, canvas, shown;
  GetClientRect(window, &client);
  GetClientRect(ZoomMagnifier.canvas, &canvas);
  MapWindowPoints(ZoomMagnifier.canvas, window, (POINT *)&canvas, 2);
  if (!IntersectRect(&shown, &client, &canvas))
    SetRectEmpty(&shown);
  long x = CentredOffset(ZoomMagnifier.centre.x, shown.right - shown.left, ViewGetInfo(window, 1), mode, factor);
  long y = CentredOffset(ZoomMagnifier.centre.y, shown.bottom - shown.top, ViewGetInfo(window, 2), mode, factor);
  // The offset was meant for the visible part's left edge but applies from the client's. If the
  // canvas cuts off 60 pixels at the left, offset 320 becomes 260, so that client column 60 shows
  // zoomed column 320.
  x = x - shown.left < 0 ? 0 : x - shown.left;
  y = y - shown.top < 0 ? 0 : y - shown.top;
  if ((m = ViewLock(window)) != nullptr) {
    m->scrollX = (short)x;
    m->scrollY = (short)y;
    m->paintOffsetX = (short)x;
    m->paintOffsetY = (short)y;
    ViewUnlock(window);
  }
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : 0;
  if (palette)
    RealizePalette(dc);
  ViewPaintBands(dc, window, &ps.rcPaint, (short)x, (short)y, VIEW_PAINT_CANVAS);
  if (old)
    SelectPalette(dc, old, FALSE);
  EndPaint(window, &ps);
}

/* Two thirds of the canvas at most. */
LRESULT OnMinMax(HWND window, MINMAXINFO FAR *info) {
  RECT r;
  GetClientRect(GetParent(window), &r);
  // A canvas of 900 by 600 allows a magnifier of 600 by 400, borders included.
  info->ptMaxTrackSize.x = r.right * 2 / 3;
  info->ptMaxTrackSize.y = r.bottom * 2 / 3;
  return 0;
}

/* A press in the magnifier is a zoom-tool press on the canvas there. */
LRESULT OnPress(HWND window, WPARAM keys, LPARAM l) {
  HWND canvas = GetParent(window);
  POINT at{(short)LOWORD(l), (short)HIWORD(l)}, image;
  // A press at (10, 10) in a magnifier whose client area starts at canvas point (200, 150) is
  // handed on as (210, 160).
  MapWindowPoints(window, canvas, &at, 1);
  ToolClientToImage(canvas, at, &image);
  ZoomToolMouse(canvas, WM_LBUTTONDOWN, keys, MAKELONG(at.x, at.y), MAKELONG(image.x, image.y));
  return 0;
}

void OnDestroy(HWND window) {
  // False while a half-made window is destroyed after a failed opening; the remembered size then
  // stays as it was.
  if (window == ZoomMagnifier.window) {
    RECT r;
    GetClientRect(window, &r);
    ZoomMagnifier.clientW = r.right;
    ZoomMagnifier.clientH = r.bottom;
    ZoomMagnifier.window = ZoomMagnifier.canvas = 0;
  }
  ViewFreeRecord(window);
}

} // namespace

LRESULT CALLBACK WNDPROCZOOMMAGNIFIER(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT: OnPaint(window); return 0;
  case WM_GETMINMAXINFO: return OnMinMax(window, (MINMAXINFO FAR *)lParam);
  case WM_SETCURSOR: SetCursor(WndLoadCursorCached(CURSOR_ZOOMIN)); return TRUE;
  case WM_LBUTTONDOWN: return OnPress(window, wParam, lParam);
  case WM_DESTROY: OnDestroy(window); return 0;
  default: return DefWindowProc(window, message, wParam, lParam);
  }
}

short ZoomRegisterMagnifier(void) {
  WNDCLASS wc{};
  if (GetClassInfo(AppInstance, kClass, &wc))
    return 1;
  // A new size moves the middle of the visible part and with it the whole picture, so a full
  // repaint is needed.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROCZOOMMAGNIFIER;
  wc.cbWndExtra = 2;
  wc.hInstance = AppInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszClassName = kClass;
  if (RegisterClass(&wc))
    return 1;
  ErrShowCode(AppFrameWindow, kErrRegister, 0, 0);
  return 0;
}

HWND ZoomOpenMagnifier(HWND view, HWND canvas, short direction, POINT image) {
  if (!IsWindow(view) || !IsWindow(canvas) || !ZoomRegisterMagnifier())
    return 0;
  // The window is a child of its canvas, so another canvas needs a new one.
  if (ZoomMagnifier.window && ZoomMagnifier.canvas != canvas)
    ZoomDestroyMagnifier();
  HWND window = ZoomMagnifier.window;
  BOOL reused = window != 0;
  if (!reused) {
    RECT r{0, 0, ZoomMagnifier.clientW, ZoomMagnifier.clientH};
    // The remembered size is that of the client area; the borders are added here.
    AdjustWindowRect(&r, kStyle, FALSE);
    window = CreateWindow(kClass, "", kStyle, 0, 0, r.right - r.left, r.bottom - r.top, canvas,
                          (HMENU)kMagnifierId, AppInstance, nullptr);
    if (!window)
      return 0;
    if (ViewAllocRecord(window) <= 0 || !TakeRecord(window, view)) {
      DestroyWindow(window);
      return 0;
    }
    ZoomMagnifier.window = window;
    ZoomMagnifier.canvas = canvas;
    ZoomMagnifier.viewMode = (short)ViewGetInfo(view, 8);
    ZoomMagnifier.viewFactor = (short)ViewGetInfo(view, 9);
    // The steps change the magnifier's own record, starting from the zoom copied from the view. A
    // reused window skips this and keeps its zoom, whatever the direction.
    for (short i = 0; i < ZoomToolOptions.increment; i++)
      ZoomStep(window, direction, TRUE, nullptr, nullptr);
  }
  ZoomMagnifier.centre = image;
  CentreAt(window, CanvasPoint(view, image));
  // The move did not repaint, so the old picture is covered with grey before the new one is drawn.
  if (reused) {
    RECT r;
    HDC dc = GetDC(window);
    GetClientRect(window, &r);
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    ReleaseDC(window, dc);
  }
  ShowWindow(window, SW_SHOWNA);
  Repaint(window);
  return window;
}

HWND ZoomShowMagnifierAt(BOOL atPoint, POINT image) {
  HWND view = ViewActiveWindow();
  HWND canvas = view ? (HWND)ViewGetInfo(view, 7) : 0;
  if (!IsWindow(canvas))
    return 0;
  if (!atPoint)
    image = CentreImagePoint(view, canvas);
  return ZoomOpenMagnifier(view, canvas, ZOOM_STEP_IN, image);
}

void ZoomPlaceMagnifier(short operation, HWND canvas) {
  // Operation 0 hides the magnifier, 1 recentres and shows it, and other values recentre it
  // without changing its visibility. Nothing happens unless the canvas is both the magnifier's and
  // the active view's.
  HWND view = ViewActiveWindow();
  if (!ZoomMagnifier.window || !canvas || canvas != ZoomMagnifier.canvas || !view ||
      (HWND)ViewGetInfo(view, 7) != canvas)
    return;
  if (operation == 0) {
    ShowWindow(ZoomMagnifier.window, SW_HIDE);
    return;
  }
  RECT r;
  GetClientRect(canvas, &r);
  CentreAt(ZoomMagnifier.window, POINT{r.right / 2, r.bottom / 2});
  ZoomMagnifier.centre = CentreImagePoint(view, canvas);
  if (operation == 1)
    ShowWindow(ZoomMagnifier.window, SW_SHOWNA);
  Repaint(ZoomMagnifier.window);
}

// The magnifier's record is a copy, so a channel change in the view has to be carried over by
// hand.
void ZoomSyncMagnifierChannel(HWND view) {
  if (!ZoomMagnifier.window || !view || ToolViewOf(ZoomMagnifier.canvas) != view)
    return;
  short channel = ViewGetChannel(view);
  LPVIEWRECORD m = ViewLock(ZoomMagnifier.window);
  if (!m)
    return;
  m->channel = channel;
  ViewUnlock(ZoomMagnifier.window);
  Repaint(ZoomMagnifier.window);
}

void ZoomInvalidateMagnifier(void) {
  if (ZoomMagnifier.window)
    InvalidateRect(ZoomMagnifier.window, nullptr, FALSE);
}

void ZoomDestroyMagnifier(void) {
  if (ZoomMagnifier.window && IsWindow(ZoomMagnifier.window))
    DestroyWindow(ZoomMagnifier.window);
  // OnDestroy has normally cleared both; this also drops a handle whose window no longer exists.
  ZoomMagnifier.window = ZoomMagnifier.canvas = 0;
}

void ViewOnToolChange(void) {
  CloneUpdateTimer();
  // If the magnifier is already open on the active canvas, this recentres it; the point passed is
  // ignored because atPoint is FALSE.
  if (ToolGetCurrent() == TOOL_ZOOM && ZoomToolOptions.mode == ZOOM_TOOL_MAGNIFIER)
    ZoomShowMagnifierAt(FALSE, POINT{0, 0});
  else
    ZoomDestroyMagnifier();
  ViewPadRefresh();
}
