/* The input layer the selection tools share: the selection mode the keys
 * and the ribbon choose and the cursor that shows it, clamping the mouse
 * point to the image, scrolling while a drag leaves the canvas, nudging
 * the pointer with the arrow keys, and the rubber-band rectangle that
 * other tools borrow. */
#include "paint.h"
#include "ribbon.h"
#include "select.h"

#include "marquee.h"
#include "seltools.h"

#include "doc.h"
#include "docstandins.h"
#include "wandtool.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "appinstance.h"
#include "appstate.h"
#include "mainloop.h"
#include "progstandins.h"
#include "standins.h"
#include "status.h"
#include "stroke.h"

// Holds the state that selection tools share during a drag and turns keys, pointer and scrolling
// into image points and a selection mode. A drag first needs SelClampPoint with the button-down
// message, which fixes the image bounds, and SelAutoScrollInit, which fixes the canvas boundary
// and the scrollable directions. The scroll loop then calls the tool's own tracking procedure,
// telling it through eraseOnly and skipErase which half of a redraw to do. The rubber rectangle is
// a separate begin, track and end sequence that leaves its corners in SelRubber.
SELINPUT SelInput = {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, FALSE, FALSE, FALSE, 0, FALSE, {0, 0}};

namespace {

/* The cursor resource of each selection cursor kind. */
WORD CursorId(short kind) {
  switch (kind) {
  case SEL_CURSOR_NEW: return 12;
  case SEL_CURSOR_ADD: return 13;
  case SEL_CURSOR_SUBTRACT: return 14;
  case SEL_CURSOR_INTERSECT: return 42;
  case SEL_CURSOR_MARQUEE: return 11;
  case SEL_CURSOR_MOVE: return 10;
  default: return 0;
  }
}

long Clamp(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

/* The scroll position of the view's bar (SB_HORZ or SB_VERT) and its range. */
void ScrollOf(HWND view, int bar, int *pos, int *lo, int *hi) {
  *pos = GetScrollPos(view, bar);
  GetScrollRange(view, bar, lo, hi);
}

} // namespace

void SelSetRibbonMode(short mode) { SelInput.ribbonMode = mode >= 0 && mode <= 3 ? mode : (short)0; }

// A canvas that does not belong to the active view gets the new-selection cursor for the moment
// only. An unknown kind on the active canvas leaves the cursor alone.
void SelSetCursor(HWND canvas, short kind) {
  HWND view = ViewActiveWindow();
  WORD id = view && (HWND)ViewGetInfo(view, 7) == canvas ? CursorId(kind) : CursorId(SEL_CURSOR_NEW);
  if (!id)
    return;
  HCURSOR cursor = LoadCursor(AppInstance, MAKEINTRESOURCE(id));
  if (!cursor)
    return;
  // Windows sets the class cursor again when the mouse moves, so SetCursor alone would not last.
  if (id == CursorId(kind) && view && (HWND)ViewGetInfo(view, 7) == canvas)
    SetClassWord(canvas, GCW_HCURSOR, (WORD)cursor);
  SetCursor(cursor);
}

void SelShowModeOnRibbon(short mode) {
  if (RibbonShownHeight() <= 0 || !ModelessWindows.ribbon)
    return;
  // A negative mode shows the ribbon's own choice. The controls are numbered from 31, so mode 2
  // addresses control 33.
  SendDlgItemMessage(ModelessWindows.ribbon, 31 + (mode < 0 ? SelInput.ribbonMode : mode), WM_USER + 3, 1, 0);
}

void SelUpdateCursor(HWND canvas, UINT message, POINT image) {
  HWND view = ViewActiveWindow();
  short mode = SelInput.ribbonMode;
  // The order of the tests is the priority: without a selection or wand result there is nothing to
  // combine with, Shift with Ctrl must be tested before either alone, and Space overrides the
  // ribbon with a new selection.
  if (!view || (ViewGetInfo(view, 10) <= 0 && !WandHasResult))
    mode = MASK_NEW;
  else if (ToolKeyShift && ToolKeyCtrl)
    mode = MASK_INTERSECT;
  else if (ToolKeyShift)
    mode = MASK_ADD;
  else if (ToolKeyCtrl)
    mode = MASK_SUBTRACT;
  else if (ToolKeySpace)
    mode = MASK_NEW;
  else if ((message == WM_MOUSEMOVE || message == WM_KEYDOWN || message == WM_KEYUP) &&
           SelInput.ribbonMode == MASK_NEW && SelHitTest(view, image)) {
    // Over the selected area the pointer offers a move. The effective mode and the ribbon keep
    // their last values.
    SelSetCursor(canvas, SEL_CURSOR_MOVE);
    return;
  }
  SelInput.effectiveMode = mode;
  // The mode is passed as a cursor kind, so the MASK_ and SEL_CURSOR_ numbers must stay in step.
  SelSetCursor(canvas, mode);
  short tool = ToolGetCurrent();
  if (!ToolDragActive && RibbonShownHeight() > 0 && tool >= 1 && tool <= 7)
    SelShowModeOnRibbon(mode);
}

// The bounds are read only on button down and stay fixed for the rest of the drag. They are
// inclusive: an image 640 wide gives 0..639.
void SelClampPoint(HWND view, POINT *point, UINT message) {
  if (message == WM_LBUTTONDOWN)
    SelInput.bounds = RECT{0, 0, ViewGetInfo(view, 1) - 1, ViewGetInfo(view, 2) - 1};
  const RECT &b = SelInput.bounds;
  point->x = (int)Clamp(point->x, b.left, b.right);
  point->y = (int)Clamp(point->y, b.top, b.bottom);
}

// The boundary lies one pixel inside the client area, so the outermost pixels already count as
// leaving it. Scrolling thus still works when the canvas touches the screen edge and the pointer
// can go no further.
void SelAutoScrollInit(HWND canvas) {
  SelInput.eraseOnly = SelInput.skipErase = FALSE;
  GetClientRect(canvas, &SelInput.boundary);
  InflateRect(&SelInput.boundary, -1, -1);
  HWND view = ToolViewOf(canvas);
  SelInput.directions = (short)((ViewGetInfo(view, 14) > 0 ? 1 : 0) | (ViewGetInfo(view, 15) > 0 ? 2 : 0));
}

// Answers bit 1 for horizontal and bit 2 for vertical, each only while its bar can still move
// towards the pointer.
short SelAutoScrollDirections(HWND view, POINT p, const RECT *boundary) {
  short flags = 0;
  int pos, lo, hi;
  if (SelInput.directions & 2) {
    ScrollOf(view, SB_VERT, &pos, &lo, &hi);
    if ((p.y <= 0 && pos > lo) || (p.y >= boundary->bottom && pos < hi))
      flags |= 2;
  }
  if (SelInput.directions & 1) {
    ScrollOf(view, SB_HORZ, &pos, &lo, &hi);
    if ((p.x <= 0 && pos > lo) || (p.x >= boundary->right && pos < hi))
      flags |= 1;
  }
  return flags;
}

void SelAutoScrollStep(HWND canvas, POINT p, const RECT *boundary, short directions) {
  HWND view = ToolViewOf(canvas);
  auto step = [&](int bar, long at, long edge) -> long {
    int pos, lo, hi;
    ScrollOf(view, bar, &pos, &lo, &hi);
    // The step is the distance past the edge, but at least a sixteenth of the extent. With the
    // edge at 399 the least is 24: a pointer at 409 scrolls 24, one at 449 scrolls 50, and one at
    // -30 scrolls -30.
    const long least = edge / 16 > 1 ? edge / 16 : 1;
    if (at > 0) {
      long d = at - edge;
      return d <= 0 || pos >= hi ? 0 : d > least ? d : least;
    }
    return pos <= lo ? 0 : -(-at > least ? -at : least);
  };
  long dx = directions & 1 ? step(SB_HORZ, p.x, boundary->right) : 0;
  long dy = directions & 2 ? step(SB_VERT, p.y, boundary->bottom) : 0;
  SelInput.nothingScrolled = dx == 0 && dy == 0;
  if (SelInput.nothingScrolled)
    return;
  const int h = GetScrollPos(view, SB_HORZ), v = GetScrollPos(view, SB_VERT);
  SendMessage(view, WM_USER, 11, MAKELONG((short)dx, (short)dy));
  /* A view that refused the step scrolled nothing, so the loop ends. */
  SelInput.nothingScrolled = GetScrollPos(view, SB_HORZ) == h && GetScrollPos(view, SB_VERT) == v;
  // Paints the uncovered strip now, so that a later paint does not wipe out what the tracking
  // procedure draws next.
  UpdateWindow(canvas);
}

BOOL SelInsideBoundary(POINT p) {
  const RECT &b = SelInput.boundary;
  return p.x > b.left && p.x < b.right && p.y > b.top && p.y < b.bottom;
}

// Each round erases at the old scroll position, scrolls, and draws at the new one. If moved is
// FALSE on entry, at least one round runs even when the point has not changed.
void SelAutoScrollLoop(HWND canvas, POINT image, POINT at, BOOL *moved, SELTRACKPROC track) {
  HWND view = ToolViewOf(canvas);
  const RECT &b = SelInput.boundary;
  for (;;) {
    SelClampPoint(view, &image, WM_MOUSEMOVE);
    const short directions = SelAutoScrollDirections(view, at, &b);
    if (!directions && image.x == SelInput.tracked.x && image.y == SelInput.tracked.y && *moved)
      return;
    *moved = TRUE;
    SelInput.eraseOnly = TRUE;
    track(canvas, image);
    SelInput.eraseOnly = FALSE;
    SelAutoScrollStep(canvas, at, &b, directions);
    SelInput.skipErase = TRUE;
    // The same canvas point lies over another image point after the scroll, so it must be
    // converted again.
    ToolClientToImage(view, at, &image);
    SelClampPoint(view, &image, WM_MOUSEMOVE);
    track(canvas, image);
    SelInput.tracked = image;
    SelInput.skipErase = FALSE;
    MSG waiting;
    // An arrow key gets one round, a waiting mouse message goes back to the normal message
    // handling, and a view that cannot scroll further ends the loop. Otherwise it keeps scrolling
    // while the pointer rests outside.
    if (SelInput.arrowDown || SelInput.nothingScrolled ||
        PeekMessage(&waiting, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE | PM_NOYIELD))
      return;
    GetCursorPos(&at);
    ScreenToClient(canvas, &at);
    if (SelInsideBoundary(at))
      return;
    ToolClientToImage(view, at, &image);
  }
}

short SelArrowKeys(HWND canvas, UINT message, WPARAM key, LPARAM) {
  if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)
    return 0;
  if (message == WM_KEYUP) {
    SelInput.arrowSteps = 0;
    SelInput.arrowDown = FALSE;
    return 1;
  }
  // The key is swallowed while a tracking call is under way, since moving the pointer then would
  // disturb a half-finished redraw.
  if (SelInput.eraseOnly || SelInput.skipErase)
    return 1;
  SelInput.arrowDown = TRUE;
  // A held key speeds up from 1 to 10 steps; releasing it starts again at 1.
  SelInput.arrowSteps = (short)(SelInput.arrowSteps < 10 ? SelInput.arrowSteps + 1 : 10);
  HWND view = ToolViewOf(canvas);
  // Magnified views move by whole image pixels: the third repeat at factor 4 moves 12 screen
  // pixels, which is 3 image pixels.
  const int step = SelInput.arrowSteps * (ViewGetInfo(view, 8) == ZOOM_MAGNIFY ? ViewGetInfo(view, 9) : 1);
  POINT at;
  GetCursorPos(&at);
  at.x += key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
  at.y += key == VK_UP ? -step : key == VK_DOWN ? step : 0;
  RECT client;
  GetClientRect(canvas, &client);
  POINT tl = {client.left, client.top}, br = {client.right - 1, client.bottom - 1};
  ClientToScreen(canvas, &tl);
  ClientToScreen(canvas, &br);
  const long sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Keeps the pointer on the part of the canvas that is on the screen.
  at.x = (int)Clamp(at.x, tl.x > 0 ? tl.x : 0, br.x < sw ? br.x : sw - 1);
  at.y = (int)Clamp(at.y, tl.y > 0 ? tl.y : 0, br.y < sh ? br.y : sh - 1);
  // The line code gets the new position first; the pointer is moved only when it answers 0.
  if (!SelLineArrowKey(canvas, key, at))
    SetCursorPos(at.x, at.y);
  return 1;
}

// Both corners start at the pressed point. The capture keeps mouse messages coming when the
// pointer leaves the canvas, until SelRubberRectEnd releases it.
void SelRubberRectBegin(HWND canvas, POINT image) {
  SelDrag.state = SEL_DRAG_RUBBER;
  ToolDragActive = TRUE;
  SetCapture(canvas);
  SelDrag.anchor = SelRubber[0] = SelRubber[1] = image;
  SelDrag.constrain = SelDrag.line = FALSE;
  SelDrag.magnified = ViewGetInfo(ToolViewOf(canvas), 8) == ZOOM_MAGNIFY;
  SelDrawRubberRect(canvas, SelRubber, MarqueeBrush(), TRUE, MarqueeOrigin);
}

void SelRubberRectTrack(POINT image, HWND canvas) {
  SelClampPoint(ToolViewOf(canvas), &image, WM_MOUSEMOVE);
  // Drawing the old rectangle a second time removes it, so corners and pattern origin must still
  // be those it was drawn with. Only then may both change.
  SelDrawRubberRect(canvas, SelRubber, MarqueeBrush(), TRUE, MarqueeOrigin);
  SelRubber[1] = image;
  MarqueeOrigin = POINT{(MarqueeOrigin.x + 1) % 8, (MarqueeOrigin.y + 1) % 8};
  SelDrawRubberRect(canvas, SelRubber, MarqueeBrush(), TRUE, MarqueeOrigin);
  RECT r = SelNormalised(SelRubber);
  StatusShowRect((short)r.left, (short)r.top, (short)r.right, (short)r.bottom, 3);
}

void SelRubberRectEnd(POINT image, HWND canvas) {
  ToolDragActive = FALSE;
  ReleaseCapture();
  SelClampPoint(ToolViewOf(canvas), &image, WM_LBUTTONUP);
  // This last drawing only erases. The corners are then put in order, so after the end SelRubber
  // holds top left and bottom right whichever way the drag went.
  SelDrawRubberRect(canvas, SelRubber, MarqueeBrush(), TRUE, MarqueeOrigin);
  SelRubber[1] = image;
  RECT r = SelNormalised(SelRubber);
  SelRubber[0] = POINT{r.left, r.top};
  SelRubber[1] = POINT{r.right, r.bottom};
  SelDrag.state = SEL_DRAG_NONE;
}
