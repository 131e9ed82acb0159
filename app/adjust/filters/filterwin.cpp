/* Neighbourhood row windows: for target row y the source rows y - N/2 ..
 * y - N/2 + N - 1 through a row window on the source (rows beyond the
 * image repeat the edge rows, or are left out in the clipped form) and
 * target row y through a write-only cursor. On a single-channel view the
 * target row starts as a copy of the source row, so a kernel that writes
 * the shown channel leaves the others as they were. */
#include "filter.h"

#include <cstring>

namespace {

short Clamp(long row, short height) { return (short)(row < 0 ? 0 : row >= height ? height - 1 : row); }

/* Loads entries 0..N-1 for row y (edge rows repeated) and the target row. */
short Advance(FILTERWINDOW FAR *w) {
  const short y = (short)(w->current + 1), h = FilterGeometry.height, n = (short)(w->height / 2);
  if (y >= h)
    return 0;
  short r;
  if (h >= w->height) {
    r = BufGetRowPtrs(&w->in, (short)(y - n), w->rows);
  } else {
    LPBYTE FAR *all = w->rows + w->height;
    r = BufGetRowPtrs(&w->in, 0, all);
    for (short i = 0; r == 1 && i < w->height; i++)
      w->rows[i] = all[Clamp((long)y - n + i, h)];
  }
  if (r != 1)
    return r < 0 ? r : FILTER_ERR_ROW;
  w->current = y;
  w->lastLoaded = Clamp((long)y - n + w->height - 1, h);
  w->target = BufSeekRow(&w->out, y);
  if (!w->target)
    return FILTER_ERR_ROW;
  if (FilterGeometry.channelStride != 1)
    memcpy(w->target, w->rows[n], (size_t)FilterGeometry.rowBytes);
  return 1;
}

} // namespace

short FilterWindowOpen(FILTERWINDOW FAR *w, short n, short workBytes) {
  const short h = FilterGeometry.height;
  const DWORD work = ((DWORD)workBytes + 3) & ~3u;
  w->block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, work + 2u * (DWORD)n * sizeof(LPBYTE));
  if (!w->block)
    return FILTER_ERR_NOMEM;
  w->work = (LPBYTE)GlobalLock(w->block);
  w->rows = (LPBYTE FAR *)(w->work + work);
  w->height = n;
  w->current = -1;
  w->lastLoaded = (short)(n - n / 2 - 1);
  w->firstValid = w->lastValid = 0;
  w->target = nullptr;
  short r = BufOpenRows(FilterGeometry.target, 0, BUF_WRITEONLY, -1, &w->out);
  if (r == 1) {
    r = BufOpenRect(FilterGeometry.source, 0, n < h ? n : h, BUF_READ, &w->in);
    if (r != 1)
      BufCloseRows(&w->out);
  }
  if (r != 1) {
    GlobalUnlock(w->block);
    GlobalFree(w->block);
    w->block = 0;
    return r < 0 ? r : FILTER_ERR_ROW;
  }
  return 1;
}

short FilterWindowNext(FILTERWINDOW FAR *w) { return Advance(w); }

short FilterWindowNextClipped(FILTERWINDOW FAR *w) {
  short r = Advance(w);
  if (r != 1)
    return r;
  const short y = w->current, n = (short)(w->height / 2), h = FilterGeometry.height;
  w->firstValid = (short)(n > y ? n - y : 0);
  long last = (long)h - y + n;
  w->lastValid = (short)(last < w->height ? last : w->height);
  for (short i = 0; i < w->height; i++)
    if (i < w->firstValid || i >= w->lastValid)
      w->rows[i] = nullptr;
  return 1;
}

void FilterWindowClose(FILTERWINDOW FAR *w) {
  if (!w->block)
    return;
  BufCloseRect(&w->in);
  BufCloseRows(&w->out);
  GlobalUnlock(w->block);
  GlobalFree(w->block);
  w->block = 0;
}

void FilterCopyOtherChannels(LPBYTE target, const BYTE FAR *source) {
  const short bpp = FilterGeometry.bytesPerPixel, skip = FilterGeometry.channelOffset;
  for (long x = 0; x < FilterGeometry.width; x++)
    for (short c = 0; c < bpp; c++)
      if (c != skip)
        target[x * bpp + c] = source[x * bpp + c];
}
