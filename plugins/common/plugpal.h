/* Palettes of indexed images and the screen's resolution.
 *
 * An ImageDesc.Palette handle is a GDI logical palette; the owner of the
 * FileData deletes it with PlugPalDelete. */
#pragma once

#include <windows.h>

#define PLUG_PAL_MAX 256

/* A palette of n entries (1 to 256) from red, green, blue triples. */
HPALETTE PlugPalCreate(const BYTE FAR *rgb, WORD n);
/* Copies up to 256 entries as triples; answers the count, 0 for a bad
 * handle. */
WORD PlugPalGet(HPALETTE palette, LPBYTE rgb);
void PlugPalDelete(HPALETTE palette);
/* Whether the first of a 1-bit image's two colours (red, green, blue
 * triples) is the lighter by luminance: its bits are then inverted, so
 * that the darker colour becomes black whatever its index. */
BOOL PlugPalFirstIsLighter(const BYTE FAR *rgb);
/* Frees a FileData block a plug-in made but will not hand over, with the
 * palette its image holds; nothing for 0. */
void PlugDiscardFileData(HGLOBAL fileData);

/* Dots per inch x 10,000 for files without a resolution: the screen's,
 * which is 72 while no display context can be made. */
LONG PlugScreenResolution(BOOL vertical);

/* A palette from a Windows bitmap colour table: n entries at offset of
 * entryBytes each (3 for OS/2, 4 for Windows), blue, green, red first. */
HPALETTE PlugPalReadBgr(HFILE file, LONG offset, WORD n, WORD entryBytes);
