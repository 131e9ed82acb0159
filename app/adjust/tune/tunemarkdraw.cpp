/* Drawing the marker bars: the base line, the zero tick, the triangles of
 * the horizontal kind and the bitmaps of the vertical kind, and erasing a
 * marker before it moves. */
#include "tunedlgs.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kLightGray = RGB(192, 192, 192);

/* A triangle with its base along the rectangle's bottom less 2 pixels and
 * its apex at the top centre. */
void DrawTriangle(HDC dc, const RECT &r, COLORREF fill, COLORREF edge) {
  short apex = (short)((r.left + r.right - 1) / 2);
  POINT points[3] = {{r.left, r.bottom - 2}, {r.right - 1, r.bottom - 2}, {apex, r.top}};
  HPEN pen = CreatePen(PS_SOLID, 1, edge);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  Polygon(dc, points, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawBitmap(HDC dc, const RECT &r, HBITMAP bitmap) {
  if (!bitmap)
    return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

} // namespace

void TuneBarDrawMarker(HDC dc, const MARKERBARREC FAR *bar, short marker, BOOL erase) {
  const RECT &r = bar->marker[marker];
  if (bar->vertical) {
    if (!erase) {
      DrawBitmap(dc, r, MarkerBar.bitmap[marker]);
      return;
    }
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc, &r, white);
    DeleteObject(white);
    return;
  }
  if (erase) {
    COLORREF ground = TuneBarInTuneDlg ? kWhite : kLightGray;
    DrawTriangle(dc, r, ground, ground);
    return;
  }
  DrawTriangle(dc, r, marker == 0 ? kBlack : kWhite, MarkerBar.line);
}

void TuneBarDrawAll(HDC dc) {
  HPEN pen = CreatePen(PS_SOLID, 1, MarkerBar.line);
  HGDIOBJ old = SelectObject(dc, pen);
  for (short b = 0; b < MarkerBar.count; b++) {
    const MARKERBARREC &bar = MarkerBar.bar[b];
    if (bar.baseLine) {
      MoveTo(dc, bar.left, bar.base);
      LineTo(dc, bar.right, bar.base);
    }
    if (bar.zeroTick) {
      short x0 = TuneBarValueToPos(&bar, 0);
      MoveTo(dc, x0, bar.base - 1);
      LineTo(dc, x0, bar.base - MarkerBar.triHeight);
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  for (short b = 0; b < MarkerBar.count; b++)
    for (short m = 0; m < MarkerBar.bar[b].count; m++)
      TuneBarDrawMarker(dc, &MarkerBar.bar[b], m, FALSE);
}
