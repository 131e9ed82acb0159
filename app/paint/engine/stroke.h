/* The stroke engine of the brush tools: the work block, dabs into a
 * coverage buffer over the stroke area, 24 x 24 tiles queued dirty and
 * flushed by the tool's compositing call-back over the saved copy of the
 * area, the 80 ms stroke timer, the stroke start with its saved area and
 * undo step, the brush tips, the blend kernels, the feedback drawing of
 * finished tiles and the paintbrush and line tool handlers.
 *
 *   toolpoint.cpp    ToolClientToImage
 *   strokework.cpp   the stroke state, binding, spacing, interpolation, timer
 *   stroketiles.cpp  the tile list, dabs, queueing, flushing, showing tiles
 *   strokestart.cpp  image types, paint colour, continuation, stroke area
 *   strokeundo.cpp   the undo step, undo tiles, Undo Last Stroke
 *   tiphard.cpp      hard tips, the tip helpers, BrushEngineInit, BrushIntSqrt
 *   tipsoft.cpp      the soft-tip generator
 *   tipcustom.cpp    custom-shape tips and ShapeResampleInto
 *   kernels.cpp      the blend kernels and row helpers
 *   composite.cpp    PaintComposite and its CMYK helpers
 *   feedback.cpp     the feedback drawing of tiles
 *   ../tools/paintbrush.cpp, ../tools/linetool.cpp  the two tools
 *
 * Tile ids are 32-bit: a stroke area may hold more than 65,535 tiles. */
#pragma once

#include "paint.h"
#include "rowhsb.h"
#include "tooldisp.h"
#include "undo.h"

#include <windows.h>

#include <type_traits>

/* The work block's areas. */
#define PAINT_TILE_SIDE 80
#define PAINT_TIP_BYTES 6400
#define PAINT_PIXEL_BYTES 25600
#define PAINT_WORK_BYTES 64080
#define PAINT_RGB_SCRATCH_BYTES 19208
#define PAINT_CMYK_SCRATCH_BYTES 51208

/* The engine's work block, locked for the run (the shell's first work
 * block). The blend arguments come first: image, coverage and colour
 * cursors and the paint colour's HSB form, as the masked row blends read
 * them. */
typedef struct tagPAINTWORKBLOCK {
  ROWMASKARGS args;   /* dst image cursor, mask coverage cursor, src colour cursor, srcHsb */
  BYTE threshold;     /* the paint value, set before each blend */
  WORD rgbOffset;     /* running offset into the RGB copy of the CMYK conditional blend */
  short bytesPerPixel;/* 1, 3 or 4 (1-bit images count as 1) */
  WORD count;         /* pixels of the current tile or tip */
  BYTE mode;          /* paint mode 0..7 */
  BYTE value;         /* gray form of the paint colour */
  short width, height;/* brush size 1..80 */
  BYTE tip[PAINT_TIP_BYTES];     /* the tip as built; during a flush the tile's coverage */
  BYTE color[PAINT_PIXEL_BYTES]; /* the paint colour in the image's pixel form */
  BYTE image[PAINT_PIXEL_BYTES]; /* the saved pixels of the tile, then the result */
  BYTE dab[PAINT_TIP_BYTES];     /* the tip each dab accumulates */
} PAINTWORKBLOCK;
static_assert(sizeof(PAINTWORKBLOCK) <= PAINT_WORK_BYTES && std::is_trivially_copyable_v<PAINTWORKBLOCK>);

/* The work block and the two scratch blocks (RGB copies; saved and
 * converted CMYK pixels). */
PAINTWORKBLOCK *PaintWork(void);
LPBYTE PaintRgbScratch(void);
LPBYTE PaintCmykScratch(void);

/* Paint modes. */
enum {
  PAINT_IF_DARKER = 0,
  PAINT_IF_LIGHTER = 1,
  PAINT_ALWAYS = 2,
  PAINT_HUE = 3,
  PAINT_COLOR = 4,
  PAINT_BRIGHTNESS = 5,
  PAINT_ADDITIVE = 6,
  PAINT_SUBTRACTIVE = 7
};

#define STROKE_TILE 24
#define STROKE_RING 512
#define STROKE_SATURATED 256
#define STROKE_TIMER_ID 4356
#define STROKE_TIMER_MS 80

/* The compositing call-back of a tool; a tool's per-tile source call-back
 * (x, y in target coordinates, height | width << 16): below 1 skips. */
typedef void (*PAINTCOMPOSITEPROC)(void);
typedef short (*STROKETILEPROC)(short x, short y, LONG size);

/* The stroke state: one stroke at a time. The dragging flag is the
 * program's tool drag flag (ToolDragActive). */
struct StrokeStateRec {
  BOOL interpolating;  /* StrokeInterpolate feeds synthetic moves */
  BOOL rightButton;    /* started with the right button */
  POINT last;          /* image point of the last dab */
  short spacing;       /* dab spacing of this stroke */
  BOOL timer;          /* the stroke timer runs */
  BYTE strength;       /* ceiling of coverage accumulation */
  short tool;          /* the stroke's tool id */
  TOOLSLOTPROC handler; /* its handler, which the timer and the walk call */
  HWND paint, view;
  short doc, viewCount, channel, target, type;
  short areaX, areaY, areaWidth, areaHeight; /* in target coordinates */
  short saved, coverage;     /* the saved copy and the coverage buffer, 0 none */
  short savedFrom;           /* the buffer the saved copy was taken from */
  short floatX, floatY;      /* the lifted selection in the image */
  RECT selPaint;             /* image coordinates; points outside are ignored */
  long bandTop, bandEnd;     /* painted rows, target coordinates; empty when equal */
  PAINTCOMPOSITEPROC composite;
  STROKETILEPROC tileProc;
  short altSource;           /* the clone tool's and the eraser's source, 0 none */
  BOOL altSourceMode;        /* the tool paints from the alternative source */
  HDC feedback;              /* paint window DC while tiles are drawn to it */
  POINT clientOrigin;        /* image point of the client origin */
  BOOL lifted;               /* the stroke paints the floating image */
};
extern StrokeStateRec StrokeState;

/* The continuation record and flags, kept between strokes. */
struct StrokeJoinRec {
  WORD key;            /* the last stroke's continuation key */
  short tool, channel, target;
  BYTE color[4];
  BYTE mode;
  short undoState;     /* the undo state at the previous stroke */
  BOOL recordTiles;    /* this stroke continues: undo tiles are kept */
  BOOL noUndoStep;     /* right-button stroke */
  BOOL lastStrokeEnabled; /* Undo Last Stroke Enabled (command 549) */
};
extern StrokeJoinRec StrokeJoin;
/* The document the kept stroke data belong to, 0 none. */
extern short StrokeDoc;

/* Binding and the common protocol (strokework.cpp). */
short StrokeBindView(HWND paint);
void StrokeBegin(HWND paint);
short StrokeSpacing(short width, short height);
short StrokeInterpolate(HWND window, short y0, short x0, short y1, short x1, short spacing);
void StrokePumpMouse(HWND window);
void StrokeShowPointer(HWND paint, POINT image);
/* Starts the stroke timer; FALSE when it could not be had. */
BOOL StrokeStartTimer(void);
/* A brush stroke's first dab at the press, then its timer, and the
 * spacing: the option's when larger than the tip's. */
void StrokeFirstDab(POINT at, short width, short height, short spacing);
/* A brush stroke follows a mouse move: dabs at the spacing along the way
 * (with spacing option 0 one dab where the mouse is); outside a lifted
 * selection nothing. */
void StrokeFollow(HWND paint, POINT at, short spacingOption);
/* The button is up: the image marked modified and the drag ended. */
void StrokeFinish(void);
/* What a brush tool does at the press, each move and the release of its
 * stroke, and the messages the brush tools handle alike: the pointer
 * read-out between strokes, the timer's flush, and the middle button's
 * view reset. self is the tool's handler, which owns the running stroke. */
struct STROKETOOLOPS {
  short (*down)(HWND paint, BOOL right, POINT at);
  short (*move)(HWND paint, POINT at);
  void (*up)(void);
};
short StrokeToolMessage(HWND paint, UINT message, LONG image, TOOLSLOTPROC self, const STROKETOOLOPS &ops);
/* Ends the drag: timer killed and the rest flushed, capture and cursor
 * clip released, feedback and tile list ended. */
void StrokeEndDrag(void);
void CALLBACK PAINTTIMER(HWND window, UINT message, UINT id, DWORD time);

/* Tiles (stroketiles.cpp). */
short StrokeTilesBegin(PAINTCOMPOSITEPROC composite);
void StrokeTileGeometry(void);
void StrokeTilesEnd(void);
short StrokeDab(POINT image);
void StrokeMarkDirty(long left, long top, long width, long height);
DWORD StrokeQueueTile(DWORD id);
DWORD StrokeTileId(long x, long y, long *column, long *row);
short StrokeFlush(short count);
void StrokeRepaintTile(short x, short y);
void StrokeFeedbackBegin(void);
void StrokeFeedbackEnd(void);
/* The grid and the queue, for tests and the undo tiles. */
struct StrokeTilesRec {
  BOOL exists;
  long columns, rows;
  DWORD ring[STROKE_RING];
  short head, tail, pending;
  DWORD saturated[4][STROKE_SATURATED];
  short saturatedCount[4];
  long flushed;       /* tiles composited since the list was made */
};
extern StrokeTilesRec StrokeTiles;
/* A rectangle of a buffer into memory and back, one byte a pixel for
 * 1-bit buffers (0 or 255; a non-zero byte writes a set bit). */
short StrokeReadPixels(short buffer, short left, short top, short width, short height, LPBYTE memory);
short StrokeWritePixels(short buffer, short left, short top, const BYTE *memory, short width, short height);

/* Start, area and undo (strokestart.cpp, strokeundo.cpp). */
short StrokeCheckImageType(short type);
void StrokePaintColour(void);
void StrokeJoinCheck(WORD key, WORD *lastKey);
short StrokeStart(POINT image);
short StrokeSaveArea(short buffer, short left, short top, short width, short height);
void StrokeOpenUndo(void);
short CALLBACK StrokeUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
void StrokeFreeBuffers(void);
/* Frees the swap copy a previous undo kept. */
void StrokeFreeSwapCopy(void);
short StrokeUndoTilesAlloc(long count);
void StrokeUndoTilesFree(void);
void StrokeUndoTileSave(DWORD id);
void StrokeUndoTilesMark(long left, long top, long width, long height);
void StrokeUndoLastStroke(WORD command);
/* Undo Last Stroke is on and the last stroke's tiles are kept. */
BOOL StrokeCanUndoLast(void);
#define STROKE_CMD_LAST_ENABLED 549
#define STROKE_CMD_UNDO_LAST 553
/* Undo-tile state: 0 none, 1 kept, 2 taken back by Edit > Undo. */
extern short StrokeUndoTileState;
extern short StrokeSwapCopy;

/* Brush tips (tiphard.cpp, tipsoft.cpp, tipcustom.cpp). */
short BrushEngineInit(void);
short BrushLoadDataResource(LPCSTR name, LPBYTE destination, WORD length);
short BrushTipSetHard(short width, short height, WORD shape, short opacity);
short BrushTipSet(short width, short height, short kind, WORD shape, short opacity, short softness);
short BrushTipGenerate(LPBYTE tip, short width, short height, short kind, WORD shape, short opacity,
                       short softness);
double BrushSoftEdge(double x, double s, double c, double h);
short BrushTipCustom(BOOL soft, LPBYTE tip, short width, short height);
short BrushTipEllipse(short width, short height, LPBYTE tip);
void TipScalePercent(LPBYTE tip, WORD count, short percent);
void TipCutByShape(LPBYTE tip, const BYTE *shape, WORD count);
void TipDivide(LPBYTE tip, short level, WORD count);
LONG BrushIntSqrt(LONG a);
/* The integer path, used when no coprocessor is reported. */
LONG BrushIntSqrtInteger(LONG a);
short ShapeResampleInto(short shape, short target);
/* The round 24 x 24 table and the tip caches, for tests. */
struct BrushEngineRec {
  BOOL ready;
  BYTE pb24[576], cy24[576];
  struct {
    short width, height, shape, opacity, strength;
    BOOL valid;
  } hardKey;
  struct {
    short width, height, kind, shape, opacity, softness, strength;
    BOOL valid;
  } softKey;
  BYTE hard[PAINT_TIP_BYTES], soft[PAINT_TIP_BYTES];
  long builds;          /* tips built rather than served from a cache */
};
extern BrushEngineRec BrushEngine;

/* Kernels (kernels.cpp, composite.cpp). */
BYTE PaintMix(BYTE color, BYTE coverage, BYTE old);
void PaintBlendGray(PAINTWORKBLOCK *block, WORD n, short mode);
void PaintBlendRgb(PAINTWORKBLOCK *block, WORD n);
void PaintBlendRgbIf(PAINTWORKBLOCK *block, WORD n, short mode);
void PaintBlendCmyk(PAINTWORKBLOCK *block, WORD n);
void PaintBlendCmykIf(PAINTWORKBLOCK *block, const BYTE *rgbCopy, WORD n, short mode);
void PaintBlendChannel(PAINTWORKBLOCK *block, WORD n, short bytesPerPixel, short mode);
void PaintBlendSourceGray(PAINTWORKBLOCK *block, WORD n, short mode);
void PaintBlendSourceRgb(PAINTWORKBLOCK *block, WORD n, short mode, short bytesPerPixel);
void PaintBlendSourceChannel(PAINTWORKBLOCK *block, WORD n, short bytesPerPixel, short mode);
void PaintComposite(void);
/* Blends the colour tile read from a source (the last-saved image, the
 * clone source) into the image tile by coverage and paint mode 0..2. */
void PaintBlendSourceTile(void);
WORD PaintGatherTouched(void);
void PaintScatterCmyk(void);
void PaintCmykToCmy(void);
void PaintCmyToCmyk(void);
void RowScalePercent(LPBYTE row, short percent, WORD n);
void RowLookup(LPBYTE row, const BYTE *table, WORD n);
void PaintThresholdRow(LPBYTE row, WORD n, BYTE level);
void TileClearOutside(LPBYTE tile, short width, short height, short left, short top, short innerWidth,
                      short innerHeight);
short RowsPadOdd(LPBYTE destination, const BYTE *source, WORD rowBytes, WORD rows);

/* Feedback drawing (feedback.cpp). */
short PaintFeedbackBegin(HDC dc);
short PaintFeedbackDrawTile(HDC dc, const BYTE *pixels, short imageX, short imageY, short x, short y,
                            short width, short height);
void PaintFeedbackEnd(HDC dc);

/* The paint-window point to image point (toolpoint.cpp). */
short ToolClientToImage(HWND view, POINT canvas, POINT *image);

/* The two tools (../tools). */
short CALLBACK PaintbrushToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
short PaintbrushSetTip(void);
short CALLBACK LineToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
short LineRubberBand(HWND paint, UINT message, POINT client, POINT image);
void LineXorDraw(HWND paint, POINT start, POINT end);
short LineSetTip(void);
/* The line tool's Shift rule: the end held to an axis or a diagonal. */
POINT LineConstrainEnd(POINT start, POINT end);
struct LineToolRec {
  POINT start, end;    /* client coordinates */
  BOOL painting;       /* the painting phase runs */
  BOOL drag;           /* the rubber line is being dragged */
  BOOL cont;           /* the next line continues from the kept end */
  POINT kept;          /* the last line's end */
  short keptImage;     /* and what it was drawn with */
  short keptView[4];
};
extern LineToolRec LineTool;
