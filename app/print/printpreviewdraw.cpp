/* Drawing the page preview of the Print dialog: rectangles scaled from
 * device pixels to the frame, the image and the calibration bars at their
 * places, the crop and registration marks as one-pixel lines and discs,
 * and the caption drawn in the caption font and stretched into its
 * rectangle, so that its share of the width is the printer's. */
#include "printdlg.h"

#include "print.h"

#include "render.h"

namespace {

/* A side times the factor, toward zero. */
LONG Scale(double factor, LONG v) { return (LONG)(v * factor); }

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

/* A buffer drawn at the rectangle's top-left corner, clipped to it. */
void DrawBuffer(HDC dc, const RECT &r, short type, short buffer, HPALETTE palette) {
  if (buffer > 0 && r.right > r.left && r.bottom > r.top)
    RenderBuffer(dc, (short)r.left, (short)r.top, (short)r.right, (short)r.bottom, type, buffer, palette, FALSE);
}

} // namespace

void PrintScaleRect(double factor, const RECT *rect, RECT *out) {
  out->left = Scale(factor, rect->left);
  out->top = Scale(factor, rect->top);
  out->right = Scale(factor, rect->right);
  out->bottom = Scale(factor, rect->bottom);
  if (out->right < 1)
    out->right = 1;
  if (out->bottom < 1)
    out->bottom = 1;
}

void PrintPreviewRegMark(HDC dc, const RECT *rect) {
  int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w < 1 || h < 1)
    return;
  int c = (w + 3) / 4;
  HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, rect->left + c, rect->top + c, rect->right - c, rect->bottom - c);
  Line(dc, rect->left, rect->top + h / 2, rect->right, rect->top + h / 2);
  Line(dc, rect->left + w / 2, rect->top, rect->left + w / 2, rect->bottom);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
}

void PrintPreviewMarks(HDC dc, const PrintPreviewGeometry *g, int gap) {
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  /* Two lines a corner, pointing at the image corner and stopping the gap
   * short of it, as the printed marks do. */
  const RECT &tl = g->crop[0], &tr = g->crop[1], &br = g->crop[2], &bl = g->crop[3];
  Line(dc, tl.right, tl.top, tl.right, tl.bottom - gap);
  Line(dc, tl.left, tl.bottom, tl.right - gap, tl.bottom);
  Line(dc, tr.left, tr.top, tr.left, tr.bottom - gap);
  Line(dc, tr.left + gap, tr.bottom, tr.right, tr.bottom);
  Line(dc, br.left, br.top + gap, br.left, br.bottom);
  Line(dc, br.left + gap, br.top, br.right, br.top);
  Line(dc, bl.right, bl.top + gap, bl.right, bl.bottom);
  Line(dc, bl.left, bl.top, bl.right - gap, bl.top);
  SelectObject(dc, pen);
  for (const RECT &r : g->reg)
    PrintPreviewRegMark(dc, &r);
}

void PrintPreviewDraw(HDC dc, int gap) {
  const PrintPreviewState &p = PrintPreviewData;
  DrawBuffer(dc, p.geo.image, p.type, p.image, p.palette);
  if (!PrintLayout.marks)
    return;
  DrawBuffer(dc, p.geo.patchBar, 1, p.patchBar, 0);
  DrawBuffer(dc, p.geo.stepBar, 1, p.stepBar, 0);
  DrawBuffer(dc, p.geo.grayBar, 1, p.grayBar, 0);
  PrintPreviewMarks(dc, &p.geo, gap);
}
