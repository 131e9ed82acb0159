/* The live previews of Hue & Saturation and Balance to Sample on 256-colour
 * palette screens: the animated entries of the display's colour palette
 * recoloured from their unaltered colours by the dialogs' settings, in
 * one AnimatePalette, without touching a pixel. */
#include "tuneeng.h"

#include "disp.h"
#include "doc.h"
#include "prefs.h"
#include "prefsettings.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* The animation objects exist and no redraw preview runs. */
bool Ready(void) {
  return DisplayClass == DISP_PALETTE && DispAnim[DISP_ANIM_CUBE].palette && !TunePreviewActive;
}

/* Indexed views without the shared system palette show through the
 * screen gamma. */
bool ThroughGamma(void) {
  const short type = ViewGetDocType(ViewActiveWindow());
  return (type == DOC_INDEXED || type == DOC_INDEXED16) && !PrefsBlock.systemPalette;
}

void Animate(TUNECOLORPROC proc, void *data) {
  DISPANIMREC *a = &DispAnim[DISP_ANIM_CUBE];
  const bool gamma = ThroughGamma();
  const BYTE(*g)[256] = ScreenGammaTables;
  for (int i = 0; i < a->count; i++) {
    BYTE rgb[3] = {a->source[i].peRed, a->source[i].peGreen, a->source[i].peBlue};
    proc(rgb, data);
    if (gamma)
      rgb[0] = g[0][rgb[0]], rgb[1] = g[1][rgb[1]], rgb[2] = g[2][rgb[2]];
    a->work[i] = PALETTEENTRY{rgb[0], rgb[1], rgb[2], PC_RESERVED};
  }
  DispAnimShow(a);
}

void HueSatColor(LPBYTE rgb, void *) { TuneHueSatPixel(rgb, TuneHueShift, TuneSatChange); }

void BalanceColor(LPBYTE rgb, void *data) {
  const float *ramps = (const float *)data;
  TuneBalancePixel(rgb, ramps, ramps + 256);
}

} // namespace

void TuneAnimateHueSat(void) {
  if (Ready())
    Animate(HueSatColor, nullptr);
}

/* The ramps live only for the one animation. */
void TuneAnimateBalance(void) {
  if (!Ready())
    return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * 256 * sizeof(float));
  float *ramps = block ? (float *)GlobalLock(block) : nullptr;
  if (ramps) {
    YIQCOLOR sample;
    TuneRgbToYiq(TuneSampleColor, &sample);
    TuneBalanceRamps(&sample, ramps, ramps + 256);
    Animate(BalanceColor, ramps);
    GlobalUnlock(block);
  }
  if (block)
    GlobalFree(block);
}
