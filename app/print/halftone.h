/* Halftone screens made by the program, and the colour separation plates.
 *
 * A screen is a square tile of 8-bit thresholds that, repeated over the
 * printer's pixel grid, reproduces a halftone of the wanted frequency,
 * angle and spot shape: the angle is approximated by a small integer
 * direction, the cell grows until it holds at least 100 pixels, its pixels
 * are ranked by the spot function with ties between sub-cells broken in
 * ordered-dither order, and the ranks become thresholds (htcell*.cpp).
 *
 * The screening engines resample an image to the printer's pixel size and
 * compare every value with the tile in the same pass: gray to one bit, RGB
 * to eight colours, four CMYK plates to four one-bit plates; RGB images
 * become plates through the colour kit (htscreen*.cpp, sep*.cpp).
 *
 * Results are 16-bit: a buffer or document id (> 0), 0 where stated, or a
 * negative code (HT_ERR_..., or the failing buffer, document or map
 * call's). A pixel of value s is white when s >= the tile's threshold.
 */
#pragma once

#include <windows.h>

#include "bufstore.h"
#include "kcms.h"
#include "print.h"

/* Results. */
#define HT_ERR_NOMEM (-1)
#define HT_ERR_READ (-3)
#define HT_CANCELLED (-10)
#define HT_ERR_KIT (-10)      /* the kit failed; its message was shown */
#define HT_ERR_TOO_LARGE (-12) /* message F014: the pattern is too large */
#define HT_ERR_NO_CELL (-53)   /* no candidate gives a consistent cell */

/* Document types of the print results. */
#define HT_DOC_EIGHT 12  /* three 1-bit planes red, green, blue; no image */
#define HT_DOC_PLATES 11 /* image word 0, four 8-bit planes C, M, Y, K */
#define HT_DOC_BITPLATES 13 /* four 1-bit planes C, M, Y, K */

/* Progress texts. */
#define HT_TEXT_BW 1006
#define HT_TEXT_EIGHT 1010
#define HT_MSG_KIT 730

/* Candidate directions of the cell: the coprime pairs 0 <= y <= x <= 7 in
 * ascending order of angle. */
#define HT_CANDIDATES 19
typedef struct tagHTCANDIDATE {
  short x, y;
  double angle;  /* degrees, atan(y / x) */
  double length; /* sqrt(x * x + y * y) */
  short used;    /* tried in this build */
} HTCANDIDATE;
extern HTCANDIDATE HtCandidates[HT_CANDIDATES];

/* One attempt at a cell. The dot's cell is spanned by v(a, b) and
 * v(-b, a); the super-cell is h x h such cells. */
typedef struct tagHTCELL {
  short a, b;     /* the chosen direction */
  short v;        /* basic multiplier */
  short h;        /* sub-cell factor, 2 to the n */
  short d;        /* v * h */
  short n;        /* doubling count */
  short c;        /* a * a + b * b */
  short L;        /* tile side, c * d */
  short box;      /* side of the super-cell's bounding box, d * (a + b) */
  long area;      /* pixels in the super-cell, c * d * d */
  short quadrant; /* 0..3, the angle's quarter turn */
} HTCELL;

/* A pixel record, as stored in the rows of the record buffer: sorting
 * moves only the first HT_RECORD_SORTED bytes. */
#define HT_RECORD_BYTES 30
#define HT_RECORD_SORTED 12
typedef struct tagHTRECORD {
  short x, y;
  double spot;
  short order; /* rank, then the threshold */
  double u, v; /* position in the basic cell, 0..1 */
} HTRECORD;

/* The cell builder. Spot shapes are PRINT_SHAPE_ROUND to PRINT_SHAPE_CROSS;
 * any other spot value is 0. */
void HtClearCandidates(void);
/* 1 when the best choice is the trivial one-pixel cell, else 0. */
short HtChooseCell(HTCELL FAR *cell, short angle, short frequency, short resolution);
/* 0, or 1 when the cell is too large. */
short HtCellGeometry(HTCELL FAR *cell);
double HalftoneSpot(double x, double y, short shape);
short HtRankCellPixels(HTCELL FAR *cell, short records, const BYTE FAR *matrix, short shape);
short HtSortBySpot(ROWCURSOR FAR *records, long count);
short HtOrderToThreshold(ROWCURSOR FAR *records, long count);
short HtReplicateSubcells(HTCELL FAR *cell, ROWCURSOR FAR *records, const BYTE FAR *matrix);
short HtFillTile(HTCELL FAR *cell, short tile, short records);
short HtRotateTile(short dest, short source, short quadrant, short side);
/* The tile's buffer id (L x L, 8 bits, owned by the caller), 0 when the
 * screen is too fine for a cell, or a negative code. */
short HtBuildScreenCell(short angle, short frequency, short resolution, short shape);

/* The print transfer of resampled values, as the job's state says: the
 * gray table (the calibration curve, the plate's own while CMYK four pages
 * prints its plates, after the dot-gain ink table), and the three colour
 * tables (the overall curve after each channel's; identity without
 * calibration). Every print engine applies these, the dither engines too. */
void HtGrayTransfer(BYTE t[256], BOOL dotGain = TRUE);
void HtColourTransfer(BYTE t[3][256]);
/* The maps of an 8-bit page image that the printer driver or the
 * PostScript printer screens: the colour tables for RGB; for gray
 * (t[0]) the gray table, without dot gain for the image of a view that
 * shows a CMYK image, whose plates were made for the press already.
 * TRUE when any map differs from the identity. */
BOOL HtImageTransfer(BOOL colour, BYTE t[3][256]);

/* Screening. Frequencies are tenths of lines per inch, angles tenths of a
 * degree, resolutions pixels per inch of the printer. */
short HtScreenGray(short doc, short width, short height, short resolution, short frequency, short angle,
                   short shape, short xPhase, short yPhase);
short HtScreenToBwResampled(short doc, short width, short height, float resolution, short frequency,
                            short angle, short shape);
short HtScreenRgb(short doc, short width, short height, short resolution);
short HtScreenPlates(short doc, short width, short height, short resolution);
short DitherPlates(short doc, short width, short height, short xRes, short yRes, short order);
/* The dot-off-dot phases of three plates (four with black) when their
 * screens are identical 45 degree screens; untouched otherwise. */
void HtPlatePhases(short resolution, short FAR *xPhases, short FAR *yPhases, BOOL black);

/* Separation: an RGB document to a plates document through the kit's
 * configured output transform; ink 0 stores every byte complemented. */
short SepRgbToPlates(short doc, short ink);
/* Where HtCopyStripRows has got to in its buffer. */
typedef struct tagHTSTRIPPLACE {
  short strip;      /* strip to read next */
  DWORD offset;     /* byte offset into it */
  short rowInStrip; /* row of that strip */
} HTSTRIPPLACE;
/* Copies the next rows of a paged buffer into one block, crossing strip
 * boundaries and keeping its place; 1, or -3 for a strip it cannot lock. */
short HtCopyStripRows(BYTE huge *dest, short buffer, short lastStrip, short rowsPerStrip, DWORD stripBytes,
                      WORD rowBytes, short rows, HTSTRIPPLACE FAR *place);
/* The kit's transform of one separation, taken and activated on first
 * use; status is the kit's code of the first failure. */
typedef struct tagSEPXFORM {
  KCMXFORM xform;
  BOOL active;
  KCMSTATUS status; /* KCM_SUCCESS, or the failure's code */
} SEPXFORM;
/* Converts one strip of the four plates from pixels of RGB; 1, -3 for a
 * plate strip that cannot be locked, HT_ERR_KIT when the kit fails (its
 * text has been shown, its code is in the record). */
short SepConvertStrip(const BYTE huge *rgb, const short FAR *plates, short strip, short width, short rows,
                      SEPXFORM FAR *xform, long pixels, short ink);
