/* The interactive transform frame and what shares its context: the
 * handles and their hit boxes, the frame drawn by inversion, the drag
 * protocol with its limits, the untransformed selection kept for repeated
 * drags and for Undo, the end of a pending transform before another
 * command, XformApply (the frame turned into a new floating image through
 * an engine), and the rotate commands built on it: Rotate By Degree with
 * dialog 420 and Rotate Freely; and the trackers of Resize Freely, Skew,
 * Perspective, Distort and the level tools. */
#pragma once

#include "xform.h"

#include "undo.h"

#include <windows.h>

/* The hit test's answer when no handle is under the point. */
#define XFORM_NO_HANDLE 8
/* A drag limit of this size stands for unlimited. */
#define XFORM_UNLIMITED 32760
/* Half the side of a handle's square, in canvas pixels. */
#define XFORM_HANDLE_HALF 4

/* Results XformApply names. */
#define XFORM_ERR_WIDE (-35)
#define XFORM_ERR_TALL (-36)

/* The commands that reach the frame. */
#define XFORM_CMD_EXIT 4208
#define XFORM_CMD_CLOSE 4130
#define XFORM_CMD_CLOSEALL 4131
#define XFORM_CMD_ROTDEGREE 8291
#define XFORM_CMD_ROTFREE 8292

/* Whether a transform is pending, its document, and whether the selection
 * is checked against the image after XformCommitPending. */
BOOL XformPending(void);
short XformPendingDoc(void);
BOOL XformNeedsValidation(void);

/* Ends a pending transform before a command (WM_COMMAND, its id) or a
 * click (the mouse message, 0). */
short XformCommitPending(UINT message, WORD id);
/* The canvas paint's part while a transform is pending: the frame drawn
 * again inside the painted rectangle (right and bottom exclusive). */
void XformPaintFrame(HWND canvas, HDC dc, short left, short top, short right, short bottom);
/* Canvas input while a transform is pending (image point x | y << 16);
 * non-zero when consumed. */
short XformToolInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG image);

/* The view's floating selection (lifted from the selection rectangle
 * when nothing floats) turned into the inclusive frame by the engine the
 * state and the quality choose; 1 or a negative code (shown except -10).
 * It opens no undo step: callers open theirs. */
short XformApply(HWND view, short left, short top, short right, short bottom);

/* Frame helpers. */
void XformSetCornersFromRect(const XFRECT FAR *rect);
void XformFrameFromCorners(void);
void XformDrawOutline(HWND view, HDC dc);
/* Inverts the frame on the canvas; with a rectangle the points are set
 * from it first. */
void XformToggleFrame(HWND canvas, const XFRECT FAR *rect);
short XformHitHandle(XFPOINT point);
/* The handle whose 9 x 9 square holds the canvas point (the pointer's own
 * position, so the boxes stay 9 x 9 screen pixels when zoomed); 8 none. */
short XformHitCanvas(POINT canvas);
XFPOINT XformClampPoint(XFPOINT point);
void XformBeginDrag(HWND canvas, XFPOINT point, short handle);
short XformEndDrag(HWND canvas);
/* The selection rectangle as the frame keeps it. */
XFRECT XformSelectionRect(void);
/* Repaints the inclusive image rectangles a and b (b may be null) widened
 * by the handles' margin in every view of the transform's document. */
void XformRepaintWithMargin(HWND view, const XFRECT FAR *a, const XFRECT FAR *b);
/* The undo record marked empty after a failed transform. */
void XformMarkUndoEmpty(void);

/* The untransformed selection and the undo step. */
short XformSaveSource(void);
void XformRestoreSource(HWND view);
short XformUndoBegin(short doc, short state);
short CALLBACK XformUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);

/* Rotation: the commands, the free-rotation tracker and the rotation of
 * the floating selection. */
short XformRotateByDegree(WORD command);
short XformBeginFreeRotate(void);
short XformRotateTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point);
void XformRotateMove(HWND canvas, XFPOINT pointer);
short XformRotateSelection(HWND view, DWORD bottomRight, DWORD topLeft, short angle, BOOL trim);
short XformCursorClass(short angle);
/* The double arrow across the radius for a corner's direction. */
HCURSOR XformClassCursor(short angle);
void XformRotatedBounds(const XFRECT FAR *rect, const XFPOINT FAR *points, XFRECT FAR *out, short angle);
/* The corner angles seen from the centre, from the current corners. */
void XformCornerAnglesFromPoints(void);

/* Dialog 420: the angle and direction remembered for the run. */
#define XFORM_DLG_ROTATE 420
#define XFORM_ID_ANGLE 21
#define XFORM_ID_CW 22
#define XFORM_ID_CCW 23
#define XFORM_ID_ICONCW 121
#define XFORM_ID_ICONCCW 122
typedef struct tagXFROTATECHOICE {
  short angle;
  short direction; /* XFORM_ID_CW or XFORM_ID_CCW */
} XFROTATECHOICE;
extern XFROTATECHOICE XformRotateChoice;
BOOL CALLBACK XformRotateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void XformRotateDlgInit(HWND dialog);
BOOL XformRotateDlgCheck(HWND dialog);
/* The signed angle of a choice: negated counter-clockwise, in -180..179. */
short XformRotateSignedAngle(const XFROTATECHOICE FAR *choice);
/* The level tools' measured angle that command 8306 applies. */
extern short XformLevelAngle;

/* The drag limits set when skew or perspective decides its direction. */
void XformLimitSkew(short y, short x);
void XformLimitPerspective(short handle);

/* A tracker's move procedure: the point (clamped where the state uses
 * limits) and the message's key flags. When XformContext.frameErased is
 * set the frame is not erased again first. */
typedef void (*XFORMMOVEPROC)(HWND canvas, XFPOINT point, WPARAM keys);
/* The shared scrolling loop while the pointer (canvas point) is outside
 * the canvas during a drag: erase, scroll a step, move, draw, until a mouse
 * message waits, the pointer comes back or nothing can scroll. */
void XformDragScroll(HWND canvas, POINT at, WPARAM keys, XFORMMOVEPROC move);
/* What a corner tracker does at each step of its drag, and the message
 * handling they share: the hover cursor over the handles (also after a
 * key when keyUp is set), the move with the scrolling loop, the press and
 * the release; a press in another document's view commits the frame. */
struct XFORMTRACKOPS {
  short (*hover)(POINT at);
  XFORMMOVEPROC move;
  short (*press)(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
  short (*release)(HWND canvas, WPARAM keys);
  BOOL keyUp;
};
short XformTrackMessage(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point,
                        const XFORMTRACKOPS &ops);
/* The frame and the pointer in the status bar. */
void XformShowFrameReadout(XFPOINT pointer);
/* The canvas point of a mouse message's lParam. */
POINT XformCanvasPoint(LPARAM lParam);

/* Resize Freely (8294): eight handles move the frame's edges. */
short XformBeginFreeResize(void);
short XformFreeResizeTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point);
void XformFreeResizeMoveHandle(HWND canvas, XFPOINT point, BOOL keepProportions);

/* Skew (8295) and Perspective (8296): four corners dragged along one
 * direction. */
short XformBeginSkew(void);
short XformBeginPerspective(void);
short XformBeginSkewPerspective(short state);
short XformSkewTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point);
void XformSkewMove(HWND canvas, XFPOINT pointer, WPARAM keys);

/* Distort (8297): each corner free while the quadrilateral stays convex. */
short XformBeginDistort(void);
short XformDistortTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point);
void XformDistortMove(HWND canvas, XFPOINT pointer);
XFPOINT XformDistortAccept(XFPOINT pointer);
void XformLineThrough(XFPOINT first, XFPOINT second, LONG FAR *a, LONG FAR *b, LONG FAR *c);
BOOL XformBelowLine(LONG y, LONG x, LONG a, LONG b, LONG c);

/* Level Horizontal (8305) and Level Vertical (8306): a line laid along a
 * feature; a double-click on an end rotates by the angle that levels it. */
#define XFORM_CMD_LEVELH 8305
#define XFORM_CMD_LEVELV 8306
short XformBeginLevel(WORD command);
short XformLevelTracker(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam, XFPOINT point);
void XformLevelMove(HWND canvas, XFPOINT pointer);
/* The rotation that levels the current line, in whole degrees. */
short XformLevelMeasure(void);
