/* Painting the marching ants: the outline of the active view's selection
 * drawn with PATCOPY through an 8 x 8 pattern brush whose origin moves one
 * pixel diagonally per pass. Tall outlines are painted 12 rows per idle
 * pass. Every rectangle is computed in 32 bits and cut to the canvas before
 * it reaches GDI, so that a zoomed selection far off the image never wraps.
 * Erasing is the canvas's business (the image is painted again). */
#include "select.h"

#include "marquee.h"

#include "doc.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "appstate.h"
#include "standins.h"
#include "stroke.h"

POINT MarqueeOrigin = {0, 0};
short MarqueeBand;

namespace {

const short kBandRows = 12;
HBRUSH gBrush;

/* What one paint draws with: the DC, the canvas bounds, the zoom and where
 * image points land. */
struct Painter {
  HDC dc;
  HWND view;
  RECT bounds;      /* canvas area drawn into */
  short f;          /* the factor when magnified, else minus the factor */
  BOOL offscreen;   /* mask coordinates: the scroll is added back */
  long scrollX, scrollY;
  short selX, selY; /* where the mask lies in the image */
};

POINT Map(const Painter &p, long x, long y) {
  POINT pt = {(int)x, (int)y};
  SelImageToClient(p.view, &pt, 1);
  if (p.offscreen) {
    pt.x += (int)p.scrollX;
    pt.y += (int)p.scrollY;
  }
  return pt;
}

/* One PATCOPY rectangle, cut to the canvas. */
void Fill(const Painter &p, long x, long y, long w, long h) {
  long l = x > p.bounds.left ? x : p.bounds.left, t = y > p.bounds.top ? y : p.bounds.top;
  long r = x + w < p.bounds.right ? x + w : p.bounds.right, b = y + h < p.bounds.bottom ? y + h : p.bounds.bottom;
  if (r > l && b > t)
    PatBlt(p.dc, (int)l, (int)t, (int)(r - l), (int)(b - t), PATCOPY);
}

/* One run of a mask row at image (x, y) with its edge flags. */
void Segment(const Painter &p, long x, long y, long length, BYTE flags) {
  POINT at = Map(p, x, y);
  if (p.f >= 1) {
    const long f = p.f, w = length * f;
    if (flags & MQ_TOP)
      Fill(p, at.x, at.y, w, 1);
    if (flags & MQ_BOTTOM)
      Fill(p, at.x, at.y + f - 1, w, 1);
    if (flags & MQ_LEFT)
      Fill(p, at.x, at.y, 1, f);
    if (flags & MQ_RIGHT)
      Fill(p, at.x + w - 1, at.y, 1, f);
    return;
  }
  const long reduce = -p.f;
  if (reduce > 1)
    length = length / reduce > 1 ? length / reduce : 1;
  if (flags & (MQ_TOP | MQ_BOTTOM))
    Fill(p, at.x, at.y, length, 1);
  if (flags & MQ_LEFT)
    Fill(p, at.x, at.y, 1, 1);
  if (flags & MQ_RIGHT)
    Fill(p, at.x + length - (reduce > 1 ? 0 : 1), at.y, 1, 1);
}

/* One side of a rectangle selection: 0 left, 1 top, 2 right, 3 bottom. */
void Edge(const Painter &p, long x, long y, long length, int edge, BOOL farSide) {
  long f = p.f;
  if (f >= 1)
    length *= f;
  else {
    length = length / -f > 1 ? length / -f : 1;
    f = 1;
  }
  switch (edge) {
  case 0: Fill(p, x, y, 1, length); break;
  case 1: Fill(p, x, y, length, 1); break;
  case 2: Fill(p, farSide ? x + f - 1 : x, y, 1, length); break;
  default: Fill(p, x, farSide ? y + f - 1 : y, length, 1); break;
  }
}

void PaintRectangle(const Painter &p, short x, short y, short w, short h, HWND paint) {
  POINT c0 = Map(p, x, y), c1 = Map(p, (long)x + w - 1, (long)y + h - 1);
  BOOL farRight = TRUE, farBottom = TRUE;
  if (paint) {
    RECT client;
    GetClientRect(paint, &client);
    const short iw = ViewGetInfo(p.view, 1), ih = ViewGetInfo(p.view, 2);
    const long f = p.f >= 1 ? p.f : 1;
    if (ViewGetInfo(p.view, 14) <= 0 && c1.x + f - 1 >= client.right && (long)x + w - 1 < iw) {
      c1.x = client.right - 1;
      farRight = FALSE;
    }
    if (ViewGetInfo(p.view, 15) <= 0 && c1.y + f - 1 >= client.bottom && (long)y + h - 1 < ih) {
      c1.y = client.bottom - 1;
      farBottom = FALSE;
    }
  }
  Edge(p, c0.x, c0.y, h, 0, FALSE);
  Edge(p, c0.x, c0.y, w, 1, FALSE);
  Edge(p, c1.x, c0.y, h, 2, farRight);
  Edge(p, c0.x, c1.y, w, 3, farBottom);
}

struct RunPaint {
  const Painter *p;
  short firstCol, lastCol; /* visible columns, last exclusive */
};

BOOL DrawRun(void *data, BYTE flags, short x, short row, short length) {
  const RunPaint &r = *(const RunPaint *)data;
  if (x < r.lastCol && x + length > r.firstCol)
    Segment(*r.p, (long)x + r.p->selX, (long)row + r.p->selY, length, flags);
  return TRUE;
}

void PaintTables(const Painter &p, short first, short last, short firstCol, short lastCol) {
  const MARQUEETABLES &t = MarqueeTables;
  const MQROW FAR *index = (const MQROW FAR *)GlobalLock(t.rowIndex);
  const MQSINGLE FAR *singles = (const MQSINGLE FAR *)GlobalLock(t.singles);
  const MQEDGE FAR *edges = (const MQEDGE FAR *)GlobalLock(t.edges);
  for (short row = first; row < last && row < t.rows; row++) {
    const MQROW &r = index[row];
    for (WORD k = 0; k < r.edgeCount; k++) {
      const MQEDGE &e = edges[r.firstEdge + k];
      if ((long)e.x > lastCol - 1)
        break;
      if ((long)e.x + e.length + 1 >= firstCol)
        Segment(p, (long)e.x + p.selX, (long)row + p.selY, e.length, e.flags);
    }
    for (WORD k = 0; k < r.singleCount; k++) {
      const MQSINGLE &s = singles[r.firstSingle + k];
      if ((long)s.x > lastCol - 1)
        break;
      if ((long)s.x + 2 >= firstCol)
        Segment(p, (long)s.x + p.selX, (long)row + p.selY, 1, s.flags);
    }
  }
  GlobalUnlock(t.edges);
  GlobalUnlock(t.singles);
  GlobalUnlock(t.rowIndex);
}

} // namespace

HBRUSH MarqueeBrush(void) {
  if (!gBrush) {
    static const WORD rows[8] = {0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    gBrush = bits ? CreatePatternBrush(bits) : 0;
    if (bits)
      DeleteObject(bits);
  }
  return gBrush;
}

void MarqueePaint(HWND paint, HDC dc, short whole) {
  HWND view = ViewActiveWindow();
  /* Hidden marquees are not painted by any caller (idle loop, timer). */
  if (!ShowMarquee || !view || (paint && paint != (HWND)ViewGetInfo(view, 7)) || (!paint && !dc))
    return;
  short doc = ViewActiveDoc();
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  const short x = d->selX, y = d->selY, w = d->selWidth, h = d->selHeight, mask = d->mask, kind = d->selKind;
  DocUnlock(doc);
  if (kind == SEL_KIND_NONE || w <= 0 || h <= 0)
    return;
  if (paint && kind == SEL_KIND_RECT)
    whole = TRUE;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  const short factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  Painter p = {dc, view, {-SEL_CANVAS_LIMIT, -SEL_CANVAS_LIMIT, SEL_CANVAS_LIMIT, SEL_CANVAS_LIMIT},
               v->zoomMode == ZOOM_MAGNIFY ? factor : (short)-factor, !paint, v->scrollX, v->scrollY, x, y};
  ViewUnlock(view);

  short firstRow = 0, lastRow = h, firstCol = 0, lastCol = w;
  if (paint) {
    GetClientRect(paint, &p.bounds);
    POINT tl, br;
    ToolClientToImage(view, POINT{p.bounds.left, p.bounds.top}, &tl);
    ToolClientToImage(view, POINT{p.bounds.right, p.bounds.bottom}, &br);
    firstRow = (short)(tl.y - y - 1 > 0 ? tl.y - y - 1 : 0);
    lastRow = (short)(br.y - y + 1 < h ? br.y - y + 1 : h);
    firstCol = (short)(tl.x - x - 1 > 0 ? tl.x - x - 1 : 0);
    lastCol = (short)(br.x - x + 1 < w ? br.x - x + 1 : w);
    if (firstRow >= lastRow || firstCol >= lastCol)
      return;
  } else
    p.selX = p.selY = 0;

  if (MarqueeRestart || whole) {
    MarqueeBand = 0;
    MarqueeRestart = FALSE;
  } else {
    MarqueeBand = (short)(MarqueeBand + kBandRows);
    if (MarqueeBand > lastRow - firstRow + 1)
      MarqueeBand = 0;
  }
  if (MarqueeBand == 0 && !ToolDragActive)
    MarqueeOrigin = POINT{(MarqueeOrigin.x + 1) % 8, (MarqueeOrigin.y + 1) % 8};
  short first = firstRow, last = lastRow;
  if (!whole) {
    first = (short)(firstRow + MarqueeBand);
    last = (short)(first + kBandRows < lastRow ? first + kBandRows : lastRow);
  }

  const BOOL own = !dc;
  if (own && !(p.dc = GetDC(paint)))
    return;
  HBRUSH brush = MarqueeBrush();
  UnrealizeObject(brush);
  SetBrushOrg(p.dc, MarqueeOrigin.x, MarqueeOrigin.y);
  HGDIOBJ old = SelectObject(p.dc, brush);
  if (kind == SEL_KIND_RECT)
    PaintRectangle(p, p.selX, p.selY, w, h, paint);
  else if (MarqueeTables.rowIndex)
    PaintTables(p, first, last, firstCol, lastCol);
  else if (mask > 0) {
    RunPaint r = {&p, firstCol, lastCol};
    MarqueeScanRows(mask, w, h, first, last, DrawRun, &r, nullptr);
  }
  SelectObject(p.dc, old);
  if (own)
    ReleaseDC(paint, p.dc);
}
