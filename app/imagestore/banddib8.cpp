/* The band renderer of 8-bit DIBs through a palette: black and white
 * through the black-and-white palette, gray and single channels through
 * a gray palette of the 256-colour screen, indexed images through the
 * view's display palette corrected for the screen. Indexed images under
 * the system palette, and gray in a dialog while a mask layer is active,
 * go to the colour cube instead. */
#include "bandint.h"

#include "disp.h"
#include "doc.h"
#include "prefsettings.h"
#include "rowops.h"
#include "view.h"

#include <cstring>

namespace {

/* The gray palettes hold 256, 128 or 16 levels: values shifted by 0, 1
 * or 4. */
void EmitShifted(BandJob *job, LPBYTE out, const BYTE FAR *work, WORD count, short, short) {
  const unsigned shift = job->shift;
  if (!shift) {
    std::memcpy(out, work, count);
    return;
  }
  for (WORD i = 0; i < count; i++)
    out[i] = (BYTE)(work[i] >> shift);
}

BYTE ShiftFor(WORD entries) { return (BYTE)(entries >= 256 ? 0 : entries >= 128 ? 1 : entries >= 16 ? 4 : 7); }

} // namespace

short RenderBandDib8(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  const bool gray = job.picked == 1 && job.type != DOC_BW && job.type != DOC_INDEXED;
  if (!gray && job.type != DOC_BW && job.type != DOC_INDEXED)
    return 0;
  if (gray && job.type == DOC_GRAY && job.viewKind == VIEW_AUX && DisplayClass == DISP_PALETTE &&
      BandActiveIsLayer())
    return RenderBandCubeOverlay(dc, x, y, width, rows, view, viewX, viewY);
  if (job.type == DOC_INDEXED && PrefsBlock.systemPalette)
    return RenderBandCube(dc, x, y, width, rows, view, viewX, viewY);

  HPALETTE palette;
  BOOL foreground = FALSE;
  if (job.type == DOC_BW)
    palette = MonoPalette;
  else if (gray) {
    palette = PrefsBlock.systemPalette ? Gray16Palette : GrayRampPalette;
    foreground = job.viewKind == VIEW_AUX && BandActiveType() == DOC_GRAY;
  } else
    palette = DispDocLutPalette(view, job.displayPalette ? job.displayPalette : job.palette);
  WORD entries = 0;
  if (!palette || !GetObject(palette, sizeof entries, &entries) || entries == 0)
    return 0;
  job.shift = gray ? ShiftFor(entries) : 0;
  job.workBytes = 1;
  job.emit = EmitShifted;
  job.out = BAND_OUT_DIB8;
  job.clrUsed = entries > 256 ? 256 : entries;
  HPALETTE old = BandSelectPalette(&job, palette, foreground);
  short drawn = BandRun(&job);
  SelectPalette(dc, old, TRUE);
  return drawn;
}
