/* Palettes of indexed images and the screen's resolution.
 *
 * An ImageDesc.Palette handle names a moveable global block holding a
 * LOGPALETTE (version 0x300, entry count, entries of red, green, blue and
 * flags): the block KMISC's palette builders make and that CreatePalette
 * takes. The owner of the FileData frees it with PlugPalDelete. */
#pragma once

#include <windows.h>

#define PLUG_PAL_MAX 256

/* A palette of n entries (1 to 256) from red, green, blue triples. */
HPALETTE PlugPalCreate(const BYTE FAR *rgb, WORD n);
/* Copies up to 256 entries as triples; answers the count, 0 for a bad
 * handle. */
WORD PlugPalGet(HPALETTE palette, LPBYTE rgb);
void PlugPalDelete(HPALETTE palette);

/* Dots per inch x 10,000 for files without a resolution: the screen's,
 * which is 72 while no display context can be made. */
LONG PlugScreenResolution(BOOL vertical);

/* A palette from a Windows bitmap colour table: n entries at offset of
 * entryBytes each (3 for OS/2, 4 for Windows), blue, green, red first. */
HPALETTE PlugPalReadBgr(HFILE file, LONG offset, WORD n, WORD entryBytes);
