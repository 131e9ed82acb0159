/* The zoom step and the zoom commands: one step along the sequence of
 * zooms, a step about a canvas point, the View menu's Zoom In and Zoom Out
 * lists, Actual View and Fit in Window at n:1, and what follows a change
 * of the active view's zoom (its window, its rulers, the document's other
 * views). */
#include "zoomcmd.h"

#include "appstate.h"
#include "docstandins.h"
#include "fullscreen.h"
#include "progstandins.h"
#include "standins.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"
#include "wndlayout.h"
#include "zoom.h"
#include "stroke.h"

ZoomToolOptionsRec ZoomToolOptions = {ZOOM_TOOL_IN, 1, FALSE, FALSE};
BOOL HandToolAlignAll;
BOOL ZoomTitlesHeld;

void ZoomToolOptionsReset(void) {
  ZoomToolOptions = ZoomToolOptionsRec{ZOOM_TOOL_IN, 1, FALSE, FALSE};
  HandToolAlignAll = FALSE;
}

namespace {

/* Zoom commands by range. */
const WORD kInFirst = ZOOM_CMD_IN + 1;   /* "1 : 1" */
const WORD kInLast = ZOOM_CMD_IN + 16;
const WORD kOutFirst = ZOOM_CMD_OUT + 1; /* "1 : 1 " */
const WORD kOutLast = ZOOM_CMD_OUT + 16;
const WORD kFitFirst = ZOOM_CMD_FITENLARGE + 2;
const WORD kFitLast = ZOOM_CMD_FITENLARGE + 16;

/* A view's zoom, its limits (made from the image size when the record
 * holds none) and its canvas. */
struct Zoom {
  short mode, factor, maxMagnify, maxReduce;
  HWND canvas;
};

bool ReadZoom(HWND view, Zoom *z) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return false;
  z->mode = v->zoomMode;
  z->factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  z->maxMagnify = v->maxMagnify;
  z->maxReduce = v->maxReduce;
  z->canvas = v->canvas;
  ViewUnlock(view);
  if (z->maxMagnify < 1 || z->maxReduce < 1)
    ZoomLimits(ViewGetInfo(view, 1), ViewGetInfo(view, 2), &z->maxMagnify, &z->maxReduce);
  return true;
}

/* An image coordinate on the zoomed grid. */
long Scaled(long image, short mode, short factor) {
  if (mode == ZOOM_MAGNIFY)
    return image * factor;
  if (mode == ZOOM_REDUCE)
    return image / factor;
  return image;
}

SIZE ClientSize(HWND window) {
  RECT r{};
  if (IsWindow(window))
    GetClientRect(window, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

long Clip(long value, long low, long high) { return value < low ? low : value > high ? high : value; }

/* Title updates wait while a command steps the zoom several times. */
void HoldTitles(BOOL hold) { ZoomTitlesHeld = hold; }

/* Steps the view from 1:1 about the point, count times in the direction;
 * stops at a limit. */
void StepFromActual(HWND view, HWND canvas, POINT at, short direction, int count) {
  HoldTitles(TRUE);
  ZoomShowRulers(view, FALSE);
  POINT p = at;
  ZoomAtPoint(&p, p, canvas, ZOOM_STEP_ACTUAL);
  for (int i = 0; i < count; i++)
    if (!ZoomAtPoint(&p, p, canvas, direction))
      break;
  HoldTitles(FALSE);
  ZoomAfterChange(view);
  ZoomShowRulers(view, TRUE);
}

} // namespace

BOOL ZoomWindowFollows(HWND view) {
  return ZoomToolOptions.adjustWindow && view == ViewActiveWindow() && !ViewFullScreenViewOnly();
}

short ZoomLevel(HWND view) {
  Zoom z;
  if (!ReadZoom(view, &z))
    return 0;
  return z.mode == ZOOM_MAGNIFY ? (short)(z.factor - 1) : z.mode == ZOOM_REDUCE ? (short)(1 - z.factor) : 0;
}

short ZoomStep(HWND view, short direction, BOOL apply, short FAR *modePlace, short FAR *factorPlace) {
  Zoom z;
  if (!ReadZoom(view, &z))
    return 0;
  short mode = z.mode, f = z.factor;
  switch (direction) {
  case ZOOM_STEP_IN:
    if (mode == ZOOM_MAGNIFY) {
      if (f < z.maxMagnify)
        f++;
    } else if (mode == ZOOM_REDUCE) {
      if (f > 2)
        f--;
      else
        mode = ZOOM_ACTUAL, f = 1;
    } else if (z.maxMagnify > 1) {
      mode = ZOOM_MAGNIFY, f = 2;
    }
    break;
  case ZOOM_STEP_OUT:
    if (mode == ZOOM_MAGNIFY) {
      if (f >= 3)
        f--;
      else
        mode = ZOOM_ACTUAL, f = 1;
    } else if (mode == ZOOM_REDUCE) {
      if (f < z.maxReduce)
        f++;
    } else if (z.maxReduce > 1) {
      mode = ZOOM_REDUCE, f = 2;
    }
    break;
  default:
    mode = ZOOM_ACTUAL, f = 1;
    break;
  }
  if (modePlace)
    *modePlace = mode;
  if (factorPlace)
    *factorPlace = f;
  BOOL changed = direction == ZOOM_STEP_IN || direction == ZOOM_STEP_OUT ? mode != z.mode || f != z.factor
                                                                         : z.mode != ZOOM_ACTUAL && z.factor != 1;
  if (changed && apply) {
    LPVIEWRECORD v = ViewLock(view);
    if (v) {
      v->zoomMode = mode;
      v->zoomFactor = f;
      ViewUnlock(view);
    }
  }
  return changed ? 1 : 0;
}

short ZoomAtPoint(POINT FAR *place, POINT at, HWND canvas, short direction) {
  HWND view = ToolViewOf(canvas);
  POINT image;
  if (!view)
    return 0;
  ToolClientToImage(view, at, &image);
  if (!ZoomStep(view, direction, TRUE, nullptr, nullptr))
    return 0;
  ViewSetScrollRanges(view);
  Zoom z;
  if (!ReadZoom(view, &z))
    return 0;
  SIZE size = ClientSize(canvas);
  long pos[2], shown[2];
  const long xy[2] = {image.x, image.y}, half[2] = {size.cx / 2, size.cy / 2};
  for (int k = 0; k < 2; k++) {
    if (z.mode == ZOOM_MAGNIFY)
      shown[k] = xy[k] * z.factor;
    else if (z.mode == ZOOM_REDUCE)
      shown[k] = (xy[k] + z.factor / 2) / z.factor;
    else
      shown[k] = xy[k];
    pos[k] = shown[k] - half[k] < 0 ? 0 : shown[k] - half[k];
  }
  ViewSetScrollPos(view, (short)Clip(pos[0], 0, 32767), (short)Clip(pos[1], 0, 32767));
  RECT client;
  GetClientRect(view, &client);
  WndLayoutView(view, SIZE_RESTORED, client.bottom, client.right);
  InvalidateRect(canvas, nullptr, TRUE);
  InvalidateRect(view, nullptr, TRUE);
  if (place) {
    LPVIEWRECORD v = ViewLock(view);
    long sx = v ? v->scrollX : 0, sy = v ? v->scrollY : 0;
    if (v)
      ViewUnlock(view);
    size = ClientSize(canvas);
    place->x = (int)Clip(Scaled(image.x, z.mode, z.factor) - sx, 0, size.cx > 0 ? size.cx - 1 : 0);
    place->y = (int)Clip(Scaled(image.y, z.mode, z.factor) - sy, 0, size.cy > 0 ? size.cy - 1 : 0);
  }
  return 1;
}

short ZoomCommand(HWND view, WORD command) {
  Zoom z;
  if (!IsWindow(view) || !ReadZoom(view, &z))
    return 0;
  if (command == ZOOM_CMD_SYNCZOOM || command == ZOOM_CMD_SYNCCENTRE)
    return ZoomSyncViews(view, command == ZOOM_CMD_SYNCZOOM);
  if (command >= kFitFirst && command <= kFitLast) {
    BOOL hadRange = ViewGetInfo(view, 14) > 0 || ViewGetInfo(view, 15) > 0;
    ViewFitWindowZoom(view, (short)(command - ZOOM_CMD_FITENLARGE));
    if (hadRange)
      ViewFitWindowZoom(view, (short)(command - ZOOM_CMD_FITENLARGE));
    return 1;
  }

  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  SIZE size = ClientSize(z.canvas);
  POINT at{(size.cx - rulerW) / 2, (size.cy - rulerH) / 2}, image;
  ToolClientToImage(view, at, &image);

  if (command > kInFirst && command <= kInLast) {
    StepFromActual(view, z.canvas, at, ZOOM_STEP_IN, command - kInFirst);
  } else if (command > kOutFirst && command <= kOutLast) {
    StepFromActual(view, z.canvas, at, ZOOM_STEP_OUT, command - kOutFirst);
  } else if (command == ZOOM_CMD_ACTUAL) {
    POINT p = at;
    ZoomAtPoint(&p, p, z.canvas, ZOOM_STEP_ACTUAL);
    ZoomAfterActualView(view);
  }

  if (!ReadZoom(view, &z))
    return 0;
  long x = Scaled(image.x, z.mode, z.factor) - at.x, y = Scaled(image.y, z.mode, z.factor) - at.y;
  ViewSetScrollPos(view, (short)Clip(x, 0, 32767), (short)Clip(y, 0, 32767));
  ViewUpdateTitle(view);
  return 1;
}

short ZoomFitWindow(HWND view, short mode, short factor, short width, short height) {
  if (!IsWindow(view) || !IsWindow(AppMdiClient))
    return 0;
  if (factor < 1)
    factor = 1;
  int rulerW, rulerH;
  ViewRulerSizes(view, &rulerW, &rulerH);
  RECT outer, inner, client;
  GetWindowRect(view, &outer);
  GetClientRect(view, &inner);
  GetClientRect(AppMdiClient, &client);
  long w = Scaled(width, mode, factor) + rulerW + (outer.right - outer.left) - inner.right;
  long h = Scaled(height, mode, factor) + rulerH + (outer.bottom - outer.top) - inner.bottom;
  w = w > client.right ? client.right : w;
  h = h > client.bottom ? client.bottom : h;
  MoveWindow(view, (int)((client.right - w) / 2), (int)((client.bottom - h) / 2), (int)w, (int)h, TRUE);
  return 1;
}

short ZoomAfterChange(HWND view) {
  if (!IsWindow(view) || view != ViewActiveWindow())
    return 0;
  Zoom z;
  if (ZoomWindowFollows(view) && ReadZoom(view, &z)) {
    if (IsZoomed(view))
      ShowWindow(view, SW_RESTORE);
    if (z.mode == ZOOM_REDUCE)
      ZoomApplyReduction(view, z.factor);
    else
      ViewFitWindow(view, z.factor);
  }
  if (ZoomToolOptions.alignAll)
    ZoomSyncViews(view, FALSE);
  return 1;
}

short ZoomAfterActualView(HWND view) {
  if (!IsWindow(view) || view != ViewActiveWindow())
    return 0;
  if (ZoomWindowFollows(view)) {
    if (IsZoomed(view))
      ShowWindow(view, SW_RESTORE);
    ZoomFitWindow(view, ZOOM_ACTUAL, 1, ViewGetInfo(view, 1), ViewGetInfo(view, 2));
  }
  if (ZoomToolOptions.alignAll)
    ZoomSyncViews(view, FALSE);
  return 1;
}

short ZoomSyncViews(HWND view, BOOL zoom) {
  Zoom z;
  short doc = ViewGetDocId(view);
  if (doc <= 0 || !ReadZoom(view, &z))
    return 0;
  SIZE size = ClientSize(z.canvas);
  POINT centre{size.cx / 2, size.cy / 2}, image;
  ToolClientToImage(view, centre, &image);
  short slot = 0;
  HWND other;
  while ((slot = ViewEnumNext(slot, &other, VIEW_IMAGE)) > 0) {
    Zoom o;
    if (other == view || !IsWindow(other) || ViewGetDocId(other) != doc || !ReadZoom(other, &o))
      continue;
    if (zoom) {
      if (o.mode == z.mode && o.factor == z.factor)
        continue;
      WORD command = z.mode == ZOOM_MAGNIFY  ? (WORD)(ZOOM_CMD_IN + z.factor)
                     : z.mode == ZOOM_REDUCE ? (WORD)(ZOOM_CMD_OUT + z.factor)
                                             : (WORD)ZOOM_CMD_ACTUAL;
      ZoomCommand(other, command);
      continue;
    }
    SIZE os = ClientSize(o.canvas);
    long x = Scaled(image.x, o.mode, o.factor) - os.cx / 2, y = Scaled(image.y, o.mode, o.factor) - os.cy / 2;
    if (ViewGetInfo(other, 14) > 0)
      SendMessage(other, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG((WORD)Clip(x, 0, 32767), 0));
    if (ViewGetInfo(other, 15) > 0)
      SendMessage(other, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG((WORD)Clip(y, 0, 32767), 0));
  }
  return 1;
}

void ZoomShowRulers(HWND view, BOOL show) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  HWND rulers[3] = {v->cornerRuler, v->horizontalRuler, v->verticalRuler};
  BOOL shown = v->rulersShown;
  ViewUnlock(view);
  if (!shown)
    return;
  for (HWND r : rulers)
    if (IsWindow(r))
      ShowWindow(r, show ? SW_SHOWNA : SW_HIDE);
}

short ZoomStepAtCenter(HWND view, short flag) {
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  if (!IsWindow(canvas))
    return 0;
  SIZE size = ClientSize(canvas);
  POINT at{size.cx / 2, size.cy / 2};
  short changed = ZoomAtPoint(&at, at, canvas, flag == 0 ? ZOOM_STEP_IN : ZOOM_STEP_OUT);
  ZoomAfterChange(view);
  short low, high;
  ZoomUpdateControls(&low, &high);
  return changed;
}

short ZoomResetView(HWND view) {
  Zoom z;
  if (!IsWindow(view) || !ReadZoom(view, &z))
    return 0;
  if (z.mode != ZOOM_ACTUAL) {
    ShowWindow(view, SW_MAXIMIZE);
    return ZoomCommand(view, ZOOM_CMD_ACTUAL);
  }
  ShowWindow(view, SW_RESTORE);
  return ViewZoomToFit(view);
}
