/* The crop tool: one crop frame for the program, laid over the active
 * view and adjusted by eight handles or moved, drawn with XOR and kept
 * through repaints by the views' paint hook; the crop itself (with
 * "Resample To") as one undoable step; the hooks the frame's command
 * dispatch and the views call. */
#pragma once

#include <windows.h>

#include "undo.h"

/* Drag kinds: edge handles, corner handles, move, new frame. */
#define CROP_LEFT 0
#define CROP_TOP 1
#define CROP_RIGHT 2
#define CROP_BOTTOM 3
#define CROP_TOPLEFT 4
#define CROP_TOPRIGHT 5
#define CROP_BOTTOMRIGHT 6
#define CROP_BOTTOMLEFT 7
#define CROP_MOVE 8
#define CROP_NEW 9

/* Messages and strings. */
#define CROP_MSG_TOO_LARGE 5930
#define CROP_MSG_MASK_LAYER 5931
#define CROP_IDS_RESAMPLING 5929
#define CROP_IDS_UNDO 56

struct CropFrameRec {
  RECT frame;          /* image pixels, inclusive; unnormalised while dragged */
  BOOL shown;
  float width, height; /* the "Crop Frame" sizes, 0 without a frame */
  POINT handles[8];
  short kind;          /* the drag's kind */
  POINT last;          /* the drag's last image point */
  RECT hold;           /* the drag's point is held inside, inclusive */
  BOOL drag;
  HWND paint;
};
extern CropFrameRec CropFrame;

short CALLBACK CropToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The frame from a rectangle, or resized to width x height about its
 * centre; with update the sizes are stored and shown in the page. */
void CropSetFrame(BOOL redraw, const RECT FAR *rect, BOOL update, HWND page, float width, float height);
void CropSetShown(BOOL shown);
void CropEndFrame(HWND view, BOOL reshow, BOOL resetFields, BOOL dropUndo);
/* The views' paint hook. */
void CropDrawFrameClipped(HWND paint, HDC dc, const RECT FAR *clip);
/* The frame's command dispatch calls it before every command. */
void CropBeforeCommand(WORD command);
/* The crop tool is current, a frame is shown or a crop can be undone. */
BOOL CropToolWorking(void);
/* Handle points of the normalised frame. */
void CropComputeHandles(void);
/* The frame normalised. */
RECT CropNormalised(void);
/* The double click, "Crop" and Enter: the checks, the crop and the fit. */
short CropDoubleClick(HWND view);
/* The crop of the active view's document to the rectangle, resampled to
 * width x height at the resolution when asked: 1, or an error (shown). */
short CropExecute(RECT frame, BOOL resample, short width, short height, short resolution);
short CALLBACK CropUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
/* The drag's frame change for a move of the point (aspect kept with
 * "Resample To"), without drawing. */
void CropApplyMove(short kind, POINT &point, float resampleWidth, float resampleHeight);
/* The crop page while the ribbon shows it, else 0. */
HWND CropPage(void);
/* The four edge handles inverted on the active view ("Resample To"
 * switched). */
void CropToggleEdgeHandles(void);
