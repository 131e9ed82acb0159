/* Palette blocks in the LOGPALETTE layout. */
#include "plugpal.h"

#include "plugfile.h"

namespace {
const WORD kVersion = 0x300;
}

HPALETTE PlugPalCreate(const BYTE FAR *rgb, WORD n) {
  if (n == 0 || n > PLUG_PAL_MAX)
    return 0;
  HGLOBAL h = GlobalAlloc(GHND, 4 + 4 * (DWORD)n);
  LPBYTE p = h ? (LPBYTE)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  PlugPutLe16(p, kVersion);
  PlugPutLe16(p + 2, n);
  for (WORD i = 0; i < n; i++) {
    p[4 + 4 * i] = rgb[3 * i];
    p[5 + 4 * i] = rgb[3 * i + 1];
    p[6 + 4 * i] = rgb[3 * i + 2];
  }
  GlobalUnlock(h);
  return h;
}

WORD PlugPalGet(HPALETTE palette, LPBYTE rgb) {
  DWORD size = palette ? GlobalSize(palette) : 0;
  LPBYTE p = size >= 4 ? (LPBYTE)GlobalLock(palette) : nullptr;
  if (!p)
    return 0;
  WORD n = PlugLe16(p + 2);
  if (PlugLe16(p) != kVersion || n > PLUG_PAL_MAX || 4 + 4 * (DWORD)n > size)
    n = 0;
  for (WORD i = 0; i < n; i++) {
    rgb[3 * i] = p[4 + 4 * i];
    rgb[3 * i + 1] = p[5 + 4 * i];
    rgb[3 * i + 2] = p[6 + 4 * i];
  }
  GlobalUnlock(palette);
  return n;
}

void PlugPalDelete(HPALETTE palette) {
  if (palette)
    GlobalFree(palette);
}

LONG PlugScreenResolution(BOOL) { return 720000; }

HPALETTE PlugPalReadBgr(HFILE file, LONG offset, WORD n, WORD entryBytes) {
  BYTE raw[PLUG_PAL_MAX * 4], rgb[PLUG_PAL_MAX * 3];
  if (n == 0 || n > PLUG_PAL_MAX || (entryBytes != 3 && entryBytes != 4) ||
      !PlugReadAt(file, offset, raw, (DWORD)n * entryBytes))
    return 0;
  for (WORD i = 0; i < n; i++) {
    rgb[3 * i] = raw[entryBytes * i + 2];
    rgb[3 * i + 1] = raw[entryBytes * i + 1];
    rgb[3 * i + 2] = raw[entryBytes * i];
  }
  return PlugPalCreate(rgb, n);
}
