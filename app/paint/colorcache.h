/* The colour pair cache: the single-colour conversions between RGB and
 * CMYK that read-outs, pickers and dialogs ask for while the mouse moves,
 * remembered in one small ring of the 64 pairs last converted. These two
 * calls are the program's only single-colour RGB/CMYK conversions. */
#pragma once

#include <windows.h>

#define COLOR_CACHE_ENTRIES 64
#define COLOR_CACHE_BYTES 514

/* RGB (red in bits 0-7) of four CMYK bytes in ink form (each byte
 * complemented first with invert); 0 when the cache cannot be had. */
DWORD EyedropCmykToRgbCached(BOOL invert, const BYTE cmyk[4]);
/* The four CMYK bytes of an RGB value (its top byte ignored), complemented
 * with invert; all 0 when the cache cannot be had. */
void EyedropRgbToCmykCached(BOOL invert, DWORD rgb, BYTE cmyk[4]);
/* Forgets every pair: called whenever the colour set-up is made again. */
void EyedropClearColorCache(void);
/* The pairs held (for tests). */
short EyedropColorCacheCount(void);
