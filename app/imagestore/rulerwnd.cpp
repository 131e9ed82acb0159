/* The ruler windows of an image view: the corner box and the horizontal
 * and vertical rulers, children of the view whose handles the view record
 * keeps; the unit they count in, the origin they count from and the drag
 * from the corner box that moves it. The active view's origin is also
 * kept program-wide for the position readouts. */
#include "ribbon.h"
#include "ruler.h"

#include "appstate.h"
#include "progstandins.h"
#include "standins.h"
#include "status.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

short ViewRulerOriginX, ViewRulerOriginY;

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

/* The view's origin and the program-wide origin become 0. */
void ResetOrigin(HWND view) {
  LPVIEWRECORD v = view ? ViewLock(view) : nullptr;
  ViewRulerOriginX = ViewRulerOriginY = 0;
  if (!v)
    return;
  v->originX = v->originY = 0;
  ViewUnlock(view);
  OriginChanged(view);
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

void RulerResetOrigin(void) { ResetOrigin(ViewActiveWindow()); }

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

namespace {

/* The drag from the corner box: one at a time, holding the capture. */
struct CornerDrag {
  BOOL active;
  BOOL drawn;       /* the cross-hair is on the canvas at `at` */
  POINT at;         /* canvas coordinates */
  BOOL cursorHidden;
};
CornerDrag Drag;

HWND CanvasOf(HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  HWND canvas = v ? v->canvas : (HWND)0;
  if (v)
    ViewUnlock(view);
  return canvas && IsWindow(canvas) ? canvas : (HWND)0;
}

void HideCursor(BOOL hide) {
  if (hide == Drag.cursorHidden)
    return;
  ShowCursor(!hide);
  Drag.cursorHidden = hide;
}

/* A point of the corner box in canvas coordinates. */
POINT CanvasPoint(HWND corner, HWND canvas, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (canvas)
    MapWindowPoints(corner, canvas, &p, 1);
  return p;
}

/* The canvas is painted completely first, so that no later paint
 * scrapes the XOR cross-hair. */
void OnCornerDown(HWND corner) {
  SetCapture(corner);
  Drag = CornerDrag{TRUE, FALSE, {0, 0}, FALSE};
  ToolDragActive = TRUE;
  if (HWND canvas = CanvasOf(GetParent(corner)))
    UpdateWindow(canvas);
}

void OnCornerMove(HWND corner, LPARAM lParam) {
  HWND view = GetParent(corner);
  POINT p = CanvasPoint(corner, CanvasOf(view), lParam);
  if (Drag.drawn && p.x == Drag.at.x && p.y == Drag.at.y)
    return;
  RulerMoveMarks(view, (short)p.y, (short)p.x);
  if (Drag.drawn)
    RulerCrossHair(Drag.at, view);
  RulerCrossHair(p, view);
  Drag.at = p;
  Drag.drawn = TRUE;
}

/* The drag ends: capture released, cross-hair erased, cursor shown. */
void EndDrag(HWND view) {
  Drag.active = FALSE;
  ToolDragActive = FALSE;
  ReleaseCapture();
  if (Drag.drawn)
    RulerCrossHair(Drag.at, view);
  Drag.drawn = FALSE;
  HideCursor(FALSE);
}

void OnCornerUp(HWND corner, LPARAM lParam) {
  HWND view = GetParent(corner);
  POINT p = CanvasPoint(corner, CanvasOf(view), lParam);
  EndDrag(view);
  RulerSetOriginAt(view, p.x, p.y);
}

void OnPaint(HWND ruler) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(ruler, &ps);
  short id = (short)GetWindowWord(ruler, GWW_ID);
  if (id == RULER_CORNER)
    RulerPaintCorner(ruler, dc);
  else
    RulerPaint(GetParent(ruler), dc, id);
  EndPaint(ruler, &ps);
}

bool IsCorner(HWND ruler) { return GetWindowWord(ruler, GWW_ID) == RULER_CORNER; }

} // namespace

void RulerCrossHair(POINT point, HWND view) {
  HWND canvas = CanvasOf(view);
  if (!canvas)
    return;
  RECT rc;
  GetClientRect(canvas, &rc);
  HDC dc = GetDC(canvas);
  HPEN pen = CreatePen(PS_SOLID, 1, kMarkColor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int oldRop = SetROP2(dc, R2_XORPEN);
  if (point.x >= 0 && point.x < rc.right) {
    MoveTo(dc, point.x, 0);
    LineTo(dc, point.x, rc.bottom);
  }
  if (point.y >= 0 && point.y < rc.bottom) {
    MoveTo(dc, 0, point.y);
    LineTo(dc, rc.right, point.y);
  }
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(canvas, dc);
  BOOL inside = PtInRect(&rc, point);
  if (inside) {
    LPVIEWRECORD v = ViewLock(view);
    if (v) {
      short x = ImageCoord(v, point.x, v->scrollX), y = ImageCoord(v, point.y, v->scrollY);
      ViewUnlock(view);
      StatusShowRect(x, y, 0, 0, 0);
    }
  }
  HideCursor(inside);
}

LRESULT CALLBACK WNDPROCRULER(HWND ruler, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    OnPaint(ruler);
    return 0;
  case WM_LBUTTONDOWN:
    if (IsCorner(ruler) && !Drag.active)
      OnCornerDown(ruler);
    return 0;
  case WM_MOUSEMOVE:
    if (Drag.active && GetCapture() == ruler)
      OnCornerMove(ruler, lParam);
    return 0;
  case WM_LBUTTONUP:
    if (Drag.active && GetCapture() == ruler)
      OnCornerUp(ruler, lParam);
    return 0;
  case WM_LBUTTONDBLCLK:
    if (IsCorner(ruler))
      ResetOrigin(GetParent(ruler));
    return 0;
  case WM_CANCELMODE:
  case WM_DESTROY:
    if (Drag.active && GetCapture() == ruler)
      EndDrag(GetParent(ruler));
    return 0;
  default:
    return DefWindowProc(ruler, message, wParam, lParam);
  }
}
