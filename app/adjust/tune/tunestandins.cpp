/* Least versions of what the tune core calls in areas built later, each
 * under the issue that replaces it. */
#include "tune.h"
#include "tuneint.h"

#include "color.h"

/* "Interactive transforms, size commands, Convert To, palettes and
 * channels": the entries copied as they are. */
HGLOBAL ConvGetPaletteEntries(HPALETTE palette) {
  UINT count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
  if (!count)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)count * sizeof(PALETTEENTRY));
  if (!block)
    return 0;
  GetPaletteEntries(palette, 0, count, (PALETTEENTRY *)GlobalLock(block));
  GlobalUnlock(block);
  return block;
}
