/* The Effects filters: the running filter's record, the command table
 * and the run that every command shares, the dialogs' settings, the
 * neighbourhood row windows and the kernels. FilterGeometry describes the
 * running filter: the image's size and layout, the bytes processed, the
 * buffers read and written. Kernels return 0, -10 (cancelled through the
 * progress meter), -1 (no memory) or the error of the row access.
 *
 *   filtercmd.cpp    the command table, FilterRunCommand, the refusals
 *   filterframe.cpp  FilterApply, FilterBegin, FilterEnd, FilterSetGeometry
 *   filterwin.cpp    FilterWindow and the other channels' copy
 *   filterdlg.cpp    FilterDlgProc, FilterCheckFields
 *   filterset.cpp    FilterParams and the settings remembered for the run
 *   fixedkern.cpp    Blur, Sharpen, Edge Enhancement, Find Edge, Focus
 *   gausscore.cpp, gaussmask.cpp  the Gaussian core and the mask blur
 */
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
  WORD command;         /* the running Effects command */
  short rowBytes;       /* width x bytes per pixel */
  short layout;         /* FILTER_LAYOUT_RGB, FILTER_LAYOUT_CMYK, else one byte per processed pixel */
  short uniform;        /* the uniform-image shortcut was taken */
  short testMode;       /* the result goes into a Test or Preview document */
  HCURSOR savedCursor;  /* the cursor shown before the wait cursor */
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

/* ---- The Effects filters' frame ------------------------------------- */

/* Results the filters name. */
#define FILTER_ERR_NOMEM (-1)
#define FILTER_ERR_ROW (-3)
#define FILTER_ERR_CANCEL (-10)
#define FILTER_ERR_TOOLARGE (-29)
#define FILTER_ERR_INVALID (-52)

/* Layouts of FilterGeometry: RGB and CMYK pixels in one pass; any other
 * value processes one byte per pixel (gray, or the shown channel). */
#define FILTER_LAYOUT_RGB 1
#define FILTER_LAYOUT_SINGLE 2
#define FILTER_LAYOUT_CMYK 11

/* The Effects command ids (Focus is Image > Tune's Ctrl+U). */
#define FILTER_CMD_FIRST 4384
#define FILTER_CMD_SHARPEN 4385
#define FILTER_CMD_EDGEENHANCE 4386
#define FILTER_CMD_FINDEDGE 4387
#define FILTER_CMD_BLUR 4390
#define FILTER_CMD_AVERAGE 4393
#define FILTER_CMD_FOCUS 4394
#define FILTER_CMD_GAUSSBLUR 4400
#define FILTER_CMD_TRACECONTOUR 4401
#define FILTER_CMD_MOTIONBLUR 4402
#define FILTER_CMD_ADDNOISE 4403
#define FILTER_CMD_MOSAIC 4404
#define FILTER_CMD_DESPECKLE 4407
#define FILTER_CMD_MONOCHROME 4408
#define FILTER_CMD_DIFFUSE 4412
#define FILTER_CMD_MAXIMUM 4417
#define FILTER_CMD_MEDIAN 4418
#define FILTER_CMD_MINIMUM 4419
#define FILTER_CMD_EMBOSS 4436
#define FILTER_CMD_LAST 4448

/* The settings of a filter dialog: seven 16-bit words, compared byte by
 * byte by the adjustment framework. */
typedef struct tagFILTERPARAMS {
  short value1; /* edit 71 with slider 151 and spin 161 */
  short value2; /* edit 72 with slider 152 and spin 162 */
  short radio1; /* index in radios 31..33 */
  short radio2; /* index in radios 34..41 */
  short list1;  /* selection of list 81 */
  short list2;  /* selection of list 82 */
  short check;  /* check box 51 */
} FILTERPARAMS;
typedef FILTERPARAMS FAR *LPFILTERPARAMS;
static_assert(sizeof(FILTERPARAMS) == 14);
/* A word the command does not use; a typed text that is not a number. */
#define FILTER_UNUSED ((short)0x8000)
#define FILTER_NOTNUMBER ((short)0x8001)
/* The open dialog's settings. */
extern FILTERPARAMS FilterParams;

/* A command's kernel as the frame calls it: the settings it takes from
 * the dialog's words. Every kernel takes everything else from
 * FilterGeometry, writes every target row 0..height-1, steps the meter
 * once per row (Add Noise: per pair of rows) returning -10 on a cancel,
 * hands each finished row to FileProgressiveRow, frees what it allocated
 * on every path and returns 0, -10, -1 (no work block) or the error of
 * the row access. */
typedef short (*FILTERKERNEL)(const FILTERPARAMS FAR *params);

/* One row of the command table. */
typedef struct tagFILTERCOMMAND {
  WORD id;
  WORD dialog;        /* template */
  WORD progressText;  /* string id of the meter's text */
  BOOL uniformCut;    /* a uniform source gives the same value at once */
  FILTERKERNEL kernel;
} FILTERCOMMAND;
/* The command's row, or null for an id of no command. */
const FILTERCOMMAND *FilterFindCommand(WORD id);

/* Runs one Effects command: its dialog, then the filter on OK. Indexed
 * and black-and-white images, and Monochrome on gray images and
 * single-channel views, are refused silently; nothing without an image. */
void FilterRunCommand(WORD id);
/* 1 when the command is refused for the document's type and the view's
 * channel (-1 all channels). */
BOOL FilterRefused(WORD id, short type, short channel);
/* Computes the running command into the active document, or in test mode
 * into TuneTestDoc: 0, -10 or the error. */
short FilterApply(const FILTERPARAMS FAR *params);
/* 0 to go on, or the error, already shown. */
short FilterBegin(void);
/* Ends the meter and the display; installs or drops the target. */
short FilterEnd(short result);
/* Width, height, bytes per pixel, row bytes and the processed channels
 * from the buffer and the active view: the bytes per pixel when the view
 * shows one channel, else 0. Layout, source and target stay. */
short FilterSetGeometry(short buffer);

/* ---- The filter dialogs -------------------------------------------- */

/* The dialog procedure of every filter template. */
BOOL CALLBACK FilterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* 1 when value 1 and value 2 are unused or within their ranges; with
 * report, message 2004 names the failing range and the field gets the
 * focus. */
short FilterCheckFields(HWND dialog, BOOL report);
/* The used words of the running command's settings remembered for the
 * run; FilterLoadSettings fills the used words (the rest FILTER_UNUSED). */
void FilterSaveSettings(const FILTERPARAMS FAR *params);
void FilterLoadSettings(WORD id, LPFILTERPARAMS params);
/* Mosaic's Square flag, outside the settings block. */
extern BOOL FilterMosaicSquare;

/* ---- Neighbourhood row windows ------------------------------------- */

/* N source rows around target row y, with y's target row. Entries
 * 0..N-1 of rows are the window, entry N/2 row y; the window reaches N/2
 * rows up and N - N/2 - 1 down. */
typedef struct tagFILTERWINDOW {
  LPBYTE FAR *rows;     /* N + N/2 entries in the work block */
  LPBYTE target;        /* target row y */
  LPBYTE work;          /* the kernel's work bytes, zeroed */
  HGLOBAL block;        /* work bytes (a multiple of 4) and rows */
  short height;         /* N */
  short current;        /* y, -1 before the first advance */
  short lastLoaded;     /* the last source row loaded */
  short firstValid;     /* clipped form: entries firstValid..lastValid-1 */
  short lastValid;      /*   hold rows inside the image */
  ROWCURSOR out;        /* write-only on the target */
  ROWWINDOW in;         /* min(N, height) rows of the source */
} FILTERWINDOW;
/* 1, -1 without memory, or the error of the row access. */
short FilterWindowOpen(FILTERWINDOW FAR *window, short n, short workBytes);
/* 1 when row y is ready, 0 after the last row, or an error; rows beyond
 * the image repeat the edge rows. */
short FilterWindowNext(FILTERWINDOW FAR *window);
/* The same with the rows beyond the image left out. */
short FilterWindowNextClipped(FILTERWINDOW FAR *window);
void FilterWindowClose(FILTERWINDOW FAR *window);
/* Every byte but the one at the channel offset, width pixels. */
void FilterCopyOtherChannels(LPBYTE target, const BYTE FAR *source);

/* ---- Kernels --------------------------------------------------------- */

/* The fixed kernels: strength 1..5, direction 0..2, level -5..5. */
short FilterBlur(short strength);
short FilterSharpen(short strength);
short FilterEdgeEnhance(short strength);
short FilterFindEdge(short direction, short invert);
short FilterFocus(short level);
/* Blur 4 on the geometry as set (the Practice Pad's pattern softening). */
short FilterBlur4(void);

/* The other kernels. */
short FilterGaussBlur(short variance);
short FilterAverage(short n);
short FilterMedian(short n);
short FilterMaximum(short n);
short FilterMinimum(short n);
short FilterDespeckle(short strength);
short FilterEmboss(short coating, short light, short depth);
short FilterNoiseUniform(short variance);
short FilterNoiseNormal(short variance);
short FilterDiffuse(short n);
short FilterTraceContour(short mode, short range, short threshold);
short FilterMotionBlur(short length, short angle, short mode);
short FilterMosaic(short unitX, short unitY);
short FilterMonochrome(short tint);
