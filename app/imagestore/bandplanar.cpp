/* The band renderers of colour on 8- and 16-colour screens: each of red,
 * green and blue against the same 8 x 8 threshold sets its bit plane, and
 * the intensity plane, where the screen has one, is set with any of them.
 * Indexed images take their colours from the view's display palette. */
#include "bandint.h"

#include "disp.h"
#include "doc.h"
#include "rowops.h"

namespace {

void EmitPlanes(BandJob *job, LPBYTE out, const BYTE FAR *rgb, WORD count, short px, short py) {
  BandClearPlanes(job, out);
  const long planeRow = BandPlaneRowBytes(job);
  const BYTE FAR *t = MonoThresholds + (py & 7) * 8;
  for (WORD i = 0; i < count; i++, rgb += 3) {
    const BYTE c = t[(px + i) & 7];
    unsigned value = (rgb[0] >= c ? 1u : 0u) | (rgb[1] >= c ? 2u : 0u) | (rgb[2] >= c ? 4u : 0u);
    if (value)
      value |= 8;
    BandPutPlanes(out, planeRow, job->planes, i, value);
  }
}

const BYTE FAR *PrepareIndexed(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count) {
  RowIndexToRgb(work, job->colors, src, count);
  return work;
}

/* The planar set-up both renderers share; 0 when the screen or the
 * tables do not allow it. */
short UsePlanes(BandJob *job) {
  if (!MonoThresholds || !BandUsePlanes(job))
    return 0;
  job->workBytes = 3;
  job->emit = EmitPlanes;
  return 1;
}

} // namespace

short RenderBandColorPlanar(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                            short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (job.type == DOC_BW || job.type == DOC_INDEXED || !UsePlanes(&job))
    return 0;
  job.overlay = job.tinted;
  job.prepare = BandPrepareRgb;
  return BandRun(&job);
}

short RenderBandIndexedPlanar(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                              short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (job.type != DOC_INDEXED || !UsePlanes(&job))
    return 0;
  if (!BandLoadColors(&job, job.displayPalette))
    GetSystemPaletteEntries(dc, 0, 256, (LPPALETTEENTRY)job.colors);
  job.prepare = PrepareIndexed;
  return BandRun(&job);
}
