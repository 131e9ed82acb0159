/* Crop and registration marks of the GDI page drivers, drawn band by
 * band where the layout put them.
 *
 * A crop mark is two lines in its corner square pointing at the image
 * corner and stopping the mark gap short of it. A registration mark is a
 * circle with a cross through its middle; at 300 dpi and more a black
 * disc with a white cross sits inside it, which would be a blot at lower
 * resolutions. The pen is half a percent of an inch, at least 2 pixels. */
#include "printjob.h"

#include "print.h"

namespace {

BOOL Meets(const RECT FAR *rect, const RECT FAR *band) {
  RECT common;
  return !band || IntersectRect(&common, rect, band);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

/* The two lines of corner k (top left, top right, bottom right, bottom
 * left) of rectangle r, gap short of the image corner. */
void CropMark(HDC dc, int k, const RECT &r, int gap) {
  switch (k) {
  case 0:
    Line(dc, r.right, r.top, r.right, r.bottom - gap);
    Line(dc, r.left, r.bottom, r.right - gap, r.bottom);
    break;
  case 1:
    Line(dc, r.left, r.top, r.left, r.bottom - gap);
    Line(dc, r.left + gap, r.bottom, r.right, r.bottom);
    break;
  case 2:
    Line(dc, r.left, r.top + gap, r.left, r.bottom);
    Line(dc, r.left + gap, r.top, r.right, r.top);
    break;
  default:
    Line(dc, r.right, r.top + gap, r.right, r.bottom);
    Line(dc, r.left, r.top, r.right - gap, r.top);
    break;
  }
}

} // namespace

short PrintMarkPen(void) {
  short pen = (short)(PrintFacts.resX * 5 / 1000);
  return pen <= 1 ? 2 : pen;
}

void PrintDrawRegMark(short pen, const RECT FAR *mark, const RECT FAR *band, HDC dc) {
  if (!Meets(mark, band))
    return;
  int w = pen;
  int d = (mark->bottom - mark->top - w) / 2 * 2 + w;
  int c = (d + 3) / 4, e = (int)(1.4 * c);
  int left = mark->left, top = mark->top, right = left + d, bottom = top + d;
  int midX = left + d / 2, midY = top + d / 2;
  Ellipse(dc, left + c, top + c, right - c, bottom - c);
  Line(dc, left, midY, right - w / 2, midY);
  Line(dc, midX, top, midX, bottom - w / 2);
  if (PrintFacts.resX < 300)
    return;
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, left + e, top + e, right - e, bottom - e);
  SelectObject(dc, oldBrush);
  HPEN white = CreatePen(PS_SOLID, w, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, white);
  Line(dc, left + e, midY, right - e - w / 2, midY);
  Line(dc, midX, top + e, midX, bottom - e - w / 2);
  SelectObject(dc, oldPen);
  DeleteObject(white);
}

void PrintDrawMarks(HDC dc, const RECT FAR *band) {
  short pen = PrintMarkPen();
  HPEN black = CreatePen(PS_SOLID, pen, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, black);
  for (int k = 0; k < 4; k++)
    if (Meets(&PrintGeometry.crop[k], band))
      CropMark(dc, k, PrintGeometry.crop[k], PrintGeometry.gap);
  /* Left of, above, below and right of the image. */
  static const int order[4] = {PRINT_REG_LEFT, PRINT_REG_TOP, PRINT_REG_BOTTOM, PRINT_REG_RIGHT};
  for (int k : order)
    PrintDrawRegMark(pen, &PrintGeometry.reg[k], band, dc);
  SelectObject(dc, old);
  DeleteObject(black);
}
