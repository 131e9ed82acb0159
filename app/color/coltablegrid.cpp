/* The Color Table's grid of palette cells: its geometry inside group box
 * 121, the cells drawn with palette-relative brushes (through an
 * off-screen bitmap in the 256-colour dialog), and the selection shown by
 * inverting two nested outlines around every selected cell. */
#include "coltable.h"

#include "pal.h"

namespace {

// Layout, hit testing, painting and selection all work on one shared record, ColTable.
// ColTableGeometry must run first, since the other steps read the cell size and origin it stores.
// ColTableRedraw refreshes the off-screen bitmap, if there is one, and invalidates the rows;
// ColTablePaint then copies that bitmap or draws the cells, and puts the selection on top. Between
// paints, ColTableShowSelection inverts just the cells whose state changed, relying on a second
// inversion undoing the first.
const int kGroup = 121;
const short kInset = 8;

// PALETTEINDEX brushes refer to the palette selected in the DC, so this must run before cells are
// drawn.
void SelectDisplay(HDC dc) {
  if (ColTable.display) {
    SelectPalette(dc, ColTable.display, FALSE);
    RealizePalette(dc);
  }
}

// Rectangle leaves out the right and bottom edges, so a cell 16 wide paints pixels 0 to 14 and
// leaves 15 as a gap.
void CellRect(short index, RECT *r) {
  const ColTableStateRec &t = ColTable;
  short col = (short)(index % t.columns), row = (short)(index / t.columns);
  r->left = t.originX + col * t.cellWidth;
  r->top = t.originY + row * t.cellHeight;
  r->right = r->left + t.cellWidth - 1;
  r->bottom = r->top + t.cellHeight - 1;
}

// Expects R2_NOT and a null brush in the DC. The outer outline lies in the gap between cells, so
// the side shared by two selected neighbours is inverted twice and vanishes.
void InvertCell(HDC dc, short index) {
  RECT r;
  CellRect(index, &r);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
}

} // namespace

void ColTableGeometry(HWND dialog) {
  ColTableStateRec &t = ColTable;
  RECT g{0, 0, 0, 0};
  HWND group = GetDlgItem(dialog, kGroup);
  if (group) {
    GetWindowRect(group, &g);
    POINT a{g.left, g.top}, b{g.right, g.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    g = RECT{a.x + kInset, a.y + kInset, b.x - kInset, b.y - kInset};
  }
  // A missing or too small group box gives an empty grid and zero cell sizes, which ColTableCellAt
  // rejects.
  if (g.right < g.left)
    g.right = g.left;
  if (g.bottom < g.top)
    g.bottom = g.top;
  t.grid = g;
  short w = (short)(g.right - g.left), h = (short)(g.bottom - g.top);
  t.cellWidth = (short)(w / t.columns);
  t.cellHeight = (short)(h / t.rows);
  // Half the leftover pixels, rounded up, go before the first cell: width 261 with 16 columns
  // gives cells of 16, remainder 5, offset 3.
  t.originX = (short)(g.left + ((w % t.columns) + 1) / 2);
  t.originY = (short)(g.top + ((h % t.rows) + 1) / 2);
}

BOOL ColTableCellAt(POINT p, POINT *cell) {
  const ColTableStateRec &t = ColTable;
  // Points before the origin are refused here because division truncates toward zero and would put
  // an offset of -3 in column 0.
  if (t.cellWidth <= 0 || t.cellHeight <= 0 || p.x < t.originX || p.y < t.originY)
    return FALSE;
  short col = (short)((p.x - t.originX) / t.cellWidth), row = (short)((p.y - t.originY) / t.cellHeight);
  if (col >= t.columns || row >= t.rows)
    return FALSE;
  *cell = POINT{col, row};
  return TRUE;
}

short ColTableIndex(POINT cell) { return (short)(cell.y * ColTable.columns + cell.x); }

// Both ends are inclusive and come out in ascending order; without a selection the range is the
// whole table.
void ColTableRange(short *first, short *last) {
  if (!ColTable.selected) {
    *first = 0;
    *last = (short)(ColTable.columns * ColTable.rows - 1);
    return;
  }
  short a = ColTableIndex(ColTable.anchor), b = ColTableIndex(ColTable.current);
  *first = a < b ? a : b;
  *last = a < b ? b : a;
}

// dx and dy are subtracted to turn dialog coordinates into those of the target: 0 for the dialog,
// the grid's corner for the bitmap.
void ColTableDrawRows(HDC dc, short fromRow, short toRow, short dx, short dy) {
  const ColTableStateRec &t = ColTable;
  SelectDisplay(dc);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (short i = fromRow; i <= toRow; i++)
    for (short j = 0; j < t.columns; j++) {
      HBRUSH brush = CreateSolidBrush(PALETTEINDEX(i * t.columns + j));
      HGDIOBJ old = SelectObject(dc, brush);
      short x = (short)(t.originX + j * t.cellWidth - dx), y = (short)(t.originY + i * t.cellHeight - dy);
      Rectangle(dc, x, y, x + t.cellWidth - 1, y + t.cellHeight - 1);
      SelectObject(dc, old);
      DeleteObject(brush);
    }
  SelectObject(dc, pen);
}

void ColTableInvertRange(HWND dialog, short first, short last) {
  if (first > last)
    return;
  HDC dc = GetDC(dialog);
  int rop = SetROP2(dc, R2_NOT);
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (short i = first; i <= last; i++)
    InvertCell(dc, i);
  SelectObject(dc, brush);
  SetROP2(dc, rop);
  ReleaseDC(dialog, dc);
}

void ColTableShowSelection(HWND dialog, BOOL hadOld, short oldFirst, short oldLast) {
  short first = 0, last = -1;
  if (ColTable.selected)
    ColTableRange(&first, &last);
  if (!hadOld) {
    ColTableInvertRange(dialog, first, last);
    return;
  }
  if (!ColTable.selected) {
    ColTableInvertRange(dialog, oldFirst, oldLast);
    return;
  }
  /* The symmetric difference of the two ranges. */
  for (short i = (oldFirst < first ? oldFirst : first); i <= (oldLast > last ? oldLast : last); i++) {
    // Old 3..5 and new 4..8 invert 3, 6, 7 and 8, leaving 4 and 5 untouched.
    BOOL was = i >= oldFirst && i <= oldLast, is = i >= first && i <= last;
    if (was != is)
      ColTableInvertRange(dialog, i, i);
  }
}

void ColTablePaint(HWND dialog) {
  ColTableStateRec &t = ColTable;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  SelectDisplay(dc);
  if (t.memory) {
    SelectDisplay(t.memory);
    BitBlt(dc, t.grid.left, t.grid.top, t.grid.right - t.grid.left, t.grid.bottom - t.grid.top, t.memory, 0, 0,
           SRCCOPY);
  } else {
    ColTableDrawRows(dc, 0, (short)(t.rows - 1), 0, 0);
  }
  if (t.selected) {
    short first, last;
    ColTableRange(&first, &last);
    // This needs the BeginPaint DC, whose clipping spares pixels outside the update region a
    // second inversion.
    int rop = SetROP2(dc, R2_NOT);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (short i = first; i <= last; i++)
      InvertCell(dc, i);
    SelectObject(dc, brush);
    SetROP2(dc, rop);
  }
  if (t.menuBitmap && !IsRectEmpty(&t.menuRect)) {
    HDC m = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(m, t.menuBitmap);
    BitBlt(dc, t.menuRect.left, t.menuRect.top, t.menuRect.right - t.menuRect.left,
           t.menuRect.bottom - t.menuRect.top, m, 0, 0, SRCCOPY);
    SelectObject(m, old);
    DeleteDC(m);
    RECT frame{t.menuRect.left - 1, t.menuRect.top - 1, t.menuRect.right + 1, t.menuRect.bottom + 1};
    PalDrawSunkenFrame(&frame, dc);
    if (t.menuDown)
      InvertRect(dc, &t.menuRect);
  }
  EndPaint(dialog, &ps);
}

void ColTableRedraw(HWND dialog, short firstRow, short lastRow) {
  ColTableStateRec &t = ColTable;
  if (firstRow < 0) {
    firstRow = 0;
    lastRow = (short)(t.rows - 1);
  }
  // The bitmap is brought up to date before the invalidation, because ColTablePaint copies from
  // it.
  if (t.memory)
    ColTableDrawRows(t.memory, firstRow, lastRow, (short)t.grid.left, (short)t.grid.top);
  RECT r{t.grid.left - 1, t.originY + firstRow * t.cellHeight - 1, t.grid.right + 1,
         t.originY + (lastRow + 1) * t.cellHeight + 1};
  InvalidateRect(dialog, &r, FALSE);
}
