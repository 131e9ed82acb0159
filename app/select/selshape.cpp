/* The rectangle, ellipse and single-line selection tools (tools 1, 3 and
 * 5): one mouse handler whose press opens the undo step and starts an
 * animated rubber band (a dashed XOR frame or a dotted XOR ellipse), whose
 * moves track it (square, centred, fixed-size and fixed-length shapes)
 * and whose release commits the shape by the mode chosen at the press. */
#include "paint.h"
#include "ribbon.h"
#include "select.h"

#include "edit.h"
#include "marquee.h"
#include "selmove.h"
#include "seltools.h"

#include "doc.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "appstate.h"
#include "mainloop.h"
#include "docstandins.h"
#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"
#include "toolopts.h"
#include "status.h"
#include "stroke.h"

#include <cstdlib>

// SelShapeToolMouse routes the press to ShapeBegin, moves to ShapeMove and the release to
// ShapeEnd, which share SelDrag and the two inclusive image corners in SelRubber. The outline is
// erased by drawing it a second time, so corners, shape state and brush origin may change only
// after the erasing DrawFeedback and before the next drawing one. Free shapes and lines get their
// corners anew from the anchor through FreeCorners, while fixed-size rectangles and ellipses are
// shifted by the pointer's distance.
SELDRAG SelDrag;
POINT SelRubber[2];

namespace {

const UINT kIdsFixedExceeds = 5952, kIdsActivateRibbon = 5974;

long Clamp(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

// The casts to short keep points left of or above the image negative: a low word of 0xFFFF becomes
// -1, not 65535.
POINT ImageOf(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

BOOL IsFrame() { return SelDrag.state != SEL_DRAG_ELLIPSE && SelDrag.state != SEL_DRAG_CIRCLE; }

// SelDrag.state picks the outline, so it must be the same in the call that draws and the one that
// erases.
void DrawFeedback(HWND canvas) {
  if (IsFrame())
    SelDrawRubberRect(canvas, SelRubber, MarqueeBrush(), TRUE, MarqueeOrigin);
  else
    SelDrawRubberEllipse(canvas);
}

// Every tool but the ellipse gets the rectangle's options, so callers deal with the line tool
// first.
const SelShapeOptionsRec &ShapeOptions(short tool) {
  return tool == SEL_TOOL_ELLIPSE ? RibbonEllipseOptions : RibbonRectOptions;
}

/* The canvas rectangle of the rubber rectangle, right and bottom
 * exclusive, cut to the canvas limits. */
RECT CanvasRect(HWND canvas) {
  RECT r = SelNormalised(SelRubber);
  // Adding 1 maps the far edge of the last image pixel. If pixels 2 to 3 map to canvas 8 to 16,
  // the step back below gives 15, the last canvas pixel covered. That step is skipped where it
  // would bring the two edges together.
  POINT c[2] = {{r.left, r.top}, {r.right + 1, r.bottom + 1}};
  SelImageToClient(ToolViewOf(canvas), c, 2);
  if (c[1].x - 1 > c[0].x)
    c[1].x--;
  if (c[1].y - 1 > c[0].y)
    c[1].y--;
  return RECT{c[0].x, c[0].y, c[1].x, c[1].y};
}

void ShowReadout() {
  RECT r = SelNormalised(SelRubber);
  StatusShowRect(r.left, r.top, r.right, r.bottom, SelDrag.state == SEL_DRAG_LINE ? 4 : 3);
}

} // namespace

void SelDrawRubberRect(HWND canvas, const POINT corners[2], HBRUSH brush, BOOL invert, POINT origin) {
  // CanvasRect reads the global corners, so the caller's are swapped in for that call and the old
  // ones put back. DrawFeedback passes SelRubber itself, and then the swap changes nothing.
  POINT saved[2] = {SelRubber[0], SelRubber[1]};
  SelRubber[0] = corners[0];
  SelRubber[1] = corners[1];
  RECT r = CanvasRect(canvas);
  SelRubber[0] = saved[0];
  SelRubber[1] = saved[1];
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  RECT client;
  GetClientRect(canvas, &client);
  // 16-bit Windows gives a brush a new origin only when it is selected after UnrealizeObject,
  // hence this order. An erase with another origin would leave dashes behind.
  UnrealizeObject(brush);
  SetBrushOrg(dc, origin.x, origin.y);
  HGDIOBJ old = SelectObject(dc, brush);
  const DWORD rop = invert ? PATINVERT : PATCOPY;
  /* One pixel thick sides, each cut to the canvas before it is drawn. */
  auto side = [&](long x, long y, long w, long h) {
    long l = Clamp(x, client.left, client.right), t = Clamp(y, client.top, client.bottom);
    long rr = Clamp(x + w, client.left, client.right), b = Clamp(y + h, client.top, client.bottom);
    if (rr > l && b > t)
      PatBlt(dc, (int)l, (int)t, (int)(rr - l), (int)(b - t), rop);
  };
  const long w = (long)r.right - r.left, h = (long)r.bottom - r.top;
  // A shape one canvas pixel high or wide is drawn as a single bar; two opposite sides on the same
  // pixels would cancel each other under PATINVERT.
  if (h == 0)
    side(r.left, r.top, w + 1, 1);
  else if (w == 0)
    side(r.left, r.top, 1, h + 1);
  else {
    // Each side stops short of the corner where the next begins, so no pixel is inverted twice.
    // With w 3 and h 2 the sides cover 3 + 2 + 3 + 2 = 10 pixels, the whole border of a 4 by 3
    // frame.
    side(r.left, r.top, w, 1);
    side(r.right, r.top, 1, h);
    side(r.left + 1, r.bottom, w, 1);
    side(r.left, r.top + 1, 1, h);
  }
  SelectObject(dc, old);
  ReleaseDC(canvas, dc);
}

void SelDrawRubberEllipse(HWND canvas) {
  RECT r = CanvasRect(canvas);
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  RECT client;
  GetClientRect(canvas, &client);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // With a black pen this mode inverts the pixels under the dots, so the same call made again
  // restores them; the transparent background leaves the gaps untouched.
  int oldRop = SetROP2(dc, R2_NOTXORPEN);
  int oldBk = SetBkMode(dc, TRANSPARENT);
  /* Far outside the canvas the outline is not drawn at all: GDI takes
   * only what fits its coordinates. */
  if (r.right - r.left > 1 && r.bottom - r.top > 1)
    Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  else if (r.right >= client.left && r.left <= client.right)
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  SetBkMode(dc, oldBk);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(canvas, dc);
}

// Also records the line's direction in SelDrag.vertical, a tie counting as vertical. From (10, 10)
// to (30, 16) a line ends at (30, 10), and a square at (16, 16), as the shorter distance is used
// for both sides.
POINT SelConstrainPoint(POINT a, POINT p, BOOL line) {
  const long dx = labs((long)p.x - a.x), dy = labs((long)p.y - a.y);
  if (line) {
    SelDrag.vertical = !(dy < dx);
    return SelDrag.vertical ? POINT{a.x, p.y} : POINT{p.x, a.y};
  }
  const long e = dx < dy ? dx : dy;
  return POINT{(int)(a.x + (p.x >= a.x ? e : -e)), (int)(a.y + (p.y >= a.y ? e : -e))};
}

// A half size that would cross an edge is cut on both sides, so the anchor stays the centre:
// anchor 10, pointer 30 and left bound 0 give 0 to 20. The anchor must lie within the bounds, or a
// half size turns negative.
void SelCentredRect(POINT a, POINT p, const RECT *b) {
  long hw = labs((long)p.x - a.x), hh = labs((long)p.y - a.y);
  if (a.x - hw < b->left)
    hw = a.x - b->left;
  if (a.x + hw > b->right)
    hw = b->right - a.x;
  if (a.y - hh < b->top)
    hh = a.y - b->top;
  if (a.y + hh > b->bottom)
    hh = b->bottom - a.y;
  // Equalising comes after the cuts, because an edge may have shortened only one of the two.
  if (SelDrag.constrain)
    hw = hh = hw < hh ? hw : hh;
  SelRubber[0] = POINT{(int)(a.x - hw), (int)(a.y - hh)};
  SelRubber[1] = POINT{(int)(a.x + hw), (int)(a.y + hh)};
}

// The line runs through the anchor; the pointer picks its axis, a tie being horizontal, and its
// side. For length 10 at 50 it covers 41 to 50 or 50 to 59, and when centred 46 to 55 or 45 to 54.
// At an edge it is shortened, not shifted: from 4 towards 0 it keeps 5 pixels.
void SelLineFixed(POINT p) {
  const POINT a = SelDrag.anchor;
  const RECT &b = SelInput.bounds;
  const long L = SelDrag.fixedW;
  const BOOL vertical = labs((long)p.x - a.x) < labs((long)p.y - a.y);
  const BOOL centre = RibbonDrawFromCenter != 0;
  const long at = vertical ? a.y : a.x, to = vertical ? p.y : p.x, last = vertical ? b.bottom : b.right;
  long first, end;
  // Expand ignores the length and spans from 0 to the bound; the pointer then decides only the
  // direction.
  if (RibbonLineOptions.expand) {
    first = 0;
    end = last;
  } else if (to < at) {
    end = centre ? (at + L / 2 < last ? at + L / 2 : last) : at;
    first = end - L + 1 > 0 ? end - L + 1 : 0;
  } else {
    first = centre ? (at - L / 2 > 0 ? at - L / 2 : 0) : at;
    end = first + L - 1 < SEL_CANVAS_LIMIT ? first + L - 1 : SEL_CANVAS_LIMIT;
    end = end < last ? end : last;
  }
  SelDrag.vertical = vertical;
  SelDrag.clippedW = SelDrag.clippedH = (short)(end - first + 1);
  if (vertical) {
    SelRubber[0] = POINT{a.x, (int)first};
    SelRubber[1] = POINT{a.x, (int)end};
  } else {
    SelRubber[0] = POINT{(int)first, a.y};
    SelRubber[1] = POINT{(int)end, a.y};
  }
}

namespace {

/* The fixed-size or fixed-length values of the tool are usable. */
BOOL OptionsValid(short tool) {
  // While the ribbon is shown, its window's answer decides; otherwise the stored options are
  // checked, and sizes below 1 matter only when fixed is set.
  if (RibbonShownHeight() > 0 && ModelessWindows.ribbon)
    return SendMessage(ModelessWindows.ribbon, WM_COMMAND, 1, 0) != 0;
  const BOOL bad = tool == SEL_TOOL_LINE
                       ? RibbonLineOptions.fixed && RibbonLineOptions.length < 1.0f
                       : ShapeOptions(tool).fixed && (ShapeOptions(tool).width < 1.0f || ShapeOptions(tool).height < 1.0f);
  if (bad)
    MsgBoxById(AppFrameWindow, kIdsActivateRibbon, 0, 0);
  return !bad;
}

void ShapeBegin(HWND canvas, POINT p) {
  const short tool = ToolGetCurrent();
  if (!OptionsValid(tool))
    return;
  HWND view = ToolViewOf(canvas);
  const BOOL had = ViewGetInfo(view, 10) > 0;
  // Without an existing selection there is nothing to combine with, so any mode becomes MASK_NEW.
  const short mode = had ? SelInput.effectiveMode : (short)MASK_NEW;
  // Both refusals come before SelDrag is reset and the mouse captured, so a refused press leaves
  // no drag running.
  if (UndoRec.state != UNDO_DISABLED && !UndoBeginSelectionEdit(view, mode))
    return;
  SelDrag = SELDRAG{};
  SelDrag.mode = mode;
  ToolDragActive = TRUE;
  SetCapture(canvas);
  SelClampPoint(view, &p, WM_LBUTTONDOWN);
  FloatCommitAndRepaint(view, 0x8000 | 1);
  SelSetCursor(canvas, mode);
  if (had && mode == MASK_NEW)
    SelClear(canvas, TRUE);
  // Pending painting must be done before the first outline is drawn: a later paint would wipe it,
  // and the next erase would then draw it instead.
  UpdateWindow(canvas);

  const short iw = ViewGetInfo(view, 1), ih = ViewGetInfo(view, 2);
  if (tool == SEL_TOOL_LINE) {
    SelDrag.state = SEL_DRAG_LINE;
    SelDrag.free = !RibbonLineOptions.fixed && !RibbonLineOptions.expand;
    // The drag uses the length rounded to whole pixels, 12.6 becoming 13, while warnW and warnH
    // keep it as entered.
    SelDrag.fixedW = SelDrag.fixedH = (short)(RibbonLineOptions.length + 0.5f);
    SelDrag.warnW = SelDrag.warnH = RibbonLineOptions.length;
  } else {
    const SelShapeOptionsRec &o = ShapeOptions(tool);
    // Adding 1 relies on the state numbers: 1 becomes 2 for a square, 3 becomes 4 for a circle.
    SelDrag.state = (short)((tool == SEL_TOOL_ELLIPSE ? SEL_DRAG_ELLIPSE : SEL_DRAG_RECT) + (o.constrain ? 1 : 0));
    SelDrag.free = !o.fixed;
    SelDrag.fixedW = (short)(o.width + 0.5f);
    SelDrag.fixedH = (short)(o.height + 0.5f);
    SelDrag.warnW = o.width;
    SelDrag.warnH = o.height;
  }
  SelDrag.anchor = SelDrag.last = p;
  if (SelDrag.free || (SelDrag.state == SEL_DRAG_LINE && RibbonLineOptions.expand)) {
    SelRubber[0] = SelRubber[1] = p;
    if (SelDrag.state == SEL_DRAG_LINE && RibbonLineOptions.expand)
      SelLineFixed(p);
  } else if (SelDrag.state == SEL_DRAG_LINE) {
    const long L = SelDrag.fixedW;
    long x1 = RibbonDrawFromCenter ? p.x - L / 2 : p.x;
    x1 = x1 > 0 ? x1 : 0;
    long x2 = x1 + L - 1 < SEL_CANVAS_LIMIT ? x1 + L - 1 : SEL_CANVAS_LIMIT;
    if (x2 > iw - 1)
      x2 = iw - 1;
    SelDrag.clippedW = SelDrag.clippedH = (short)(x2 - x1 + 1);
    SelRubber[0] = POINT{(int)x1, p.y};
    SelRubber[1] = POINT{(int)x2, p.y};
  } else {
    /* Square and circle: both sides the width, at most the image. */
    if (SelDrag.state == SEL_DRAG_SQUARE || SelDrag.state == SEL_DRAG_CIRCLE) {
      SelDrag.fixedH = SelDrag.fixedW;
      const short least = iw < ih ? iw : ih;
      if (least < SelDrag.fixedW)
        SelDrag.fixedW = SelDrag.fixedH = least;
    }
    const long fw = SelDrag.fixedW, fh = SelDrag.fixedH;
    long x1 = RibbonDrawFromCenter ? p.x - fw / 2 : p.x, y1 = RibbonDrawFromCenter ? p.y - fh / 2 : p.y;
    x1 = x1 > 0 ? x1 : 0;
    y1 = y1 > 0 ? y1 : 0;
    long x2 = x1 + fw - 1 < SEL_CANVAS_LIMIT ? x1 + fw - 1 : SEL_CANVAS_LIMIT;
    long y2 = y1 + fh - 1 < SEL_CANVAS_LIMIT ? y1 + fh - 1 : SEL_CANVAS_LIMIT;
    // A fixed shape crossing the right edge is shifted back rather than cut: width 30 pressed at
    // 90 in an image 100 wide goes from 90..119 to 70..99. It loses size only when larger than the
    // image.
    if (x2 > iw - 1) {
      x1 = x1 - (x2 - (iw - 1)) > 0 ? x1 - (x2 - (iw - 1)) : 0;
      x2 = iw - 1;
    }
    if (y2 > ih - 1) {
      y1 = y1 - (y2 - (ih - 1)) > 0 ? y1 - (y2 - (ih - 1)) : 0;
      y2 = ih - 1;
    }
    SelDrag.clippedW = (short)(x2 - x1 + 1);
    SelDrag.clippedH = (short)(y2 - y1 + 1);
    SelRubber[0] = POINT{(int)x1, (int)y1};
    SelRubber[1] = POINT{(int)x2, (int)y2};
    // The bounds become the pointer's range that keeps the whole shape on the image. In the
    // example above they are 20 to 90: at 20 the left side reaches 0, at 90 the right side is at
    // 99.
    SelInput.bounds = RECT{(int)(p.x - x1), (int)(p.y - y1), (int)(iw - 1 + p.x - x2), (int)(ih - 1 + p.y - y2)};
  }
  SelDrag.magnified = ViewGetInfo(view, 8) == ZOOM_MAGNIFY;
  SelDrag.constrain = SelDrag.state == SEL_DRAG_SQUARE || SelDrag.state == SEL_DRAG_CIRCLE;
  SelDrag.line = SelDrag.state == SEL_DRAG_LINE;
  SelDrag.vertical = FALSE;
  DrawFeedback(canvas);
  SelDrag.moved = FALSE;
  SelAutoScrollInit(canvas);
}

/* The corners for a point of a free shape or a line. */
void FreeCorners(POINT p) {
  if (SelDrag.line && !SelDrag.free) {
    SelLineFixed(p);
    return;
  }
  // The point is put on the axis or diagonal first, so a centred line gets a half height or half
  // width of zero and stays one pixel thick.
  if (SelDrag.constrain || SelDrag.line)
    p = SelConstrainPoint(SelDrag.anchor, p, SelDrag.line);
  if (RibbonDrawFromCenter)
    SelCentredRect(SelDrag.anchor, p, &SelInput.bounds);
  else
    SelRubber[1] = p;
}

void ShapeTrack(HWND canvas, POINT p) {
  if (!SelInput.skipErase)
    DrawFeedback(canvas);
  // Leaving here keeps the corners and SelDrag.last unchanged, so the next full call still sees
  // the whole distance moved.
  if (SelInput.eraseOnly)
    return;
  if (SelDrag.free || SelDrag.line)
    FreeCorners(p);
  else {
    const long dx = (long)p.x - SelDrag.last.x, dy = (long)p.y - SelDrag.last.y;
    for (POINT &c : SelRubber)
      c = POINT{(int)(c.x + dx), (int)(c.y + dy)};
    SelDrag.last = p;
  }
  // The dash pattern moves by one pixel, wrapping at 8, and only between the erase and the new
  // drawing, as both drawings of one outline need the same origin.
  if (IsFrame())
    MarqueeOrigin = POINT{(MarqueeOrigin.x + 1) % 8, (MarqueeOrigin.y + 1) % 8};
  DrawFeedback(canvas);
}

// The first call erases the last outline. A fixed rectangle or ellipse ignores the release point
// and stays where the last move left it.
void ShapeEnd(HWND canvas, POINT p) {
  DrawFeedback(canvas);
  if (SelDrag.free || SelDrag.line)
    FreeCorners(p);
  // Only these corners can be reversed, by a drag to the left or upwards; the centred and fixed
  // ones are built in order.
  if (SelDrag.free && !RibbonDrawFromCenter) {
    RECT r = SelNormalised(SelRubber);
    SelRubber[0] = POINT{r.left, r.top};
    SelRubber[1] = POINT{r.right, r.bottom};
  }
  const short state = SelDrag.state, mode = SelDrag.mode;
  SelDrag.state = SEL_DRAG_NONE;
  // In New mode a plain click commits nothing, and the old selection is already gone since
  // ShapeBegin. A drag that ends on a single pixel counts only in a magnified view.
  if (mode == MASK_NEW && SelDrag.free && state != SEL_DRAG_LINE) {
    const BOOL single = SelRubber[0].x == SelRubber[1].x && SelRubber[0].y == SelRubber[1].y;
    if (!SelDrag.moved || (single && !SelDrag.magnified))
      return;
  }
  // The message appears when the image cut the shape below the size asked, say 200 pixels left of
  // 300; the smaller shape is still committed. A line is judged by its longer side, since the
  // other is 1.
  if (!SelDrag.free) {
    RECT r = SelNormalised(SelRubber);
    long w = (long)r.right - r.left + 1, h = (long)r.bottom - r.top + 1;
    if (state == SEL_DRAG_LINE)
      w = h = w > h ? w : h;
    if (w < (long)SelDrag.warnW || h < (long)SelDrag.warnH)
      MsgBoxById(AppFrameWindow, kIdsFixedExceeds, 0, 0);
  }
  SelCommitShape(canvas, mode, state == SEL_DRAG_ELLIPSE || state == SEL_DRAG_CIRCLE ? SEL_SHAPE_ELLIPSE : SEL_SHAPE_RECT);
}

void ShapeMove(HWND canvas, POINT p, POINT canvasPoint) {
  HWND view = ToolViewOf(canvas);
  // Outside the canvas the loop takes over only if SelAutoScrollDirections gives a direction;
  // otherwise the point is clamped and tracked as usual.
  if (SelInsideBoundary(canvasPoint) || !SelAutoScrollDirections(view, canvasPoint, &SelInput.boundary)) {
    SelDrag.moved = TRUE;
    SelClampPoint(view, &p, WM_MOUSEMOVE);
    SelInput.tracked = p;
    ShapeTrack(canvas, p);
  } else
    SelAutoScrollLoop(canvas, p, canvasPoint, &SelDrag.moved, ShapeTrack);
  ShowReadout();
}

} // namespace

BOOL SelLineArrowKey(HWND canvas, WPARAM key, POINT cursor) {
  // Only keys at right angles to the line are taken: left and right for a vertical one, up and
  // down for a horizontal one.
  const BOOL across = SelDrag.vertical ? key == VK_LEFT || key == VK_RIGHT : key == VK_UP || key == VK_DOWN;
  if (SelDrag.state != SEL_DRAG_LINE || !ToolDragActive || !across)
    return FALSE;
  HWND view = ToolViewOf(canvas);
  DrawFeedback(canvas);
  const long step = key == VK_UP || key == VK_LEFT ? -SelInput.arrowSteps : SelInput.arrowSteps;
  POINT &a = SelDrag.anchor;
  (SelDrag.vertical ? a.x : a.y) += (int)step;
  SelClampPoint(view, &a, WM_MOUSEMOVE);
  // FreeCorners sets only the second corner of a free line that is not centred, so the first must
  // follow the anchor here.
  if (!RibbonDrawFromCenter)
    SelRubber[0] = SelRubber[1] = a;
  /* The line follows the pointer's image point, kept on the line's axis. */
  POINT at = cursor, p;
  ScreenToClient(canvas, &at);
  ToolClientToImage(view, at, &p);
  SelClampPoint(view, &p, WM_MOUSEMOVE);
  (SelDrag.vertical ? p.x : p.y) = SelDrag.vertical ? a.x : a.y;
  FreeCorners(p);
  SelInput.tracked = p;
  MarqueeOrigin = POINT{(MarqueeOrigin.x + 1) % 8, (MarqueeOrigin.y + 1) % 8};
  DrawFeedback(canvas);
  SetCursorPos(cursor.x, cursor.y);
  MSG pending;
  // SetCursorPos causes a mouse move of its own; queued moves are dropped so that the line just
  // placed is not tracked again from them.
  while (PeekMessage(&pending, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_NOYIELD))
    ;
  ShowReadout();
  return TRUE;
}

short CALLBACK SelShapeToolMouse(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, LONG image) {
  POINT p = ImageOf(image);
  const POINT canvasPoint = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  const BOOL dragging = SelDrag.state != SEL_DRAG_NONE && ToolDragActive;
  if (SelMove.moving && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP))
    return SelMoveToolMouse(canvas, message, wParam, lParam, image);
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
    // A key that SelArrowKeys leaves alone outside a drag takes its image point from the pointer,
    // for the cursor update at the end.
    if (!SelArrowKeys(canvas, message, wParam, lParam) && !dragging) {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(canvas, &at);
      ToolClientToImage(ToolViewOf(canvas), at, &p);
    }
    break;
  case WM_MOUSEMOVE:
    if (dragging)
      ShapeMove(canvas, p, canvasPoint);
    break;
  case WM_LBUTTONDOWN:
    // A second press during a drag would reset SelDrag and leave the old outline on the canvas.
    if (dragging)
      return 1;
    // Only a press with no modifier key, in New mode and on the selection, moves it; otherwise a
    // shape is begun.
    if (!ToolKeyShift && !ToolKeyCtrl && !ToolKeySpace && SelInput.ribbonMode == MASK_NEW &&
        SelHitTest(ToolViewOf(canvas), p))
      SelStartMove(canvas, message, wParam, lParam, image);
    else
      ShapeBegin(canvas, p);
    return 1;
  case WM_LBUTTONUP:
    if (!dragging)
      return 1;
    // The drag flag and the capture go before ShapeEnd, which may show a message box.
    ToolDragActive = FALSE;
    ReleaseCapture();
    SelClampPoint(ToolViewOf(canvas), &p, WM_LBUTTONUP);
    ShapeEnd(canvas, p);
    RibbonRefreshPage();
    SelUpdateCursor(canvas, message, p);
    return 1;
  case WM_RBUTTONDOWN:
    if (!dragging)
      SelectNone();
    return 1;
  default: return 1;
  }
  SelUpdateCursor(canvas, message, p);
  return 1;
}
