/* The transform frame on the canvas: the points set from a rectangle, the
 * frame box of the corners, the outline and handles drawn by inversion
 * (drawing twice removes them), the handles' hit boxes fixed in canvas
 * pixels at every zoom, the drag limits of each state, and the repaint
 * margin that covers the handles. */
#include "xformframe.h"

#include "select.h"

#include "doc.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

short Min4(short a, short b, short c, short d) {
  short m = a < b ? a : b;
  m = m < c ? m : c;
  return m < d ? m : d;
}

short Max4(short a, short b, short c, short d) {
  short m = a > b ? a : b;
  m = m > c ? m : c;
  return m > d ? m : d;
}

/* The canvas point of handle i of the transform's view. */
POINT CanvasOfHandle(short i) {
  POINT c = {XformContext.points[i].x, XformContext.points[i].y};
  SelImageToClient(XformContext.view, &c, 1);
  return c;
}

// Only Resize Freely uses the four mid-edge points after the corners.
short PointCount(void) { return XformContext.state == XFORM_RESIZE_FREE ? 8 : 4; }

} // namespace

BOOL XformPending(void) { return XformContext.active != 0; }

short XformPendingDoc(void) { return XformContext.doc; }

// A level state needs the check only if the document's record can be copied and names a mask; a
// failed copy answers no.
BOOL XformNeedsValidation(void) {
  if (XformContext.state != XFORM_LEVEL_V && XformContext.state != XFORM_LEVEL_H)
    return TRUE;
  DOCRECORD d;
  return DocCopyRecord(XformContext.doc, &d) && d.mask > 0;
}

XFRECT XformSelectionRect(void) {
  return XFRECT{(short)SelectionRect.left, (short)SelectionRect.top, (short)SelectionRect.right,
                (short)SelectionRect.bottom};
}

// Corners run clockwise from the top left, then come the middles of the left, top, right and
// bottom edges. The outline and the drag limits rely on this order.
void XformSetCornersFromRect(const XFRECT FAR *r) {
  XFPOINT *p = XformContext.points;
  p[0] = {r->left, r->top};
  p[1] = {r->right, r->top};
  p[2] = {r->right, r->bottom};
  p[3] = {r->left, r->bottom};
  // The middle leans to the left and top: 10 and 21 give 15, 10 and 20 give 14.
  const short mx = (short)((r->left + r->right - 1) / 2), my = (short)((r->top + r->bottom - 1) / 2);
  p[4] = {r->left, my};
  p[5] = {mx, r->top};
  p[6] = {r->right, my};
  p[7] = {mx, r->bottom};
}

// Taken from the four corners only, so it also holds for a skewed or distorted shape; the mid-edge
// points are not consulted.
void XformFrameFromCorners(void) {
  const XFPOINT *p = XformContext.points;
  XformContext.frame = {Min4(p[0].x, p[1].x, p[2].x, p[3].x), Min4(p[0].y, p[1].y, p[2].y, p[3].y),
                        Max4(p[0].x, p[1].x, p[2].x, p[3].x), Max4(p[0].y, p[1].y, p[2].y, p[3].y)};
}

void XformDrawOutline(HWND view, HDC dc) {
  const XFORMCONTEXT &x = XformContext;
  POINT c[8];
  const short n = PointCount();
  for (short i = 0; i < n; i++)
    c[i] = {x.points[i].x, x.points[i].y};
  SelImageToClient(view, c, n);
  const int old = SetROP2(dc, R2_NOT);
  MoveTo(dc, c[0].x, c[0].y);
  // A level tool shows one line from corner 0: to corner 1 when horizontal, to corner 3 when
  // vertical.
  if (x.state == XFORM_LEVEL_H)
    LineTo(dc, c[1].x, c[1].y);
  else if (x.state == XFORM_LEVEL_V)
    LineTo(dc, c[3].x, c[3].y);
  else {
    // LineTo leaves out its end pixel, so each corner is inverted by the side that starts there
    // and not a second time by the side that ends there.
    LineTo(dc, c[1].x, c[1].y);
    LineTo(dc, c[2].x, c[2].y);
    LineTo(dc, c[3].x, c[3].y);
    LineTo(dc, c[0].x, c[0].y);
  }
  SetROP2(dc, old);
  for (short i = 0; i < n; i++)
    if (x.handleEnabled[i]) {
      // InvertRect excludes the right and bottom edges, hence the + 1: a handle at 100 covers 96
      // to 104.
      RECT square = {c[i].x - XFORM_HANDLE_HALF, c[i].y - XFORM_HANDLE_HALF, c[i].x + XFORM_HANDLE_HALF + 1,
                     c[i].y + XFORM_HANDLE_HALF + 1};
      InvertRect(dc, &square);
    }
}

void XformToggleFrame(HWND canvas, const XFRECT FAR *rect) {
  // The points and the frame are updated even when there is no canvas to draw on.
  if (rect) {
    XformSetCornersFromRect(rect);
    XformFrameFromCorners();
  }
  if (!canvas)
    return;
  // Waiting paint is carried out first; coming after the inversion, it would overwrite part of the
  // frame and the next toggle would leave traces.
  UpdateWindow(canvas);
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  XformDrawOutline(XformContext.view, dc);
  ReleaseDC(canvas, dc);
}

void XformPaintFrame(HWND canvas, HDC dc, short left, short top, short right, short bottom) {
  const XFORMCONTEXT &x = XformContext;
  HWND view = ViewActiveWindow();
  // During a drag the frame is left to the drag code; a redraw here as well would invert it twice.
  if (!x.active || x.dragging || !view || view != x.view || ViewGetInfo(view, 7) != (short)canvas ||
      ViewGetDocId(view) != x.doc)
    return;
  const int saved = SaveDC(dc);
  // Outside the painted rectangle the frame is still on the screen, and inverting it there would
  // erase it.
  IntersectClipRect(dc, left, top, right, bottom);
  XformDrawOutline(view, dc);
  RestoreDC(dc, saved);
}

short XformHitCanvas(POINT c) {
  // Where handles overlap, the lowest index wins.
  for (short i = 0; i < 8; i++) {
    if (!XformContext.handleEnabled[i])
      continue;
    POINT h = CanvasOfHandle(i);
    // Both ends are included, which matches the 9 pixels that XformDrawOutline inverts.
    if (c.x >= h.x - XFORM_HANDLE_HALF && c.x <= h.x + XFORM_HANDLE_HALF && c.y >= h.y - XFORM_HANDLE_HALF &&
        c.y <= h.y + XFORM_HANDLE_HALF)
      return i;
  }
  return XFORM_NO_HANDLE;
}

short XformHitHandle(XFPOINT point) {
  POINT c = {point.x, point.y};
  SelImageToClient(XformContext.view, &c, 1);
  return XformHitCanvas(c);
}

// A limit whose two sides are equal pins that coordinate, which is how a skew keeps to one
// direction.
XFPOINT XformClampPoint(XFPOINT p) {
  const XFRECT &l = XformContext.dragLimit;
  p.x = p.x < l.left ? l.left : p.x > l.right ? l.right : p.x;
  p.y = p.y < l.top ? l.top : p.y > l.bottom ? l.bottom : p.y;
  return p;
}

/* The drag limit of the state, the direction and the handle from the
 * anchor point. */
static XFRECT LimitFor(XFPOINT point, short handle) {
  const XFORMCONTEXT &x = XformContext;
  const short U = XFORM_UNLIMITED;
  const short w = (short)(x.frame.right - x.frame.left), h = (short)(x.frame.bottom - x.frame.top);
  const short mx = (short)((x.frame.left + x.frame.right) / 2), my = (short)((x.frame.top + x.frame.bottom) / 2);
  const XFRECT &f = x.frame;
  // States without a case below, and skew or perspective with direction 0, stay unlimited.
  XFRECT l = {(short)-U, (short)-U, U, U};
  switch (x.state) {
  // A dragged edge must stop one pixel short of the opposite one. In a frame from 10 to 50, w is
  // 40: handle 0 taken at 10 may reach 49, and handle 1 taken at 50 may go back to 11. Handles 2,
  // 6 and 7 share the last branch.
  case XFORM_RESIZE_FREE:
    if (handle == 0 || handle == 4 || handle == 5)
      l = {(short)-U, (short)-U, (short)(point.x + w - 1), (short)(point.y + h - 1)};
    else if (handle == 1)
      l = {(short)(point.x - w + 1), (short)-U, U, (short)(point.y + h - 1)};
    else if (handle == 3)
      l = {(short)-U, (short)(point.y - h + 1), (short)(point.x + w - 1), U};
    else
      l = {(short)(point.x - w + 1), (short)(point.y - h + 1), U, U};
    break;
  case XFORM_SKEW:
    if (x.direction == 1)
      l = {(short)-U, point.y, U, point.y};
    else if (x.direction == 2)
      l = {point.x, (short)-U, point.x, U};
    break;
  case XFORM_PERSPECTIVE:
    // In direction 1 a corner stays on its own side of the middle column and may not pass the
    // opposite row; direction 2 swaps the roles of columns and rows.
    if (x.direction == 1) {
      const XFRECT rows[4] = {{(short)-U, (short)-U, mx, f.bottom},
                              {mx, (short)-U, U, f.bottom},
                              {mx, f.top, U, U},
                              {(short)-U, f.top, mx, U}};
      // The mask keeps the index inside the table of four, even for XFORM_NO_HANDLE, which becomes
      // 0.
      l = rows[handle & 3];
    } else if (x.direction == 2) {
      const XFRECT columns[4] = {{(short)-U, (short)-U, f.right, my},
                                 {f.left, (short)-U, U, my},
                                 {f.left, my, U, U},
                                 {(short)-U, my, f.right, U}};
      l = columns[handle & 3];
    }
    break;
  default:
    break;
  }
  return l;
}

// Takes y before x, the reverse of XFPOINT's order.
void XformLimitSkew(short y, short x) { XformContext.dragLimit = LimitFor(XFPOINT{x, y}, XformContext.dragHandle); }

void XformLimitPerspective(short handle) { XformContext.dragLimit = LimitFor(XformContext.anchor, handle); }

void XformBeginDrag(HWND canvas, XFPOINT point, short handle) {
  XFORMCONTEXT &x = XformContext;
  // While skew or perspective has no direction yet, dragLimit is left alone; XformLimitSkew and
  // XformLimitPerspective set it later.
  const bool limited = x.state == XFORM_RESIZE_FREE || x.state == XFORM_DISTORT ||
                       ((x.state == XFORM_SKEW || x.state == XFORM_PERSPECTIVE) && x.direction != 0);
  if (limited)
    x.dragLimit = LimitFor(point, handle);
  if (canvas) {
    SetCapture(canvas);
    GetClientRect(canvas, &x.dragClient);
  }
  x.dragging = 1;
  x.dragScrolls = 0;
  if (LPVIEWRECORD v = x.view ? ViewLock(x.view) : nullptr) {
    // Bit 1 means the view can scroll horizontally, bit 2 vertically; without a view that locks,
    // both stay clear.
    x.dragScrolls = (short)((v->hScrollMax > 0 ? 1 : 0) | (v->vScrollMax > 0 ? 2 : 0));
    ViewUnlock(x.view);
  }
}

void XformMarkUndoEmpty(void) {
  /* The source stays the document's: the context keeps nothing. */
  XformContext.savedImage = XformContext.savedSelection.mask = XformContext.savedSelection.floating = -1;
  // A disabled undo record stays disabled; only its saved field is cleared.
  if (UndoRec.state == UNDO_DISABLED)
    UndoRec.saved = 0;
  else {
    UndoRec.state = UNDO_EMPTY;
    UndoRec.saved = 0;
    UndoRec.kind = UNDO_KIND_NONE;
  }
}

void XformRepaintWithMargin(HWND view, const XFRECT FAR *a, const XFRECT FAR *b) {
  if (!view)
    return;
  short mode = ViewGetInfo(view, 8), factor = ViewGetInfo(view, 9);
  // Keeps the division below from meeting a zero factor.
  if (factor < 1)
    factor = 1;
  // Turns the canvas margin into image pixels: magnified by 4 it is 6 / 4 + 1 = 2, reduced by 3 it
  // is 19.
  const short margin = mode == ZOOM_MAGNIFY ? (short)(6 / factor + 1) : mode == ZOOM_REDUCE ? (short)(factor * 6 + 1) : 6;
  RECT u;
  SetRectEmpty(&u);
  for (const XFRECT FAR *r : {a, b}) {
    if (!r)
      continue;
    // The extra + 1 turns the inclusive right and bottom into exclusive ones: 10 to 50 with margin
    // 6 becomes 3 to 58.
    RECT g = {r->left - 1 - margin, r->top - 1 - margin, r->right + 1 + margin + 1, r->bottom + 1 + margin + 1};
    if (IsRectEmpty(&u))
      u = g;
    else
      UnionRect(&u, &u, &g);
  }
  if (!IsRectEmpty(&u))
    ViewInvalidateDocRect(view, TRUE, FALSE, &u, FALSE);
}
