/* Progressive display: while an image is read, each finished row is
 * reduced to the view's zoom and drawn on its canvas, so that the picture
 * builds up instead of waiting for the final repaint. Rows are collected
 * into batches of at most 21,504 bytes and half the canvas height, each
 * drawn with one RenderBands call; bottom-up sources fill a batch from its
 * last row and draw it top-down. A view that magnifies, shows a channel,
 * has a floating image or a tinted mask layer gets no display. */
#include "progressive.h"

#include "doc.h"
#include "docstandins.h"
#include "kmisc.h"
#include "render.h"
#include "rowops.h"
#include "standins.h"
#include "tune.h"
#include "view.h"
#include "select.h"

#include <cstring>

BOOL FileProgressiveRepaint;
BOOL FileProgressiveDrewAll;

namespace {

constexpr long kBatchBytes = 21504;

struct Display {
  BOOL running;
  short mode;
  HWND view, canvas;
  HDC dc;
  short factor;           /* reduction f, 1 at 1:1 */
  short scrollX, scrollY; /* in image pixels */
  short width, height;    /* canvas client size */
  short drawWidth;        /* display pixels the image reaches, at most width */
  short imageWidth;
  short bits, bytesPerPixel;
  WORD rowBytes;          /* one display row */
  HPALETTE palette;
  short type;
  HGLOBAL rowBlock, bitBlock, batchBlock;
  LPBYTE row, bitRow, batch;
  short batchRows, batchCount, batchFirst;
  short rowsShown;        /* display rows handed to the batch or drawn */
  BOOL beeped;
};
Display gDisplay;

LPBYTE Allocate(HGLOBAL *block, DWORD bytes) {
  *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  return *block ? (LPBYTE)GlobalLock(*block) : nullptr;
}

void Release(HGLOBAL *block) {
  if (*block) {
    GlobalUnlock(*block);
    GlobalFree(*block);
    *block = 0;
  }
}

void Draw(const BYTE FAR *rows, short first, short count) {
  Display &g = gDisplay;
  if (count > 0 && g.drawWidth > 0)
    RenderBands(g.dc, 0, first, g.drawWidth, count, rows, 0, g.drawWidth, count, g.rowBytes, g.palette, FALSE,
                g.type);
}

/* The batch's rows in reverse order, in place. */
void ReverseBatch(void) {
  Display &g = gDisplay;
  LPBYTE spare = g.batch + (size_t)g.batchRows * g.rowBytes;
  for (short lo = 0, hi = (short)(g.batchCount - 1); lo < hi; lo++, hi--) {
    LPBYTE a = g.batch + (size_t)lo * g.rowBytes, b = g.batch + (size_t)hi * g.rowBytes;
    for (WORD done = 0; done < g.rowBytes; done += 32) {
      WORD n = (WORD)(g.rowBytes - done < 32 ? g.rowBytes - done : 32);
      std::memcpy(spare, a + done, n);
      std::memcpy(a + done, b + done, n);
      std::memcpy(b + done, spare, n);
    }
  }
}

void FlushBatch(void) {
  Display &g = gDisplay;
  if (g.batchCount == 0)
    return;
  if (g.mode == PROG_BOTTOMUP)
    ReverseBatch();
  Draw(g.batch, g.batchFirst, g.batchCount);
  g.batchCount = 0;
}

/* Every f-th pixel of a 1-bit row from pixel x on, packed again. */
void ReduceBits(const BYTE FAR *source, short x, short count) {
  Display &g = gDisplay;
  const BYTE FAR *from = source + x / 8;
  WORD lead = (WORD)(x % 8);
  if (g.factor == 1 && lead == 0) {
    std::memcpy(g.row, from, (size_t)(count + 7) / 8);
    return;
  }
  WORD span = (WORD)(lead + (count - 1) * g.factor + 1);
  KXMISCMEMBITTOBYTE(g.bitRow, from, span);
  RowPick8(g.bitRow, g.bitRow + lead, (WORD)count, (WORD)g.factor);
  KXMISCMEMBYTETOBIT(g.row, g.bitRow, (WORD)count, 0);
}

/* The row reduced into the display row; false for a depth it cannot
 * draw. */
bool Reduce(const BYTE FAR *source) {
  Display &g = gDisplay;
  short count = g.drawWidth;
  const BYTE FAR *from = source + (size_t)g.scrollX * g.bytesPerPixel;
  switch (g.bits) {
  case 1: ReduceBits(source, g.scrollX, count); return true;
  case 8: RowPick8(g.row, from, (WORD)count, (WORD)g.factor); return true;
  case 24: RowPick24(g.row, from, (WORD)count, (WORD)g.factor); return true;
  case 32: RowPick32(g.row, from, (WORD)count, (WORD)g.factor); return true;
  default: return false;
  }
}

void FreeDisplay(void) {
  Display &g = gDisplay;
  Release(&g.batchBlock);
  Release(&g.bitBlock);
  Release(&g.rowBlock);
  if (g.dc)
    ReleaseDC(g.canvas, g.dc);
  g.dc = 0;
  g.running = FALSE;
}

/* A view whose rows cannot be drawn one to one. */
bool Refused(HWND view) {
  short doc = ViewGetDocId(view);
  return TuneDialogOpen || ViewGetInfo(view, 8) == ZOOM_MAGNIFY || DocGetAttr(doc, 23) > 0 ||
         ViewGetChannel(view) >= 0 || DocGetAttr(doc, 32) != 0;
}

} // namespace

BOOL FileProgressiveRunning(void) { return gDisplay.running; }

short FileProgressiveBegin(HWND view, short bits, short mode) {
  Display &g = gDisplay;
  if (g.running)
    FreeDisplay();
  g = Display{};
  g.mode = mode;
  g.view = view;
  FileProgressiveRepaint = FALSE;
  if (!view)
    return 1;
  if (Refused(view))
    return 0;
  g.factor = ViewGetInfo(view, 8) == ZOOM_REDUCE ? ViewGetInfo(view, 9) : 1;
  if (g.factor < 1)
    g.factor = 1;
  g.scrollX = (short)(ViewGetInfo(view, 24) * g.factor);
  g.scrollY = (short)(ViewGetInfo(view, 25) * g.factor);
  g.canvas = (HWND)ViewGetInfo(view, 7);
  RECT client{};
  GetClientRect(g.canvas, &client);
  g.width = (short)client.right;
  g.height = (short)client.bottom;
  g.imageWidth = ViewGetInfo(view, 1);
  long reach = ((long)g.imageWidth - g.scrollX + g.factor - 1) / g.factor;
  g.drawWidth = (short)(reach < g.width ? (reach > 0 ? reach : 0) : g.width);
  g.bits = bits;
  g.bytesPerPixel = (short)((bits + 7) / 8);
  g.rowBytes = (WORD)(((long)g.width * bits + 7) / 8);
  g.palette = (HPALETTE)ViewGetInfo(view, 17);
  g.type = ViewGetInfo(view, 11);
  if (g.width <= 0 || g.height <= 0 || !(g.row = Allocate(&g.rowBlock, ((DWORD)g.width + 8) * 4)))
    return 1;
  if (bits == 1 && !(g.bitRow = Allocate(&g.bitBlock, (DWORD)g.width * g.factor + 16))) {
    Release(&g.rowBlock);
    return 1;
  }
  g.dc = GetDC(g.canvas);
  g.running = TRUE;
  long perBatch = g.rowBytes ? kBatchBytes / ((long)g.rowBytes * g.factor) : 1;
  if (perBatch > g.height / 2)
    perBatch = g.height / 2;
  g.batchRows = (short)(perBatch < 1 ? 1 : perBatch);
  if (mode != PROG_NOBATCH)
    g.batch = Allocate(&g.batchBlock, (DWORD)g.batchRows * g.rowBytes + 32);
  return 1;
}

void FileProgressiveRow(const BYTE FAR *row, short index) {
  Display &g = gDisplay;
  if (!g.running || TuneDialogOpen || !g.dc || !row || index < g.scrollY || g.drawWidth <= 0)
    return;
  short r = (short)(index - g.scrollY);
  if (r % g.factor)
    return;
  short d = (short)(r / g.factor);
  if (d >= g.height)
    return;
  if (!Reduce(row)) {
    if (!g.beeped)
      MessageBeep(0);
    g.beeped = TRUE;
    return;
  }
  g.rowsShown++;
  if (!g.batch) {
    Draw(g.row, d, 1);
    return;
  }
  if (g.batchCount == 0 || g.mode == PROG_BOTTOMUP)
    g.batchFirst = d;
  std::memcpy(g.batch + (size_t)g.batchCount * g.rowBytes, g.row, g.rowBytes);
  if (++g.batchCount >= g.batchRows)
    FlushBatch();
}

short FileProgressiveEnd(void) {
  Display &g = gDisplay;
  FileProgressiveDrewAll = FALSE;
  if (g.running) {
    FlushBatch();
    FileProgressiveDrewAll = !FileProgressiveRepaint && g.drawWidth >= g.width && g.rowsShown >= g.height;
    FreeDisplay();
    return 1;
  }
  HWND view = g.view;
  g.view = 0;
  if (!view || !IsWindow(view))
    return 0;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  short doc = ViewGetDocId(view);
  if (DocGetAttr(doc, 23) > 0) {
    POINT corners[2] = {{DocGetAttr(doc, 19), DocGetAttr(doc, 20)},
                        {DocGetAttr(doc, 19) + DocGetAttr(doc, 21), DocGetAttr(doc, 20) + DocGetAttr(doc, 22)}};
    SelImageToClient(view, corners, 2);
    RECT r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    InvalidateRect(canvas, &r, FALSE);
  } else {
    InvalidateRect(canvas, nullptr, FALSE);
  }
  return 0;
}
