/* What the Color Table dialogs share between their files: the edits of
 * a range of palette entries and the Load dialog's check boxes. */
#pragma once

#include <windows.h>

/* Load dialog check boxes, kept for the run. */
extern BOOL ColTableMatchExisting;
extern BOOL ColTableIntoSelection;

/* Edits of entries first..last (inclusive) of an entry array. */
void ColTableInvert(PALETTEENTRY FAR *entries, short first, short last);
/* A straight ramp from the first to the last entry; fewer than 3 entries
 * are left alone. */
void ColTableRamp(PALETTEENTRY FAR *entries, short first, short last);
/* One place towards the lower indexes (the first to the last) when down,
 * else the reverse. */
void ColTableRotate(PALETTEENTRY FAR *entries, short first, short last, BOOL down);
void ColTableFill(PALETTEENTRY FAR *entries, short first, short last, DWORD colour);
/* Each entry becomes the nearest of the count colours (R, G, B bytes) by
 * the sum of channel differences, the first of equal distances winning. */
void ColTableMatch(PALETTEENTRY FAR *entries, short first, short last, const BYTE FAR *colours, short count);

/* The open Color Table dialog (one at a time). */
struct ColTableStateRec {
  HWND dialog;
  BOOL wide;                 /* dialog 436: selection, undo, preview */
  short columns, rows;
  RECT grid;                 /* inside group box 121 */
  short cellWidth, cellHeight;
  short originX, originY;
  HPALETTE original;         /* the document's */
  HPALETTE edited;           /* every edit happens here */
  HPALETTE display;          /* the edited palette as the screen shows it */
  HPALETTE undo;             /* before the last change, 0 none */
  WORD undoCommand;
  BOOL selected;
  POINT anchor, current;     /* cells: x column, y row */
  HDC memory;                /* off-screen grid (dialog 436) */
  HBITMAP memoryBitmap, memoryOld;
  RECT rotate[2];            /* buttons 105 and 106 */
  short savedSystemPalette;
  HBITMAP menuBitmap;
  RECT menuRect;
  BOOL menuDown;
  POINT menuPress;
  HMENU menus;
  BOOL tracking;             /* a selection drag holds the mouse */
  POINT lastDownCell;        /* for double clicks */
  DWORD lastDownTime;
  short repeatButton;        /* 105 or 106 held, 0 none */
  DWORD repeatStart;
  short repeats;             /* commands sent by the repeat */
  BOOL repeatPending;
};
extern ColTableStateRec ColTable;
/* The preview button's state, kept for the run. */
extern BOOL ColTablePreview;

/* Grid and selection (coltablegrid.cpp). */
void ColTableGeometry(HWND dialog);
/* The cell under a client point; FALSE outside the cells. */
BOOL ColTableCellAt(POINT p, POINT *cell);
short ColTableIndex(POINT cell);
/* The selected entries, or all of them without a selection. */
void ColTableRange(short *first, short *last);
void ColTableDrawRows(HDC dc, short fromRow, short toRow, short dx, short dy);
void ColTablePaint(HWND dialog);
/* The rows first..last drawn again (the whole grid for -1). */
void ColTableRedraw(HWND dialog, short firstRow, short lastRow);
/* Inverts the outlines of the entries first..last. */
void ColTableInvertRange(HWND dialog, short first, short last);
/* The selection moved from old (first..last, or none) to the current one,
 * re-inverting only the cells that change. */
void ColTableShowSelection(HWND dialog, BOOL hadOld, short oldFirst, short oldLast);
