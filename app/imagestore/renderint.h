/* What the renderers share among themselves: the output of one band,
 * collected into one bitmap when it fits a segment, else drawn row by
 * row, and the source row and scratch blocks they read and write. */
#pragma once

#include "render.h"

#include <windows.h>

/* Kinds of output. */
enum {
  RENDER_OUT_DIB8,   /* 8-bit DIB, DIB_PAL_COLORS through the selected palette */
  RENDER_OUT_DIB24,  /* 24-bit DIB, blue, green, red */
  RENDER_OUT_MONO,   /* monochrome bitmap, 1 white, 0 black */
  RENDER_OUT_PLANES  /* device bitmap, one bit a plane, plane rows after each other */
};

typedef struct tagRENDEROUT {
  HDC dc;
  short x, y, width, rows;
  short kind;             /* RENDER_OUT_... */
  WORD rowBytes;          /* one output row, every plane of it */
  WORD planeBytes;        /* one plane row of a bitmap */
  short planes;           /* planes of a device bitmap */
  WORD clrUsed;           /* biClrUsed of an 8-bit DIB */
  short done;             /* rows put so far */
  HGLOBAL block;          /* the batch, or the one row */
  LPBYTE bits;
  BOOL batch;             /* all rows go out in one call at the end */
  LPBITMAPINFOHEADER header; /* DibHeader8, locked */
  HDC mem;                /* bitmaps: the memory DC and its bitmap */
  HBITMAP bitmap, oldBitmap;
  COLORREF oldBk, oldText; /* the DC's colours, when colours is set */
  BOOL colours;
} RENDEROUT;

/* Sets up the output of width x rows at (x, y) on dc; batch FALSE draws
 * row by row in any case. 1, or 0 (nothing held). */
short RenderOutBegin(RENDEROUT FAR *o, LPCRENDERBLOCK b, short kind, BOOL batch);
/* Where the next row goes: rowBytes bytes, zeroed for bitmaps. */
LPBYTE RenderOutRow(RENDEROUT FAR *o);
/* The row is written: drawn now unless batched. */
void RenderOutPut(RENDEROUT FAR *o);
/* Draws the batch and lets go of everything; 1, or 0 when drawing failed. */
short RenderOutEnd(RENDEROUT FAR *o);

/* Source row i of the band, at its first pixel of size bytes. */
inline const BYTE FAR *RenderSourceRow(LPCRENDERBLOCK b, short i, short size) {
  return b->source + (long)i * b->stride + (long)b->sourceX * size;
}

/* A scratch block of bytes: Alloc answers it or 0; Free takes 0 too. */
LPBYTE RenderScratchAlloc(HGLOBAL FAR *handle, long bytes);
void RenderScratchFree(HGLOBAL FAR *handle);

/* The cube renderers on a black-and-white screen: the brightness of each
 * pixel (RGB, CMYK, gray, or indexed through table's 4-byte entries when
 * table is given) against the black-and-white thresholds, as gray rows
 * are drawn there. */
short RenderBrightnessAs1Bit(LPCRENDERBLOCK b, const BYTE FAR *table);

/* Bytes of the image type's pixel in a source row (black and white 1,
 * counted in bits). */
short RenderPixelSize(short type);
