/* Rectangle outlines drawn while dragging and the restoring of what lay
 * under them from a bitmap saved before. */
#include "uihelpers.h"

void WndDrawRectOutside(HDC dc, const RECT *rect) {
  MoveTo(dc, rect->left - 1, rect->top - 1);
  LineTo(dc, rect->right, rect->top - 1);
  LineTo(dc, rect->right, rect->bottom);
  LineTo(dc, rect->left - 1, rect->bottom);
  LineTo(dc, rect->left - 1, rect->top - 1);
}

void WndRestoreRect(short mode, HBITMAP bitmap, HDC dc, const RECT *rect) {
  if (!bitmap)
    return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem)
    return;
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  if (mode == -1)
    return;
  WndDrawRectOutside(dc, rect);
  if (mode != 0)
    InvertRect(dc, rect);
}
