/* The Tool Ribbon: the strip above the MDI client that shows the current
 * tool's option page. One modeless dialog is built from the slot's page
 * template; the frame procedure DLGPROCPANEL handles what every page
 * shares (the section frames, the two icon squares and their popups,
 * hints, help, "&Save Options", the cursor choice, the View commands) and
 * passes the rest to the page's own procedure. The shared field checks,
 * list filling and control line-up of the pages live here too. */
#pragma once

#include <windows.h>

/* Controls every page template has. */
#define RIBBON_SECTIONS_ID 40961  /* its text: the count; then one static a section */
#define RIBBON_HELP_BUTTON 40977
#define RIBBON_SAVE_OPTIONS 40978
#define RIBBON_RIGHT_BUTTON 40980
#define RIBBON_MAX_SECTIONS 8
/* Commands of the page popups the ribbon handles itself. */
#define RIBBON_CMD_TOOLICON 558
#define RIBBON_CMD_CROSSHAIR 560
#define RIBBON_CMD_FLOAT 573
#define RIBBON_MENU 11
/* The status-bar hint of the ribbon. */
#define RIBBON_IDS_HINT 1232
/* A press on a square opens its popup once the mouse went farther. */
#define RIBBON_DRAG_SLOP 8
/* Command ids of the View menu, posted on to the frame. */
#define RIBBON_VIEW_FIRST 24592
#define RIBBON_VIEW_LAST 24729
/* A page asks its owner to draw the brush preview. */
#define RIBBON_DRAWPREVIEW (WM_USER + 256)

typedef BOOL(CALLBACK *RIBBONPAGEPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The process-wide ribbon state. */
struct RibbonStateRec {
  HWND window;            /* the ribbon, 0 while hidden */
  HWND building;          /* the window being made during a page switch */
  BOOL switching;
  RIBBONPAGEPROC page;    /* the current page procedure */
  RIBBONPAGEPROC newPage; /* the page procedure of the ribbon being built */
  HMENU menu;             /* MENU 11 */
  HMENU defaultPopup;     /* its popup 0: "&Save Options" only */
  HBITMAP toolIcons, rightIcon, extraIcon;
  BOOL ownToolIcons;      /* the strip was loaded here, not the palette's */
  int width, height;      /* SM_CXFULLSCREEN and the last section's height */
  BOOL largeIcons;
  BOOL squaresMade;       /* the squares are laid out once a run */
  RECT squares[2];
  int buttonHeight, buttonY;
  short sectionCount;
  RECT sections[RIBBON_MAX_SECTIONS];
  /* popup tracking */
  BOOL tracking, trackLeft;
  short pressed;          /* the square held down, -1 none */
  HMENU trackMenu;
  POINT pressAt;          /* screen */
  WORD menuItem, shownItem;
  BOOL entryPending;      /* a field entry started and is not ended */
};
extern RibbonStateRec RibbonState;

/* Start-up: the ribbon made from the current slot's page; with show 0 it
 * is destroyed again at once (its geometry stays). 1, or 0 after
 * RibbonDestroy. */
short RibbonCreate(HWND frame, BOOL show);
/* Shows the ribbon made shown by RibbonCreate and lays out the frame. */
void RibbonShow(void);
void RibbonDestroy(void);
/* View > Tool Ribbon, F3, the palette's menu. */
void RibbonToggle(void);
/* The current tool's page replaces the shown one; 1. */
short RibbonSwitchPage(void);
/* The ribbon's height while shown, else 0. */
int RibbonShownHeight(void);
/* The selection, the active image or the menus changed. */
void RibbonRefreshPage(void);
/* 3-D panel frame: mode non-zero raised, 0 sunken, -1 gray edges. */
void RibbonDraw3DFrame(HDC dc, const RECT *rect, short mode);
BOOL CALLBACK DLGPROCPANEL(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The page table: a page template id, the template the ribbon loads and
 * the page procedure. Pages not built yet load the empty frame page. */
struct RibbonPageEntry {
  WORD page, tmpl;
  RIBBONPAGEPROC proc;
};
/* The entry of a page id (the empty page's for an unknown id). */
const RibbonPageEntry *RibbonPageOf(WORD page);
/* The empty frame page: section statics and the two buttons; Enter (1)
 * answers 1. */
BOOL CALLBACK RibbonEmptyPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
#define RIBBON_EMPTY_PAGE 489

/* Shared page state. */
extern HWND RibbonPageWindow;
extern BOOL RibbonFillGuard, RibbonEchoGuard, RibbonModeGuard;

/* Field checks. */
#define RIBBON_IDS_NOTNUMBER 2003
#define RIBBON_IDS_RANGEINT 2004
#define RIBBON_IDS_RANGEFLOAT 2011
#define RIBBON_FIELD_CHARS 14
void RibbonCheckSpinField(HWND dialog, int edit, int slider, short min, short max, short def, short *out,
                          BOOL reset, BOOL report);
short RibbonCheckIntField(HWND dialog, int edit, long min, long max, BOOL isSigned, BOOL report, short *out);
short RibbonCheckFieldBeforeStroke(HWND dialog, int edit, short min, short max);
/* A brush tool's fields at button-down, once after each tool change or
 * edit in the ribbon (none while the ribbon is hidden); FALSE refuses the
 * stroke after the message. */
struct RibbonFieldRange {
  int edit;
  short min, max;
};
BOOL RibbonStrokeFieldsValid(const RibbonFieldRange *fields, short count);
short RibbonGetFloatField(HWND dialog, int edit, float resolution, float *out);
short RibbonCheckFloatField(HWND dialog, int edit, BOOL report, float resolution, float *pixels, float min,
                            float max, short unit);
void RibbonSetSizeFields(HWND dialog, int widthEdit, int heightEdit, float width, float height);
void RibbonUpdateUnitFields(HWND dialog, short unit, float width, float height, int label);
void RibbonSetSliderField(HWND dialog, int edit, int slider, short min, short max, short value, int spin);
/* The printed bounds of message 2011, rounded inward to two decimals. */
float RibbonRoundLow(float low);
float RibbonRoundHigh(float high);

/* Lists and layout. */
#define RIBBON_LIST_MAX 8
#define RIBBON_NO_SKIP 16
short RibbonFillListFromStrings(HWND dialog, int list, const WORD *ids, short count, short selection,
                                short skip);
/* The string ids of a list kind (0, 2, 3, 9, 10, 11); their count. */
short RibbonListStringIds(short kind, WORD *ids);
void RibbonLineUpControls(HWND dialog, int anchor, int item, short count, short gap, BOOL repaint);
