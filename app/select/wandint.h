/* The program-wide state of one similarity or region-growing operation:
 * the image class, the current source row and result row, the lookup
 * tables, the palette copy and the pixel test. Shared by the similarity
 * tables (similar*.cpp) and the region grower (wand*.cpp). */
#pragma once

#include "selmask.h"

#include "bufstore.h"

/* A pixel test: non-zero when pixel x of the current source row is
 * similar. */
typedef short (*WANDTEST)(short x);

typedef struct tagWANDSTATE {
  short imageClass;     /* DOC_RGB, DOC_GRAY, DOC_INDEXED, DOC_BW, DOC_CMYK */
  short channel;        /* the channel a gray class reads, 0 whole pixels */
  short bytesPerPixel;
  short width, height;
  short current;        /* row of src and dst, -1 none */
  const BYTE FAR *src;  /* current source row */
  LPBYTE dst;           /* current result row */
  ROWCURSOR FAR *srcRows; /* source rows (row table when resident) */
  ROWCURSOR FAR *dstRows;
  LPBYTE FAR *srcTable;
  LPBYTE FAR *dstTable;
  HGLOBAL tables;       /* WandLookupTables */
  LPBYTE presence;
  LPBYTE membership;
  WORD tableSize;       /* N */
  BYTE palette[256 * 4]; /* red, green, blue, flag; zero beyond the count */
  short paletteCount;
  WANDTEST test;
  BYTE seedValue;       /* black-and-white seed byte */
  short sample[4];      /* left, top, right, bottom, inclusive */
  short seedX, seedY;
} WANDSTATE;
extern WANDSTATE WandState;

/* Row y of the source into WandState.src (null when it cannot be had). */
const BYTE FAR *WandSourceRow(short y);

/* The fill's bookkeeping: bounding box and progress counting. */
typedef struct tagWANDFILLINFO {
  short box[4];      /* min x, min y, max x, max y */
  BOOL counting;     /* filled rows count on the meter */
  LPBYTE visited;    /* H + 2 bytes, 1 for a counted row */
  LONG rowsCounted;
} WANDFILLINFO;
extern WANDFILLINFO WandFill;
