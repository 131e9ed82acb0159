/* RenderDib8Rows: rows of one byte a pixel drawn as 8-bit DIBs through a
 * logical palette: indexed rows as they are, gray rows halved onto the
 * 128-entry ramp or cut to the 16 grays. An indexed image of the active
 * view's document is drawn through that view's display palette, as its
 * canvas shows it. */
#include "render.h"
#include "renderint.h"

#include "doc.h"
#include "renderband.h"
#include "rowops.h"
#include "view.h"

#include "frame.h"
#include "standins.h"
#include "viewwnd.h"

namespace {

/* The active view's display palette when palette is its document's,
 * through the screen gamma as the view shows it. */
HPALETTE ActiveDisplayPalette(HPALETTE palette) {
  HWND view = ViewActiveWindow();
  LPVIEWRECORD v = view && IsWindow(view) ? ViewLock(view) : nullptr;
  if (!v)
    return 0;
  short doc = v->doc;
  HPALETTE display = v->displayPalette;
  ViewUnlock(view);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return 0;
  bool same = d->palette == palette;
  DocUnlock(doc);
  return same && display ? DispDocLutPalette(view, display) : 0;
}

} // namespace

short RenderDib8Rows(LPCRENDERBLOCK b) {
  HPALETTE palette = b->drawPalette;
  HPALETTE display = b->type == DOC_INDEXED && palette ? ActiveDisplayPalette(palette) : 0;
  if (display)
    palette = display;
  WORD entries = 0;
  RENDEROUT o;
  if (!palette || !GetObject(palette, sizeof entries, &entries) || !entries ||
      !RenderOutBegin(&o, b, RENDER_OUT_DIB8, TRUE))
    return RENDER_FAILED;
  o.header->biClrUsed = entries > 256 ? 256 : entries;
  HPALETTE old = SelectPalette(b->dc, palette, b->background);
  WndRealizePalette(b->dc);
  WORD w = (WORD)b->width;
  for (short i = 0; i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    MemCopyFar(row, RenderSourceRow(b, i, 1), w);
    if (b->code == RENDER_CODE_GRAY128)
      RowShiftRight1(row, w);
    else if (b->code == RENDER_CODE_GRAY16)
      RowShiftRight4(row, w);
    RenderOutPut(&o);
  }
  RenderOutEnd(&o);
  if (old)
    SelectPalette(b->dc, old, FALSE);
  return RENDER_DRAWN;
}
