/* Applying a change of the screen gamma or of a display preference: the
 * gamma tables, the display code's tables and palettes derived from them,
 * the palette each image view selects, and the repaint of the image
 * windows. The monitor gamma dialog calls PrefsApplyDisplay too. */
#include "prefs.h"

#include "appinit.h"
#include "disp.h"
#include "doc.h"
#include "prefsettings.h"
#include "renderband.h"
#include "view.h"

namespace {

/* The next image view after slot whose window exists; 0 at the end. */
short NextView(short slot, HWND *view) {
  for (;;) {
    slot = ViewEnumNext(slot, view, VIEW_IMAGE);
    if (slot <= 0 || IsWindow(*view))
      return slot;
  }
}

/* The palette of the view's document for its type; FALSE to leave the
 * view as it is. */
BOOL PaletteFor(short doc, HPALETTE grays, HPALETTE *palette) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return FALSE;
  BOOL set = TRUE;
  if (d->type == DOC_GRAY)
    *palette = grays;
  else if (d->type == DOC_INDEXED || d->type == DOC_INDEXED16)
    *palette = PrefsBlock.systemPalette ? HalftonePalette : d->palette;
  else
    set = FALSE;
  DocUnlock(doc);
  return set;
}

} // namespace

short PrefsSetViewPalettes(HPALETTE palette) {
  short count = 0, slot = 0;
  HWND view;
  while ((slot = NextView(slot, &view)) > 0) {
    HPALETTE chosen;
    if (PaletteFor(ViewGetDocId(view), palette, &chosen))
      ViewSetDisplayPalette(view, chosen);
    count++;
  }
  return count;
}

void PrefsResetViewPalettes(void) {
  DispForgetDocLutPalettes();
  PrefsSetViewPalettes(PrefsBlock.systemPalette ? Gray16Palette : GrayRampPalette);
}

void WndInvalidateViews(void) {
  short slot = 0;
  HWND view;
  while ((slot = NextView(slot, &view)) > 0)
    InvalidateRect(view, nullptr, TRUE);
  ViewInvalidateAll();
}

short PrefsApplyDisplay(BOOL repaint) {
  HCURSOR old = SetCursor(AppCursors.wait);
  PrefsBuildGammaTables();
  DispRebuildForGamma();
  if (DisplayClass == DISP_PALETTE || DisplayClass == DISP_TRUECOLOR || DisplayClass == DISP_HICOLOR)
    PrefsResetViewPalettes();
  if (repaint)
    WndInvalidateViews();
  SetCursor(old);
  return 1;
}
