/* The brush-shape editor: dialog 465 "Edit User-Defined Shape" with its
 * child window of class "eushape", a grid of enlarged black and white
 * cells painted with a 1, 3 or 5 pixel pen and one level of undo; dialog
 * 464 for a new size; loading and saving single shapes. Also the drawing
 * of a shape into a square area and the shape images of a brush.
 *
 *   shapeedit.cpp       ShapeEditRun, ShapeEditForPage, ShapeEditForDialog
 *   shapeeditdlg.cpp    dialogs 465 and 464, the grid placement
 *   shapeeditwnd.cpp    WNDPROCSHAPEEDIT, the pen, clipping, in-between points
 *   shapeeditimage.cpp  ShapeDrawImage, ShapeMakeImage and its two kinds
 */
#pragma once

#include <windows.h>

#define IDD_SHAPEEDIT 465
#define IDD_SHAPENEWSIZE 464
#define SHAPEEDIT_CLASS "eushape"
#define SHAPEEDIT_WINDOW_ID 112
#define SHAPEEDIT_UNDO_BYTES 32776UL
#define SHAPEEDIT_CMD_UNDO 8208
/* "&Edit Shape..." of the brush pages' menus. */
#define SHAPE_CMD_EDIT 555

/* New-shape options of dialog 464. */
#define SHAPENEW_RESAMPLE 0
#define SHAPENEW_WHITE 1
#define SHAPENEW_BLACK 2

/* The editor's state; all but the images and windows last for the run. */
struct ShapeEditStateRec {
  short image;        /* the shape being edited, 0 none */
  LPBYTE pixels;      /* its first strip while the editor window exists */
  HWND window;        /* the editor window */
  HGLOBAL undo;       /* undo copy, then the swap area */
  LPBYTE undoBytes;
  short penColor;     /* 0 black, 1 white */
  short penSize;      /* 1, 2 or 3: 1, 3 or 5 pixels */
  BOOL drawing, between;
  POINT last;
  short savedColor;   /* while the right button is down */
  short oldWidth, oldHeight;
  short newWidth, newHeight;
  short newOption;    /* SHAPENEW_... */
};
extern ShapeEditStateRec ShapeEditState;

/* "&Edit Shape..." of a brush page: 1 OK, 0 Cancel or failure, or the
 * error of making the start image. */
short ShapeEditForPage(HWND dialog, int previewButton, short FAR *width, short FAR *height, short FAR *shape);
/* "&Edit..." of Change Brush Shape, on its state record. */
short ShapeEditForDialog(HWND dialog);
/* 1 when the user ended with OK (the edited shape is ToolShapeImage). */
short ShapeEditRun(short width, short height);

BOOL CALLBACK ShapeEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ShapeNewSizeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WNDPROCSHAPEEDIT(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* The editor window's rectangle in the dialog for a shape of w x h in
 * area (the window rectangle of item 111), and the cell size. */
RECT ShapeEditGridPlacement(const RECT &area, short w, short h, short *cell);
/* Sends the in-between points of a drag as mouse moves: 1 when any were
 * due, else 0. */
short ShapeEditInterpolate(HWND window, POINT from, POINT to, short step);
/* Clips the pen square to the shape: 1, or 0 when nothing lies on it. */
short ShapeEditClipPen(short height, short width, short FAR *column, short FAR *row, short FAR *penWidth,
                       short FAR *penHeight);
void ShapeEditRefreshPreview(HWND window);

/* Draws a shape into a square area (fit: to the Change Brush Shape
 * strip's cell size). */
void ShapeDrawImage(BOOL fit, HDC dc, short shape, const RECT FAR *area);
/* The brush of a shape kind and size as a new shape image, or an error. */
short ShapeMakeImage(short kind, short width, short height);
short ShapeMakeStandardImage(BOOL round, short width, short height);
short ShapeMakeCustomImage(short width, short height);
