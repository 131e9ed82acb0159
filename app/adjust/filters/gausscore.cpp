/* The core of the Gaussian blurs: block means of s x s pixels made band by
 * band into a ring of five block rows, and the triangular weight table of
 * the distances from a pixel to the block centres around it. The kernels
 * read the source of FilterGeometry through the context's cursor. */
#include "filter.h"

#include "bufstore.h"

#include <cmath>
#include <cstring>

namespace {

// Feeds a Gaussian blur with block means instead of single pixels, so a pixel is weighed against
// at most 25 blocks whatever the strength. Opening the context sizes the blocks, fills the weight
// table and opens the source cursor; each step then reads bands in order into the ring and slides
// the caller's five-row window; closing releases cursor and memory. FilterGeometry must stay
// unchanged from opening to closing, since the buffer sizes are derived from it once.
const short GAUSS_NOMEM = -1, GAUSS_NOROW = -1;

/* The next band of source rows into ring slot; 0 when the source is used
 * up. */
short ReadBand(GAUSSCONTEXT FAR *g, LPBYTE slot) {
  if (g->nextRow < 0)
    return 0;
  const short w = FilterGeometry.width, h = FilterGeometry.height;
  const int s = g->blockSize, channels = g->channels;
  const int rows = h - g->nextRow < s ? h - g->nextRow : s;
  memset(g->acc, 0, sizeof(DWORD) * (size_t)g->blocks * channels);
  for (int y = g->nextRow; y < g->nextRow + rows; y++) {
    LPBYTE p = BufSeekRow(&g->rows, (short)y);
    if (!p)
      return GAUSS_NOROW;
    for (int x = 0; x < w; x++) {
      DWORD FAR *a = g->acc + (size_t)(x / s) * channels;
      const BYTE *px = p + (size_t)x * FilterGeometry.bytesPerPixel + FilterGeometry.channelOffset;
      for (int c = 0; c < channels; c++)
        a[c] += px[c * FilterGeometry.channelStride];
    }
  }
  for (int b = 0; b < g->blocks; b++) {
    // Edge blocks can be smaller, so the divisor is the real pixel count: width 20 with s = 8
    // gives blocks 8, 8 and 4 wide.
    const int bw = w - b * s < s ? w - b * s : s;
    for (int c = 0; c < channels; c++)
      slot[(size_t)b * channels + c] = (BYTE)(g->acc[(size_t)b * channels + c] / (DWORD)(bw * rows));
  }
  g->nextRow = g->nextRow + rows >= h ? -1 : (short)(g->nextRow + rows);
  return 1;
}

} // namespace

short FilterGaussContextOpen(GAUSSCONTEXT FAR *g, short a) {
  memset(g, 0, sizeof *g);
  // The close routine takes any id from 0 up as an open cursor, so the zero left by memset would
  // not do.
  g->rows.id = -1;
  if (a < 1)
    a = 1;
  const int s = 4 * (a + 1) / 5;
  g->blockSize = (short)(s < 1 ? 1 : s);
  g->offset = (short)(2 * g->blockSize - g->blockSize / 2);
  g->blocks = (short)((FilterGeometry.width + g->blockSize - 1) / g->blockSize);
  g->channels = (short)(FilterGeometry.channelStride > 0 ? FilterGeometry.bytesPerPixel / FilterGeometry.channelStride : 1);
  // Covers the largest distance looked up: a = 10 gives s = 8, offset 12 and side 21, and the
  // farthest block is |0 + 12 - 4 * 8| = 20 away.
  g->side = (short)(2 * g->blockSize + g->blockSize / 2 + 1);
  const size_t ringBytes = (size_t)g->blocks * g->channels;
  const size_t bytes = (size_t)g->side * g->side + 5 * ringBytes + sizeof(DWORD) * ringBytes;
  g->block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)bytes);
  if (!g->block)
    return GAUSS_NOMEM;
  LPBYTE base = (LPBYTE)GlobalLock(g->block);
  // The sums come first in the block to keep the DWORDs aligned; the byte tables follow.
  g->acc = (DWORD FAR *)base;
  g->weight = base + sizeof(DWORD) * ringBytes;
  for (int i = 0; i < 5; i++)
    g->ring[i] = g->weight + (size_t)g->side * g->side + i * ringBytes;
  for (int j = 0; j < g->side; j++)
    for (int k = 0; k <= j; k++) {
      // The peak is 128 at distance 0; truncation turns far weights into 0.
      const BYTE v = (BYTE)(128.0 * std::exp(-2.0 * (double)(j * j + k * k) / ((double)a * a)));
      g->weight[(size_t)j * g->side + k] = g->weight[(size_t)k * g->side + j] = v;
    }
  short r = BufOpenRows(FilterGeometry.source, 0, BUF_READ, -1, &g->rows);
  if (r < 0) {
    GlobalUnlock(g->block);
    GlobalFree(g->block);
    g->block = 0;
    return r;
  }
  g->nextRow = 0;
  g->nextSlot = 0;
  g->started = FALSE;
  return 0;
}

void FilterGaussContextClose(GAUSSCONTEXT FAR *g) {
  if (g->rows.id >= 0)
    BufCloseRows(&g->rows);
  if (g->block) {
    GlobalUnlock(g->block);
    GlobalFree(g->block);
  }
  g->block = 0;
}

// The window is shifted in place, so the caller must pass the same array unchanged each time. The
// first call reads three bands, putting block row 0 in the centre, window[2], with null rows above
// it.
short FilterGaussNextBlockRow(LPBYTE FAR *window, GAUSSCONTEXT FAR *g) {
  int reads = 1;
  if (!g->started) {
    window[0] = window[1] = window[2] = window[3] = window[4] = nullptr;
    g->started = TRUE;
    reads = 3;
  }
  for (int i = 0; i < reads; i++) {
    for (int k = 0; k < 4; k++)
      window[k] = window[k + 1];
    LPBYTE slot = g->ring[g->nextSlot];
    short r = ReadBand(g, slot);
    if (r < 0)
      return r;
    // Past the last band nulls move in from below, and the run ends once one reaches the centre.
    window[4] = r ? slot : nullptr;
    if (r)
      g->nextSlot = (short)((g->nextSlot + 1) % 5);
  }
  return window[2] ? 1 : 0;
}
