/* The band renderers of gray on screens without gray levels of their own:
 * black and white against the 8 x 8 thresholds (on black-and-white
 * screens also the brightness of colour and indexed images), and on a VGA
 * whose DAC holds the gray ramp sixteen levels written into the four bit
 * planes. */
#include "bandint.h"

#include "disp.h"
#include "doc.h"
#include "rowops.h"

namespace {

void EmitMono(BandJob *, LPBYTE out, const BYTE FAR *work, WORD count, short px, short py) {
  const BYTE FAR *t = MonoThresholds + (py & 7) * 8;
  BYTE acc = 0;
  int bit = 0;
  for (WORD i = 0; i < count; i++) {
    if (work[i] >= t[(px + i) & 7])
      acc |= (BYTE)(0x80 >> bit);
    if (++bit == 8) {
      *out++ = acc;
      acc = 0;
      bit = 0;
    }
  }
  if (bit)
    *out = acc;
}

/* level = v / 17, plus 1 when v mod 17 reaches the cell's threshold. */
void EmitVgaGray(BandJob *job, LPBYTE out, const BYTE FAR *work, WORD count, short px, short py) {
  BandClearPlanes(job, out);
  const long planeRow = BandPlaneRowBytes(job);
  const BYTE FAR *level = job->levels, *remainder = job->levels + 256;
  const BYTE FAR *t = job->thresholds + (py & 7) * 8;
  for (WORD i = 0; i < count; i++) {
    const BYTE v = work[i];
    const unsigned k = level[v] + (remainder[v] >= t[(px + i) & 7] ? 1 : 0);
    BandPutPlanes(out, planeRow, job->planes, i, VgaRegisterOrder[k > 15 ? 15 : k]);
  }
}

/* Gray pixels: a gray image or one channel, not a tinted layer. */
bool GrayRows(const BandJob *job) { return job->picked == 1 && job->type != DOC_BW && job->type != DOC_INDEXED; }

/* The brightness of colour composites, and of indexed pixels through the
 * palette's colours. */
const BYTE FAR *PrepareBrightness(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count) {
  if (job->type == DOC_INDEXED)
    RowIndexToGray(work, job->colors, src, count);
  else
    RowRgbToGray(work, BandPrepareRgb(job, work, src, count), count);
  return work;
}

} // namespace

short RenderBandMono(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (!MonoThresholds)
    return 0;
  if (!GrayRows(&job)) {
    /* The colour-cube painters hand a black-and-white screen their
     * images: the cube's colours would reach it each as black or white. */
    const bool colour = job.picked == BAND_KIND_RGB || job.picked == BAND_KIND_CMYK;
    const bool indexed = job.type == DOC_INDEXED && BandLoadColors(&job, job.palette);
    if (DisplayClass != DISP_MONO || !(colour || indexed))
      return 0;
    job.prepare = PrepareBrightness;
  }
  job.workBytes = 1;
  job.emit = EmitMono;
  job.out = BAND_OUT_MONO;
  return BandRun(&job);
}

short RenderBandVgaGray(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY) {
  BandJob job;
  short begun = BandBegin(&job, dc, x, y, width, rows, view, viewX, viewY);
  if (begun != BAND_READY)
    return begun == BAND_EMPTY ? 1 : 0;
  if (!GrayRows(&job) || !BandUsePlanes(&job) || job.planes != 4)
    return 0;
  HLOCAL levels, thresholds;
  if (!DispBuild17LevelTables(&levels, &thresholds))
    return 0;
  job.levels = (const BYTE FAR *)LocalLock(levels);
  job.thresholds = (const BYTE FAR *)LocalLock(thresholds);
  job.workBytes = 1;
  job.emit = EmitVgaGray;
  short drawn = BandRun(&job);
  LocalUnlock(thresholds);
  LocalUnlock(levels);
  LocalFree(thresholds);
  LocalFree(levels);
  return drawn;
}
