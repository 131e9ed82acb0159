/* The clone tool (tool 37, slot 15): strokes of pixels copied from a
 * source point of the same or another image, or from the pattern tiled,
 * offset by the distance between the source point and an anchor in the
 * target and optionally mirrored. The source blinks as a crosshair in
 * its views while the tool is current; during a stroke an inverted
 * rectangle follows the brush over the source. */
#pragma once

#include <windows.h>

#define CLONE_TIMER_MS 600
#define CLONE_BUFFER_BYTES 26628
#define CLONE_PALETTE_BYTES 1024

/* The clone source, one per program. */
struct CloneSourceRec {
  short doc;             /* source document, 0 none or a pattern source */
  BOOL pattern;          /* the source is the pattern image */
  HWND view, paint;      /* the view the source was defined in */
  short image, type, width, height, bytesPerPixel;
  short mask;            /* the pattern's mask, 0 none */
  POINT source;          /* S: image coordinates */
  POINT anchor;          /* A: the target point copied from S */
  POINT phase;           /* pattern phase: the click modulo the pattern size */
  HGLOBAL buffer;        /* palette entries, then the conversion tile */
  UINT timer;            /* the marker timer, 0 stopped */
  BOOL white;            /* the crosshair's next pen */
  RECT drawn;            /* the source rectangle on the views */
  BOOL noneDrawn;
  BOOL newSource;        /* the next stroke takes a new anchor */
  short previousImage;   /* the source buffer of the previous stroke */
};
extern CloneSourceRec CloneSource;

short CALLBACK CloneToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* Drops the previous source and records the new one (the pattern image
 * when Pattern Copy is chosen); 1, or 0 when refused or out of memory. */
short CloneDefineSource(HWND view, short doc, short type, short image, HPALETTE palette, POINT at);
/* Lets go of the document when it is the clone source: the buffer freed,
 * the marker timer stopped, the crosshairs erased. */
void CloneStopForImage(short doc);
/* With a source, the marker timer runs while the clone tool is current
 * and stops (erasing the crosshairs) otherwise. */
void CloneUpdateTimer(void);
/* Erases the crosshair in every view of the source. */
void CloneEraseMarkers(void);
/* The crosshair's timer: white and black pens in turn. */
void CALLBACK CLONETIMER(HWND window, UINT message, UINT id, DWORD time);
/* The stroke's tip; the dab strength. */
short CloneSetBrush(void);
/* Fills the engine's colour tile with the source of a target tile (x, y,
 * height | width << 16); 0 when no source pixel lies under it. */
short CloneSourceTile(short left, short top, LONG size);
/* The source rectangle of a dab at the point, drawn inverted in the
 * source's views after the previous one is erased; erase only removes. */
void CloneMoveSourceRect(POINT at);
void CloneEraseSourceRect(void);
/* The marker timer started or stopped. */
void CloneStartTimer(void);
void CloneStopTimer(void);
