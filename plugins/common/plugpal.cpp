/* Palettes of indexed images as GDI logical palettes, and the screen's
 * resolution. */
#include "plugpal.h"

#include "plugfile.h"

#include "kfio.h"

HPALETTE PlugPalCreate(const BYTE FAR *rgb, WORD n) {
  if (n == 0 || n > PLUG_PAL_MAX)
    return 0;
  /* The palette is made from a work block in the LOGPALETTE layout, freed
   * again at once. */
  HGLOBAL h = GlobalAlloc(GHND, sizeof(LOGPALETTE) + 4 * (DWORD)n);
  LOGPALETTE *lp = h ? (LOGPALETTE *)GlobalLock(h) : nullptr;
  HPALETTE pal = 0;
  if (lp) {
    lp->palVersion = 0x300;
    lp->palNumEntries = n;
    for (WORD i = 0; i < n; i++) {
      lp->palPalEntry[i].peRed = rgb[3 * i];
      lp->palPalEntry[i].peGreen = rgb[3 * i + 1];
      lp->palPalEntry[i].peBlue = rgb[3 * i + 2];
      lp->palPalEntry[i].peFlags = 0;
    }
    pal = CreatePalette(lp);
    GlobalUnlock(h);
  }
  if (h)
    GlobalFree(h);
  return pal;
}

WORD PlugPalGet(HPALETTE palette, LPBYTE rgb) {
  PALETTEENTRY e[PLUG_PAL_MAX];
  WORD n = 0;
  if (!palette || GetObject(palette, sizeof n, &n) != (int)sizeof n || n > PLUG_PAL_MAX)
    return 0;
  if (GetPaletteEntries(palette, 0, n, e) != n)
    return 0;
  for (WORD i = 0; i < n; i++) {
    rgb[3 * i] = e[i].peRed;
    rgb[3 * i + 1] = e[i].peGreen;
    rgb[3 * i + 2] = e[i].peBlue;
  }
  return n;
}

BOOL PlugPalFirstIsLighter(const BYTE FAR *rgb) {
  auto luma = [](const BYTE FAR *c) { return 299L * c[0] + 587L * c[1] + 114L * c[2]; };
  return luma(rgb) > luma(rgb + 3);
}

void PlugPalDelete(HPALETTE palette) {
  if (palette)
    DeleteObject(palette);
}

void PlugDiscardFileData(HGLOBAL fileData) {
  if (!fileData)
    return;
  if (LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData)) {
    PlugPalDelete(fd->Image.Palette);
    GlobalUnlock(fileData);
  }
  GlobalFree(fileData);
}

LONG PlugScreenResolution(BOOL vertical) {
  /* Dots per inch times 10,000, as the interface carries resolutions; 72
   * dpi when no display context can be had. */
  HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc)
    return 720000;
  int dpi = GetDeviceCaps(dc, vertical ? LOGPIXELSY : LOGPIXELSX);
  DeleteDC(dc);
  return dpi > 0 ? (LONG)dpi * 10000 : 720000;
}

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
