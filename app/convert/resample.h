/* Resampling: the bilinear maps every size change works from, the
 * grayscale resampler of the print path, Black & White to grayscale by
 * cells, and the Fair, Good and Best resize engines with the bicubic
 * kernel they share with the other geometry engines.
 *
 * Engine contract (ResampleFair, ResampleGood, ResampleBest and the
 * perspective and distort engines): source image, destination image made
 * by the caller at the target size with the source's layout, source mask
 * (0 or negative: none), and one 32-bit value with the image type in the
 * low word and the caller's 8-bit destination mask (or 0) in the high word.
 * Results: 1, -10 when cancelled, or the failing step's negative code.
 */
#pragma once

#include <windows.h>

#include "bufstore.h"

/* Results the engines name. */
#define RES_OK 1
#define RES_ERR_NOMEM (-1)
#define RES_ERR_READ (-3)
#define RES_CANCELLED (-10)
#define RES_ERR_INVALID (-52)
#define RES_ERR_TOOSMALL (-62)
#define RES_ERR_BANDS (-82)

/* Interpolation qualities ([UI] Quality). */
#define RES_QUALITY_BEST 1009
#define RES_QUALITY_GOOD 1010
#define RES_QUALITY_FAIR 1011

/* While set the engines neither start, step nor end the progress meter. */
extern WORD ResampleQuietMode;
/* A string id that wins over the engines' own progress text; 0 none. */
extern WORD ResampleProgressOverride;

/* The four maps: per destination column and row the source index and the
 * fraction toward the next one (16-bit, or 0..255 in mode 1). */
short ResampleBuildMaps(short source, short dest, short fractionMode, WORD FAR *FAR *xIndex,
                        WORD FAR *FAR *xFraction, WORD FAR *FAR *yIndex, WORD FAR *FAR *yFraction);
void ResampleFreeMaps(WORD FAR *xIndex, WORD FAR *xFraction, WORD FAR *yIndex, WORD FAR *yFraction);

/* A new grayscale document of that size (resolution: x high, y low). */
short ResampleGrayToSize(short doc, short width, short height, DWORD resolution);
/* Black & White to grayscale: cell size high, scale-down factor low. */
short ConvBwToGrayCells(short doc, DWORD cellAndScale);
short ConvBwCellAverage(short doc, short cell);
void ConvBuildCountRamp(LPBYTE table, short entries);

/* The engines. */
short ResampleFair(short source, short dest, short sourceMask, DWORD typeAndMask);
short ResampleGood(short source, short dest, short sourceMask, DWORD typeAndMask);
short ResampleBest(short source, short dest, short sourceMask, DWORD typeAndMask);

/* Bytes per pixel of an engine's image type: 3 RGB, 4 CMYK, else 1. */
short ResamplePixelBytes(short type);
/* The progress text of the pending transform, or the override. */
WORD ResampleProgressText(void);
/* The rows an interpolating engine reads and writes: the destination's
 * cursor, a window of rows high on the source, and with a mask the source
 * mask's window and the destination mask's cursor. */
typedef struct tagRESENDS {
  ROWCURSOR out, maskOut;
  ROWWINDOW in, maskIn;
  bool open[4];  /* out, in, maskIn, maskOut */
} RESENDS;
/* Opens them in that order, stopping at the first failure (its code); the
 * ones opened are closed by ResampleCloseEnds either way. */
short ResampleOpenEnds(RESENDS *e, short source, short dest, short sourceMask, short destMask, BOOL masked,
                       short rows);
void ResampleCloseEnds(RESENDS *e);
/* The meter of an engine, unless quiet; ResampleStep answers 1 on Esc. */
void ResampleMeterBegin(WORD text, LONG total);
short ResampleMeterStep(LONG position);
void ResampleMeterEnd(void);

/* The bicubic kernel. Fractions are 8-bit; a phase covers 17/256. */
typedef struct tagRESAMPLEKERNEL {
  BYTE image[64];      /* 4 x 4 neighbourhood, row by row, B bytes a pixel */
  BYTE mask[16];       /* 4 x 4 mask neighbourhood */
  short bytes;         /* B */
  WORD fx, fy;         /* current fractions */
  const LONG FAR *h;   /* the x phase's four tables of 256 products */
  const LONG FAR *v;   /* the y phase's four weights */
  LPBYTE dst;          /* destination pixel, advanced by ResampleKernelPixel */
  LPBYTE dstMask;      /* destination mask byte, advanced by ResampleKernelMask */
  BYTE maskValue;      /* last mask value */
  BOOL uniform;        /* the source mask holds one value */
  BYTE uniformValue;
  LPBYTE rows[4];      /* current source rows */
  LPBYTE maskRows[4];  /* current mask rows */
} RESAMPLEKERNEL;
extern RESAMPLEKERNEL ResampleKernel;
/* The 16 x 4 weights in 1/16,384 and the phase of each 8-bit fraction. */
extern LONG ResampleKernelWeights[16][4];
extern WORD ResamplePhase[256];
/* The 65,536-byte product block, null until built. */
extern HGLOBAL ResampleKernelBlock;

short ResampleKernelPrepare(short source, short mask);
/* Frees the product block (a new view window gives its memory back). */
void ResampleKernelRelease(void);
/* Selects the tables of the current fractions; or the x phase alone. */
void ResampleKernelSelect(WORD fx, WORD fy);
void ResampleKernelSelectPhase(WORD phase);
void ResampleKernelPixel(void);
void ResampleKernelMask(void);
/* One horizontal 4-tap sum through the x phase's tables. */
BYTE ResampleKernel1D(const BYTE FAR *q);
/* Four pixels from column first of each current row into the buffer. */
void ResampleGatherGray(short first);
void ResampleGatherRgb(short first);
void ResampleGatherCmyk(short first);
void ResampleGatherMask(short first);
/* The same with columns limited to 0..width - 1 (near the edges). */
void ResampleGatherLimited(short first, short width);
void ResampleGatherMaskLimited(short first, short width);

/* The program's resampling entry: source into dest (its size set) by the
 * Interpolation Quality preference; 1 or an error. */
short ResampleImage(short source, short dest, short type);
/* A new image of the size in the current unit at the resolution,
 * resampled from image; its id or an error (shown but -10 and -64). */
short ResampleToUnits(short image, float width, float height, float resolution);
