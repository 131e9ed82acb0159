/* Palette animation on 256-colour palette screens: the views draw through
 * the halftone palette (colour images) and the gray ramp (gray images),
 * both made of PC_RESERVED entries, so that the live preview of a tone
 * correction can recolour the screen with one AnimatePalette call and no
 * pixel drawn. Each palette's unaltered colours are kept beside a working
 * array of the same length. */
#include "disp.h"

DISPANIMREC DispAnim[DISP_ANIM_PALETTES];
HWND DispAnimWindow;

namespace {

/* Marks every entry of the palette reserved and keeps its colours. */
short Reserve(DISPANIMREC *a, HPALETTE palette) {
  *a = DISPANIMREC{};
  UINT count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
  if (!count || count > 256)
    return 0;
  GetPaletteEntries(palette, 0, count, a->source);
  for (UINT i = 0; i < count; i++)
    a->source[i].peFlags = PC_RESERVED;
  SetPaletteEntries(palette, 0, count, a->source);
  a->palette = palette;
  a->count = (short)count;
  return 1;
}

} // namespace

short DispAnimSetUp(void) {
  return Reserve(&DispAnim[DISP_ANIM_CUBE], HalftonePalette) && Reserve(&DispAnim[DISP_ANIM_GRAY], GrayRampPalette);
}

void DispAnimShow(DISPANIMREC *a) {
  if (!a->palette || a->count <= 0)
    return;
  HWND window = IsWindow(DispAnimWindow) ? DispAnimWindow : GetDesktopWindow();
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, a->palette, FALSE);
  AnimatePalette(a->palette, 0, (UINT)a->count, a->work);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
}
