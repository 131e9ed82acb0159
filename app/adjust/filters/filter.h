/* The filters' shared record and kernels. FilterGeometry describes the
 * running filter: the image's size and layout, the bytes processed, the
 * buffers read and written. Kernels return 0, -10 (cancelled through the
 * progress meter), -1 (no memory) or the error of the row access. */
#pragma once

#include <windows.h>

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
