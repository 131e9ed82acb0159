/* What the option and setup dialogs share among themselves: the selected
 * printer's names, the settings group of its kind, the active image's
 * kind, the resolutions its driver offers, and the curve set re-sized in
 * place. */
#pragma once

#include "print.h"

/* The selected printer's texts, "" when unset. */
LPCSTR PrintOptDevice(void);
LPCSTR PrintOptDriver(void);
LPCSTR PrintOptPort(void);

/* Print modes 3 and 4. */
BOOL PrintOptIsPostScript(void);
/* Color and Screen of the group of the printer's kind. */
short &PrintOptColor(void);
short &PrintOptScreen(void);

/* The active view shows a CMYK image. */
BOOL PrintOptImageIsCmyk(void);
/* There is an active view and its image is neither black and white nor
 * gray, so that CMYK four pages can apply. */
BOOL PrintOptActiveImageTakesPlates(void);

/* The driver's resolution pairs (x, y), all of them, in a new block the
 * caller frees; 0 and *count 0 when the driver lists none. */
HGLOBAL PrintOptResolutionPairs(short *count);
/* The resolution list shows the driver's pairs (not the quality codes). */
BOOL PrintOptListsPairs(void);
/* The printer's resolution from an information context made with the
 * kept device mode, else the device mode's own. */
void PrintOptReadPrinterResolution(void);

/* Sizes the curve set for the current settings; curves that were there
 * stay, added ones are the identity. 1, or -1 without memory. */
short PrintOptResizeCurves(void);
/* The curve editor's map set for the curve-set layout; 1, or 0 after the
 * out-of-memory message. */
short PrintOptAllocEditorMaps(void);
