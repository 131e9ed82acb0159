/* LoadBitmap: a module's BITMAP resource (a .bmp file without its file
 * header) made into a device bitmap. Two-colour black-and-white pictures
 * become monochrome bitmaps, as they did on the old platform, so that code
 * that tells monochrome from colour pictures sees the difference. */
#include <windows.h>

#include <cstring>

namespace {

/* The bytes of header and colour table, and whether the table is exactly
 * black then white (or white then black); 0 when the header is damaged or
 * the data too short for its rows. */
DWORD DibLayout(const BYTE *p, DWORD size, bool *blackWhite) {
  if (size < sizeof(BITMAPCOREHEADER))
    return 0;
  DWORD hs;
  memcpy(&hs, p, 4);
  long long w, h;
  int bpp;
  DWORD colors, entry;
  if (hs == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER c;
    memcpy(&c, p, sizeof c);
    w = c.bcWidth;
    h = c.bcHeight;
    bpp = c.bcBitCount;
    colors = bpp <= 8 ? 1u << bpp : 0;
    entry = 3;
  } else if (hs >= sizeof(BITMAPINFOHEADER) && hs <= size) {
    BITMAPINFOHEADER b;
    memcpy(&b, p, sizeof b);
    w = b.biWidth;
    h = b.biHeight < 0 ? -(long long)b.biHeight : b.biHeight;
    bpp = b.biBitCount;
    colors = bpp <= 8 ? (b.biClrUsed && b.biClrUsed < (1u << bpp) ? b.biClrUsed : 1u << bpp) : 0;
    entry = 4;
  } else {
    return 0;
  }
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
    return 0;
  long long table = (long long)colors * entry;
  long long stride = ((w * bpp + 31) / 32) * 4;
  if (hs + table + stride * h > size)
    return 0;
  *blackWhite = false;
  if (bpp == 1 && colors == 2) {
    const BYTE *t = p + hs;
    bool black0 = !t[0] && !t[1] && !t[2];
    bool white0 = t[0] == 255 && t[1] == 255 && t[2] == 255;
    bool black1 = !t[entry] && !t[entry + 1] && !t[entry + 2];
    bool white1 = t[entry] == 255 && t[entry + 1] == 255 && t[entry + 2] == 255;
    *blackWhite = (black0 && white1) || (white0 && black1);
  }
  return hs + (DWORD)table;
}

} // namespace

extern "C" {

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) {
  HRSRC res = FindResource(inst, name, RT_BITMAP);
  if (!res)
    return 0;
  HGLOBAL g = LoadResource(inst, res);
  const BYTE *p = g ? (const BYTE *)LockResource(g) : nullptr;
  HBITMAP bm = 0;
  bool mono = false;
  DWORD bitsAt = p ? DibLayout(p, SizeofResource(inst, res), &mono) : 0;
  if (bitsAt) {
    const BITMAPINFO *info = (const BITMAPINFO *)p;
    const BYTE *bits = p + bitsAt;
    HDC screen = GetDC(0);
    if (mono) {
      LONG w, h;
      if (info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)) {
        const BITMAPCOREHEADER *c = (const BITMAPCOREHEADER *)p;
        w = c->bcWidth;
        h = c->bcHeight;
      } else {
        w = info->bmiHeader.biWidth;
        h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
      }
      bm = CreateBitmap((int)w, (int)h, 1, 1, nullptr);
      if (bm)
        SetDIBits(screen, bm, 0, (UINT)h, bits, info, DIB_RGB_COLORS);
    } else {
      bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    }
    ReleaseDC(0, screen);
  }
  if (g) {
    UnlockResource(g);
    FreeResource(g);
  }
  return bm;
}

} // extern "C"
