/* The size-box corner of a view window: the square between its two
 * scroll bars, which shows a small picture (bitmap 248, or 249 in a
 * cramped corner) while the view can be scrolled both ways. */
#include "zoom.h"

#include "appinstance.h"
#include "view.h"

namespace {

const WORD kCornerBitmap = 248;
const WORD kSmallCornerBitmap = 249;
const int kSmallBelow = 15; /* corners below this take the small picture */
const int kNoneBelow = 11;  /* and below this none */

} // namespace

short ViewCaptionBitmapRect(HWND view, RECT FAR *rect, BOOL windowRelative) {
  if (ViewGetInfo(view, 14) <= 0 || ViewGetInfo(view, 15) <= 0)
    return 0;
  RECT client;
  GetClientRect(view, &client);
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  POINT corner = {client.right, client.bottom};
  ClientToScreen(view, &corner);
  rect->left = corner.x;
  rect->top = corner.y;
  rect->right = corner.x + m.vScrollW;
  rect->bottom = corner.y + m.hScrollH;
  if (windowRelative) {
    RECT window;
    GetWindowRect(view, &window);
    OffsetRect(rect, -window.left, -window.top);
  }
  return 1;
}

short ViewDrawCaptionBitmap(HWND view) {
  RECT r;
  if (!ViewCaptionBitmapRect(view, &r, TRUE))
    return 0;
  int side = r.right - r.left < r.bottom - r.top ? r.right - r.left : r.bottom - r.top;
  if (side < kNoneBelow)
    return 0;
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(side < kSmallBelow ? kSmallCornerBitmap : kCornerBitmap));
  if (!bitmap)
    return 0;
  BITMAP info;
  GetObject(bitmap, sizeof info, &info);
  HDC dc = GetWindowDC(view);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  FrameRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
  int x = r.left + (r.right - r.left - info.bmWidth) / 2, y = r.top + (r.bottom - r.top - info.bmHeight) / 2;
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(view, dc);
  DeleteObject(bitmap);
  return 1;
}
