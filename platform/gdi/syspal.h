/* The system palette of the 8-bit screen: 20 static colours (the first
 * and last ten entries) and 236 entries that logical palettes take when
 * they are realised. Memory bitmaps of 8 bits and the screen hold indexes
 * into it, so changing an entry (AnimatePalette) changes what they show. */
#pragma once

#include "gdiobj.h"

#include <windows.h>

#include <cstdint>

namespace lv {

const PALETTEENTRY *SysPalEntries();
/* The index of the system palette entry nearest to a colour. */
uint32_t SysPalNearest(COLORREF rgb);
/* SysPalNearest for a row of n blue, green, red pixels, as bytes. */
void SysPalNearestRow(const BYTE *bgr, int n, BYTE *out);
/* The index of the static colour nearest to a colour. */
uint32_t NearestStatic(COLORREF rgb);
/* Realises a logical palette (foreground: it may take every free entry,
 * releasing those of other palettes); answers the number of system entries
 * whose colour changed. */
UINT SysPalRealize(PaletteObj *pal, bool foreground);
/* A palette is going away: its entries become free. */
void SysPalRelease(const PaletteObj *pal);
/* Bumped on every change of an entry's colour. */
unsigned SysPalVersion();
/* Back to the static colours only. */
void SysPalReset();
/* The stock palette of the 20 static colours. */
HPALETTE DefaultPalette();

} // namespace lv
