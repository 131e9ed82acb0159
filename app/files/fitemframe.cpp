/* Frames round dialog items: the sunken and raised one-pixel frames of the
 * Open dialog's preview and bands of two brushes. */
#include "fopendlg.h"

namespace {

const COLORREF kGray = RGB(128, 128, 128), kDarkGray = RGB(64, 64, 64), kWhite = RGB(255, 255, 255);

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

/* Outer top and left one pixel outside, inner top and left on the
 * rectangle, inner bottom and right one pixel inside, outer bottom and
 * right on its bottom and right edge. */
void ThinFrame(HDC dc, const RECT &r, COLORREF outerTL, COLORREF innerTL, COLORREF innerBR, COLORREF outerBR) {
  Line(dc, r.left - 1, r.top - 1, r.right + 1, r.top - 1, outerTL);
  Line(dc, r.left - 1, r.top - 1, r.left - 1, r.bottom + 1, outerTL);
  Line(dc, r.left, r.top, r.right, r.top, innerTL);
  Line(dc, r.left, r.top, r.left, r.bottom, innerTL);
  Line(dc, r.left + 1, r.bottom - 1, r.right, r.bottom - 1, innerBR);
  Line(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom, innerBR);
  Line(dc, r.left, r.bottom, r.right + 1, r.bottom, outerBR);
  Line(dc, r.right, r.top, r.right, r.bottom + 1, outerBR);
}

void Band(HDC dc, const RECT &r, HBRUSH first, HBRUSH second, short band) {
  RECT top = {r.left - band, r.top - band, r.right + band, r.top};
  RECT left = {r.left - band, r.top, r.left, r.bottom + band};
  RECT bottom = {r.left, r.bottom, r.right + band, r.bottom + band};
  RECT right = {r.right, r.top, r.right + band, r.bottom};
  FillRect(dc, &top, first);
  FillRect(dc, &left, first);
  FillRect(dc, &bottom, second);
  FillRect(dc, &right, second);
}

} // namespace

void FileDrawItemFrame(HWND dialog, int item, WORD first, WORD second, short inflation, short band,
                       BOOL inPaint) {
  HWND control = GetDlgItem(dialog, item);
  if (!control)
    return;
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  InflateRect(&r, inflation, inflation);
  PAINTSTRUCT ps;
  HDC dc = inPaint ? BeginPaint(dialog, &ps) : GetDC(dialog);
  if (first == 0 && second == 1)
    ThinFrame(dc, r, kGray, kDarkGray, kWhite, kWhite);
  else if (first == 1 && second == 0)
    ThinFrame(dc, r, kWhite, kWhite, kGray, kDarkGray);
  else
    Band(dc, r, (HBRUSH)first, (HBRUSH)second, band);
  if (inPaint)
    EndPaint(dialog, &ps);
  else
    ReleaseDC(dialog, dc);
}
