/* What Hue & Saturation and Balance to Sample share: a new image made row
 * by row from the context image through a row procedure (with the live
 * drawing, the progress meter and the failure handling of the Tune
 * commands), and a new palette made entry by entry through a colour
 * procedure. */
#include "tuneeng.h"

#include "bufstore.h"
#include "doc.h"
#include "progressive.h"
#include "view.h"
#include "viewwnd.h"

#include "msgbox.h"
#include "progress.h"

namespace {

struct RowJob {
  short source, target;
  short width, height, bytes;
  ROWCURSOR in, out;
  BOOL inOpen = FALSE, outOpen = FALSE;
};

short RunRows(RowJob &j, WORD progressText, TUNEROWPROC proc, void *data) {
  short r = BufOpenRows(j.source, 0, BUF_READ, -1, &j.in);
  if (r < 0)
    return r;
  j.inOpen = TRUE;
  r = BufOpenRows(j.target, 0, BUF_WRITEONLY, -1, &j.out);
  if (r < 0)
    return r;
  j.outOpen = TRUE;
  const BOOL live = !TuneTestActive;
  ProgressBegin(MAKEINTRESOURCE(progressText), j.height - 1, TRUE);
  if (live)
    FileProgressiveBegin(ViewActiveWindow(), (short)(j.bytes * 8), PROG_TOPDOWN);
  r = 0;
  for (short y = 0; y < j.height; y++) {
    const BYTE FAR *src = BufNextRow(&j.in);
    LPBYTE dst = BufNextRow(&j.out);
    if (!src || !dst) {
      r = TUNE_ERR_ROW;
      break;
    }
    proc(dst, src, (WORD)j.width, j.bytes, data);
    if (live)
      FileProgressiveRow(dst, y);
    if (ProgressStep(y)) {
      r = TUNE_ERR_CANCEL;
      break;
    }
  }
  ProgressEnd(TRUE);
  if (live)
    FileProgressiveEnd();
  return r;
}

} // namespace

short TuneColorImage(HWND owner, LPTUNECONTEXT context, WORD progressText, TUNEROWPROC proc, void *data) {
  RowJob j;
  j.source = context->image;
  short r = BufGetSize(j.source, &j.width, &j.height, &j.bytes);
  if (r < 0 || (j.bytes != 3 && j.bytes != 4))
    r = TUNE_ERR_INVALID;
  j.target = r < 0 ? r : BufCreate((short)(j.bytes * 8), j.width, j.height, 1, 4, 0);
  if (j.target > 0)
    r = RunRows(j, progressText, proc, data);
  else
    r = j.target;
  if (j.inOpen)
    BufCloseRows(&j.in);
  if (j.outOpen)
    BufCloseRows(&j.out);
  if (r < 0) {
    if (j.target > 0)
      BufFree(j.target);
    ErrShowCode(owner, r, 0, 0);
    if (!TuneTestActive)
      if (HWND view = ViewActiveWindow())
        InvalidateRect((HWND)ViewGetInfo(view, 7), nullptr, FALSE);
    return r;
  }
  if (TuneStoreOnly) {
    WORD modified = 1;
    BufTag(j.target, 1, &modified);
    context->image = j.target;
    TuneStoreOnly = FALSE;
  }
  return j.target;
}

HPALETTE TuneColorPalette(HPALETTE palette, TUNECOLORPROC proc, void *data) {
  const UINT count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
  if (!count)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = block ? (LOGPALETTE *)GlobalLock(block) : nullptr;
  HPALETTE made = 0;
  if (lp) {
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    GetPaletteEntries(palette, 0, count, lp->palPalEntry);
    for (UINT k = 0; k < count; k++) {
      PALETTEENTRY &e = lp->palPalEntry[k];
      BYTE rgb[3] = {e.peRed, e.peGreen, e.peBlue};
      proc(rgb, data);
      e.peRed = rgb[0], e.peGreen = rgb[1], e.peBlue = rgb[2];
    }
    made = CreatePalette(lp);
    GlobalUnlock(block);
  }
  if (block)
    GlobalFree(block);
  if (!made)
    ErrShowCode(0, TUNE_ERR_NOMEM, 0, 0);
  return made;
}
