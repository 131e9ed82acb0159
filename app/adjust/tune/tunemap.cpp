/* The map curve window (class ZW_MAP): the graph in which the user edits
 * the current channel's table of MapLutSet, freehand with the mouse or,
 * in piecewise mode, by dragging control points. Every edit tells the
 * dialog (command 587) and, outside the printer calibration, the live
 * preview follows. */
#include "tunedlgs.h"

#include "doc.h"
#include "tuneeng.h"
#include "uihelpers.h"

namespace {

// Turns mouse input in the graph into table edits and paints the result. Mouse pixels become
// values of 0 to 255; a press sets MapDrag to freehand or to the point hit, moves hand the values
// to MapFreehandSegment or MapMovePoint, which write the table and redraw the touched range, and
// the release clears MapDrag. The In and Out items are filled after an edit, because Out is read
// back from the table. Creating the window builds the drawing tools from the graph's size, so that
// size has to be set first.
enum : WORD { ID_IN = 121, ID_OUT = 122, CMD_EDITED = 587 };
enum : WORD { CURSOR_DRAW = 19, CURSOR_POINT = 40 };

HCURSOR DrawCursor, PointCursor;

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

/* In and Out in the parent's items, as ink per cent for CMYK images in
 * the Gray/Color Map dialog. */
void ShowInOut(HWND window, short in, short out) {
  HWND parent = GetParent(window);
  const BOOL ink = TuneContext.type == DOC_CMYK && !MapCalDialog;
  SetDlgItemInt(parent, ID_IN, (UINT)(ink ? TuneInkPercent(in) : in), FALSE);
  SetDlgItemInt(parent, ID_OUT, (UINT)(ink ? TuneInkPercent(out) : out), FALSE);
}

void FollowPreview(void) {
  if (MapCalDialog)
    return;
  SyncWorkLut(Single());
  AnimateTunePalette();
}

POINT MouseValue(LPARAM lParam) {
  // The signed casts matter while the mouse is captured: left of or above the window the
  // coordinates are negative, and MapPixelToValue then clamps them to the graph's edge.
  POINT mouse = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, value;
  MapPixelToValue(mouse, &value);
  return value;
}

short Clamp(long v, long lo, long hi) { return (short)(v < lo ? lo : v > hi ? hi : v); }

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const BYTE *tables = MapCoordTables && MapLutSet ? (const BYTE *)GlobalLock(MapLutSet) : nullptr;
  if (tables) {
    MapDrawAllCurves(dc, tables, Single());
    GlobalUnlock(MapLutSet);
    // Points go on after the curves so that they stay visible; MapPointCount is the last point's
    // index, not one past it.
    if (MapPiecewise)
      MapDrawPoints(dc, 0, MapPointCount, TuneChannel, FALSE);
  }
  EndPaint(window, &ps);
}

void ButtonDown(HWND window, LPARAM lParam) {
  if (MapDrag)
    return;
  POINT mouse = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (MapPiecewise) {
    // MapHitPoint answers the point's index plus 1, so 0 can mean a miss, and a miss starts no
    // drag.
    MapDrag = MapHitPoint(mouse, TuneChannel);
    if (!MapDrag)
      return;
  } else {
    MapDrag = MAP_DRAG_FREEHAND;
  }
  SetCapture(window);
  POINT value = MouseValue(lParam);
  if (MapDrag != MAP_DRAG_FREEHAND) {
    const MAPPOINT &p = MapPoints[TuneChannel][MapDrag - 1];
    // Keeps the distance from the point to the mouse, so the point does not jump to the cursor on
    // the first move. Pressed at value 102 with the point at 100, x keeps 2, and a move to 110
    // puts the point at 108.
    MapDragPoint.x = value.x - p.x;
    MapDragPoint.y = value.y - p.y;
    ShowInOut(window, p.x, MapTableValue(p.x));
    return;
  }
  MapDragPoint = value;
  // A segment of equal ends writes the one table entry under the mouse, so a click without a move
  // is an edit too.
  MapFreehandSegment(window, (short)value.x, (short)value.y, (short)value.x, (short)value.y, TuneChannel, Single());
  ShowInOut(window, (short)value.x, MapTableValue((short)value.x));
  FollowPreview();
}

void DragPoint(HWND window, POINT value, BOOL shift) {
  const short k = (short)(MapDrag - 1);
  MAPPOINT &p = MapPoints[TuneChannel][k];
  // The point stays at least one value from its neighbours, which keeps the points in rising x
  // order without duplicates. With neighbours at 63 and 189 it can move from 64 to 188.
  const short lo = k > 0 ? (short)(MapPoints[TuneChannel][k - 1].x + 1) : 0;
  const short hi = k < MapPointCount ? (short)(MapPoints[TuneChannel][k + 1].x - 1) : 255;
  if (!shift)
    p.x = Clamp(value.x - MapDragPoint.x, lo, hi);
  p.y = Clamp(value.y - MapDragPoint.y, 0, 255);
  // The point is already changed here, but its rectangle in MapPointRects is still the old one,
  // which MapMovePoint needs for erasing.
  MapMovePoint(window, k, TuneChannel, Single());
  ShowInOut(window, p.x, MapTableValue(p.x));
  SetCursor(PointCursor);
}

void MouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  POINT value = MouseValue(lParam);
  if (MapDrag && (wParam & MK_LBUTTON)) {
    if (MapDrag == MAP_DRAG_FREEHAND) {
      MapFreehandSegment(window, (short)MapDragPoint.x, (short)MapDragPoint.y, (short)value.x, (short)value.y,
                         TuneChannel, Single());
      MapDragPoint = value;
      ShowInOut(window, (short)value.x, MapTableValue((short)value.x));
      SetCursor(DrawCursor);
    } else {
      DragPoint(window, value, (wParam & MK_SHIFT) != 0);
    }
    FollowPreview();
    return;
  }
  POINT mouse = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (MapPiecewise)
    SetCursor(MapHitPoint(mouse, TuneChannel) ? PointCursor : LoadCursor(0, IDC_ARROW));
  else
    SetCursor(DrawCursor);
  ShowInOut(window, (short)value.x, MapTableValue((short)value.x));
}

void ButtonUp(HWND window) {
  if (MapDrag) {
    MapDrag = 0;
    ReleaseCapture();
  }
  MapEditCount++;
  SendMessage(GetParent(window), WM_COMMAND, CMD_EDITED, 0);
}

} // namespace

LRESULT CALLBACK WNDPROCARBITRARYMAP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    MapCreateDrawingTools();
    DrawCursor = WndLoadCursorCached(CURSOR_DRAW);
    PointCursor = WndLoadCursorCached(CURSOR_POINT);
    MapDrag = 0;
    return 0;
  case WM_DESTROY:
    MapDeleteDrawingTools();
    return 0;
  case WM_PAINT:
    Paint(window);
    return 0;
  case WM_SETCURSOR:
    // Returning 1 keeps DefWindowProc from putting the class cursor back; the mouse move that
    // follows picks the cursor for the place.
    SetCursor(DrawCursor);
    return 1;
  case WM_LBUTTONDOWN:
    ButtonDown(window, lParam);
    return 0;
  case WM_MOUSEMOVE:
    MouseMove(window, wParam, lParam);
    return 0;
  case WM_LBUTTONUP:
    ButtonUp(window);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
