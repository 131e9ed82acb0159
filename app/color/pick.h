/* The colour choosers: the one dispatcher every swatch, well and dialog
 * calls, the palette picker for gray, indexed and black-and-white images
 * (dialog 520) and the true-colour picker for RGB and CMYK images (dialog
 * 113 with its variations, dialog 114), and Pick a Color (dialog 499),
 * through which other dialogs take a colour from the image.
 *
 *   pickrun.cpp       PickRunChooser, PickChooseColor, the Windows colour
 *                     dialog, PickToImageForm, the picker settings
 *   pickpal.cpp       the palette picker, dialog 520
 *   picktruemake.cpp  the strip, field and variation pixels, the markers
 *   picktrue.cpp      dialog 113: opening, commands, closing
 *   picktrueset.cpp   the working colour, the edits and their timer
 *   picktruewnd.cpp   the ZW_CP windows and their images, PickFreeFieldImages
 *   pickvar.cpp       the variations, dialog 114
 *   pickcolor.cpp     Pick a Color, dialog 499, over the clipboard's preview
 *
 * Colours are packed RGB (red in bits 0-7). */
#pragma once

#include "rowhsb.h"

#include <windows.h>

/* The chooser's outcome, valid from the start of PickRunChooser until
 * the next call. Image forms are the colour in the pixel form of the type
 * (PickToImageForm). */
struct PickStateRec {
  HWND owner;
  short imageType;
  HPALETTE palette;
  BYTE fgForm[4], bgForm[4];
  short which;           /* 1 the foreground is edited first, 2 the background */
  short edited;          /* 0 foreground, 1 background: the well being edited */
  short single;          /* one colour only: the background wells hidden */
  short result;          /* 0 cancelled or nothing done, else which */
  BYTE chosenFgForm[4], chosenBgForm[4];
  DWORD chosenFg, chosenBg;
};
extern PickStateRec PickState;

/* [UI] CP0 to CP3: the true-colour picker's component radio (201 to 206),
 * cell mode, cell size (361 eight, 362 sixteen, 363 thirty-two steps)
 * and whether it shows CMYK values. */
struct PickSettingsRec {
  short radio;
  short cellMode;
  short cellSize;
  short cmyk;
};
extern PickSettingsRec PickSettings;

#define PICK_DLG_TRUE 113
#define PICK_DLG_VARIATIONS 114
#define PICK_DLG_PALETTE 520
#define PICK_DLG_SOURCE 499

#define PICK_RADIO_R 201
#define PICK_RADIO_G 202
#define PICK_RADIO_B 203
#define PICK_RADIO_H 204
#define PICK_RADIO_S 205
#define PICK_RADIO_V 206
#define PICK_CELL_8 361
#define PICK_CELL_16 362
#define PICK_CELL_32 363

/* Runs the chooser for the colour which (1 foreground, 2 background);
 * the outcome in PickState. which after an own dialog ended with OK,
 * otherwise 1. */
short PickRunChooser(HWND owner, short imageType, HPALETTE palette, DWORD fg, DWORD bg, short which,
                     short single);
/* One colour for the active image; 1 with the colour, 0 when nothing was
 * chosen. */
short PickChooseColor(DWORD initial, DWORD FAR *out);
/* The Windows colour dialog; 1 with the colour, 0 on cancel. */
short PickWindowsDialog(HWND owner, DWORD color, DWORD FAR *out);
/* The colour in the image form of the type: R, G, B (1), the gray (2),
 * the nearest palette index (3, 5), 0 for black else 1 (4); other types
 * write nothing. */
void PickToImageForm(LPBYTE out, DWORD color, short type, HPALETTE palette);
/* The hooks of further choosers: none is offered. */
short PickListExternal(HWND combo);
short PickExternalChooser(short index, short type, DWORD color, DWORD FAR *out);
short CALLBACK CALLBACKPROC(short, short, short, short, short, short);

void PickLoadSettings(void);
void PickSaveSettings(void);
/* Closes the true-colour picker's strip and field documents; the next
 * picker builds them again. */
void PickFreeFieldImages(void);

/* Pick a Color (dialog 499) over the document: 1 with the picked colour
 * (red, green, blue, 0; for an indexed image the nearest palette entry),
 * 0 on Cancel or when the preview classes cannot be registered. The
 * caller may set PickSourceKind around the call: 0 the document, 1 its
 * floating selection on the background colour, 2 its image alone. */
short PickColorFromSource(short doc, DWORD FAR *color);
extern short PickSourceKind;
/* The preview's mouse while Pick a Color runs: samples, picks into the
 * selected well or zooms by the dialog's mode. 1 for mouse moves, button
 * down and button up, else 0. */
short PickPreviewMouse(HWND canvas, UINT message, LPARAM lParam);

/* The item's window rectangle in the dialog's client coordinates (empty
 * for a missing item). */
void PickItemRect(HWND dialog, int item, RECT FAR *rect);
BOOL CALLBACK PickPaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- The true-colour picker ---------------------------------------- */

/* The working colour: H 0..359 (a gray's hue kept as 0), S and B 0..255;
 * C, M, Y, K as ink amounts (255 full ink), as the colour cache gives
 * them uncomplemented. */
struct PickColorRec {
  BYTE rgb[3];
  HSBPIXEL hsb;
  BYTE cmyk[4];
};

/* Cell size n in pixels for a CP2 value. */
short PickCellPixels(short cellSize);
/* One strip row of 256 RGB pixels for the radio. */
void PickMakeStripRow(LPBYTE row, short radio);
/* Field row y (0 the top) of 256 RGB pixels for the radio and the working
 * colour; n 0 in continuous mode, else the cell size. */
void PickMakeFieldRow(LPBYTE row, short y, short radio, const PickColorRec *c, short n);
/* The strip value (0..255) and the field point of the colour; in cell
 * mode (n > 0) the point snapped down to multiples of n. */
short PickStripValue(short radio, const PickColorRec *c);
POINT PickFieldPoint(short radio, const PickColorRec *c, short n);
/* The field pixel that a click at the image point picks: in cell mode a
 * white column moves one pixel right, a white row one pixel down. */
POINT PickFieldPickPoint(POINT at, short n);
/* The variation cell (row i, column j, 0..8) at step s, as RGB. */
void PickVariationColor(short radio, const PickColorRec *c, short i, short j, short s, LPBYTE rgb);
/* The 152 x 152 variation image, rows of 152 RGB pixels. */
void PickMakeVariationRow(LPBYTE row, short y, short radio, const PickColorRec *c, short s);

/* Sets one component (control 201 to 206, or 327 to 330 with an ink
 * amount; value 0..255) of the working colour and its other forms. */
void PickSetComponent(PickColorRec *c, short control, short value, BOOL cmykShown);
/* The working colour from a packed colour. */
void PickLoadColor(PickColorRec *c, DWORD color, BOOL cmykShown);

/* While dialog 113 is open: the component its radio selects kept from
 * the picker (ColorRgbToHsbPicker). */
void PickAdjustHsb(HSBPIXEL *hsb);

BOOL CALLBACK PickTrueDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PickVariationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WNDPROCCOLORPICKER(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
