/* The crop rectangle on the Open dialog's preview canvas: which handle a
 * point grabs, how far a handle may be dragged (an edge stops one pixel
 * before the opposite one), moving a handle's edges, its cursor, and the
 * rectangle kept in step with the crop fields in both directions. */
#include "fopendlg.h"

#include "appinit.h"
#include "units.h"

// Does the arithmetic for dragging a crop rectangle, with no window state of its own beyond the
// shared FileCropGeom. A press is first turned into a handle code by FileCropHitTest, then
// FileCropDragLimits fixes the range once for that drag, and FileCropMoveHandle applies the points
// that follow. FileCropToFields and FileCropFromFields convert between canvas pixels and the
// dialog's units through the scale factors, going by way of image pixels.
FileCropGeomRec FileCropGeom;

namespace {

short Clamp(LONG v, LONG low, LONG high) { return (short)(v < low ? low : v > high ? high : v); }

} // namespace

// The index in the array is returned as the handle code, so its order must match the CROP_ codes.
// A handle is 9 pixels square, from 4 before its point to 4 after. Corners come first and win
// where squares overlap: for a rectangle from 10 to 20 both ways, the point (14, 14) gives 0 and
// (15, 10) gives 5.
short FileCropHitTest(POINT point, const RECT *rect) {
  const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  const POINT handles[8] = {{l, t}, {r, t}, {r, b}, {l, b},
                            {l, (t + b) / 2}, {(l + r) / 2, t}, {r, (t + b) / 2}, {(l + r) / 2, b}};
  for (short i = 0; i < 8; i++)
    if (point.x >= handles[i].x - 4 && point.x < handles[i].x + 5 && point.y >= handles[i].y - 4 &&
        point.y < handles[i].y + 5)
      return i;
  return PtInRect(rect, point) ? CROP_INSIDE : CROP_OUTSIDE;
}

// The limits bound the pointer and are worked out from the point of the press. With left at 10 and
// right at 50, a press on the left edge at x = 10 allows up to 10 + 40 - 1 = 49.
void FileCropDragLimits(POINT point, short handle, short, short, short maxX, short maxY, const RECT *rect,
                        RECT *limits) {
  const LONG x = point.x, y = point.y, w = rect->right - rect->left, h = rect->bottom - rect->top;
  const LONG R = maxX, B = maxY;
  RECT l = {0, 0, R, B};
  switch (handle) {
  case CROP_TOPLEFT: l = {0, 0, x + w - 1, y + h - 1}; break;
  case CROP_TOPRIGHT: l = {x - w + 1, y - rect->top + 1, R, y + h - 1}; break;
  case CROP_BOTTOMRIGHT: l = {x - w + 1, y - h + 1, R, B}; break;
  case CROP_BOTTOMLEFT: l = {x - rect->left + 1, y - h + 1, x + w - 1, B}; break;
  case CROP_LEFT: l = {0, 0, x + w - 1, B}; break;
  case CROP_TOP: l = {0, 0, R, y + h - 1}; break;
  case CROP_RIGHT: l = {x - w + 1, 0, R, B}; break;
  case CROP_BOTTOM: l = {0, y - h + 1, R, B}; break;
  default: break;
  }
  // Keeps the limits on the canvas, whatever the sums above gave.
  limits->left = Clamp(l.left, 0, R);
  limits->top = Clamp(l.top, 0, B);
  limits->right = Clamp(l.right, 0, R);
  limits->bottom = Clamp(l.bottom, 0, B);
}

// Note the order: y comes before x.
void FileCropMoveHandle(short y, short x, short handle, RECT *rect) {
  switch (handle) {
  case CROP_TOPLEFT: rect->left = x; rect->top = y; break;
  case CROP_TOPRIGHT: rect->right = x; rect->top = y; break;
  case CROP_BOTTOMRIGHT: rect->right = x; rect->bottom = y; break;
  case CROP_BOTTOMLEFT: rect->left = x; rect->bottom = y; break;
  case CROP_LEFT: rect->left = x; break;
  case CROP_TOP: rect->top = y; break;
  case CROP_RIGHT: rect->right = x; break;
  case CROP_BOTTOM: rect->bottom = y; break;
  default: break;
  }
  // Edges that crossed collapse to zero size: left 51 with right 50 moves right to 51.
  if (rect->right < rect->left)
    rect->right = rect->left;
  if (rect->bottom < rect->top)
    rect->bottom = rect->top;
}

void FileCropSetCursor(short handle) {
  HCURSOR cursor;
  switch (handle) {
  case CROP_TOPLEFT:
  case CROP_BOTTOMRIGHT: cursor = AppCursors.sizeNWSE; break;
  case CROP_TOPRIGHT:
  case CROP_BOTTOMLEFT: cursor = AppCursors.sizeNESW; break;
  case CROP_LEFT:
  case CROP_RIGHT: cursor = AppCursors.sizeWE; break;
  case CROP_TOP:
  case CROP_BOTTOM: cursor = AppCursors.sizeNS; break;
  case CROP_INSIDE: cursor = AppCursors.program[2]; break;
  default: cursor = AppCursors.arrow; break;
  }
  SetCursor(cursor ? cursor : LoadCursor(0, IDC_ARROW));
}

// A scale factor is image pixels per canvas pixel: left 20 at scale 4 is image pixel 80, which is
// then converted at the file's resolution.
void FileCropToFields(HWND canvas) {
  FileOpenDlgRec &d = FileOpenDlg;
  const RECT &r = FileCropGeom.rect;
  UnitsFromPixels(d.resolution, (float)r.left * FileCropGeom.scaleX, &d.cropLeft);
  UnitsFromPixels(d.resolution, (float)r.top * FileCropGeom.scaleY, &d.cropTop);
  UnitsFromPixels(d.resolution, (float)(r.right - r.left) * FileCropGeom.scaleX, &d.cropWidth);
  UnitsFromPixels(d.resolution, (float)(r.bottom - r.top) * FileCropGeom.scaleY, &d.cropHeight);
  HWND dialog = GetParent(GetParent(canvas));
  // Set just while the fields are written, to mark that the change comes from the rectangle.
  FileCropGeom.guard = TRUE;
  FileOpenWriteCrop(dialog);
  FileCropGeom.guard = FALSE;
}

void FileCropFromFields(HWND dialog) {
  const FileOpenDlgRec &d = FileOpenDlg;
  // A scale not yet set would divide by zero, so 1 stands in for it.
  float sx = FileCropGeom.scaleX > 0 ? FileCropGeom.scaleX : 1, sy = FileCropGeom.scaleY > 0 ? FileCropGeom.scaleY : 1;
  float left, top, width, height;
  UnitsToPixels(d.resolution, d.cropLeft, &left);
  UnitsToPixels(d.resolution, d.cropTop, &top);
  UnitsToPixels(d.resolution, d.cropWidth, &width);
  UnitsToPixels(d.resolution, d.cropHeight, &height);
  RECT &r = FileCropGeom.rect;
  r.left = (LONG)(left / sx);
  r.top = (LONG)(top / sy);
  // The size is cut to whole pixels apart from the position, so it does not change as the crop
  // moves. At scale 4 a left of 83 and a width of 403 give 20 and 20 + 100 = 120.
  r.right = r.left + (LONG)(width / sx);
  r.bottom = r.top + (LONG)(height / sy);
  FileOpenWriteCrop(dialog);
}
