/* RenderDib24 and RenderDib24Dithered: rows drawn as 24-bit DIBs on true-
 * and hi-colour screens, in blue, green, red order, through the screen
 * gamma; on hi-colour screens with dithering each channel is dithered to
 * the 5 bits the screen keeps (the hi-colour tables hold the gamma). */
#include "render.h"
#include "cmstable.h"
#include "renderint.h"

#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "rowops.h"

#include "prefsettings.h"

namespace {

short Dib24Rows(LPCRENDERBLOCK b, bool dithered) {
  if (dithered && (!HiColorTables || !RowDitherBegin(b->x, b->y)))
    return RENDER_FAILED;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_DIB24, TRUE))
    return RENDER_FAILED;
  WORD w = (WORD)b->width;
  short size = RenderPixelSize(b->type);
  bool gamma = !dithered && PrefsSettings.screenGamma;
  for (short i = 0; i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    const BYTE FAR *src = RenderSourceRow(b, i, size);
    if (b->type == DOC_CMYK)
      ColorCmykRowToBgr(src, row, w);
    else if (b->type == DOC_RGB)
      RowSwapRb24(row, src, w, 1);
    else
      RowReplicate8(row, src, w, 3);
    if (dithered) {
      RowDitherRgbTo555(row, row, w);
      RowDitherNextRow();
    } else if (gamma) {
      RowApplyGamma(row, w);
    }
    RenderOutPut(&o);
  }
  return RenderOutEnd(&o);
}

} // namespace

short RenderDib24(LPCRENDERBLOCK b) { return Dib24Rows(b, false); }
short RenderDib24Dithered(LPCRENDERBLOCK b) { return Dib24Rows(b, true); }
