/* The rows of one band, held in a few large blocks rather than one
 * allocation per row. Each block is locked for its whole life and holds
 * at most 65,530 bytes of rows, so that no row crosses a 64 KB segment;
 * a row longer than that gets a block of its own. */
#include "jpeg.h"

HGLOBAL JpegRowBlocksAlloc(WORD width, WORD rows, WORD bytesPerPixel, LPBYTE FAR *pointers) {
  DWORD r = (DWORD)width * bytesPerPixel;
  if (r == 0 || rows == 0)
    return 0;
  DWORD k = JPEG_BLOCK_ROW_BYTES / r;
  if (k == 0)
    k = 1;
  DWORD n = (rows + k - 1) / k;
  DWORD lastRows = rows % k ? rows % k : k;
  HGLOBAL list = GlobalAlloc(GHND, (n + 4) * 2);
  LPWORD words = list ? (LPWORD)GlobalLock(list) : nullptr;
  if (!words) {
    if (list)
      GlobalFree(list);
    return 0;
  }
  words[0] = (WORD)n;
  DWORD row = 0;
  for (DWORD b = 0; b < n; b++) {
    DWORD held = b + 1 == n ? lastRows : k;
    HGLOBAL block = GlobalAlloc(GHND, held * r + 4);
    LPBYTE start = block ? (LPBYTE)GlobalLock(block) : nullptr;
    if (!start) {
      if (block)
        GlobalFree(block);
      GlobalUnlock(list);
      JpegRowBlocksFree(list);
      return 0;
    }
    words[1 + b] = block;
    for (DWORD j = 0; j < held; j++)
      pointers[row++] = start + j * r;
  }
  GlobalUnlock(list);
  return list;
}

void JpegRowBlocksFree(HGLOBAL list) {
  LPWORD words = list ? (LPWORD)GlobalLock(list) : nullptr;
  if (!words)
    return;
  for (WORD b = 0; b < words[0]; b++) {
    HGLOBAL block = words[1 + b];
    if (!block)
      break;
    GlobalUnlock(block);
    GlobalFree(block);
  }
  GlobalUnlock(list);
  GlobalFree(list);
}
