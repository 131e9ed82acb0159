/* The filters' shared record and kernels. FilterGeometry describes the
 * running filter: the image's size and layout, the bytes processed, the
 * buffers read and written. Kernels return 0, -10 (cancelled through the
 * progress meter), -1 (no memory) or the error of the row access. */
#pragma once

#include <windows.h>

#include "bufstore.h"

typedef struct tagFILTERGEOMETRY {
  short progressText;   /* string id the progress meter shows */
  short width;          /* pixels per row of the source */
  short height;         /* rows of the source */
  short bytesPerPixel;  /* 1, 3 or 4 */
  short channelOffset;  /* first processed byte of a pixel */
  short channelStride;  /* distance between processed bytes */
  short target;         /* buffer written */
  short source;         /* buffer read */
  short running;        /* a filter computes: each ProgressStep counts one */
} FILTERGEOMETRY;
extern FILTERGEOMETRY FilterGeometry;

/* The block means and weights of the Gaussian blurs: blocks of s x s
 * pixels, the weights W(j, k) = 128 exp(-2 (j^2 + k^2) / a^2) of the
 * distances to block centres, and a ring of five block rows. */
typedef struct tagGAUSSCONTEXT {
  short blockSize;   /* s = 4 (a + 1) / 5 */
  short offset;      /* 2s - s/2: a block's first pixel to the centre two blocks before */
  short blocks;      /* block columns */
  short channels;    /* processed bytes per pixel */
  short side;        /* weight table side, 2s + s/2 + 1 */
  short nextRow;     /* the next source row, -1 when the source is used up */
  short nextSlot;    /* the ring slot filled next */
  BOOL started;
  LPBYTE ring[5];    /* block means, blocks x channels each */
  DWORD FAR *acc;    /* a band's sums */
  LPBYTE weight;     /* side x side, symmetric */
  HGLOBAL block;
  ROWCURSOR rows;    /* on FilterGeometry's source */
} GAUSSCONTEXT;
/* 0, -1 (no memory) or the error of the source's rows. */
short FilterGaussContextOpen(GAUSSCONTEXT FAR *context, short a);
void FilterGaussContextClose(GAUSSCONTEXT FAR *context);
/* Moves the five-entry window (block rows two above to two below the
 * centre; null where there is none) on by one band: 1 while the centre
 * holds a block row, 0 at the end, or a row error. */
short FilterGaussNextBlockRow(LPBYTE FAR *window, GAUSSCONTEXT FAR *context);

/* String id of " Creating a soft edge...". */
#define FILTER_TEXT_SOFTEDGE 1019

/* Merge modes of the mask blur: the source's bytes below 128 (mode 0) or
 * at 128 and above (mode 1) are kept, so the blur changes only the other
 * side of the half-way level; mode 2 keeps the whole blur. */
#define GAUSS_KEEP_BELOW_HALF 0
#define GAUSS_KEEP_ABOVE_HALF 1
#define GAUSS_KEEP_NONE 2

/* Blurs source (one byte per pixel, width x height) into target by
 * block means and a Gaussian weight table of variance radius (1..100),
 * then merges by mode; steps the meter only with progress. */
short FilterGaussBlurMask(short target, short source, BOOL progress, short width, short height, short radius,
                          short mode);
/* FilterMaskMerge: bytes of src on the kept side of the half-way level go
 * back into dst. */
void FilterMaskMerge(LPBYTE dst, const BYTE FAR *src, short count, short mode);
