/* Unit services of KF2JEP: pixel size and memory (XUJEPGETPIXELSIZE,
 * XUJEPMEMCOPY, XUJEPALLOCMEM, XUJEPFREEMEM, XUJEPMEMCOMP). */
#include "jepstate.h"

#include <cstring>

extern "C" short FAR PASCAL XUJEPGETPIXELSIZE(WORD layout, const WORD FAR *key, LPWORD bitsPerPixel) {
  static const int kComponents[3] = {3, 1, 4};
  if (layout > 2)
    return JEPERR_LAYOUT;
  WORD sum = 0;
  for (int c = 0; c < kComponents[layout]; c++)
    sum += key[c] + key[4 + c];
  if (sum == 0)
    return JEPERR_PIXELFORMAT;
  *bitsPerPixel = sum;
  return JEP_OK;
}

extern "C" void FAR PASCAL XUJEPMEMCOPY(void FAR *dst, const void FAR *src, WORD count) {
  if (count)
    std::memcpy(dst, src, count);
}

/* A zero-filled block of size + 4 bytes, locked until it is freed. */
extern "C" void FAR *FAR PASCAL XUJEPALLOCMEM(WORD size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, (DWORD)size + 4);
  if (!h)
    return nullptr;
  void *p = GlobalLock(h);
  if (!p)
    GlobalFree(h);
  return p;
}

extern "C" void FAR PASCAL XUJEPFREEMEM(void FAR *block) {
  if (!block)
    return;
  HGLOBAL h = LOWORD(GlobalHandle(block));
  GlobalUnlock(h);
  GlobalFree(h);
}

extern "C" short FAR PASCAL XUJEPMEMCOMP(const void FAR *a, const void FAR *b, WORD count) {
  return std::memcmp(a, b, count) == 0 ? JEP_OK : JEPERR_MEMDIFFER;
}
