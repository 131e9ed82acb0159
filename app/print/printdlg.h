/* The Print dialog 309, its Tile dialog 844 and the page preview inside
 * it. The dialog places the active image on the paper (position, size,
 * fit and centring, in inches or centimetres), takes the page title,
 * copies, orientation and the print switches into PrintLayout, and opens
 * Printer Setup, Options, the colour-management output device and Tile.
 * The preview on its right draws the page as the layout puts it, from a
 * copy of the image reduced once to the frame and rescaled by nearest
 * neighbour whenever the layout changes, so that it follows typing.
 *
 *   printdlg.cpp         PrintDlgProc: the message switch, WM_INITDIALOG,
 *                        OK and Cancel
 *   printdlgcmd.cpp      the commands of the dialog's controls
 *   printdlgfields.cpp   the unit rules, the fields, PrintApplyField,
 *                        PrintRelayout and PrintLayoutDefaults
 *   printdlgtitle.cpp    PrintExpandTitle and PrintDocumentName
 *   printtile.cpp        PrintTileDlgProc (dialog 844)
 *   printpreview.cpp     PrintPreview steps 0 to 3, PrintPreviewOff
 *   printpreviewdraw.cpp the paper, image, bars, marks and caption
 *   printpreviewimg.cpp  the preview image: mirror, negative, bars */
#pragma once

#include <windows.h>

#include "docrows.h"

/* Dialogs and their controls. */
#define PRINT_DLG 309          /* "Print" */
#define PRINT_DLG_TILE 844     /* "Tile" */
#define PRINT_ID_PRINTER 2010  /* device " on " port */
#define PRINT_ID_TARGET 2012   /* colour management's output device */
#define PRINT_ID_RES 2014      /* Output Resolution */
#define PRINT_ID_AREALEFT 2015 /* printable area: left offset, top offset, */
#define PRINT_ID_AREATOP 2016  /* width and height in the unit */
#define PRINT_ID_AREAW 2017
#define PRINT_ID_AREAH 2018
#define PRINT_ID_X 2019
#define PRINT_ID_UNIT 2020
#define PRINT_ID_WIDTH 2021
#define PRINT_ID_Y 2023
#define PRINT_ID_HEIGHT 2026
#define PRINT_ID_SCALE 2041
#define PRINT_ID_KEEP 51       /* &Keep Aspect Ratio */
#define PRINT_ID_FIT 52        /* &Fit to Page */
#define PRINT_ID_CENTREH 53    /* Center &Horizontally */
#define PRINT_ID_CENTREV 54    /* Center &Vertically */
#define PRINT_ID_TITLE 2031
#define PRINT_ID_COPIES 2032
#define PRINT_ID_PORTRAIT 2033
#define PRINT_ID_LANDSCAPE 2034
#define PRINT_ID_CMYK 2035
#define PRINT_ID_NEGATIVE 2036
#define PRINT_ID_MARKS 2037
#define PRINT_ID_EMULSION 2038
#define PRINT_ID_FRAME 2039    /* the preview frame */
#define PRINT_ID_PREVIEW 2040  /* <<Previe&w */
#define PRINT_ID_TILE 2042     /* T&ile */
#define PRINT_ID_SETUP 2043
#define PRINT_ID_OPTIONS 2044
#define PRINT_ID_CMS 2045
#define PRINT_ID_TILEDLG 2046  /* Ti&le... */
#define PRINT_ID_RESET 101
#define PRINT_ID_NOPREVIEW 121 /* "Not enough memory to show preview" */
#define PRINT_ID_FOLD 127      /* the dialog folds here without the preview */
#define PRINT_ID_OVERLAP 71    /* dialog 844: the tile overlap */

/* Strings. */
#define PRINT_IDS_TOOWIDE 6082 /* "The string length exceeds the printable area." */
#define PRINT_IDS_QUALITY 6087 /* + a negative resolution code: 6083 "High" ... 6086 "Draft" */
#define PRINT_IDS_FACE 6088    /* the caption font's face, "Courier" */

/* Lengths in twips. */
#define PRINT_TWIPS_INCH 1440
#define PRINT_TWIPS_CM 567
#define PRINT_MIN_SIDE 144     /* 0.1 inch */
#define PRINT_MAX_SIDE 65520   /* 45.5 inches */

/* The preview's rectangles, scaled to the frame (client coordinates of
 * the dialog); what PrintPreviewDraw and PrintPreviewMarks draw. */
struct PrintPreviewGeometry {
  RECT paper;
  RECT image;
  RECT caption;
  RECT crop[4];      /* top-left, top-right, bottom-right, bottom-left */
  RECT reg[4];       /* left, right, top, bottom of the image */
  RECT grayBar;
  RECT stepBar;
  RECT patchBar;
  int gap;           /* the mark gap on the preview */
};

/* The preview's state for the life of the dialog. */
struct PrintPreviewState {
  short source;       /* the image reduced to the frame, or its duplicate */
  short image;        /* the source rescaled to the image's size on the preview */
  short grayBar, stepBar, patchBar; /* the bars at preview size, 0 when none */
  HPALETTE palette;   /* an indexed image's palette, complemented under Negative */
  BOOL haveWork;      /* work holds the document's work copy */
  WORKCOPY work;      /* the document's work copy for the view's channel */
  RECT frame;         /* control 2039's client rectangle less one pixel a side */
  float resolution;   /* the document's x resolution */
  short width, height;        /* of the image */
  short type;                 /* display type of the view */
  short bits;                 /* bits per pixel of the image buffer */
  PrintPreviewGeometry geo;   /* the scaled page */
  RECT tileImage;             /* with Tile: the whole image on the preview */
  BOOL layoutChanged;         /* the preview image must be rebuilt */
  BOOL off;                   /* the preview could not be made: text 121 */
  BOOL shown;                 /* the dialog is unfolded */
};
extern PrintPreviewState PrintPreviewData;

/* The dialogs. PrintDlgProc ends with 1 for OK, 0 for Cancel or when the
 * preview cannot be set up. */
BOOL CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PrintTileDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The page title: the layout's template expanded into the title buffer
 * ("&f" the document's name, "&t" the date and time); its length. */
short PrintExpandTitle(void);
/* The active view's title up to its first "(", without the blank before
 * it, at most maximum characters (and 80); its length. */
short PrintDocumentName(LPSTR text, short maximum);

/* Takes a typed position, size or scale when it lies within its range;
 * 1 when the value was taken. */
short PrintApplyField(HWND dialog, int item);
/* Computes the layout from the dialog's size, converts it back to twips,
 * updates the Tile controls and repaints the preview. */
void PrintRelayout(HWND dialog, BOOL force);
/* Position at the printing offset, copies at least 1, orientation the
 * driver's. */
void PrintLayoutDefaults(void);

/* The dialog's unit: twips per unit (1440 inches, 567 cm) and the label's
 * string (5651 or 5652). */
int PrintUnitTwips(void);
UINT PrintUnitNameId(void);

/* The preview: step 0 sets up, 1 lays out, 2 paints, 3 clears the frame;
 * 1, 0 or a negative ErrCode. */
short PrintPreview(HWND dialog, short step);
void PrintPreviewDraw(HDC dc, int gap);
void PrintPreviewCaption(HWND dialog, HDC dc, BOOL relayout);
short PrintPreviewMirror(HWND dialog, BOOL repaint);
short PrintPreviewNegate(HWND dialog, BOOL repaint);
short PrintPreviewBars(void);
void PrintPreviewMarks(HDC dc, const PrintPreviewGeometry *geometry, int gap);
void PrintPreviewRegMark(HDC dc, const RECT *rect);
/* Every side times factor, rounded toward zero; right and bottom at
 * least 1. */
void PrintScaleRect(double factor, const RECT *rect, RECT *out);
/* The preview is off: the frame cleared, text 121 shown. */
void PrintPreviewOff(HWND dialog);
/* Frees the preview's buffers, palette and work copy (WM_DESTROY). */
void PrintPreviewFree(void);
