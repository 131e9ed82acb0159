/* The gradient fill computation and the gradient tool: colours running
 * from a first through a middle to a last colour (or through the custom
 * colours) along a linear, circular, elliptical, square or rectangular
 * shape, repeated and mirrored, merged into each pixel by a fill mode. */
#pragma once

#include <windows.h>

#include "toolopts.h"
#include "undo.h"

/* Results. */
#define GRAD_OK 1
#define GRAD_ERR_NOMEM (-1)
#define GRAD_ERR_CANCEL (-10)
#define GRAD_ERR_WIDE (-35)
#define GRAD_ERR_PARAM (-52)
#define GRAD_ERR_LONG (-63)

/* Computation kinds: the document types whose pixel form is computed. A
 * view of one channel computes gray on that channel's byte. */
#define GRAD_KIND_RGB 1
#define GRAD_KIND_GRAY 2
#define GRAD_KIND_CMYK 11

/* Shapes (option word 0). */
#define GRAD_LINEAR 0
#define GRAD_CIRCULAR 1
#define GRAD_ELLIPTICAL 2
#define GRAD_SQUARE 3
#define GRAD_RECTANGULAR 4

/* Fill colours (option word 2). */
#define GRAD_FORE_TO_BACK 0
#define GRAD_BACK_TO_FORE 1
#define GRAD_CUSTOM 2

/* The colours a fill reads: foreground, background and the custom list
 * (RGB bytes). */
#define GRAD_CUSTOM_MAX 8
struct GradColorSet {
  BYTE fg[3], bg[3];
  short customCount;
  BYTE custom[GRAD_CUSTOM_MAX][3];
};
/* The current colours and custom colours. */
void GradColorsFromState(GradColorSet *out);

/* Fills buffer (its pixel form of kind; channel the byte offset of a
 * one-channel view, else 0) along start..end with the gradient tool's
 * options and the current colours, with a progress meter (Esc: -10).
 * 1, -10 or an error: -52 a radial or rectangular shape without width or
 * height, -63 a linear line too long, -35 a CMYK row too wide, -1 no
 * memory for the tables. */
short GradFillImage(short buffer, POINT start, POINT end, short kind, short channel);
/* The same with given options (a gray computation stores a fill mode
 * above 2 back as 2) and colours. */
short GradFillImageWith(short buffer, POINT start, POINT end, short kind, short channel, GradientOptions *options,
                        const GradColorSet *colors);

/* The tool (slot 11), its guide and its undo. */
short CALLBACK GradToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
void GradDrawGuide(POINT start, POINT end, HWND paint, HWND view);
void GradDrawStartMark(POINT point, HWND paint, HWND view);
/* The end point after the drag's limits and the Shift constraints. */
POINT GradConstrainEnd(POINT start, POINT end, short shape, BOOL shift);
short CALLBACK GradUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
