/* Inside the Print dialog: its state for one run, shared by the files of
 * the dialog and the preview. */
#pragma once

#include "printdlg.h"

#include "print.h"

/* The image the dialog prints and what the dialog remembers of it. */
struct PrintDlgStateRec {
  HWND dialog;
  BOOL guard;          /* the dialog writes its own fields: no EN_CHANGE handling */
  HGLOBAL devModeCopy; /* the kept device mode as it was, for Cancel */
  PrintLayoutRec saved; /* the layout as it was, for Cancel */
  LONG keptX, keptY, keptWidth, keptHeight; /* twips, back when fit or centring goes off */
  short doc, buffer;   /* the active view's document and image buffer */
  short imageWidth, imageHeight;
  short type;          /* the document's DocType (indexed 16 colours as 3) */
  float resolution;    /* the document's x resolution */
  BOOL tileAvailable;  /* the printed image is larger than the room */
  BOOL titlePending;   /* the title changed since the caption was laid out */
  BOOL titleWasEmpty;
  HFONT captionFont;
  char warnedTitle[PRINT_TITLE_SIZE]; /* the title 6082 was last shown for */
};
extern PrintDlgStateRec PrintDlgState;
/* Switched on after the first opening since start-up. */
extern BOOL PrintDlgOpened;

/* Field helpers of the dialog (printdlgfields.cpp). */
void PrintShowLength(HWND dialog, int item, LONG twips);
/* The field's number; 0 when it is not a number. */
short PrintReadNumber(HWND dialog, int item, float *value);
void PrintShowScale(HWND dialog);
void PrintShowPositions(HWND dialog);
void PrintShowSizes(HWND dialog);
void PrintShowArea(HWND dialog);
void PrintShowResolution(HWND dialog);
void PrintShowPrinter(HWND dialog);
void PrintShowAll(HWND dialog);
void PrintEnableFields(HWND dialog);
void PrintUpdateTileControls(HWND dialog);
/* TRUE: the layout's position and size are remembered; FALSE: the
 * remembered ones come back. */
void PrintKeepPlacement(BOOL keep);
/* The layout size in image pixels of a printed size in twips. */
LONG PrintLayoutPixels(LONG twips);
/* The layout computed from the image's own pixel size (limited to 45.5
 * inches a side), converted back to twips. */
void PrintLayoutFromImage(void);
/* Page metrics, orientation and defaults read again, then the layout. */
void PrintRereadPage(HWND dialog, BOOL useDeviceMode);
/* The limits of a field in the unit: 0 when the item has none. */
short PrintFieldLimits(int item, BOOL typing, float *minimum, float *maximum);

/* Commands of the controls (printdlgcmd.cpp). */
void PrintDlgCommand(HWND dialog, int id, WORD code);
BOOL PrintDlgOk(HWND dialog);
void PrintDlgCancel(HWND dialog);

/* An indexed preview's palette complemented. */
void PrintNegatePalette(HPALETTE palette);

/* The caption's room changed between an empty and a non-empty title. */
void PrintTitleChanged(HWND dialog);
