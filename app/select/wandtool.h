/* The magic wand tool: its mouse handler, the run that installs a region
 * as the selection, the program-wide state that tells whether the last
 * result can still be updated with changed settings, Update itself, the
 * settings' INI lists, and the range dialogs of its ribbon page.
 *
 * Results are 16-bit: 1 on success, SEL_ERR_NOSEL (-61) when an
 * intersection came out empty, another negative code on failure. */
#pragma once

#include <windows.h>

struct WandOptionsRec;

/* The last result is the document's selection and can be updated; Update
 * is re-running the wand (the engine then reuses the sample). */
extern BOOL WandHasResult;
extern BOOL WandRerunning;

/* What the last run came from. */
typedef struct tagWANDLASTRUN {
  BOOL changed;     /* a setting changed since the run */
  BOOL undone;      /* the run's undo step was undone */
  short doc;        /* -1 after release */
  short mode;
  short imageClass, channel, type;
} WANDLASTRUN;
extern WANDLASTRUN WandLastRun;

/* The result-exists flag; exists 0 also clears the changed flag; release
 * frees the tables, forgets the document and, with undo off, the kept
 * selection. Update's button follows on the wand's page. */
void WandSetLastSelection(BOOL exists, BOOL release);
/* WandSetLastSelection(FALSE, TRUE). */
void WandForgetLastSelection(void);
/* A setting of the page changed: Update becomes usable while a result
 * exists. */
void WandNoteSettingChanged(void);

/* The active document's selection into SavedSelection with undo off (a
 * duplicate of its mask); 1, or 0 with the error shown. */
short WandSaveSelection(void);
/* The selection kept by WandSaveSelection (or the undo snapshot) back
 * into the document, its current mask freed; 1, or 0 with the error shown
 * when the kept mask cannot be copied. */
short WandRestoreSelection(void);

/* The region of the sample (x, y, or the tracked area by area mode) as
 * the active view's selection, combined by mode. */
short WandApply(HWND paint, short mode, short y, short areaMode, short x);
/* The area mask of a polygon or lasso sample while WandApply runs, -1
 * none; the engine reads it. */
extern short WandAreaMask;

/* Update: the last run again with the current settings in place of its
 * result; 1 when it ran, 0 when it could not. */
short WandRunUpdate(HWND page);

/* The tool-slot handler of the magic wand. */
short CALLBACK WandToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);

/* WandSettings from and into the four saved lists (A area and gray, B
 * RGB, C HSB, D CMYK); a value outside its range takes its default. */
void WandSettingsFromLists(const WandOptionsRec *lists);
void WandSettingsToLists(WandOptionsRec *lists);

/* The wand's page while it is open (the ribbon window once the ribbon
 * shows it), 0 otherwise; its Update button. */
extern HWND WandPageWindow;
#define WAND_PAGE_UPDATE 101

/* The range dialogs 761 RGB, 762 HSB, 763 CMYK, 764 Gray. */
#define WAND_DLG_RGBRANGE 761
#define WAND_DLG_HSBRANGE 762
#define WAND_DLG_CMYKRANGE 763
#define WAND_DLG_GRAYRANGE 764
BOOL CALLBACK WandRgbRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK WandHsbRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK WandCmykRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK WandGrayRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Field id of dialog holds an integer within minimum..maximum: stored in
 * value. Otherwise, with report, message 2003 or 2004 is shown and the
 * field focused with its text selected. */
BOOL WandCheckField(HWND dialog, int id, short minimum, short maximum, BOOL report, short *value);
/* A range text: gray "-%d,+%d", else "%c:-%d,+%d" with the component
 * letter; component 0.. of the class's range list. */
void WandRangeText(short imageClass, short component, LPSTR text, int size);
/* The wand page's image class: the active view's (gray for one channel
 * of RGB or CMYK), RGB without a view. */
short WandPageClass(void);
