/* The status bar: the frame's bottom line with the unit, the position and
 * colour readouts, the image type, the refresh switch, the information
 * button and the free image memory; it carries the progress meter and the
 * program's one-line messages and menu hints. */
#pragma once

#include <windows.h>

/* The colour readout of StatusShowColor. */
struct StatusColorReadout {
  short value;    /* gray level, palette index or black-and-white bit */
  BYTE color[4];  /* red, green, blue, unused; or cyan, magenta, yellow, black */
  short model;    /* 8 RGB, 9 HSB, 10 HLS, 11 CMYK */
  short imageType; /* DocType */
  short y, x;     /* image coordinates */
};

/* Builds the bar's state with a device context of the screen; 1 or 0. */
short StatusCreate(HDC dc);
void StatusDestroy(void);
/* The bar's height, for the frame's layout. */
extern int StatusBarHeight;
LRESULT CALLBACK WNDPROCSTATUS(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* A string id (MAKEINTRESOURCE) or a text; 0 and 1001 are the idle text. */
void StatusShowText(LPCSTR message);
/* The position readout; mode -2 to 5. */
void StatusShowRect(int a, int b, LPARAM c, int d, short mode);
void StatusShowColor(const StatusColorReadout *readout);
void StatusSetResolution(HWND view, WORD unused);
/* After every command: the memory figure, the Practice Pad's buttons. */
void StatusRefresh(void);
/* View > Status Bar. */
void WndToggleStatusBar(void);
/* Image > Channel and the bar's channel menu (5141 to 5149). */
void CmdSelectChannel(HWND view, WORD id);
/* Called when a meter or popup begins (0) and ends (1); does nothing. */
void StatusHookBusy(short flag);

/* Inside the status bar and the progress meter: the one state record of
 * the bar, with the meter's part, and what its files share. */
#define STATUS_LAYOUT_PROGRESS 1
#define STATUS_LAYOUT_MESSAGE 2
#define STATUS_LAYOUT_IDLE 3
#define STATUS_IDLE_CELLS 6
#define STATUS_IDLE_TEXT 1001 /* "Free: ", the idle message */
#define STATUS_IDS_ESCHINT 1020
#define STATUS_IDS_PERCENT 332
#define STATUS_COORD_CHARS 60
#define STATUS_COLOR_CHARS 60
#define STATUS_MESSAGE_CHARS 200
#define STATUS_SAVED_CHARS 150
#define STATUS_POS_FORMATS 12   /* 1220 to 1229, 1260, 1261 */
#define STATUS_COLOR_FORMATS 8  /* 1072 to 1077, 1084, 1085 */

struct StatusProgressRec {
  short nesting;        /* ProgressBegin calls not yet ended */
  LONG position, total;
  short barEdge;        /* right end of the inverted bar, in bar pixels */
  short lastPercent;
  short escAllowed, cancelled;
  short textSaved;      /* the message before the meter is saved already */
  char savedText[STATUS_SAVED_CHARS + 1];
  short savedLayout;
  short escHint;        /* the message gets ", press Esc to abort." */
  HDC dc;               /* of the bar, from the outermost begin to its end */
  HFONT oldFont;        /* the font the status font displaced in dc */
  HWND oldCapture;      /* the window that had the capture before */
};

struct StatusStateRec {
  short width, height;  /* of the bar, in pixels */
  short textX, textY;   /* text origin inside a cell */
  HFONT font;
  COLORREF face;        /* light gray, the text background */
  short aveWidth;       /* the font's average character width */
  short fontHeight;
  short progressActive;
  short messageId;      /* string id, STATUS_IDLE_TEXT, or 0 for a text */
  char percentText[6];
  char coordText[STATUS_COORD_CHARS + 1];
  char colorText[STATUS_COLOR_CHARS + 1];
  char messageText[STATUS_MESSAGE_CHARS + 1];
  StatusProgressRec progress;
  short coordExtent, percentExtent, messageExtent, colorExtent; /* drawn right ends */
  short layout, cells;
  short cellRight[STATUS_IDLE_CELLS]; /* right edges of the idle cells */
  short cellWidth[STATUS_IDLE_CELLS]; /* in average character widths */
  short percentWidth;   /* the progress layout's percentage cell */
  short colorOffset;    /* where the colour text starts in the position cell */
  HGLOBAL formatBlock;  /* the readout formats, locked for the bar's life */
  LPCSTR posFormat[STATUS_POS_FORMATS];
  LPCSTR colorFormat[STATUS_COLOR_FORMATS];
  HBITMAP button;       /* bitmap 250 */
  short buttonWidth, buttonHeight;
  float resolution;     /* of the readouts, pixels per inch */
  short memoryState;    /* 0 short, 1 ample, 2 tight */
  short drawnMemoryState;
  DWORD drawnFree;      /* the free figure last drawn */
  HMENU menu;           /* menu 12 */
  HMENU tracked;        /* the submenu about to be tracked */
  short popupX;         /* where it opens, in bar coordinates */
  short menuItem;       /* last item selected while tracking */
  short popupPending;
  POINT down;           /* the button-down position */
};
extern StatusStateRec *StatusState;

/* Switches layout 1, 2 or 3, invalidating what changes. */
void StatusSetLayout(short layout);
/* Draws text into the bar at x, erasing the tail of what was drawn up to
 * *extent before; *extent becomes the new right end. */
void StatusDrawText(HDC dc, int x, LPCSTR text, short *extent);
/* The cell's left and right ends in the current layout. */
void StatusCellSpan(short cell, int *left, int *right);
/* Paints one idle cell at once: 0 unit, 1 position, 2 type, 3 refresh,
 * 4 button, 5 memory (forced, or only when its figure changed). */
void StatusPaintCell(short cell, BOOL force);
/* The active image view and its DocType, 0 without one. */
HWND StatusActiveView(short *type);
/* WM_PAINT: every cell of the layout raised, its content, the top line. */
void StatusPaint(HDC dc);
