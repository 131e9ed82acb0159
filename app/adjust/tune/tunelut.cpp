/* The look-up tables of the Tune commands: the editable MapLutSet, the
 * applied WorkLut with the master folded in, and PreviewLut, the copy the
 * redraw preview shows. */
#include "tune.h"

HGLOBAL MapLutSet;
BOOL LutKeepSecondSet;
HGLOBAL WorkLut;
HGLOBAL PreviewLut;
BOOL TunePreviewActive;
short TuneLutDoc;
BOOL TuneStoreOnly;

short LutChannelCount(short type) { return type == 2 ? 1 : type == 11 ? 4 : 3; }

short LutAllocMap(BOOL) { return 0; }

void LutFreeMap(void) {}

short LutAllocWork(BOOL) { return 0; }

void SyncWorkLut(BOOL) {}

void LutComposeMaster(void) {}

void LutFreeWork(void) {}
