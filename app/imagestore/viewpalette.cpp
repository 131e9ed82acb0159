/* The logical palette a view selects when it paints, chosen by the
 * document's type and the display class: only palette displays (classes 0
 * and 3) need the gray and halftone palettes; with the [UI] SystemPalette
 * option every image shares the one system-wide palette. */
#include "convert.h"
#include "docstandins.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "view.h"

namespace {

bool PaletteDisplay(void) { return DisplayClass == DISP_MONO || DisplayClass == DISP_PALETTE; }

/* The type with 16 colours counted as 256. */
short CountedType(short type) { return type == DOC_INDEXED16 ? DOC_INDEXED : type; }

} // namespace

short ViewSetDisplayPalette(HWND window, HPALETTE palette) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return 0;
  v->displayPalette = palette;
  ViewUnlock(window);
  return 1;
}

short ViewSelectDisplayPalette(HWND window) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return DOC_ERR_INVALID;
  LPDOCRECORD d = DocLock(v->doc);
  if (!d) {
    ViewUnlock(window);
    return DOC_ERR_INVALID;
  }
  bool shared = PrefsBlock.systemPalette && DisplayClass == DISP_PALETTE;
  switch (CountedType(d->type)) {
  case DOC_GRAY: v->displayPalette = shared ? Gray16Palette : GrayRampPalette; break;
  case DOC_INDEXED: v->displayPalette = shared ? HalftonePalette : d->palette; break;
  default: v->displayPalette = HalftonePalette; break;
  }
  DocUnlock(v->doc);
  ViewUnlock(window);
  return 1;
}

HPALETTE ViewDisplayPaletteFor(short type) {
  if (!PaletteDisplay())
    return 0;
  return type == DOC_GRAY ? Gray16Palette : HalftonePalette;
}

HPALETTE DispSelectPalette(short type, HPALETTE fallback) {
  if (!PaletteDisplay())
    return fallback;
  if (type == DOC_GRAY)
    return PrefsBlock.systemPalette ? Gray16Palette : GrayRampPalette;
  if (type == DOC_RGB || (type == DOC_INDEXED && PrefsBlock.systemPalette))
    return HalftonePalette;
  return fallback;
}

HPALETTE ViewDocPalette(void) {
  LPDOCRECORD d = DocLock(DocCurrent);
  if (!d)
    return 0;
  short type = d->type;
  HPALETTE palette = d->palette;
  DocUnlock(DocCurrent);
  if (!palette && (type == DOC_INDEXED || type == DOC_INDEXED16)) {
    palette = ConvMakeFixedPalette(1, type == DOC_INDEXED ? 256 : 16);
    DocSetPalette(DocCurrent, palette);
  }
  return palette;
}
