/* Palettes through the screen gamma tables: the corrected copy of a
 * palette, and the copy kept with a document so that an indexed view is
 * not corrected anew for every band. */
#include "renderband.h"

#include "prefs.h"
#include "prefsettings.h"
#include "view.h"

#include <vector>

// Makes copies of palettes with red, green and blue looked up in ScreenGammaTables, and keeps one
// copy with each document that needs it. DispDocLutPalette reuses that copy while lutSource
// matches the requested handle, otherwise it calls DispLutPalette. DispForgetDocLutPalettes clears
// only lutSource, so the old copy lives until the next corrected request replaces it.
HPALETTE DispLutPalette(HPALETTE palette) {
  if (!palette)
    return 0;
  WORD n = 0;
  if (!GetObject(palette, sizeof n, &n) || n == 0)
    return 0;
  if (n > 256)
    n = 256;
  struct {
    WORD version, count;
    PALETTEENTRY e[256];
  } lp;
  if (GetPaletteEntries(palette, 0, n, lp.e) != n)
    return 0;
  for (WORD i = 0; i < n; i++) {
    lp.e[i].peRed = ScreenGammaTables[0][lp.e[i].peRed];
    lp.e[i].peGreen = ScreenGammaTables[1][lp.e[i].peGreen];
    lp.e[i].peBlue = ScreenGammaTables[2][lp.e[i].peBlue];
  }
  lp.version = 0x300;
  lp.count = n;
  return CreatePalette((const LOGPALETTE FAR *)&lp);
}

HPALETTE DispDocLutPalette(HWND view, HPALETTE palette) {
  if (!PrefsSettings.screenGamma)
    return palette;
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return palette;
  if (!d->lutPalette || d->lutSource != palette) {
    // The old copy is deleted unless its handle is also the requested palette or the document's
    // own, which must survive.
    if (d->lutPalette && d->lutPalette != palette && d->lutPalette != d->palette)
      DeleteObject(d->lutPalette);
    d->lutPalette = DispLutPalette(palette);
    // When the copy fails both fields end up 0, so this call returns the uncorrected palette and
    // the next one tries again.
    d->lutSource = d->lutPalette ? palette : 0;
  }
  HPALETTE shown = d->lutPalette ? d->lutPalette : palette;
  DocUnlock(doc);
  return shown;
}

void DispForgetDocLutPalettes(void) {
  short n = DocListIds(nullptr);
  if (n <= 0)
    return;
  std::vector<short> ids((size_t)n);
  n = DocListIds(ids.data());
  for (short i = 0; i < n; i++) {
    LPDOCRECORD d = DocLock(ids[(size_t)i]);
    if (!d)
      continue;
    d->lutSource = 0;
    DocUnlock(ids[(size_t)i]);
  }
}

short DispPaletteHasEntries(HPALETTE palette) {
  WORD n = 0;
  return palette && GetObject(palette, sizeof n, &n) && n > 0 ? 1 : 0;
}
