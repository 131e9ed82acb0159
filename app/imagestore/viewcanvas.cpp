/* The canvas of an image view (class "Paint"): it paints the image and
 * takes the mouse, turning each point into image coordinates for the tool
 * dispatcher and the position readout, and sets the current tool's
 * cursor. */
#include "ribbon.h"
#include "viewwnd.h"

#include "appinit.h"
#include "appstate.h"
#include "docstandins.h"
#include "frame.h"
#include "progstandins.h"
#include "renderband.h"
#include "status.h"
#include "tooldisp.h"
#include "uihelpers.h"
#include "view.h"
#include "select.h"
#include "paint.h"
#include "stroke.h"

namespace {

// OnTimer acts on this id alone and hands other timers to DefWindowProc.
const UINT kMarqueeTimer = 2;
const short kToolRegion = 50;        /* works only inside the rectangle noted at the press */
const WORD kCursorPainting = 24;

// One instance serves every canvas, so the fields describe the latest press in whichever canvas
// took it. lastClick is in image coordinates, pressRect in client coordinates.
struct CanvasState {
  POINT lastClick;     /* image point of the last left press */
  RECT pressRect;      /* the canvas rectangle noted at the press of tool 50 */
};
CanvasState gCanvas;

BOOL InRange(short tool, short first, short last) { return tool >= first && tool <= last; }
BOOL PaintingCursor(short tool) {
  return tool == TOOL_FILL_STROKE || InRange(tool, 33, 39) || InRange(tool, 49, 54);
}
/* Tools whose own readout the position must not overwrite. */
BOOL OwnReadout(short tool) { return tool == 7 || tool == 17 || PaintingCursor(tool); }

// Stores the full image point and also returns it packed, where each coordinate keeps just its low
// 16 bits. The casts to short keep the sign: with the mouse captured, a pointer 5 pixels left of
// the canvas arrives as 65531 and has to become -5.
LONG ImagePoint(HWND canvas, LPARAM lParam, POINT *image) {
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  ToolClientToImage(canvas, at, image);
  return MAKELONG(image->x, image->y);
}

/* The point clipped to the image of the view. */
void ShowClippedPoint(HWND view, POINT p) {
  short w = ViewGetInfo(view, 1), h = ViewGetInfo(view, 2);
  if (p.x < 0)
    p.x = 0;
  if (p.y < 0)
    p.y = 0;
  // A size of 0 or less sets no upper bound. In an image 640 wide the last column is 639, so x =
  // 700 shows as 639.
  if (w > 0 && p.x >= w)
    p.x = w - 1;
  if (h > 0 && p.y >= h)
    p.y = h - 1;
  StatusShowRect(p.x, p.y, 0, 0, 0);
}

/* Another window keeps the focus when it takes typing. */
BOOL TakesTyping(HWND window) {
  char cls[32];
  if (!window || !GetClassName(window, cls, sizeof cls))
    return FALSE;
  const char *name = cls;
  // Skips the three characters of "KV_", so both kinds of class name meet the same comparison
  // below.
  if (!lstrcmpi(cls, "KV_Edit") || !lstrcmpi(cls, "KV_ComboBox"))
    name = cls + 3;
  return !lstrcmpi(name, "edit") || !lstrcmpi(name, "ComboBox");
}

// PtInRect leaves out the right and bottom edges: in a canvas 300 wide, x = 299 is inside and x =
// 300 is outside.
BOOL OutsidePressRect(LPARAM lParam) {
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  return !PtInRect(&gCanvas.pressRect, at);
}

LRESULT OnSetCursor(HWND canvas) {
  ViewSetToolCursor();
  HWND focus = GetFocus();
  // Passing 0 moves no focus and merely asks whether a modal state, a message box or an inactive
  // program forbids it. An edit field or combo box keeps the focus when the pointer crosses the
  // image.
  if (ViewSetFocusIdle(0) && focus != canvas && !TakesTyping(focus))
    SetFocus(canvas);
  return 1;
}

LRESULT OnTimer(HWND canvas, WPARAM id, LPARAM lParam) {
  HWND active = ViewWnd.active;
  if (id != kMarqueeTimer || !active || ViewActivePaintWindow() != canvas)
    return DefWindowProc(canvas, WM_TIMER, id, lParam);
  short doc = ViewGetDocId(active);
  // The marquee is left alone during a drag, so the timer does not draw while a tool is at work on
  // the canvas.
  if (AppIsActive && !ToolDragActive && !ModalStateFlag2 && AppMarqueeOn && DocGetAttr(doc, 24) > 0)
    MarqueePaint(canvas, 0, 0);
  return 0;
}

LRESULT OnMouseMove(HWND canvas, WPARAM wParam, LPARAM lParam) {
  HWND view = GetParent(canvas);
  short tool = ToolGetCurrent();
  POINT image;
  // A drag receives its moves without the ToolViewOf test, except that tool 50 drops those outside
  // its noted rectangle. With no drag, a move counts only when ToolViewOf names this canvas's own
  // parent.
  if (ToolDragActive) {
    if (tool == kToolRegion && OutsidePressRect(lParam))
      return 0;
  } else if (ToolViewOf(canvas) != view) {
    return 0;
  }
  LONG packed = ImagePoint(canvas, lParam, &image);
  if (!ToolDragActive && view == ViewWnd.active && !OwnReadout(tool))
    StatusShowRect(image.x, image.y, 0, 0, 0);
  ViewDispatchToolInput(canvas, WM_MOUSEMOVE, wParam, lParam, packed);
  return 0;
}

LRESULT OnLeftDown(HWND canvas, WPARAM wParam, LPARAM lParam) {
  short tool = ToolGetCurrent();
  POINT image;
  LONG packed = ImagePoint(canvas, lParam, &image);
  // Noted before the tool 50 test, so even a press that is then dropped becomes the point a later
  // middle click uses.
  gCanvas.lastClick = image;
  if (tool != 17 && tool != 6)
    StatusShowRect(image.x, image.y, 0, 0, 0);
  if (tool == kToolRegion) {
    GetClientRect(canvas, &gCanvas.pressRect);
    if (OutsidePressRect(lParam))
      return 0;
  }
  ViewDispatchToolInput(canvas, WM_LBUTTONDOWN, wParam, lParam, packed);
  return 0;
}

/* The button releases and double clicks: the tool sees the pointer again
 * as a move once no drag holds it. */
void AfterRelease(HWND canvas, LPARAM lParam) {
  if (ToolDragActive)
    return;
  CmdReplayMouseMove((short)LOWORD(lParam), (short)HIWORD(lParam), canvas);
  RibbonRefreshPage();
}

LRESULT OnLeftUp(HWND canvas, WPARAM wParam, LPARAM lParam) {
  POINT image;
  LONG packed = ImagePoint(canvas, lParam, &image);
  ViewDispatchToolInput(canvas, WM_LBUTTONUP, wParam, lParam, packed);
  // The tool is asked for after the dispatch, so the readout follows whichever tool is current
  // once the release is handled. The image point was worked out before it.
  short tool = ToolGetCurrent();
  if (tool != 17 && tool != 7 && tool != 6)
    ShowClippedPoint(GetParent(canvas), image);
  AfterRelease(canvas, lParam);
  return 0;
}

LRESULT OnRight(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  // The rectangle is noted before the test for the active view, so a right press in an inactive
  // view's canvas replaces it too.
  if (message == WM_RBUTTONDOWN && ToolGetCurrent() == kToolRegion) {
    GetClientRect(canvas, &gCanvas.pressRect);
    if (OutsidePressRect(lParam))
      return 0;
  }
  if (ViewActivePaintWindow() != canvas)
    return 0;
  POINT image;
  ViewDispatchToolInput(canvas, message, wParam, lParam, ImagePoint(canvas, lParam, &image));
  if (message == WM_RBUTTONUP)
    AfterRelease(canvas, lParam);
  return 0;
}

LRESULT OnDispatch(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT image;
  LONG packed = ImagePoint(canvas, lParam, &image);
  // A middle click hands the tool the image point of the last left press, while lParam still holds
  // the pointer's own position.
  if (message == WM_MBUTTONDOWN)
    packed = MAKELONG(gCanvas.lastClick.x, gCanvas.lastClick.y);
  ViewDispatchToolInput(canvas, message, wParam, lParam, packed);
  if (message == WM_LBUTTONDBLCLK)
    AfterRelease(canvas, lParam);
  return 0;
}

LRESULT OnPaletteChanged(HWND canvas, WPARAM changer) {
  HWND view = GetParent(canvas);
  // A minimised view shows no canvas, so the view window itself is erased instead.
  ViewEraseWhite(IsIconic(view) ? view : canvas, (HWND)changer);
  return 0;
}

} // namespace

void ViewSetToolCursor(void) {
  if (ToolDragActive && AppMenuActive)
    return;
  short tool = ToolGetCurrent();
  if (tool == TOOL_ZOOM) {
    WndSetCursorByShift();
    return;
  }
  WORD id = ToolCursorId(tool);
  // Painting tools share one cursor unless ToolPreciseCursor asks for the tool's alternative; the
  // id from ToolCursorId is dropped for them. An id of 0 or a failed load ends in the arrow below.
  if (PaintingCursor(tool))
    id = ToolPreciseCursor ? ToolAltCursorId(tool) : kCursorPainting;
  HCURSOR cursor = id ? WndLoadCursorCached(id) : 0;
  SetCursor(cursor ? cursor : LoadCursor(0, IDC_ARROW));
}

LRESULT CALLBACK WNDPROCPAINT(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT: ViewPaintScrolled(canvas, VIEW_PAINT_CANVAS); return 0;
  // Ends capture and cursor clipping, so a drag cut short by a dialog does not leave the pointer
  // confined.
  case WM_CANCELMODE: ReleaseCapture(); ClipCursor(nullptr); return 0;
  case WM_SETCURSOR: return OnSetCursor(canvas);
  case WM_KEYDOWN:
  case WM_KEYUP: return ViewKeyInput(GetParent(canvas), message, wParam, lParam);
  case WM_TIMER: return OnTimer(canvas, wParam, lParam);
  case WM_MOUSEMOVE: return OnMouseMove(canvas, wParam, lParam);
  case WM_LBUTTONDOWN: return OnLeftDown(canvas, wParam, lParam);
  case WM_LBUTTONUP: return OnLeftUp(canvas, wParam, lParam);
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK: return OnRight(canvas, message, wParam, lParam);
  case WM_LBUTTONDBLCLK:
  case WM_MBUTTONDOWN: return OnDispatch(canvas, message, wParam, lParam);
  case WM_PALETTECHANGED: return OnPaletteChanged(canvas, wParam);
  default: return DefWindowProc(canvas, message, wParam, lParam);
  }
}
