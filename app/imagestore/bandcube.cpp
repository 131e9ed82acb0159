/* The band renderers of the 6 x 6 x 6 colour cube on 256-colour and
 * monochrome screens: RGB, CMYK and tinted layers (gray widened to RGB)
 * dithered by the 8 x 8 thresholds, and indexed images under the system
 * palette dithered from their palette's colours. A black-and-white
 * screen gets their brightness in black and white instead. */
#include "bandint.h"

#include "disp.h"
#include "doc.h"
#include "render.h"
#include "view.h"

namespace {

void EmitRgbToCube(BandJob *, LPBYTE out, const BYTE FAR *work, WORD count, short px, short py) {
  RowDitherBegin(px, py);
  RowDitherRgbToCube(out, work, count);
}

void EmitIndexToCube(BandJob *job, LPBYTE out, const BYTE FAR *work, WORD count, short px, short py) {
  RowDitherBegin(px, py);
  RowDither.palette = job->colors;
  RowDitherIndexToCube(out, work, count);
}

/* Draws the job through the palette as an 8-bit DIB; 0 for a palette
 * without entries. */
short DrawThrough(BandJob *job, HPALETTE palette, BOOL foreground) {
  WORD entries = 0;
  if (!palette || !GetObject(palette, sizeof entries, &entries) || entries == 0)
    return 0;
  job->out = BAND_OUT_DIB8;
  job->clrUsed = entries > 256 ? 256 : entries;
  HPALETTE old = BandSelectPalette(job, palette, foreground);
  short drawn = BandRun(job);
  SelectPalette(job->dc, old, TRUE);
  return drawn;
}

bool HaveCube(void) { return CubeDitherCells && DitherThresholds && HalftonePalette; }

} // namespace

short RenderBandCubeOverlay(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                            short viewY) {
  if (DisplayClass == DISP_MONO)
    return RenderBandMono(dc, x, y, width, rows, view, viewX, viewY);
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (!HaveCube() || job.type == DOC_BW || job.type == DOC_INDEXED)
    return 0;
  job.overlay = job.tinted;
  job.workBytes = 3;
  job.prepare = BandPrepareRgb;
  job.emit = EmitRgbToCube;
  const bool gray = job.type == DOC_GRAY;
  HPALETTE palette = gray || !DispPaletteHasEntries(job.displayPalette) ? HalftonePalette : job.displayPalette;
  const short active = BandActiveType();
  const BOOL foreground = job.viewKind == VIEW_AUX && (active == DOC_RGB || active == DOC_CMYK);
  return DrawThrough(&job, palette, foreground);
}

short RenderBandCube(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY) {
  if (DisplayClass == DISP_MONO)
    return RenderBandMono(dc, x, y, width, rows, view, viewX, viewY);
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (!HaveCube() || job.type != DOC_INDEXED || !BandLoadColors(&job, job.palette))
    return 0;
  job.workBytes = 1;
  job.emit = EmitIndexToCube;
  return DrawThrough(&job, HalftonePalette, job.viewKind == VIEW_AUX);
}
