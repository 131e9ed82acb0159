/* The stroke state and what every brush tool's handler calls around its
 * dabs: binding the stroke to the paint window's view and document, the
 * dab spacing, the walk that fills in mouse moves at the spacing, the
 * pumping of stale mouse messages, the pointer read-out, and the 80 ms
 * stroke timer whose procedure hands WM_TIMER to the stroke's handler. */
#include "stroke.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "eyedrop.h"
#include "standins.h"
#include "status.h"
#include "view.h"
#include "viewwnd.h"
#include "zoomcmd.h"

#include <cstdlib>

StrokeStateRec StrokeState;

short StrokeBindView(HWND paint) {
  StrokeState.paint = paint;
  StrokeState.view = GetParent(paint);
  short n = ViewListForDoc(StrokeState.view, nullptr);
  StrokeState.viewCount = n > 0 ? n : 1;
  StrokeState.channel = ViewGetChannel(StrokeState.view);
  short doc = 0, image = 0;
  ViewGetDocImages(StrokeState.view, &doc, &image, nullptr, nullptr);
  StrokeState.doc = doc;
  StrokeState.target = image;
  StrokeState.type = ViewGetDocType(StrokeState.view);
  return StrokeState.type;
}

void StrokeBegin(HWND paint) {
  ToolDragActive = TRUE;
  SetCapture(paint);
  StrokeBindView(paint);
}

short StrokeSpacing(short w, short h) {
  if (w < 20 || h < 20)
    return 1;
  static const short kBands[4][2] = {{30, 2}, {40, 3}, {50, 4}, {60, 5}};
  for (const auto &b : kBands)
    if (w < b[0] || h < b[0])
      return b[1];
  return w >= 70 && h >= 70 ? 7 : 6;
}

/* Without yielding: a stroke's pump must not give its time away (an
 * empty poll would otherwise sleep). */
void StrokePumpMouse(HWND window) {
  MSG msg;
  while (PeekMessage(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE + 9, PM_REMOVE | PM_NOYIELD)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

/* A Bresenham walk from (x0, y0) to (x1, y1) with the error term from
 * m / 2; every positive multiple of the spacing is handed to the stroke's
 * handler as a synthetic move. */
short StrokeInterpolate(HWND window, short y0, short x0, short y1, short x1, short s) {
  const long dx = (long)x1 - x0, dy = (long)y1 - y0;
  const BOOL alongX = labs(dy) < labs(dx);
  const long m = alongX ? labs(dx) : labs(dy), minor = alongX ? labs(dy) : labs(dx);
  if (s < 1)
    s = 1;
  if (m < s)
    return 0;
  const long stepMajor = (alongX ? dx : dy) < 0 ? -1 : 1, stepMinor = (alongX ? dy : dx) < 0 ? -1 : 1;
  long major = alongX ? x0 : y0, other = alongX ? y0 : x0, err = m / 2;
  StrokeState.interpolating = TRUE;
  for (long i = 0; i <= m; i++) {
    if (i > 0 && i % s == 0 && StrokeState.handler) {
      const short x = (short)(alongX ? major : other), y = (short)(alongX ? other : major);
      StrokeState.handler(window, WM_MOUSEMOVE, 0, x, y, MAKELONG(x, y));
      if (m >= 8 && StrokeState.tool != TOOL_LINE)
        StrokePumpMouse(window);
      if (!ToolDragActive)
        break;
    }
    major += stepMajor;
    err += minor;
    if (err >= m) {
      err -= m;
      other += stepMinor;
    }
  }
  StrokeState.interpolating = FALSE;
  return 1;
}

void StrokeShowPointer(HWND paint, POINT image) {
  HWND view = ToolViewOf(paint);
  DWORD color = 0;
  short value = 0;
  if (view && view == ViewActiveWindow()) {
    if (EyedropReadViewPixel(view, (short)image.x, (short)image.y, &value, &color) > 0)
      EyedropShowColorStatus((short)image.x, (short)image.y,
                             EyedropChannel >= 0 ? (short)DOC_GRAY : ViewGetInfo(view, 5), color, value, FALSE);
  } else
    StatusShowRect(0, 0, 0, 0, -1);
}

void CALLBACK PAINTTIMER(HWND window, UINT message, UINT, DWORD) {
  if (message == WM_TIMER && StrokeState.handler) {
    const LONG last = MAKELONG(StrokeState.last.x, StrokeState.last.y);
    StrokeState.handler(window, WM_TIMER, 0, StrokeState.last.x, StrokeState.last.y, last);
  }
}

BOOL StrokeStartTimer(void) {
  StrokeState.timer = SetTimer(StrokeState.paint, STROKE_TIMER_ID, STROKE_TIMER_MS, PAINTTIMER) != 0;
  return StrokeState.timer;
}

void StrokeEndDrag(void) {
  if (StrokeState.timer) {
    KillTimer(StrokeState.paint, STROKE_TIMER_ID);
    StrokeState.timer = FALSE;
    StrokeFlush(0);
  }
  ClipCursor(nullptr);
  ReleaseCapture();
  ToolDragActive = FALSE;
  StrokeFeedbackEnd();
  StrokeTilesEnd();
}

void StrokeFirstDab(POINT at, short width, short height, short spacing) {
  StrokeFeedbackBegin();
  StrokeDab(at);
  StrokeState.last = at;
  StrokeStartTimer();
  const short s = StrokeSpacing(width, height);
  StrokeState.spacing = spacing > s ? spacing : s;
}

void StrokeFollow(HWND paint, POINT at, short spacingOption) {
  if (StrokeState.lifted && !PtInRect(&StrokeState.selPaint, at))
    return;
  if (!StrokeState.interpolating && spacingOption != 0) {
    StrokeFlush(8);
    StrokeInterpolate(paint, (short)StrokeState.last.y, (short)StrokeState.last.x, (short)at.y, (short)at.x,
                      StrokeState.spacing);
    if (!StrokeState.timer)
      StrokeFlush(0);
  } else if (StrokeDab(at)) {
    StrokeState.last = at;
  }
}

void StrokeFinish(void) {
  WORD modified = 1;
  BufTag((short)DocGetAttr(StrokeState.doc, 16), 1, &modified);
  StrokeEndDrag();
}

short StrokeToolMessage(HWND paint, UINT message, LONG image, TOOLSLOTPROC self, const STROKETOOLOPS &ops) {
  const POINT at = POINT{(short)LOWORD(image), (short)HIWORD(image)};
  const BOOL mine = ToolDragActive && StrokeState.handler == self;
  switch (message) {
  case WM_MOUSEMOVE:
    if (mine)
      return ops.move(paint, at);
    StrokeShowPointer(paint, at);
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: return ops.down(paint, message == WM_RBUTTONDOWN, at);
  case WM_TIMER:
    if (mine && !StrokeState.interpolating)
      StrokeFlush(8);
    return 1;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (!mine)
      return 0;
    ops.up();
    return 1;
  case WM_MBUTTONDOWN:
    if (ToolDragActive)
      return 0;
    ZoomResetView(GetParent(paint));
    return 1;
  default: return 0;
  }
}
