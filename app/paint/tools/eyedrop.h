/* The eyedropper: the pixel readers that the tool, the brush tools'
 * pointer read-out and the colour pickers share, storing a picked colour
 * into the foreground, background or custom colour, the status read-out,
 * the averages of area samples, F5 and F6, and the tool's slot handler. */
#pragma once

#include <windows.h>

#define EYEDROP_TARGET_FG 0
#define EYEDROP_TARGET_BG 1
#define EYEDROP_TARGET_CUSTOM 2
#define EYEDROP_TARGET_SPECIAL 10
#define EYEDROP_ERR_ROW (-52)

/* A colour picked by the colour palette or a colour picker through the
 * eyedropper: while borrowed, every click is a point sample into the
 * borrowed target. */
extern BOOL EyedropBorrowed;
extern short EyedropBorrowTarget;
/* The channel of the view last read (-1 composite). */
extern short EyedropChannel;
/* The special colour slot (target 10). */
extern DWORD EyedropSpecialColor;

/* One pixel of an image buffer of a DocType: its colour (packed RGB) and
 * value (gray, channel byte or palette index); channel -1 the composite.
 * Points beyond the image are limited to its edges. 1, or the row error. */
short EyedropReadImagePixel(short image, short x, short y, HPALETTE palette, short type, short channel,
                            DWORD *color, short *value);
/* The pixel of a view's document at an image point; 1, -52 when the row
 * cannot be read, 0 when the window is not a view. Remembers the
 * view's channel. CMYK composite pixels come as their four stored bytes
 * complemented, packed cyan first. */
short EyedropReadViewPixel(HWND view, short x, short y, short *value, DWORD *color);
/* Stores a colour into target 0 foreground, 1 background, 2 the current
 * custom colour, 10 the special slot. */
void EyedropSetColor(short target, DWORD color);
/* Reads the view's pixel and stores it (CMYK composites through the
 * colour pair cache); the read's result. */
short EyedropPickPoint(HWND view, short x, short y, short target, DWORD *color, short *value);
/* F5 (0) and F6 (1): the pixel under the cursor when it lies on the
 * active view's paint window. */
LRESULT EyedropPickAtCursor(short target);
/* The status bar's colour cell; stored says CMYK bytes are as stored. */
void EyedropShowColorStatus(short x, short y, short type, DWORD color, short value, BOOL stored);
/* Averages over a rectangle (corners inclusive) or over the non-zero
 * bytes of a mask laid on the rectangle's top-left; 1, 0 for a mask that
 * selects nothing, or an error. Sums are 64-bit. */
short EyedropAverageRect(HWND view, POINT a, POINT b, short target);
short EyedropAverageMasked(HWND view, short mask, POINT a, POINT b, short target);
/* The slot handler of the eyedropper. */
short CALLBACK EyedropToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);

/* A pixel sampled for the colour pickers: 9 bytes, packed. The type is
 * the pixel's DocType (11 also for a CMYK sample given as RGB), value the
 * palette index, gray or channel byte, color red, green, blue and 0, or
 * for a CMYK sample kept as CMYK its four bytes in stored form. */
#pragma pack(push, 1)
struct ColorSample {
  WORD type;
  BYTE low;
  WORD value;
  BYTE color[4];
};
#pragma pack(pop)
static_assert(sizeof(ColorSample) == 9);
/* Set by the colour picker: the channel it samples (-1 the composite)
 * and whether it works in CMYK. */
extern short EyedropPickerChannel;
extern BOOL EyedropPickerCmyk;
/* One pixel for the colour pickers (beyond the image: its last column
 * and row), filled into the sample when one is given and shown in the
 * status bar; 1, or 0 for a negative coordinate or a missing buffer or
 * window. */
short EyedropSampleImagePixel(short image, short type, HPALETTE palette, short x, short y, ColorSample FAR *out);
short EyedropSampleViewPixel(HWND view, short type, short x, short y, ColorSample FAR *out);
