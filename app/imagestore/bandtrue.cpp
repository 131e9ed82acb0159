/* The band renderers of hi-colour and true-colour screens: 24-bit DIB rows
 * in blue, green, red order through the screen gamma, and on hi-colour
 * screens with Dither on rounded to 5 bits a channel by the 4 x 4
 * thresholds. */
#include "bandint.h"
#include "cmstable.h"

#include "disp.h"
#include "docstandins.h"
#include "prefsettings.h"
#include "render.h"
#include "rowops.h"

#include <cstring>

namespace {

const BYTE FAR *PrepareBgr(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count) {
  if (job->picked == BAND_KIND_CMYK)
    ColorCmykRowToBgr(src, work, count);
  else if (job->picked == BAND_KIND_RGB)
    RowSwapRb24(work, src, count, 1);
  else
    RowReplicate8(work, src, count, 3);
  return work;
}

void EmitTrue(BandJob *, LPBYTE out, const BYTE FAR *work, WORD count, short, short) {
  std::memcpy(out, work, (size_t)count * 3);
  if (PrefsSettings.screenGamma)
    RowApplyGamma(out, count);
}

void EmitHiColor(BandJob *, LPBYTE out, const BYTE FAR *work, WORD count, short px, short py) {
  RowDitherBegin(px, py);
  RowDitherRgbTo555(out, work, count);
}

/* The set-up both share; 0 for an image type they do not draw. */
short Begin(BandJob *job, BANDEMIT emit) {
  if (job->type == DOC_BW || job->type == DOC_INDEXED)
    return 0;
  job->overlay = job->tinted;
  job->workBytes = 3;
  job->prepare = PrepareBgr;
  job->emit = emit;
  job->out = BAND_OUT_DIB24;
  return 1;
}

} // namespace

short RenderBandTrueColor(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                          short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (!Begin(&job, EmitTrue))
    return 0;
  return BandRun(&job);
}

short RenderBandHiColorDither(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                              short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (!HiColorTables || !DitherThresholds || DisplayClass != DISP_HICOLOR || !Begin(&job, EmitHiColor))
    return 0;
  return BandRun(&job);
}
