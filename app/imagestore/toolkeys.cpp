/* The keys of the image views: which keys go to the tools and which to
 * scrolling, the temporary tools while C, S or Z is held, and the arrow
 * keys that nudge a selection (faster the longer they are pressed, one
 * pixel at a time at the image's edge) or the cursor. */
#include "paint.h"
#include "ribbon.h"
#include "tooldisp.h"

#include "appinit.h"
#include "appstate.h"
#include "docrows.h"
#include "docstandins.h"
#include "frame.h"
#include "lvhelp.h"
#include "msgbox.h"
#include "progstandins.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "zoom.h"
#include "zoomcmd.h"
#include "select.h"
#include "selmove.h"
#include "texttool.h"
#include "palwin.h"

#include <algorithm>

namespace {

enum { kMaxArrowSteps = 10, kCmdMoveSelection = 12393 };

// The 0 for other keys is what ViewHoldToolKey takes as "not a hold key".
short HoldToolFor(WPARAM key) {
  switch (key) {
  case 'Z': return TOOL_ZOOM;
  case 'C': return TOOL_EYEDROPPER;
  case 'S': return TOOL_HAND;
  default: return 0;
  }
}

/* The keyboard hook catches C, S and Z for the active view while a hold
 * is on. */
void RouteHoldKeys(BOOL on) {
  if (LvHelpInstance)
    LVMISC(LVM_CAPTURECSZ, on ? 1 : 0, (WORD)ViewActiveWindow(), 0);
}

BOOL HoldRefused() {
  return ModalDepth > 0 || ToolDragActive || AppMenuActive || MsgBoxDepth > 0 || CompanionBusy || ModuleBusy;
}

short HoldKeyDown(WPARAM key) {
  // Answering 1 consumes the key although no tool is switched.
  if (HoldRefused())
    return 1;
  // Auto-repeat of the held key is consumed; a second hold key is not, so the first one keeps its
  // temporary tool until released.
  if (ToolDispatch.holdKey)
    return ToolDispatch.holdKey == key ? 1 : 0;
  if (!ViewCursorOutside(ColorPaletteWindow) || !ViewCursorOutside(ViewPadView))
    return 0;
  ToolDispatch.holdKey = (WORD)key;
  // The previous class and tool are kept here for HoldKeyUp, which passes them back to ToolSelect.
  ToolSelect(-1, HoldToolFor(key), &ToolDispatch.holdPrevClass, &ToolDispatch.holdPrevTool);
  RouteHoldKeys(TRUE);
  return 1;
}

short HoldKeyUp(WPARAM key) {
  if (ToolDispatch.holdKey != key)
    return 0;
  if (CompanionBusy)
    return 1;
  // Switching tools in mid-drag is put off: the key is noted, holdKey stays set, and OnLeftUp
  // calls back with the release.
  if (ToolDragActive) {
    ToolDispatch.holdReleased = (WORD)key;
    return 1;
  }
  ToolSelect(ToolDispatch.holdPrevClass, ToolDispatch.holdPrevTool, nullptr, nullptr);
  ToolDispatch.holdKey = 0;
  RouteHoldKeys(FALSE);
  return 1;
}

BOOL ArrowStep(WPARAM key, short *dx, short *dy) {
  *dx = *dy = 0;
  switch (key) {
  case VK_LEFT: *dx = -1; return TRUE;
  case VK_RIGHT: *dx = 1; return TRUE;
  case VK_UP: *dy = -1; return TRUE;
  case VK_DOWN: *dy = 1; return TRUE;
  default: return FALSE;
  }
}

/* The active view's selection may move: its document has one and the
 * tools let their pending work go. */
BOOL SelectionMovable(HWND active, short *width, short *height) {
  DOCRECORD d;
  short doc = active ? ViewGetDocId(active) : 0;
  if (doc <= 0 || !DocCopyRecord(doc, &d) || !d.selKind)
    return FALSE;
  short bpp;
  if (BufGetSize(d.image, width, height, &bpp) < 0)
    return FALSE;
  // This comes last because it may end the tools' pending work, which must not happen when there
  // is no selection to move.
  return CmdPrepareTools(kCmdMoveSelection) != 0;
}

void NudgeSelection(short dx, short dy, short width, short height) {
  const RECT &m = MarqueeRect;
  // The comparisons are strict, so a marquee touching an edge keeps the one-pixel step: right =
  // 200 in an image 200 wide fails. Clear of the edges, with arrowSteps at 4, the left arrow gives
  // dx = -4.
  if (m.left > 0 && m.top > 0 && m.right < width && m.bottom < height) {
    dx = (short)(dx * ToolDispatch.arrowSteps);
    dy = (short)(dy * ToolDispatch.arrowSteps);
  }
  BOOL textForbids = ToolGetCurrent() == TOOL_TEXT && TextUpdatable;
  SelMoveBy(dx, dy, !SelMarqueeOnly && !textForbids);
  RibbonRefreshPage();
  ZoomInvalidateMagnifier();
}

/* Moves the cursor, kept inside the canvas's client area and the
 * screen. */
void NudgeCursor(HWND view, HWND canvas, short dx, short dy) {
  int step = ToolDispatch.arrowSteps;
  LPVIEWRECORD v = ViewLock(view);
  if (v) {
    // In a magnified view the step is scaled to whole image pixels: 3 steps at factor 4 move the
    // cursor 12 screen pixels.
    if (v->zoomMode == ZOOM_MAGNIFY)
      step *= v->zoomFactor;
    ViewUnlock(view);
  }
  POINT p;
  GetCursorPos(&p);
  p.x += dx * step;
  p.y += dy * step;
  if (IsWindow(canvas)) {
    RECT r;
    GetClientRect(canvas, &r);
    // The cursor position is in screen coordinates, so both corners of the client rectangle are
    // converted before clamping. Its right and bottom edges are exclusive, hence the - 1.
    MapWindowPoints(canvas, 0, (POINT *)&r, 2);
    p.x = std::clamp<int>(p.x, r.left, r.right - 1);
    p.y = std::clamp<int>(p.y, r.top, r.bottom - 1);
  }
  // The screen limit is applied last because the canvas may reach beyond the screen.
  p.x = std::clamp<int>(p.x, 0, GetSystemMetrics(SM_CXSCREEN) - 1);
  p.y = std::clamp<int>(p.y, 0, GetSystemMetrics(SM_CYSCREEN) - 1);
  SetCursorPos(p.x, p.y);
}

} // namespace

short ViewCursorOutside(HWND window) {
  if (!window || !IsWindow(window) || !IsWindowVisible(window))
    return 1;
  POINT p;
  RECT r;
  GetCursorPos(&p);
  GetWindowRect(window, &r);
  if (!PtInRect(&r, p))
    return 1;
  // This side effect matters to callers: once the state is cleared, the key's release no longer
  // matches in HoldKeyUp and switches no tool.
  ToolDispatch.holdKey = 0;
  ToolDispatch.holdReleased = 0;
  return 0;
}

short ViewHoldToolKey(UINT message, WPARAM key) {
  if (!HoldToolFor(key))
    return 0;
  if (message == WM_KEYDOWN)
    return HoldKeyDown(key);
  if (message == WM_KEYUP)
    return HoldKeyUp(key);
  return 0;
}

short ViewNudgeSelection(HWND view, HWND canvas, UINT message, WPARAM key) {
  short dx, dy;
  if (!ArrowStep(key, &dx, &dy))
    return 0;
  // Releasing an arrow key ends the speed-up, so the next press starts again at one pixel.
  if (message == WM_KEYUP) {
    ToolDispatch.arrowSteps = 0;
    return 1;
  }
  if (message != WM_KEYDOWN)
    return 1;
  // The count rises before the move and auto-repeat counts too: the first key down moves by 1, the
  // second by 2, the tenth and later ones by 10.
  if (ToolDispatch.arrowSteps < kMaxArrowSteps)
    ToolDispatch.arrowSteps++;
  short width = 0, height = 0;
  if (!AppMenuActive && SelectionMovable(ViewActiveWindow(), &width, &height))
    NudgeSelection(dx, dy, width, height);
  else
    NudgeCursor(view, canvas, dx, dy);
  return 1;
}

short ViewKeyInput(HWND view, UINT message, WPARAM key, LPARAM lParam) {
  if (message != WM_KEYDOWN && message != WM_KEYUP)
    return 0;
  if (ToolViewOf(view) == ViewActiveWindow() && ViewHoldToolKey(message, key))
    return 1;
  switch (key) {
  case VK_BACK:
  case VK_SHIFT:
  case VK_CONTROL:
  case VK_ESCAPE:
  case VK_SPACE:
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN:
    // A key has no image point, so its lParam fills that argument as well.
    return ViewDispatchToolInput(view, message, key, lParam, (LONG)lParam);
  case VK_PRIOR:
  case VK_NEXT:
  case VK_END:
  case VK_HOME:
    // Scrolling would shift the image under a running drag, so these keys are ignored until it
    // ends.
    if (!ToolDragActive)
      ViewScrollProc(ToolViewOf(view), message, key, lParam);
    return 0;
  default:
    return 0;
  }
}
