/* The colour core of LUMIVEX: the colour models (HSB, HLS and the percent
 * memo of the colour fields). Packed RGB colours are 32-bit values with
 * red in bits 0-7, green in 8-15 and blue in 16-23; RGB colours in memory
 * are three bytes red, green, blue. */
#pragma once

#include <windows.h>

#include "rowhsb.h"

/* The hue of a gray: HSB_GRAY_HUE (0x7FFF) in both models. */
typedef struct tagHLSPIXEL {
  short hue;
  short light;
  short sat;
} HLSPIXEL;

/* Percent memo channels. */
enum {
  COLOR_PCT_CYAN = 0,
  COLOR_PCT_MAGENTA = 1,
  COLOR_PCT_YELLOW = 2,
  COLOR_PCT_BLACK = 3,
  COLOR_PCT_HSB_SAT = 4,
  COLOR_PCT_HSB_BRI = 5,
  COLOR_PCT_HLS_LIGHT = 6,
  COLOR_PCT_HLS_SAT = 7,
  COLOR_PCT_CHANNELS = 8
};

/* Brightness the largest component, saturation 0..255 rounded; the hue is
 * not clamped and reaches 360 (e.g. 255, 0, 1), which every consumer
 * reads as 0. */
void ColorRgbToHsb(HSBPIXEL *hsb, const BYTE FAR *rgb);
/* The same with the hue clamped to 0..359, then adjusted by the open
 * true-colour picker: the component its radio selects is the picker's. */
void ColorRgbToHsbPicker(const BYTE *rgb, HSBPIXEL *hsb);
/* Hue 0..360 (one step of 360 corrects one outside), saturation and
 * brightness 0..255; a gray hue or saturation 0 gives a gray. */
void ColorHsbToRgb(const HSBPIXEL *hsb, LPBYTE rgb);
/* Hue 0..359, lightness (max + min) / 2, saturation 0..255. */
void ColorRgbToHls(const BYTE *rgb, HLSPIXEL *hls);
void ColorHlsToRgb(const HLSPIXEL *hls, LPBYTE rgb);
/* Hue 0..359; with scale 100 saturation and brightness in percent. */
void ColorRgbToHsbScaled(const BYTE FAR *rgb, HSBPIXEL FAR *hsb, short scale);

/* A 0..255 value of a channel as a whole percentage, remembered so that
 * the percentage typed back unchanged gives the same value; 0 for a
 * channel or value out of range. */
short ColorByteToPercent(short channel, short value);
short ColorPercentToByte(short channel, short percent);

/* The current colours. */
#define COLOR_CUSTOM_COUNT 8
#define COLOR_WELL_SLOTS 16
#define COLOR_SAVED_FG 0x01
#define COLOR_SAVED_BG 0x10

/* Change kinds read by the parents of notified wells. */
#define COLOR_CHANGE_WELL 0
#define COLOR_CHANGE_FG 1
#define COLOR_CHANGE_BG 2
#define COLOR_CHANGE_CUSTOM 3

struct ColorStateRec {
  DWORD fg;                 /* packed RGB */
  BYTE fgGray, fgIndex;     /* gray, nearest index of the current palette */
  BYTE fgCmyk[4];           /* as a CMYK image stores it */
  DWORD bg;
  BYTE bgGray, bgIndex;
  BYTE bgCmyk[4];
  short mode;               /* the DocType the derived forms are for */
  DWORD custom[COLOR_CUSTOM_COUNT];
  short pushSuppressed;     /* replaced colours are not pushed into custom */
  DWORD savedFg, savedBg;   /* replaced by the black and white icons */
  BYTE savedFlags;          /* COLOR_SAVED_FG, COLOR_SAVED_BG */
  short changeKind;         /* COLOR_CHANGE_* */
  HWND wells[COLOR_WELL_SLOTS];
};
extern ColorStateRec ColorState;

/* The colours as read from the private INI file; the custom colours as
 * at start. Called once the [UI] settings are read. */
void ColorStateInit(void);

/* Operations of ColorAccessFgBg. */
enum {
  COLOR_SET_FG_RGB = 1, COLOR_SET_FG = 2, COLOR_GET_FG_BYTES = 3, COLOR_GET_FG = 4,
  COLOR_SET_CUSTOM = 10, COLOR_GET_CUSTOM = 11,
  COLOR_SET_BG_RGB = 20, COLOR_SET_BG = 21, COLOR_GET_BG_BYTES = 22, COLOR_GET_BG = 23,
  COLOR_SET_FG_GRAY = 30, COLOR_GET_FG_GRAY = 31, COLOR_SET_BG_GRAY = 32, COLOR_GET_BG_GRAY = 33,
  COLOR_SET_FG_ENTRY = 40, COLOR_GET_FG_INDEX = 41, COLOR_SET_BG_ENTRY = 42, COLOR_GET_BG_INDEX = 43,
  COLOR_SET_FG_CMYK = 50, COLOR_GET_FG_CMYK = 51, COLOR_SET_BG_CMYK = 52, COLOR_GET_BG_CMYK = 53,
  COLOR_GET_FG_BW = 54, COLOR_GET_BG_BW = 55
};
/* Reads or writes the current colours; a, b and c are 16-bit values or
 * pointers to a byte or a word (0 none), p a 32-bit value or a pointer,
 * as the operation says. 1. */
short ColorAccessFgBg(short operation, LPARAM a, LPARAM b, LPARAM c, LPARAM p);
/* The packed forms: the sets (2, 21) take the colour at rgb, every other
 * operation gets p = rgb. */
inline short ColorAccessFgBg(short operation, DWORD FAR *rgb) {
  if (operation == COLOR_SET_FG || operation == COLOR_SET_BG)
    return ColorAccessFgBg(operation, 0, 0, 0, (LPARAM)*rgb);
  return ColorAccessFgBg(operation, 0, 0, 0, (LPARAM)rgb);
}
/* The colour in the pixel form of the type: 3 RGB bytes (1), the gray (2),
 * 0 or 255 (4), 4 CMYK bytes (11), else the nearest palette index as a
 * 16-bit word. 1. */
short ColorGetForImageType(BOOL foreground, short type, HPALETTE palette, LPBYTE place);
/* Makes the type the colour mode, recomputes the derived forms and
 * repaints the swatches and every registered well. 1. */
short ColorSetImageType(short type, HPALETTE palette);
/* The derived forms of both colours for the type and palette (CMYK forms
 * for type 11), the colour mode kept. */
void ColorRecomputeForms(short type, HPALETTE palette);
/* Stores kind and sends WM_COMMAND (well id, 0) to every registered
 * well's parent. */
void ColorNotifyControls(short kind);
/* Unless suppressed or already there, the colour becomes the last of the
 * custom colours and the first is dropped. */
void ColorPushRecent(DWORD color);
/* Gray (299 R + 587 G + 114 B) / 1000 truncated, and the nearest index
 * when palette and index are given; 0 for a null colour, else 1. */
short ColorRgbToGray(const BYTE FAR *rgb, BYTE FAR *gray, HPALETTE palette, BYTE FAR *index);
BYTE ColorGrayOf(DWORD color);
/* One colour to the four CMYK pixel bytes and back. */
void ColorRgbToCmykBytes(LPBYTE cmyk, const BYTE FAR *rgb);
void ColorCmykToRgbBytes(const BYTE FAR *cmyk, LPBYTE rgb);
/* The colour as the view shows it. 1. */
short ColorToViewDisplay(HWND view, const BYTE FAR *rgb, LPBYTE out);

/* Pixels of one colour: which 1 foreground, 2 background, else the colour
 * record (gray first for type 2, else R, G, B). */
short ColorFillPixelRows(short which, short width, short height, short align, short type, HPALETTE palette,
                         LPBYTE out, const BYTE FAR *color);
short ColorFillImage(short which, short image, short type, HPALETTE palette, const BYTE FAR *color);
/* A new buffer of the type's depth filled with the colour; its id (or the
 * fill's error) in *image. 0 for a null image out. */
short ColorCreateFilledImage(short which, short width, short height, short unused, short type, HPALETTE palette,
                             short FAR *image, WORD tiled, DWORD color);

/* Drawing. */
void ColorDrawSunkenEdge(HDC dc, const RECT *rect);
void ColorDrawSunkenFrame(const RECT *rect, HDC dc);
/* width x height pixels of one colour form through the image renderer. */
short ColorDrawSwatch(HDC dc, short x, short y, short width, short height, const BYTE FAR *form, short type,
                      HPALETTE palette);
/* The colour's form for a display type (RGB, gray, 0 or 255 by bit 7 of
 * the gray, the nearest index, CMYK); answers the type to draw it as. */
short ColorFormForDisplay(DWORD color, short display, HPALETTE palette, LPBYTE form);
/* The colour to the status bar's colour cell in the active image's form
 * and the palette window's colour model. */
void ColorShowHover(HWND window, DWORD color);
void ColorDrawWellCell(HWND window, HDC dc, const RECT *rect, DWORD color, BOOL frame);
void ColorDrawItemSwatch(HWND dialog, short item, DWORD color, BOOL frame);
/* The palette a well's indexed colours are drawn with. */
HPALETTE ColorWellPalette(HWND window);

/* The foreground and background window (class "ZW_FBColor"). */
LRESULT CALLBACK WNDPROCFBCOLOR(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ColorInvalidateFbWindow(void);
/* Hot rectangles of the window, 0..6, in the large or small layout. */
#define COLOR_FB_RECTS 7
const RECT *ColorFbRects(BOOL small);

/* The colour well (class "KVDBOneColor"). */
#define COLOR_WELL_CLASS "KVDBOneColor"
#define COLOR_WELL_MAX 8
#define COLOR_WELL_DISPLAY 0xFF00
short ColorRegisterWellClass(HINSTANCE instance);
void ColorUnregisterWellClass(HINSTANCE instance);
LRESULT CALLBACK WNDPROCDBONECOLOR(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
short ColorWellSet(HWND well, WORD style, DWORD color);
short ColorWellSetList(HWND well, short count, WORD style, const DWORD FAR *colors);
short ColorWellGet(HWND well, WORD FAR *style, DWORD FAR *color);
short ColorWellGetAll(HWND well, short FAR *count, WORD FAR *style, DWORD FAR *colors);
/* The cell under x of a well w wide: count x x / w, at most count - 1;
 * -1 when w is 0 or less. */
short ColorWellCellAt(short count, short x, short w);
