/* lvviews' Pencil, a stand-in painting tool: a left drag blackens the
 * image pixel under each point of the drag and the pixels on the line
 * from the point before. The press starts an undoable operation whose
 * saved buffer is the image as it was (kind 1, named by the Tools item
 * "Pencil"), and marks the image modified; each pixel painted is
 * repainted in every view of the document. The tools menu makes tools
 * current through the tool selection the dispatcher reads. */
#include "lvviews.h"

#include "appstate.h"
#include "bufstore.h"
#include "docstandins.h"
#include "paint.h"
#include "toolpal.h"
#include "tooldisp.h"
#include "undo.h"
#include "viewwnd.h"
#include "view.h"

#include <cstdlib>

namespace {

struct Stroke {
  HWND view;      /* 0 while no stroke runs */
  short doc, image;
  short width, height, bits;
  BYTE ink;       /* the palette index of black for indexed images */
  POINT last;
};
Stroke gStroke;

/* The image point under a canvas point of the view: through its scroll
 * position (in zoomed pixels) and its zoom. */
POINT ImagePoint(HWND view, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return p;
  long x = (long)v->scrollX + p.x, y = (long)v->scrollY + p.y;
  const short f = v->zoomFactor > 0 ? v->zoomFactor : 1;
  if (v->zoomMode == ZOOM_MAGNIFY) {
    x = x >= 0 ? x / f : -1;
    y = y >= 0 ? y / f : -1;
  } else if (v->zoomMode == ZOOM_REDUCE) {
    x *= f;
    y *= f;
  }
  ViewUnlock(view);
  p.x = (int)x;
  p.y = (int)y;
  return p;
}

void Blacken(int x, int y) {
  if (x < 0 || y < 0 || x >= gStroke.width || y >= gStroke.height)
    return;
  ROWCURSOR c;
  if (BufOpenRows(gStroke.image, (short)y, BUF_READWRITE, -1, &c) != 1)
    return;
  if (LPBYTE row = BufNextRow(&c)) {
    switch (gStroke.bits) {
    case 1:
      row[x / 8] &= (BYTE) ~(0x80 >> (x % 8));
      break;
    case 8:
      row[x] = gStroke.ink;
      break;
    default:
      for (int i = 0; i < gStroke.bits / 8; i++)
        row[x * (gStroke.bits / 8) + i] = 0;
      break;
    }
  }
  BufCloseRows(&c);
  RECT r = {(short)x, (short)y, (short)x, (short)y};
  ViewInvalidateDocRect(gStroke.view, TRUE, FALSE, &r, FALSE);
}

/* Every pixel of the line from a to b (Bresenham), b included. */
void Line(POINT a, POINT b) {
  int dx = abs(b.x - a.x), dy = -abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, e = dx + dy;
  for (;;) {
    Blacken(a.x, a.y);
    if (a.x == b.x && a.y == b.y)
      return;
    int e2 = 2 * e;
    if (e2 >= dy) {
      e += dy;
      a.x += sx;
    }
    if (e2 <= dx) {
      e += dx;
      a.y += sy;
    }
  }
}

/* The undoable operation of the stroke: the image before it is saved. */
void BeginUndoStep(void) {
  DocUndoSetState(UNDO_OP_BEGIN);
  if (UndoRec.state == UNDO_DISABLED)
    return;
  short saved = BufDuplicate(gStroke.image, 0);
  if (saved <= 0)
    return;
  UndoRec.docId = gStroke.doc;
  UndoRec.kind = UNDO_KIND_BUFFER;
  UndoRec.saved = saved;
  UndoRec.label = LVV_CMD_PENCIL;
  UndoRec.areaX = UndoRec.areaY = 0;
  UndoRec.areaWidth = gStroke.width;
  UndoRec.areaHeight = gStroke.height;
  UndoRec.state = UNDO_AVAILABLE;
}

BOOL Begin(HWND window, LPARAM lParam) {
  HWND view = ToolViewOf(window);
  LPDOCRECORD d = view ? DocLock(ViewGetDocId(view)) : nullptr;
  if (!d)
    return FALSE;
  gStroke.doc = ViewGetDocId(view);
  gStroke.image = d->image;
  gStroke.ink = (BYTE)(d->palette ? GetNearestPaletteIndex(d->palette, RGB(0, 0, 0)) : 0);
  DocUnlock(gStroke.doc);
  gStroke.bits = BufGetInfo(gStroke.image, 0);
  gStroke.width = BufGetInfo(gStroke.image, 1);
  gStroke.height = BufGetInfo(gStroke.image, 2);
  gStroke.view = view;
  BeginUndoStep();
  WORD modified = 1;
  BufTag(gStroke.image, 1, &modified);
  gStroke.last = ImagePoint(view, lParam);
  Blacken(gStroke.last.x, gStroke.last.y);
  SetCapture(window);
  ToolDragActive = TRUE;
  return TRUE;
}

void End(void) {
  gStroke.view = 0;
  ToolDragActive = FALSE;
  ReleaseCapture();
}

} // namespace

short CALLBACK LvvPencilMouse(HWND window, UINT message, WPARAM, LPARAM lParam, LONG) {
  switch (message) {
  case WM_LBUTTONDOWN:
    return Begin(window, lParam) ? 1 : 0;
  case WM_MOUSEMOVE:
    if (gStroke.view && IsWindow(gStroke.view)) {
      POINT p = ImagePoint(gStroke.view, lParam);
      Line(gStroke.last, p);
      gStroke.last = p;
      UpdateWindow(window);
    }
    return 1;
  case WM_LBUTTONUP:
    if (gStroke.view)
      End();
    return 1;
  default:
    return 0;
  }
}

namespace {
short CALLBACK PencilSlot(HWND window, UINT message, WPARAM wParam, short x, short y, LONG image) {
  return LvvPencilMouse(window, message, wParam, MAKELONG(x, y), image);
}
} // namespace

/* The pencil takes the paintbrush's slot; without a tool palette the
 * class tables are built here. */
void LvvSelectTool(short tool) {
  if (!ToolClassTable[TOOL_CLASS_PAINTING].count)
    ToolPaletteBuildClasses();
  ToolSlotProcs[TOOL_SLOT_PAINTBRUSH] = PencilSlot;
  ToolSelect(-1, tool, nullptr, nullptr);
}
