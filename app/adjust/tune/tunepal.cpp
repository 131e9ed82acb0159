/* Palettes of indexed images: installing one in the document and its
 * views, mapping one through WorkLut, complementing one, and the undo of
 * a palette change. */
#include "tune.h"

void TuneSetViewsPalette(HPALETTE) {}

HPALETTE TuneSetDocPalette(HPALETTE) { return 0; }

HPALETTE TuneMapPalette(HPALETTE) { return 0; }

void TuneReplacePalette(HPALETTE, WORD) {}

short CALLBACK TunePaletteUndoProc(WORD, UNDORECORD FAR *, WORD, LONG) { return 1; }

HPALETTE TuneNegatePalette(HPALETTE) { return 0; }
