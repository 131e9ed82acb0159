/* Least stand-ins of the documents' neighbours; see docstandins.h. */
#include "docstandins.h"

#include "bufstore.h"
#include "color.h"
#include "docrows.h"
#include "kfio.h"
#include "progstandins.h"
#include "undo.h"
#include "view.h"
#include "zoom.h"
#include "zoomcmd.h"

#include <cstring>

BOOL TextUpdatable;
HWND ColorPaletteView;

void DocStandinReset(void) {
  TextUpdatable = FALSE;
  ColorPaletteView = 0;
  PalOwnMode = FALSE;
  PadStandins = PadStandinRecord{};
}

namespace {
struct ResetAtStart {
  ResetAtStart() {
    DocStandinReset();
    DispatchStandinReset();
  }
} gResetAtStart;
} // namespace

void TextSetUpdatable(HWND, BOOL flag) {
  StandinNote("TextSetUpdatable");
  TextUpdatable = flag;
}

/* Until "Colour core and the colour kit on LittleCMS". */
void PalRefreshWindow(void) { StandinNote("PalRefreshWindow"); }

/* Until "Colour core and the colour kit on LittleCMS". */
void PalUpdateTitle(void) { StandinNote("PalUpdateTitle"); }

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

/* Until "Painting: tool slots and palette, ..." and "Colour core and the
 * colour kit ...": what the image-view controls and the Practice Pad call. */
BOOL PalOwnMode;
PadStandinRecord PadStandins;

short PaintMakePracticePattern(short type, short image, HPALETTE palette) {
  StandinNote("PaintMakePracticePattern");
  PadStandins.patterns++;
  BYTE value[4];
  ColorGetForImageType(TRUE, type, palette, value);
  return BufFill(image, value);
}

/* Until "Tone: the tune core, ...". */
BOOL TuneAdjustPreview;
