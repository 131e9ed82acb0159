/* "Change Brush Shape" (dialog 551), opened by the brush preview of every
 * brush page: the brush kind (square, round, custom) and its size, and
 * the libraries of preset sizes and user shapes as a scrolling strip of
 * cells with a menu of list operations. */
#pragma once

#include <windows.h>

#define IDD_CHANGESHAPE 551
#define IDM_SHAPELIBRARY 551

/* Library commands (the list operations share the shape databases'). */
#define SHAPEDLG_SET_ACTIVE 551

#define SHAPEDLG_LISTS 5
#define SHAPEDLG_LIST_USER 4

/* Kept between openings for the run of the program. */
struct ShapeDialogStateRec {
  short kind;                    /* 4 square, 5 round, 7 custom */
  BOOL lock;                     /* width and height locked together */
  short list;                    /* 0 square sizes, 1 round sizes, 4 user shapes */
  short first[SHAPEDLG_LISTS];   /* first shown entry, from 1 */
  short selected[SHAPEDLG_LISTS];/* selected cell within the strip */
  short position[SHAPEDLG_LISTS];/* scroll position 1..100 */
  short cell, margin, pitch, visible;
  POINT origin;                  /* the strip's top-left */
  RECT library;                  /* the library button */
  BOOL libraryPressed;
  POINT pressedAt;
  short width, height;           /* the brush being chosen */
};
extern ShapeDialogStateRec ShapeDialog;

/* Runs the dialog for a page's shape word, width and height: the
 * dialog's result; Cancel leaves all three as they were. */
int ShapeDialogRun(short FAR *shape, short FAR *width, short FAR *height);
BOOL CALLBACK ShapeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The parts the tests drive. A list's count is its entries + 1. */
short ShapeDialogCount(short list);
/* A scroll bar code: TRUE when the first entry or the selection moved;
 * beeps when everything fits. */
BOOL ShapeDialogScroll(short code, short thumb);
/* Add, Replace, Insert or Delete on the current list at the selection. */
short ShapeDialogListOp(WORD command);
void ShapeDialogPrepareMenu(HMENU menu);
