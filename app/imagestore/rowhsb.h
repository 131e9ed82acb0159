/* RGB to HSB and back, and the masked colour blends of the painting tools.
 * RGB pixels are 3 bytes red, green, blue; CMYK pixels 4 bytes. */
#pragma once

#include <windows.h>

#define HSB_GRAY_HUE 0x7FFF

/* Hue 0..359 in degrees, or HSB_GRAY_HUE for a gray; saturation and
 * brightness 0..255. */
typedef struct tagHSBPIXEL {
  short hue;
  short sat;
  short bri;
} HSBPIXEL;

/* A row handed to the masked blends. The three row pointers advance while
 * a row is processed. The paint engine puts this record first in a record
 * of its own. */
typedef struct tagROWMASKARGS {
  LPBYTE dst;          /* destination pixels */
  const BYTE *mask;    /* 8-bit coverage: 0 untouched, 255 full */
  const BYTE *src;     /* source colour pixels, for the add and subtract blends */
  WORD caller[3];      /* the caller's own, not touched */
  HSBPIXEL dstHsb;     /* scratch: the destination pixel */
  HSBPIXEL srcHsb;     /* source colour, set before an HSB blend */
  WORD spare;          /* not touched */
  BYTE result[3];      /* scratch: the blended pixel */
} ROWMASKARGS;

/* HSB blend modes. */
#define HSB_MODE_HUE 0
#define HSB_MODE_HUESAT 1
#define HSB_MODE_BRIGHTNESS 2

void RowPixelRgbToHsbFast(HSBPIXEL *dst, const BYTE FAR *rgb); /* hue may come out as 360 */
void RowPixelToHsb(HSBPIXEL *dst, const BYTE FAR *rgb);
void RowPixelFromHsb(LPBYTE rgb, const HSBPIXEL *src);

void RowRgbToHsb(HSBPIXEL *dst, const BYTE FAR *src, WORD count);
void RowHsbToRgb(LPBYTE dst, const HSBPIXEL *src, WORD count);
/* One pixel; a gray's hue is stored as 0. */
void RowPixelRgbToHsb(HSBPIXEL *dst, const BYTE FAR *rgb);
void RowPixelHsbToRgb(LPBYTE rgb, const HSBPIXEL *src);
/* Adds hueOffset to defined hues (no wrapping) and satOffset to the
 * saturation, limited to 0..255. */
void RowRgbToHsbOffset(HSBPIXEL *dst, const BYTE FAR *src, WORD count, short hueOffset, short satOffset);
/* Pixel b gets a's hue (mode 3), hue and saturation (mode 4) or
 * brightness (any other mode); scratch receives b's HSB. */
void RowPixelMixHsb(LPBYTE b, const BYTE FAR *a, HSBPIXEL *scratch, short mode);
/* The colour takes b's hue (mode 3), hue and saturation (mode 4) or
 * brightness (any other mode) and its RGB is written into b. */
void RowPixelMixHsbColor(LPBYTE b, HSBPIXEL *color, HSBPIXEL *scratch, short mode);

/* Masked blends over count pixels (count at least 1). With s' the source
 * byte scaled by the mask (s x m / 255, s itself at m = 255): */
void RowSubColorMasked(ROWMASKARGS *a, WORD count);     /* d - s', at least 0 */
void RowAddColorMasked(ROWMASKARGS *a, WORD count);     /* d + s', at most 255 */
void RowSubColorMaskedCmyk(ROWMASKARGS *a, WORD count); /* d + m - s', 0..255 */
void RowAddColorMaskedCmyk(ROWMASKARGS *a, WORD count); /* d + s' - m, at least 0 */
/* a->srcHsb's hue, hue and saturation, or brightness put into each pixel
 * and mixed with it by m / 255. */
void RowBlendHsbMasked(ROWMASKARGS *a, WORD count, short mode);
/* The same on the pixels of row in place of a->dst, which stays. */
void RowBlendHsbMaskedSrc(ROWMASKARGS *a, WORD count, short mode, LPBYTE row);
