/* KMISC's palette exports: logical palettes made from the work blocks of
 * palbuild.cpp, copied from another palette, and measured. */
#include "include/kmisc.h"
#include "kmiscint.h"
#include "palbuild.h"

/* Places of the palette error records. */
enum { PLACE_DUPLICATE = 1, PLACE_SIZE = 3, PLACE_RAMP = 4, PLACE_CUBE = 5, PLACE_FIXED16 = 6 };

/* Makes the palette of a work block and frees the block, whether or not
 * the palette could be made; 0 after the record (place, detail). */
static HPALETTE PaletteFromBlock(HGLOBAL block, WORD place, WORD detail) {
  if (!block)
    return 0;
  const LOGPALETTE *lp = static_cast<const LOGPALETTE *>(GlobalLock(block));
  HPALETTE pal = lp ? CreatePalette(lp) : 0;
  if (lp)
    GlobalUnlock(block);
  GlobalFree(block);
  if (!pal)
    KmFail(KM_MOD_PALETTE, place, detail, KM_MSG_NOPALETTE);
  return pal;
}

/* The entry count of a palette, or -1 when the handle is no palette. */
static short EntryCount(HPALETTE pal) {
  /* GetObject answers any object; only a palette gives its entries too. */
  WORD count = 0;
  PALETTEENTRY first;
  if (!pal || GetPaletteEntries(pal, 0, 1, &first) != 1 ||
      GetObject(pal, sizeof count, &count) != (int)sizeof count)
    return -1;
  return (short)count;
}

extern "C" {

HPALETTE KXMISCPALDUPLICATE(HPALETTE pal) {
  short count = EntryCount(pal);
  if (count < 0) {
    KmFail(KM_MOD_PALETTE, PLACE_DUPLICATE, 1, KM_MSG_BADPARAM);
    return 0;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ((DWORD)count + 2) * 4);
  LOGPALETTE *lp = block ? static_cast<LOGPALETTE *>(GlobalLock(block)) : nullptr;
  if (!lp) {
    if (block)
      GlobalFree(block);
    KmFail(KM_MOD_PALETTE, PLACE_DUPLICATE, 2, KM_MSG_NOMEMORY);
    return 0;
  }
  lp->palVersion = KM_LOGPALETTE_VERSION;
  lp->palNumEntries = (WORD)count;
  GetPaletteEntries(pal, 0, (UINT)count, lp->palPalEntry);
  GlobalUnlock(block);
  return PaletteFromBlock(block, PLACE_DUPLICATE, 3);
}

HPALETTE KXMISCPALCREATE(short kind, const BYTE FAR *lut) {
  /* A failure to make the palette is recorded under the builder's place. */
  WORD place = kind == 1 ? PLACE_CUBE : kind == 3 ? PLACE_FIXED16 : PLACE_RAMP;
  return PaletteFromBlock(KmPalKindBlock(kind, lut), place, 2);
}

HPALETTE KXMISCPALRGBCREATE(WORD red, WORD green, WORD blue, const BYTE FAR *lut) {
  return PaletteFromBlock(KmPalCubeBlock(red, green, blue, lut), PLACE_CUBE, 2);
}

short KXMISCPALSIZE(HPALETTE pal) {
  short count = EntryCount(pal);
  if (count < 0)
    KmFail(KM_MOD_PALETTE, PLACE_SIZE, 1, KM_MSG_BADPARAM);
  return count;
}

HPALETTE CREATEGRAYPALETTE(WORD entries, const BYTE FAR *lut, WORD flags) {
  return PaletteFromBlock(KmPalRampBlock(entries, lut, flags), PLACE_RAMP, 2);
}

} // extern "C"
