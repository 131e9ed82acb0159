/* Small drawing routines of the controls: solid fills and one-pixel lines
 * in the four greys of the look, bitmap copies, window texts. */
#include "kvint.h"

void KvFill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top)
    return;
  RECT r{left, top, right, bottom};
  int stock = colour == KV_BLACK     ? BLACK_BRUSH
              : colour == KV_WHITE   ? WHITE_BRUSH
              : colour == KV_LTGRAY  ? LTGRAY_BRUSH
              : colour == KV_DKGRAY  ? GRAY_BRUSH
                                     : -1;
  if (stock >= 0) {
    FillRect(dc, &r, (HBRUSH)GetStockObject(stock));
    return;
  }
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void KvHLine(HDC dc, int x0, int x1, int y, COLORREF colour) {
  if (x1 < x0) {
    int t = x0;
    x0 = x1;
    x1 = t;
  }
  KvFill(dc, x0, y, x1 + 1, y + 1, colour);
}

void KvVLine(HDC dc, int x, int y0, int y1, COLORREF colour) {
  if (y1 < y0) {
    int t = y0;
    y0 = y1;
    y1 = t;
  }
  KvFill(dc, x, y0, x + 1, y1 + 1, colour);
}

void KvFrame(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  KvHLine(dc, left, right, top, colour);
  KvHLine(dc, left, right, bottom, colour);
  KvVLine(dc, left, top, bottom, colour);
  KvVLine(dc, right, top, bottom, colour);
}

void KvBlit(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy) {
  if (!bitmap)
    return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem)
    return;
  HBITMAP old = (HBITMAP)SelectObject(mem, bitmap);
  BitBlt(dc, x, y, w, h, mem, sx, sy, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void KvBitmapSize(HBITMAP bitmap, int *w, int *h) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) {
    *w = *h = 0;
    return;
  }
  *w = bm.bmWidth;
  *h = bm.bmHeight;
}

int KvWindowText(HWND hwnd, char *buffer, int max) {
  buffer[0] = 0;
  return GetWindowText(hwnd, buffer, max);
}
