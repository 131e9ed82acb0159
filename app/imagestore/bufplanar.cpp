/* Planar strips: file readers that deliver all red bytes of a strip, then
 * all green, then all blue, store them as they come and mark the buffer
 * planar; each strip is interleaved into RGB triples on its first lock. */
#include "bufint.h"

#include <cstring>

void RowPlanarToRgb(LPBYTE dst, WORD dstStride, const BYTE FAR *src, WORD width, WORD rows, DWORD planeBytes) {
  const BYTE *r = src, *g = src + planeBytes, *b = src + 2 * planeBytes;
  for (WORD y = 0; y < rows; y++) {
    LPBYTE d = dst + (size_t)y * dstStride;
    for (WORD x = 0; x < width; x++) {
      *d++ = *r++;
      *d++ = *g++;
      *d++ = *b++;
    }
  }
}

short BufMarkPlanar(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  if (h->kind != BUF_KIND_PAGED || h->bits != 24) {
    BufUnlockHdr(id);
    return -52;
  }
  if (!h->planarBlock) {
    h->planarBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_NOCOMPACT, h->stripBytes);
    if (!h->planarBlock) {
      BufUnlockHdr(id);
      return -1;
    }
    h->planarAddr = static_cast<LPBYTE>(GlobalLock(h->planarBlock));
  }
  VmDropRowTable(h);
  for (short i = 0; i < h->strips; i++)
    h->b[i].content = STRIP_DATA | STRIP_PLANAR;
  h->materialised = h->strips;
  BufDropFillStrip(h);
  h->fillPending = FALSE;
  BufUnlockHdr(id);
  return 1;
}

short BufConvertPlanarStrip(BUFHEADER *h, short strip) {
  if (!h->planarAddr)
    return -53;
  short rows = BufRowsIn(h, strip);
  DWORD plane = (DWORD)h->width * rows;
  RowPlanarToRgb(h->planarAddr, h->stride, h->a[strip].addr, (WORD)h->width, (WORD)rows, plane);
  memcpy(h->a[strip].addr, h->planarAddr, BufStripSize(h, strip));
  h->b[strip].content = STRIP_DATA;
  /* What swap storage holds is still planar: the strip must be written. */
  h->a[strip].swapState = SWAP_DIRTY;
  for (short i = 0; i < h->strips; i++)
    if (h->b[i].content & STRIP_PLANAR)
      return 1;
  VmFreeLocked(&h->planarBlock, &h->planarAddr);
  return 1;
}
