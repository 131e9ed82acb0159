/* Drawing image rows into a device: one block of rows, one row per screen
 * line and one pixel per screen pixel, turned into what the screen of the
 * display class can show (disp.h), and the row converters that the view
 * band renderers share with it.
 *
 *   renderbands.cpp   RenderBands: a block cut into bands of at most 48,000 bytes
 *   renderbuffer.cpp  RenderBuffer: the top of an image buffer, strip by strip
 *   renderrows.cpp    RenderRows: one band, the renderer chosen for it
 *   renderout.cpp     the output of a renderer: one batch bitmap, or row by row
 *   renderdib8.cpp    8-bit DIBs through a palette
 *   rendercube.cpp    8-bit DIBs dithered to the colour cube
 *   renderdib24.cpp   24-bit DIBs, plain and dithered to hi-colour levels
 *   rendermono.cpp    monochrome bitmaps: black-and-white rows, gray by threshold
 *   renderplanes.cpp  device bitmaps of three or four planes, and the VGA gray ramp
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
 * indexes through the colour-cube dither cells (CubeDitherCells);
 * indexes through RowDither's palette to halftone-palette indexes. */
void RowDitherRgbToCube(LPBYTE target, const BYTE FAR *source, WORD count);
void RowDitherIndexToCube(LPBYTE target, const BYTE FAR *source, WORD count);
/* Blue, green, red pixels through the hi-colour tables, each channel
 * rounded to 5 bits (a multiple of 8) by the dither threshold. */
/* target may be source. */
void RowDitherRgbTo555(LPBYTE target, const BYTE FAR *source, WORD count);
/* Blue, green, red pixels through their screen gamma tables, in place. */
void RowApplyGamma(LPBYTE pixels, WORD count);

/* RenderRows' results: 1 drawn or nothing to draw, 0 not drawn (an image
 * type the class cannot draw, bad arguments, no memory, DC or bitmap). */
#define RENDER_DRAWN 1
#define RENDER_FAILED 0

/* No intermediate block of converted pixels passes this many bytes. */
#define RENDER_BAND_BYTES 48000L
/* A row of four bytes a pixel stays inside one segment. */
#define RENDER_MAX_WIDTH 16383

/* Draws rows of an image of a DocType (1 RGB, 2 gray, 3 and 5 and 7
 * indexed, 4 black and white, 11 CMYK) at (x, y): width pixels from
 * sourceX of each row (a bit index for black and white), rows rows;
 * palette for indexed images; background selects it as a background
 * palette. RenderBands cuts the block into bands; RenderRows draws one. */
short RenderBands(HDC dc, short x, short y, short width, short rows, const BYTE FAR *source, short sourceX,
                  short sourceWidth, short sourceRows, WORD stride, HPALETTE palette, BOOL background,
                  short type);
short RenderRows(HDC dc, short x, short y, short width, short rows, const BYTE FAR *source, short sourceX,
                 short sourceWidth, short sourceRows, WORD stride, HPALETTE palette, BOOL background,
                 short type);
/* The top rows of an image buffer that fill the rectangle (left, top,
 * right, bottom); -51 for a buffer id of 0 or less, a strip lock's error,
 * else 1. */
short RenderBuffer(HDC dc, short left, short top, short right, short bottom, short type, short buffer,
                   HPALETTE palette, BOOL background);

/* The renderers. */
enum {
  RENDER_NONE = 0,
  RENDER_DIB8,            /* RenderDib8Rows */
  RENDER_DITHER_TO_CUBE,  /* RenderDitherToCube */
  RENDER_INDEXED_TO_CUBE, /* RenderIndexedToCube */
  RENDER_DIB24,           /* RenderDib24 */
  RENDER_DIB24_DITHERED,  /* RenderDib24Dithered */
  RENDER_GRAY_AS_1BIT,    /* RenderGrayAs1Bit */
  RENDER_COLOR_PLANES,    /* RenderColorPlanes16 */
  RENDER_INDEXED_PLANES,  /* RenderIndexedPlanes16 */
  RENDER_GRAY_PLANES_DAC, /* RenderGrayPlanesDac */
  RENDER_MONO_ROWS        /* RenderMonoRows */
};
/* RenderDib8Rows' conversions. */
#define RENDER_CODE_INDEX 1   /* values as they are */
#define RENDER_CODE_GRAY128 2 /* value / 2, the 128-entry gray ramp */
#define RENDER_CODE_GRAY16 16 /* value / 16, the 16-entry grays */

/* One band as RenderRows hands it to a renderer: the arguments cut to the
 * source, the type with its indexed forms made one, and what the choice
 * added. */
typedef struct tagRENDERBLOCK {
  HDC dc;
  short x, y, width, rows;
  const BYTE FAR *source;   /* first row */
  short sourceX;            /* first pixel (bit) of each row */
  WORD stride;              /* 0 repeats the first row */
  HPALETTE palette;         /* the image's */
  BOOL background;
  short type;               /* DocType; 5 and 7 are 3 */
  short code;               /* RenderDib8Rows: RENDER_CODE_... */
  HPALETTE drawPalette;     /* RenderDib8Rows, the cube renderers: drawn through */
} RENDERBLOCK;
typedef const RENDERBLOCK FAR *LPCRENDERBLOCK;

/* The renderer RenderRows draws an image type with on this display class,
 * settings and active view; RENDER_NONE for a type it cannot draw. */
short RenderChoose(short type);

/* Each renderer: 1 drawn, 0 for missing tables, memory, DC or bitmap. */
short RenderDib8Rows(LPCRENDERBLOCK b);
short RenderDitherToCube(LPCRENDERBLOCK b);
short RenderIndexedToCube(LPCRENDERBLOCK b);
short RenderDib24(LPCRENDERBLOCK b);
short RenderDib24Dithered(LPCRENDERBLOCK b);
short RenderGrayAs1Bit(LPCRENDERBLOCK b);
short RenderColorPlanes16(LPCRENDERBLOCK b);
short RenderIndexedPlanes16(LPCRENDERBLOCK b);
short RenderGrayPlanesDac(LPCRENDERBLOCK b);
short RenderMonoRows(LPCRENDERBLOCK b);

/* What the drawing did, for tests: the renderer of the last RenderRows
 * call that drew, and the bands of RenderBands calls. */
typedef struct tagRENDERTRACE {
  short renderer;   /* RENDER_... */
  long bands;       /* RenderRows calls made by RenderBands */
  short bandRows;   /* rows of the first band of the last RenderBands */
} RENDERTRACE;
extern RENDERTRACE RenderTrace;
