/* The Color Palette window: a modeless tool window from which the user
 * picks foreground, background and custom colours. It shows a palette
 * image that follows the active image's type (an RGB spectrum, a gray
 * ramp, a CMYK spectrum or a swatch grid of an indexed palette), a strip
 * of colours, sliders in the current colour model and, in two of its four
 * layouts, a mini colour bar. Beside it: the custom colour set with its
 * files and the one-level undo of the set and of the palette image. */
#pragma once

#include <windows.h>

#include "pal.h"

/* Targets of a pick. */
enum { PAL_TARGET_FG = 0, PAL_TARGET_BG = 1, PAL_TARGET_CUSTOM = 2 };

/* Colour models (also the menu ids). */
enum { PAL_MODEL_RGB = 451, PAL_MODEL_HSB = 452, PAL_MODEL_HLS = 453, PAL_MODEL_CMYK = 454 };

/* Items of the window's templates. */
#define PAL_ID_WELL 112
#define PAL_ID_TARGET 81
#define PAL_ID_PICK 31
#define PAL_ID_EDIT 32
#define PAL_ID_VIEW 111
#define PAL_ID_STRIP 124
#define PAL_ID_BLACK 113
#define PAL_ID_WHITE 114
#define PAL_ID_MINIAREA 125
#define PAL_ID_SLIDERAREA 126
#define PAL_ID_MINIBAR 119
#define PAL_ID_SLIDER 151 /* 151..154 */
#define PAL_ID_EDITS 71   /* 71..74 */
#define PAL_ID_SPIN 161   /* 161..164 */

/* Source modes (radios 31 and 32). */
enum { PAL_MODE_EDIT = 0, PAL_MODE_PICK = 1 };

/* Slots of the palette documents of classes 1, 2 and 11. */
#define PAL_DOC_SLOTS 3
#define PAL_SLIDERS 4
/* Mini-bar images: RGB spectrum, gray ramp, 256 grid, 16 grid, CMYK. */
#define PAL_MINI_IMAGES 5

/* The layout and colour model are ColorSettings' paletteLayout and
 * paletteModel ([UI] CPLayout, CPCModel); the target (PAL_TARGET_*) is
 * the eyedropper page's, RibbonEyedropOptions.target. */
struct PaletteWindowState {
  HWND window;                  /* the dialog, 0 while closed */
  HWND miniBar;                 /* window 119 in area 125, 0 none */
  HMENU menuBar;                /* menu 11 */
  HMENU menu;                   /* the window's menu: its first popup */
  int bottom;                   /* docked: the bottom line to reopen on, 0 none */
  short sourceMode = PAL_MODE_PICK; /* PAL_MODE_* shown */
  short userMode = PAL_MODE_PICK;   /* the mode the user chose last */
  short palClass;               /* PAL_CLASS_* of the active image */
  short docs[PAL_DOC_SLOTS];    /* palette documents of classes 1, 2, 11; 0 none */
  BOOL pathTried[PAL_DOC_SLOTS];/* the [UI] palette path was tried this run */
  short swatchDocs[2];          /* swatch documents of classes 3 and 5; 0 none */
  short miniImages[PAL_MINI_IMAGES]; /* buffer ids, 0 none */
  short sliderRows;             /* 1, 3 or 4 */
  WORD sliderValues[PAL_SLIDERS];
  WORD sliderMax[PAL_SLIDERS];
  BOOL writingEdits;            /* the program writes the slider edits */
  BOOL applyingSlider;          /* a slider change is being applied */
  HBITMAP menuBitmap;           /* bitmap 81 or 181 */
  RECT menuRect;
  BOOL menuPressed;
  POINT menuPress;              /* where the menu bitmap was pressed */
};
extern PaletteWindowState PalState;

/* The slot of a palette class in PalState.docs (0..2); -1 for another
 * class. */
short PalDocSlot(short palClass);

/* The window and its palette view, 0 while closed; the view is in pick
 * mode (the palette image cannot be painted on). */
extern HWND ColorPaletteWindow;
extern HWND ColorPaletteView;
extern BOOL PalOwnMode;

/* Opens the window in the current layout, or closes it. */
void PalToggleWindow(void);
BOOL PalWindowExists(void);
void PalDestroyWindow(void);
/* The window's commands (also the frame's 431 to 499); 1 when handled. */
LRESULT PalHandleCommand(WORD id, LPARAM lParam);
/* Repaints the view, wells 112 and 124, the mini bar and the sliders. */
void PalRefreshWindow(void);
/* Radio 32 only when the tool may edit an RGB, gray or CMYK image. */
void PalSyncSourceButtons(void);
/* Frees the swatch documents and mini-bar images; all also the palette
 * documents. */
void PalFreeResources(BOOL all);
BOOL CALLBACK DLGPROCCOLORPAL(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The palette images. */
short PalClassOfType(short type);
/* Fills the image with the default palette of the class. */
short PalGenerateImage(short palClass, short image);
/* The palette document of the active view's class (made on first use);
 * 1 with it in *doc, else 0 with an error or 0 in *doc. */
short PalMakePaletteImage(HWND view, short FAR *doc);
short PalMakePaletteSupply(HWND control, short FAR *doc, WNDPROC FAR *subclass);
short PalResetDefault(short palClass);
short PalPasteClipboard(void);

/* The mini bar (class "CPMiBar"). */
short PalRegisterMiniBar(HINSTANCE instance);
HWND PalCreateMiniBar(HWND dialog);
LRESULT CALLBACK WNDPROCMINIBAR(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* A click on the mini bar picked the colour (Shift held). */
void PalMiniBarPick(DWORD color, BOOL shift);
/* The mini-bar image of a class at the size, made when missing; 0 none. */
short PalMiniImage(short palClass);

/* The sliders. */
void PalSetupSliders(void);
void PalShowSliders(DWORD color);
/* Edit 71..74 changed: the value applied to the target; 1 when taken. */
short PalSliderEdited(WORD edit);
void PalPaintSliderStrip(WORD id, const PAINTSTRUCT FAR *paint);
/* Pixel i of the gray slider strip w pixels wide. */
short PalGrayStripValue(short i, short w);
/* A horizontal ramp from one colour to another (or the hue circle) over
 * n = right - left pixels; nothing for n = 0, -67 for a negative width,
 * -1 out of memory. */
short ColorDrawRamp(HDC dc, short bottom, short right, short left, short top, DWORD from, DWORD to, BOOL hue);

/* The menu: enabling before it opens; the Custom Color submenu. */
void PalUpdateMenu(void);
HMENU PalCustomMenu(void);

/* Shows the target's colour in well 112, the strip and the sliders; the
 * colour through out when it is not null. */
void PalShowCurrentColor(HWND window, DWORD FAR *out);

/* Sets the window's title: "Color Palette" and the view's zoom ratio. */
void PalUpdateTitle(void);
/* Adapts the window to the active image of the type (0 counts as 1).
 * 1, or 0 when the window is closed. */
short PalSetImageType(short type, WORD unused);
/* For the palette documents of the class (0 all: RGB, gray, CMYK in that
 * order) whose image is modified, asks whether to save. 0 when the user
 * cancelled, else 1. */
BOOL PalQuerySaveChanges(short palClass, short unused);
/* Makes the palette image undoable under the label (a command id). 1, or
 * the error (shown) when the copy cannot be made; 1 when undo is off. */
short PalUndoBegin(short label);

/* The custom colour set: 1 to 8 colours with a current entry, the
 * "Custom" target of the palette window and the eyedropper. */
#define PAL_CUSTOM_MAX 8
struct CustomColorSetRec {
  short count;
  short current;
  DWORD colors[PAL_CUSTOM_MAX];   /* packed RGB */
  short undoCount, undoCurrent;   /* the undo copy */
  DWORD undoColors[PAL_CUSTOM_MAX];
};
extern CustomColorSetRec CustomColorSet;

/* The set's commands 470 to 478 and the recent colour files 460 to 467;
 * 1 when the command was one of them. */
short PalCustomCommand(WORD command);
/* The current custom colour, and storing a colour into it. */
DWORD PalCustomCurrentColor(void);
void PalCustomSetCurrentColor(DWORD color);
/* Writes a custom colour file; 1, PAL_ERR_CREATE or PAL_ERR_SHORTWRITE
 * (shown). */
short PalSaveColorFile(LPCSTR name, const DWORD FAR *colors, short count);
/* Reads one; 1 with the colours, PAL_ERR_UNKNOWN not a custom colour
 * file, PAL_ERR_INVALID a bad count or no colour line (shown as message
 * 256), other file errors (shown). */
short PalReadColorFile(LPCSTR name, DWORD FAR *colors, short FAR *count);
/* Saves the set for undo under the label and makes it the undoable step. */
void PalSetUndoBegin(WORD label);
