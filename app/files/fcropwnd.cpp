/* The preview canvas of the Open dialog (class OpenPaint1): it paints the
 * thumbnail and, in crop mode, the crop frame with its eight handles, and
 * lets the user drag a handle or the whole rectangle. The rectangle stays
 * inside the canvas; OK is disabled for the drag; a double click is OK. */
#include "fopendlg.h"

#include "appstate.h"
#include "bufstore.h"
#include "dlgutil.h"
#include "files.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// Handles the mouse and painting for a crop frame drawn in XOR, where drawing the same rectangle
// twice removes it. A press stores the handle, point and limits in gDrag and sets
// FilePreviewState.dragging; moves then change FileCropGeom.rect until the release clears the
// flag. Because the frame is its own eraser, code that changes the rectangle while it is visible
// has to draw it once before and once after.
struct CropDragRec {
  short handle;
  POINT last;
  RECT limits;
} gDrag;

BOOL Active() { return OpenMode == OPEN_MODE_CROP && FilePreviewState.ready; }

HWND DialogOf(HWND canvas) { return GetParent(GetParent(canvas)); }

// Turns the handles on for this one drawing and puts the shared setting back afterwards.
void XorFrame(HWND canvas, HDC dc) {
  BOOL handles = RenderFrameHandles;
  RenderFrameHandles = TRUE;
  RenderXorFrame(canvas, dc, &FileCropGeom.rect);
  RenderFrameHandles = handles;
}

void FrameOnce(HWND canvas) {
  HDC dc = GetDC(canvas);
  XorFrame(canvas, dc);
  ReleaseDC(canvas, dc);
}

void OnPaint(HWND canvas) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(canvas, &ps);
  short r = 1;
  if (FilePreviewState.ready)
    r = FilePreviewPaint(canvas, FilePreviewBlock(), dc, FilePreviewType(), FALSE);
  // Drawn over the fresh thumbnail, so one pass makes the frame visible; after a failed paint it
  // is left out.
  if (r >= 0 && OpenMode == OPEN_MODE_CROP && FilePreviewState.ready)
    XorFrame(canvas, dc);
  EndPaint(canvas, &ps);
  // Shown after EndPaint, so that the message box does not run while the paint DC is still held.
  if (r < 0)
    ErrShowCode(AppFrameWindow, r, 0, 0);
  if (HWND view = ViewActiveWindow())
    if (HWND paint = (HWND)ViewGetInfo(view, 7))
      UpdateWindow(paint);
}

void OnButtonDown(HWND canvas, POINT at) {
  if (!Active() || FilePreviewState.dragging)
    return;
  DlgCommitCombo();
  short handle = FileCropHitTest(at, &FileCropGeom.rect);
  if (handle == CROP_OUTSIDE) {
    MessageBeep(0);
    return;
  }
  RECT client;
  GetClientRect(canvas, &client);
  FileCropDragLimits(at, handle, 0, 0, (short)client.right, (short)client.bottom, &FileCropGeom.rect, &gDrag.limits);
  // With the capture, moves and the release reach the canvas even when the pointer has left it.
  SetCapture(canvas);
  HWND ok = GetDlgItem(DialogOf(canvas), IDOK);
  SetFocus(ok);
  EnableWindow(ok, FALSE);
  FilePreviewState.dragging = TRUE;
  gDrag.handle = handle;
  gDrag.last = at;
}

/* The whole rectangle shifted, pushed back inside the canvas at its size. */
void Shift(HWND canvas, LONG dx, LONG dy) {
  RECT client;
  GetClientRect(canvas, &client);
  RECT &r = FileCropGeom.rect;
  // The size is taken before the shift. A rectangle 40 wide pushed to left -5 comes back as 0 to
  // 40. It must fit the canvas, or the right-hand correction would put left below 0.
  LONG w = r.right - r.left, h = r.bottom - r.top;
  OffsetRect(&r, dx, dy);
  if (r.left < 0) {
    r.left = 0;
    r.right = w;
  }
  if (r.top < 0) {
    r.top = 0;
    r.bottom = h;
  }
  if (r.right > client.right) {
    r.right = client.right;
    r.left = r.right - w;
  }
  if (r.bottom > client.bottom) {
    r.bottom = client.bottom;
    r.top = r.bottom - h;
  }
}

// Removes the frame at its old place, changes the rectangle, updates the fields and draws the
// frame anew. A move to the same point is dropped, which spares a needless redraw.
void OnDragMove(HWND canvas, POINT at) {
  if (at.x == gDrag.last.x && at.y == gDrag.last.y)
    return;
  FrameOnce(canvas);
  if (gDrag.handle == CROP_INSIDE) {
    Shift(canvas, at.x - gDrag.last.x, at.y - gDrag.last.y);
  } else {
    const RECT &l = gDrag.limits;
    at.x = at.x < l.left ? l.left : at.x > l.right ? l.right : at.x;
    at.y = at.y < l.top ? l.top : at.y > l.bottom ? l.bottom : at.y;
    FileCropMoveHandle((short)at.y, (short)at.x, gDrag.handle, &FileCropGeom.rect);
  }
  FileCropToFields(canvas);
  FrameOnce(canvas);
  // For a handle this is the point after limiting; for the whole rectangle it is the raw pointer,
  // so after overshooting the canvas the rectangle follows as soon as the pointer turns back.
  gDrag.last = at;
}

void OnButtonUp(HWND canvas) {
  if (!FilePreviewState.dragging)
    return;
  ReleaseCapture();
  FilePreviewState.dragging = FALSE;
  HWND ok = GetDlgItem(DialogOf(canvas), IDOK);
  // Enabled before the focus call, because a disabled window cannot take the focus.
  EnableWindow(ok, TRUE);
  SetFocus(ok);
}

// The words are read as signed: 0xFFFB is -5, which occurs when a captured pointer is left of the
// canvas.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

} // namespace

LRESULT CALLBACK WNDPROCOPENPAINT(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    ShowWindow(canvas, SW_SHOW);
    return 0;
  case WM_SETCURSOR:
    // Answering TRUE keeps Windows from setting the class cursor over the one chosen in
    // WM_MOUSEMOVE.
    return TRUE;
  case WM_PAINT:
    OnPaint(canvas);
    return 0;
  case WM_COMMAND:
    // Draws the frame once, so the same command shows it or removes it.
    if (wParam == FOD_CMD_CROPFRAME && FilePreviewState.ready)
      FrameOnce(canvas);
    return 0;
  case WM_LBUTTONDOWN:
    OnButtonDown(canvas, PointOf(lParam));
    return 0;
  case WM_MOUSEMOVE:
    if (FilePreviewState.dragging)
      OnDragMove(canvas, PointOf(lParam));
    else if (Active())
      FileCropSetCursor(FileCropHitTest(PointOf(lParam), &FileCropGeom.rect));
    return 0;
  case WM_LBUTTONUP:
    OnButtonUp(canvas);
    return 0;
  case WM_LBUTTONDBLCLK:
    if (Active())
      SendMessage(DialogOf(canvas), WM_COMMAND, IDOK, MAKELONG(GetDlgItem(DialogOf(canvas), IDOK), BN_CLICKED));
    return 0;
  default:
    return DefWindowProc(canvas, message, wParam, lParam);
  }
}
