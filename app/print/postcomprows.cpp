/* The converted rows of one JPEG band: a few movable blocks of at most
 * 65,530 bytes of rows each, locked for the band loop's life, so that no
 * row crosses a 64 KB segment; a table block of 2 x (n + 4) bytes keeps n
 * and the n handles. And the copy that turns the store's red, green, blue
 * pixels into the blue, green, red ones the codec takes. */
#include "postcompint.h"

#include "rowops.h"

/* The most row bytes one block holds. */
#define POST_BLOCK_ROW_BYTES 65530ul

HGLOBAL PostRowBlocksAlloc(int width, int height, int bytesPerPixel, BYTE FAR *FAR *rows) {
  DWORD r = (DWORD)width * (DWORD)bytesPerPixel;
  if (width < 1 || height < 1 || bytesPerPixel < 1 || !rows)
    return 0;
  DWORD k = POST_BLOCK_ROW_BYTES / r;
  if (k == 0)
    k = 1; /* a row above the block limit gets a block of its own */
  DWORD n = ((DWORD)height + k - 1) / k;
  HGLOBAL table = GlobalAlloc(GHND, 2 * (n + 4));
  LPWORD words = table ? (LPWORD)GlobalLock(table) : nullptr;
  if (!words) {
    if (table)
      GlobalFree(table);
    return 0;
  }
  words[0] = (WORD)n;
  DWORD row = 0;
  for (DWORD b = 0; b < n; b++) {
    DWORD held = b + 1 < n ? k : (DWORD)height - (n - 1) * k;
    HGLOBAL h = GlobalAlloc(GHND, held * r + 4);
    LPBYTE start = h ? (LPBYTE)GlobalLock(h) : nullptr;
    if (!start) {
      if (h)
        GlobalFree(h);
      GlobalUnlock(table);
      PostRowBlocksFree(table);
      return 0;
    }
    words[1 + b] = (WORD)h;
    for (DWORD j = 0; j < held; j++)
      rows[row++] = start + j * r;
  }
  GlobalUnlock(table);
  return table;
}

void PostRowBlocksFree(HGLOBAL table) {
  LPWORD words = table ? (LPWORD)GlobalLock(table) : nullptr;
  if (!words)
    return;
  /* a table left by a failed allocation holds zeros after its last block */
  for (WORD b = 0; b < words[0] && words[1 + b]; b++) {
    HGLOBAL h = (HGLOBAL)words[1 + b];
    GlobalUnlock(h);
    GlobalFree(h);
  }
  GlobalUnlock(table);
  GlobalFree(table);
}

void PostSwapRgbToBgr(BYTE FAR *dst, const BYTE FAR *src, int count) {
  if (count > 0)
    RowSwapRb24(dst, src, (WORD)count, 1);
}
