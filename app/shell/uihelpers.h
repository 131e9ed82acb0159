/* Small services of the shell and the tool windows: remembered positions
 * of floating windows, numbered file lists inside menus, the menus'
 * marks, the MDI background brushes, cached cursors, rectangle outlines
 * drawn and restored while dragging, and the scroll position of any view. */
#pragma once

#include <windows.h>

/* The position under the [UI] keys of the name and "-X", "-Y". */
BOOL IniWriteWindowPos(UINT nameId, int x, int y);
/* x comes in as the window's width and y as its height, and go out as
 * the remembered position kept inside the frame's client area; 0 (and
 * both left alone) when either key is missing. */
short IniReadWindowPos(UINT nameId, int *x, int *y);
/* Up to 8 file names of a numbered menu list, kept in the INI file at
 * path in the section named by sectionId, under the keys of the section's
 * name and the numbers 1 to 8; the items are firstId onwards. */
void RecentLoadNumbered(HMENU menu, WORD unused, UINT firstId, UINT sectionId, LPCSTR path);
void RecentSaveNumbered(HMENU menu, WORD unused, UINT firstId, UINT sectionId, LPCSTR path);

/* WM_INITMENUPOPUP to the frame for each popup of its menu bar. */
void MenuRefreshAll(void);

/* The brush of [UI] MDIBackgnd, which also becomes WndBackgroundBrush. */
HBRUSH WndMdiBackgroundBrush(void);
/* The "Diagonal Pattern" brush of bitmap 200, made once. */
HBRUSH WndPatternBrush(void);
/* The current MDI background brush, the image windows' ground. */
extern HBRUSH WndBackgroundBrush;

/* The cursor cache: up to 64 cursors of the program's resources by id. */
#define CURSOR_CACHE_SIZE 64
#define CURSOR_UNCACHED_ID 30001 /* ids from here on are loaded each time */
struct CursorCacheEntry {
  HCURSOR cursor;
  WORD id;
};
struct CursorCacheRec {
  WORD count;
  CursorCacheEntry entry[CURSOR_CACHE_SIZE];
};
/* The cache, from the small-block heap at start-up; 0 before. */
extern CursorCacheRec FAR *CursorCache;
/* 1, or 0 when the heap cannot give it. */
short WndCursorCacheCreate(void);
HCURSOR WndLoadCursorCached(WORD id);
/* The standard cursor, then every cached cursor destroyed. */
void WndFreeCursors(void);
/* The zoom tool's cursor: in, or out while Shift is down (swapped in
 * zoom-out mode). */
void WndSetCursorByShift(void);
#define CURSOR_ZOOMIN 36
#define CURSOR_ZOOMOUT 15

/* The outline one pixel outside the left and top edges and on the right
 * and bottom coordinates, with the current pen. */
void WndDrawRectOutside(HDC dc, const RECT *rect);
/* Copies a saved bitmap into rect; mode -1 only that, 0 also the outline,
 * any other also the outline and the rectangle inverted. */
void WndRestoreRect(short mode, HBITMAP bitmap, HDC dc, const RECT *rect);
/* The scroll position of a view window in every mode. */
int WndGetScrollPos(HWND window, int bar);
