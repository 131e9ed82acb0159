/* The mask engines of the selection: anti-aliased edges, colour-similarity
 * tables and tests, region growing from a seed (the magic wand and the
 * bucket fill), and soft edges. Masks are 8-bit image buffers (bufstore.h);
 * results are 16-bit codes: an id or 1 on success, a negative code on
 * failure (-10 cancelled through the progress meter). */
#pragma once

#include <windows.h>

#include "bufstore.h"

/* Anti-aliasing. */
/* A new mask of coverage bytes from the pixels equal to value, or -10, -1
 * (a row cannot be had) or the error of a buffer or cursor. The caller
 * runs the progress meter in counting mode. */
short MaskAntiAliasEdges(short mask, BYTE value);
/* In place, every 128 becomes 255. */
short MaskSetHalfToFull(short mask);
/* The pattern code of a 3 x 3 neighbourhood given in row order. */
short MaskEdgeClassify(const BYTE FAR *nine, BYTE value);
short MaskRingStep(short index, short step);

/* Colour similarity. Image classes are document types (16-colour indexed
 * counts as indexed); a single-channel view of RGB or CMYK is gray. */
typedef struct tagWANDSETTINGS {
  short areaMode;        /* 0 point, 1 rectangle, 2 polygon, 3 lasso */
  short grayComparedBy;  /* 0 Gray, 1 Gray Range */
  short grayTolerance;
  short grayRange[2];    /* minus, plus */
  short colorComparedBy; /* WAND_CMP_... */
  short rgbTolerance, hsbTolerance, hueTolerance, satTolerance, briTolerance;
  short rgbRange[6];     /* minus R, G, B; plus R, G, B */
  short hsbRange[6];     /* minus H, S, B; plus H, S, B */
  short cmykComparedBy;  /* 0 CMYK, 1 CMYK Range */
  short cmykTolerance;   /* percent */
  short cmykRange[8];    /* minus C, M, Y, K; plus C, M, Y, K (percent) */
} WANDSETTINGS;
extern WANDSETTINGS WandSettings;

#define WAND_CMP_RGB 0
#define WAND_CMP_HSB 1
#define WAND_CMP_HUE 2
#define WAND_CMP_SAT 3
#define WAND_CMP_BRI 4
#define WAND_CMP_RGBRANGE 5
#define WAND_CMP_HSBRANGE 6

/* Offsets in the RGB and indexed tables. */
#define WAND_T_HUE 768
#define WAND_T_SAT 1128
#define WAND_T_BRI 1229
#define WAND_T_GRAY 1330

short WandLoadPalette(short doc, short imageClass);
short WandBuildSampleTables(short areaMode, ROWCURSOR FAR *area);
void WandBuildMembership(BOOL bucket, short bucketTolerance);
void SimWidenRuns(const BYTE FAR *presence, LPBYTE membership, short minus, short plus, short maximum);
void SimClampRun(LPBYTE membership, short first, short last, short maximum);
void WandFreeTables(void);

short WandTestEqual(short x);
short WandTestChannel(short x);
short WandTestRgb(short x);
short WandTestHsb(short x);
short WandTestCmyk(short x);
short WandTestPalette(short x);

/* Region growing. */
/* One span of the seed fill's stack (15 bytes in the stack's rows). */
typedef struct tagWANDSPAN {
  short x, y, dy;
  short parentLeft, parentRight;
  short left, right;
} WANDSPAN;
/* Span stack rows: 30,720 bytes, 2,048 records. The stack may grow to
 * WandSpanLimit records (the store's 16,384 rows); tests lower it. */
#define WAND_SPAN_ROW_RECORDS 2048
#define WAND_SPAN_ROW_BYTES 30720
#define WAND_SPAN_MAX_RECORDS 33554432L
extern LONG WandSpanLimit;
/* Spans pushed by the last fill, for diagnostics and benchmarks. */
extern LONG WandSpanPushes;

short WandSpanStackInit(void);
short WandSpanPush(const WANDSPAN FAR *span, BYTE resume);
short WandSpanPop(WANDSPAN FAR *span, BYTE FAR *resume);
void WandSpanStackFree(void);
short WandSelectRow(short y);
short WandSeedFill(short x, short y, short channel, short bytesPerPixel);
/* The region similar to the sample, combined with mask by mode (0 new, 1
 * add, 2 subtract, 3 intersect); the frame (left, top, right, bottom,
 * inclusive) in rect. A view of 0 takes the document's own class. */
short WandGrowRegion(HWND view, short doc, short mask, short mode, short y, short x, short FAR *rect,
                     short bucketTolerance, short bucketSoftEdge, short areaMode, BOOL antiAlias);

/* Soft edges. */
/* A new mask, the input padded by width on every side and blurred
 * (direction 0 inside, 1 outside, 2 both); harden first makes bytes 255
 * at 128 and above, else 0; check answers -60 when nothing stays
 * selected. -35 (-36) when the padded width (height) passes 32,000. */
short SoftEdgeMask(short mask, short width, short direction, BOOL progress, BOOL harden, BOOL check);

/* A snapshot of a view's selection; left..bottom is its part inside the
 * image (right and bottom exclusive). */
typedef struct tagSELGEOMETRY {
  short doc, image, mask, floating;
  short x, y, width, height;
  short imageWidth, imageHeight;
  short left, right, top, bottom;
  short imageClass; /* the document type, 16-colour indexed as indexed */
  short kind;
} SELGEOMETRY;
void SelReadGeometry(HWND view, SELGEOMETRY FAR *geometry);
/* Cuts a selection reaching past the image down to the image; 1 or an
 * error. */
short SelClipToImage(HWND view);
/* Softens the active view's selection (Select > Soft Edge): 1, or 0 with
 * the error shown and the selection put back. */
short SoftEdgeSelection(HWND view, short width, short direction, BOOL harden);
/* The Soft Edge settings and dialog 323. */
typedef struct tagSOFTEDGESETTINGS {
  short width;     /* 0..150 */
  short direction; /* 0 inside, 1 outside, 2 both */
  short replace;   /* 1 does not add to an existing soft edge */
} SOFTEDGESETTINGS;
extern SOFTEDGESETTINGS SoftEdgeSettings;
BOOL CALLBACK SoftEdgeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
