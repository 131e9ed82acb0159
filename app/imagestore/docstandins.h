/* Least stand-ins for what the documents, the undo record and the view
 * records call in areas that are not built yet. Each keeps the real name
 * and the result its callers rely on, opens no window and counts its
 * calls (StandinCalls). They go with the issue named in each heading:
 */
#pragma once

/* The display palettes that the documents and views hand out. */
#include "disp.h"
#include "doc.h"
#include "tooldisp.h"

#include <windows.h>




void DocStandinReset(void);



/* What the tool event dispatcher calls, each until the issue named:
 * "Selection core: masks, marquee, ..."      SelMarqueeOnly, SelKeysChangeMode */

/* The move tool's Marquee Only option. */
extern BOOL SelMarqueeOnly;
/* The selection mode the keys give differs from the ribbon's. */
BOOL SelKeysChangeMode(void);

struct DispatchStandinRecord {
  BOOL keysChangeMode;       /* what SelKeysChangeMode answers */
};
extern DispatchStandinRecord DispatchStandins;
void DispatchStandinReset(void);

/* Until "Selection core: masks, marquee, ...": a polygon of the selection
 * tools is being dragged. */
extern BOOL SelPolygonDrag;

/* Until "Geometry engines: ...": frees the Best kernel's table block
 * when it exists. */
void ResampleFreeKernelTables(void);



/* Until "Tone: the tune core, ...": set by the adjustment dialogs around
 * their Pick Image call, so that the preview carries the document's
 * image, floating image and mask rather than its selection image. */
extern BOOL TuneAdjustPreview;

/* The Color Palette's repaint (palwin.h), for the palette files' callers
 * that reach it through this header. */
void PalRefreshWindow(void);
