/* The true-colour picker's dialog state, shared by its files (see pick.h);
 * one picker is open at a time. */
#pragma once

#include "pick.h"

#include <windows.h>

#define PICK_CLASS "ZW_CP"
/* Window codes: tens digit 0 the outer frame, 1 the inner paint window;
 * units digit the strip, the field or the variation grid. */
#define PICK_WND_STRIP 1
#define PICK_WND_FIELD 2
#define PICK_WND_VARIATION 3
#define PICK_WND_INNER 10
#define PICK_SIDE 256
#define PICK_STRIP_HIGH 25
#define PICK_VAR_SIDE 152

/* Controls of dialog 113. */
enum {
  PICK_ID_CMYK = 51,
  PICK_ID_CELLSIZE = 81,
  PICK_ID_STEP = 82,
  PICK_ID_OLDBG = 111, PICK_ID_OLDFG = 112, PICK_ID_NEWBG = 113, PICK_ID_NEWFG = 114,
  PICK_ID_OLDLABEL = 121, PICK_ID_NEWLABEL = 122, PICK_ID_ARROWBG = 123, PICK_ID_ARROWFG = 124,
  PICK_ID_EDIT_R = 301, PICK_ID_EDIT_V = 306,
  PICK_ID_SPIN_R = 321,
  PICK_ID_EDIT_C = 327, PICK_ID_EDIT_K = 330,
  PICK_ID_SPIN_C = 331,
  PICK_ID_WELLS = 351,
  PICK_ID_BAR = 357,
  PICK_ID_CELLS = 360,
  PICK_ID_VARIATIONS = 364,
  PICK_ID_RGBAREA = 365, PICK_ID_HSBAREA = 366, PICK_ID_CMYKAREA = 367
};
#define PICK_EDIT_TIMER 100
#define PICK_EDIT_MS 600

struct PickTrueRec {
  HWND dialog;
  PickColorRec color;
  short radio;          /* 201..206 */
  short cellMode;
  short cellSize;       /* 361..363 */
  short n;              /* cell pixels */
  short cmyk;           /* CMYK values shown */
  short well;           /* 113 or 114: the new well being edited */
  POINT marker;         /* field marker, x -1 none */
  short stripValue;
  short pendingId, pendingValue;
  BOOL timerOn;
  BOOL updates;         /* edit notifications are applied */
  HWND stripOuter, stripInner, fieldOuter, fieldInner;
  HGLOBAL workBlock;    /* the monitor conversion's block for a CMYK image */
  BOOL dacLeft;
  BOOL cmykImage;
  short error;          /* left by building the images */
};
extern PickTrueRec PickTrue;
/* The variation step index 0..4 (steps 1, 2, 4, 8, 16), kept for the run. */
extern short PickStepIndex;
/* The strip, field and variation documents, kept between runs. */
extern short PickStripDoc, PickFieldDoc, PickVariationDoc;

/* picktruewnd.cpp */
BOOL PickRegisterClass(void);
void PickUnregisterClass(void);
/* An outer ZW_CP window with its inner window and view record at x, y of
 * the parent, inner size w x h; the outer window, 0 on failure. */
HWND PickCreateViewWindow(HWND parent, short kind, short x, short y, short w, short h, short doc, DWORD style);
void PickDestroyViewWindow(HWND outer);
/* Makes the documents when missing and writes their pixels. */
short PickBuildStrip(void);
short PickBuildField(void);
void PickInvalidateStrip(void);
void PickInvalidateField(void);
/* The field marker moved to the current colour (old one erased). */
void PickPlaceFieldMarker(void);
/* A document of w x h RGB pixels, rows written by make(row, y). */
short PickMakeRgbDoc(short FAR *doc, short w, short h, void (*make)(LPBYTE row, short y, const void *arg),
                     const void *arg);

/* pickvar.cpp: the variation grid's marker and a click on it. */
void PickVariationDrawMarker(HDC dc);
void PickVariationClick(POINT at);

/* picktrueset.cpp */
/* The working colour from the edited well's colour, then everything shown. */
void PickLoadFromWell(void);
/* Sets the component and the chosen colour and new well. */
void PickApplyComponent(short control, short value);
void PickUpdateEdits(BOOL exceptFocus);
void PickEnableEdits(void);
void PickSetStripMarker(void);
void PickShowNewWell(void);
void PickEditChanged(short id);
void PickApplyPending(void);
void PickTimerFired(void);
void PickStopTimer(void);
/* The colour becomes the working and chosen colour, the selected HSB
 * component kept. */
void PickTakeColor(const BYTE *rgb);
/* The field was clicked at the image point. */
void PickTakeFieldPoint(POINT at);
