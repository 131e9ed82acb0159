/* Drawing image rows into a device: one block of rows, one row per screen
 * line and one pixel per screen pixel, turned into what the screen of the
 * display class can show (disp.h), and the row converters that the view
 * band renderers share with it.
 *
 *   rowconv.cpp       the row converters and the dither phase they read
 *
 * Source rows: RGB red, green, blue; CMYK cyan, magenta, yellow, black;
 * gray and indexed one byte; black and white one bit, most significant
 * first, 1 white. Rows follow each other at the stride; a stride of 0
 * draws one row again and again.
 */
#pragma once

#include <windows.h>

/* The ordered-dither phase of the row converters: the thresholds of the
 * current matrix row, the cell of a row's first pixel, and the tables the
 * converters read. RowDitherBegin sets it from the display state for a
 * first pixel at (x, y) (device or view coordinates); RowDitherNextRow
 * moves one matrix row down, wrapping after the last. */
typedef struct tagROWDITHER {
  const BYTE FAR *thresholds; /* DitherThresholds: 8 x 8, or 4 x 4 on hi-colour */
  WORD size;                  /* cells a matrix row: 8 or 4 */
  WORD row;                   /* matrix row of the current image row */
  WORD column;                /* cell of each row's first pixel */
  const BYTE FAR *palette;    /* RowDitherIndexToCube: 4-byte entries r, g, b, spare */
} ROWDITHER;
extern ROWDITHER RowDither;
/* 1, or 0 when the class has no dither thresholds. */
short RowDitherBegin(short x, short y);
void RowDitherNextRow(void);

/* Row converters; count 0 writes nothing. RGB pixels to halftone-palette
 * indexes through the colour-cube tables; indexes through RowDither's
 * palette to halftone-palette indexes. */
void RowDitherRgbToCube(LPBYTE target, const BYTE FAR *source, WORD count);
void RowDitherIndexToCube(LPBYTE target, const BYTE FAR *source, WORD count);
/* Blue, green, red pixels through the hi-colour tables, each channel
 * rounded to 5 bits (a multiple of 8) by the dither threshold. */
/* target may be source. */
void RowDitherRgbTo555(LPBYTE target, const BYTE FAR *source, WORD count);
/* Blue, green, red pixels through their screen gamma tables, in place. */
void RowApplyGamma(LPBYTE pixels, WORD count);

