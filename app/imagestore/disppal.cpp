/* The display palettes, all through the screen gamma tables but the
 * halftone palette's grays: the 6 x 6 x 6 halftone cube, the gray ramps
 * and the VGA's gray DAC block; and the palette utilities used all over
 * the program: the fixed 2-, 8- and 16-colour palettes, duplicating a
 * palette and widening an 8-entry palette to 16 entries. */
#include "disp.h"

#include "convert.h"
#include "docstandins.h"
#include "prefs.h"

namespace {

/* A LOGPALETTE in a global block while it is built. */
struct PaletteBlock {
  HGLOBAL handle;
  LOGPALETTE *lp;
};

bool BlockOpen(PaletteBlock *b, WORD count) {
  b->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LOGPALETTE) + (DWORD)count * sizeof(PALETTEENTRY));
  b->lp = b->handle ? (LOGPALETTE *)GlobalLock(b->handle) : nullptr;
  if (!b->lp) {
    if (b->handle)
      GlobalFree(b->handle);
    return false;
  }
  b->lp->palVersion = 0x300;
  b->lp->palNumEntries = count;
  return true;
}

/* Rewrites palette with the block's entries, or makes a new one from
 * them; the block is freed either way. */
HPALETTE BlockClose(PaletteBlock *b, HPALETTE palette) {
  HPALETTE result = palette;
  if (palette) {
    if (SetPaletteEntries(palette, 0, b->lp->palNumEntries, b->lp->palPalEntry) != b->lp->palNumEntries)
      result = 0;
  } else {
    result = CreatePalette(b->lp);
  }
  GlobalUnlock(b->handle);
  GlobalFree(b->handle);
  return result;
}

PALETTEENTRY Gamma(int r, int g, int b) {
  return PALETTEENTRY{ScreenGammaTables[0][r], ScreenGammaTables[1][g], ScreenGammaTables[2][b], 0};
}

/* The entries of a palette: count from GetObject; 0 for none. */
WORD EntryCount(HPALETTE palette) {
  WORD count = 0;
  if (!palette || GetObject(palette, sizeof count, &count) != (int)sizeof count)
    return 0;
  return count;
}

} // namespace

HPALETTE MonoPalette, HalftonePalette, Gray16Palette, GrayRampPalette;

HPALETTE DispHalftonePalette(HPALETTE palette) {
  PaletteBlock b;
  if (!BlockOpen(&b, 256))
    return 0;
  PALETTEENTRY *e = b.lp->palPalEntry;
  for (int r = 0; r < 6; r++)
    for (int g = 0; g < 6; g++)
      for (int bl = 0; bl < 6; bl++)
        e[36 * r + 6 * g + bl] = Gamma(51 * r, 51 * g, 51 * bl);
  for (int k = 0; k < 16; k++)
    e[216 + k] = PALETTEENTRY{(BYTE)(17 * k), (BYTE)(17 * k), (BYTE)(17 * k), 0};
  return BlockClose(&b, palette);
}

HPALETTE DispGrayPalette(HPALETTE palette, short count) {
  int n = count < 2 ? 2 : count > 256 ? 256 : count;
  PaletteBlock b;
  if (!BlockOpen(&b, (WORD)n))
    return 0;
  for (int i = 0; i < n; i++) {
    int j = i * 255 / (n - 1);
    b.lp->palPalEntry[i] = Gamma(j, j, j);
  }
  return BlockClose(&b, palette);
}

void DispBuildVgaGrayDac(LPBYTE block) {
  if (!block)
    return;
  for (int k = 0; k < 16; k++) {
    LPBYTE t = block + 3 * VgaRegisterOrder[k];
    t[0] = ScreenGammaTables[0][17 * k];
    t[1] = ScreenGammaTables[1][17 * k];
    t[2] = ScreenGammaTables[2][17 * k];
  }
}

HPALETTE DispPaletteMono(void) { return ConvMakeFixedPalette(0, 2); }

HPALETTE DispPalette8(void) { return ConvMakeFixedPalette(0, 8); }

HPALETTE DispPalette16(void) { return ConvMakeFixedPalette(0, 16); }

HPALETTE DispDuplicatePalette(HPALETTE palette) {
  WORD count = EntryCount(palette);
  if (!count)
    return 0;
  PaletteBlock b;
  if (!BlockOpen(&b, count))
    return 0;
  GetPaletteEntries(palette, 0, b.lp->palNumEntries, b.lp->palPalEntry);
  return BlockClose(&b, 0);
}

HPALETTE DispPalette8To16(HPALETTE palette) {
  if (!palette)
    return 0;
  PaletteBlock b;
  if (!BlockOpen(&b, 16))
    return 0;
  GetPaletteEntries(palette, 0, 8, b.lp->palPalEntry);
  for (int i = 0; i < 8; i++)
    b.lp->palPalEntry[8 + i] = b.lp->palPalEntry[i];
  HPALETTE wide = BlockClose(&b, 0);
  if (wide)
    DeleteObject(palette);
  return wide;
}
