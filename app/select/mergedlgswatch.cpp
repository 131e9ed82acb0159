/* The swatch painter of the colour dialogs and the window procedure of
 * class ZW_TEMP (the value bars and preview area of Merge Control's
 * option area, which stays collapsed: they paint nothing). */
#include "mergedlg.h"

// MergeDrawColorSwatch maps a dialog item's screen rectangle into dialog coordinates and paints
// there with brushes and pens it creates and deletes itself, while WNDPROCTEMP stores a 16-bit
// creation parameter in the window's extra bytes.
void MergeDrawColorSwatch(HDC dc, HWND dialog, int item, COLORREF color, BOOL boxed) {
  HWND control = GetDlgItem(dialog, item);
  if (!control || !dc)
    return;
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  InflateRect(&r, -1, -1);
  if (!boxed) {
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old = SelectObject(dc, brush);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old);
    DeleteObject(brush);
    return;
  }
  HBRUSH brush = IsWindowEnabled(control) ? CreateSolidBrush(color) : CreateHatchBrush(HS_FDIAGONAL, color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), gray = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, white);
  // For an item spanning 0 to 20, r is 1 to 19 after the shrink: FillRect covers 1 to 18 and the
  // edges land on 0 and 19, still inside the item.
  MoveTo(dc, r.left - 1, r.bottom - 1);
  LineTo(dc, r.left - 1, r.top - 1);
  LineTo(dc, r.right, r.top - 1);
  SelectObject(dc, gray);
  MoveTo(dc, r.left - 1, r.bottom);
  LineTo(dc, r.right, r.bottom);
  LineTo(dc, r.right, r.top);
  // The old pen goes back first, since a pen must not be deleted while selected into a DC.
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteObject(gray);
}

LRESULT CALLBACK WNDPROCTEMP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: {
    const CREATESTRUCT FAR *cs = (const CREATESTRUCT FAR *)lParam;
    SetWindowWord(window, 2, (WORD)(cs && cs->lpCreateParams ? *(const short FAR *)cs->lpCreateParams : 0));
    return 0;
  }
  case WM_PAINT: {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region; without it WM_PAINT would keep coming.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return 0;
  }
  default:
    return DefWindowProc(window, message, wParam, lParam);
  }
}
