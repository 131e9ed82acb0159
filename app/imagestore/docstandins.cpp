/* Least stand-ins of the documents' neighbours; see docstandins.h. */
#include "docstandins.h"

#include "bufstore.h"
#include "color.h"
#include "docrows.h"
#include "kfio.h"
#include "palwin.h"
#include "progstandins.h"
#include "undo.h"
#include "view.h"
#include "zoom.h"
#include "zoomcmd.h"

#include <cstring>

/* The Color Palette's view and mode as at start, for the tests that set
 * them. */
void DocStandinReset(void) {
  ColorPaletteView = 0;
  PalOwnMode = FALSE;
}

namespace {
struct ResetAtStart {
  ResetAtStart() {
    DocStandinReset();
    DispatchStandinReset();
  }
} gResetAtStart;
} // namespace

/* Until "Painting: tool slots and palette, ...". */
DispatchStandinRecord DispatchStandins;


/* Until "Selection core: masks, marquee, ...". */
BOOL SelMarqueeOnly;

BOOL SelKeysChangeMode(void) { return DispatchStandins.keysChangeMode; }

/* Until "Views: view windows, zoom, ...". */

void DispatchStandinReset(void) {
  DispatchStandins = DispatchStandinRecord{};
  SelMarqueeOnly = FALSE;
}


/* Until "Selection core: masks, marquee, ...". */
BOOL SelPolygonDrag;

/* Until "Geometry engines: ...". */
void ResampleFreeKernelTables(void) { StandinNote("ResampleFreeKernelTables"); }

/* Until "Colour core and the colour kit ...": what the image-view
 * controls call. */


/* Until "Tone: the tune core, ...". */
BOOL TuneAdjustPreview;
