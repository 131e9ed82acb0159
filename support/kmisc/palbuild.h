/* The logical palettes KMISC makes, built in their work block: a moveable
 * global block of (entries + 2) x 4 bytes holding a LOGPALETTE (version
 * 0x300, entry count, entries of red, green, blue and flags), ready to be
 * handed to CreatePalette and freed again.
 *
 * A lookup table, when given, is 768 bytes: red, green and blue parts of
 * 256 bytes each through which every component value is mapped.
 *
 * Each builder answers the block, unlocked, or 0 after writing the error
 * record of its refusal.
 */
#pragma once

#include <windows.h>

#define KM_LOGPALETTE_VERSION 0x300
#define KM_CUBE_MAX_FILLED 216

/* Byte offsets in the work block. */
#define KM_PAL_VERSION 0
#define KM_PAL_COUNT 2
#define KM_PAL_ENTRIES 4

/* Colour cube of r x g x b entries (at most 256, each at least 2 levels),
 * red varying slowest; at most 216 entries are filled, the rest stay 0. */
HGLOBAL KmPalCubeBlock(WORD red, WORD green, WORD blue, const BYTE FAR *lut);
/* Ramp of n entries (2 to 256) from 0 to 255 in the channels of flags
 * (bit 0 red, 1 green, 2 blue); the other channels 0. */
HGLOBAL KmPalRampBlock(WORD n, const BYTE FAR *lut, WORD flags);
/* The palette of a kind 1 to 8: 1 the 6 x 6 x 6 cube, 2 black and white,
 * 3 the fixed 16 colours, 4 to 8 gray ramps of 256, 128, 64, 32 and 16. */
HGLOBAL KmPalKindBlock(short kind, const BYTE FAR *lut);
