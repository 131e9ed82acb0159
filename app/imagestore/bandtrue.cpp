/* The band renderers of hi-colour and true-colour screens: 24-bit DIB rows
 * in blue, green, red order through the screen gamma, and on hi-colour
 * screens with Dither on rounded to 5 bits a channel by the 4 x 4
 * thresholds. While the tone preview covers whole rows of an RGB or gray
 * image, its tables are composed with the screen gamma and applied in the
 * one pass that orders the bytes, on the pixels shown only. */
#include "bandint.h"
#include "cmstable.h"

#include "disp.h"
#include "docrows.h"
#include "docstandins.h"
#include "prefs.h"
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

/* PrepareBgr through the composed tone tables. */
const BYTE FAR *PrepareToned(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count) {
  const BYTE *blue = job->tone, *green = blue + 256, *red = blue + 512;
  if (job->picked == BAND_KIND_RGB) {
    for (WORD i = 0; i < count; i++, src += 3, work += 3) {
      work[0] = blue[src[2]];
      work[1] = green[src[1]];
      work[2] = red[src[0]];
    }
  } else {
    for (WORD i = 0; i < count; i++, work += 3) {
      const BYTE v = src[i];
      work[0] = blue[v];
      work[1] = green[v];
      work[2] = red[v];
    }
  }
  return work - (size_t)count * 3;
}

void EmitTrue(BandJob *job, LPBYTE out, const BYTE FAR *work, WORD count, short, short) {
  std::memcpy(out, work, (size_t)count * 3);
  if (CmsMonitorShownFor(job->doc))
    CmsRowsToMonitor(out, count, 1, (WORD)(3 * count));
  if (PrefsSettings.screenGamma && !job->toned)
    RowApplyGamma(out, count);
}

/* The tone preview's tables by output byte, through the screen gamma when
 * the emit step would apply it; FALSE when the compositor corrects the
 * rows (a shown channel, a floating image, CMYK, a tint...). */
BOOL LoadTone(BandJob *job, bool gamma) {
  if (job->channel >= 0 || job->overlay || (job->type != DOC_RGB && job->type != DOC_GRAY))
    return FALSE;
  BYTE tables[4 * 256];
  const short n = MergeTonePreviewTables(job->doc, tables);
  if (n != (job->type == DOC_RGB ? 3 : 1))
    return FALSE;
  for (int c = 0; c < 3; c++) {
    const BYTE *t = tables + (n == 3 ? 256 * (2 - c) : 0), *g = ScreenGammaTables[2 - c];
    LPBYTE out = job->tone + 256 * c;
    for (int v = 0; v < 256; v++)
      out[v] = gamma ? g[t[v]] : t[v];
  }
  return TRUE;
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
  job->toned = LoadTone(job, emit == EmitTrue && PrefsSettings.screenGamma);
  job->prepare = job->toned ? PrepareToned : PrepareBgr;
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
