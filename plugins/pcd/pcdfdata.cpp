/* Identification: the file opened through PCDLIB at the chosen resolution
 * and image type, its size in upright orientation, the palettes of the
 * one-byte types and the preview at the smallest resolution held. */
#include "pcd.h"

#include "plugpal.h"
#include "plugskel.h"

#include <pcdlib.h>

namespace {

/* A palette for the library's one-byte formats: its colour table for the
 * indexed one, a grey ramp otherwise; 0 on failure. */
HPALETTE PcdMakePalette(const PCDTAIL FAR *tail) {
  WORD n = tail->paletteEntries;
  if (n == 0 || n > PLUG_PAL_MAX)
    return 0;
  HGLOBAL lh = GlobalAlloc(GHND, sizeof(LOGPALETTE) + 4 * (DWORD)n);
  LOGPALETTE *lp = lh ? (LOGPALETTE *)GlobalLock(lh) : nullptr;
  if (!lp) {
    if (lh)
      GlobalFree(lh);
    return 0;
  }
  lp->palVersion = 0x300;
  lp->palNumEntries = n;
  BOOL ok = TRUE;
  if (tail->imageType == PCD_INI_INDEX) {
    HGLOBAL table = 0;
    LPBYTE block = nullptr;
    WORD version = 0;
    ok = PCDMAKECOLORTABLE(0, 0, 0, 0, 0, n, 0, 3, 3, 2, 1, 1, 1, &table) == PCD_OK &&
         (block = (LPBYTE)GlobalLock(table)) != nullptr;
    if (ok) {
      PCDGETVERSION(&version);
      version = (WORD)(version << 8 | version >> 8);
      DWORD at = version >= 0x128 ? 2 : 114;
      ok = GlobalSize(table) >= at + 4 * (DWORD)n;
      for (WORD i = 0; ok && i < n; i++) {
        const BYTE FAR *e = block + at + 4 * i;
        lp->palPalEntry[i].peBlue = e[0];
        lp->palPalEntry[i].peGreen = e[1];
        lp->palPalEntry[i].peRed = e[2];
        lp->palPalEntry[i].peFlags = e[3];
      }
      GlobalUnlock(table);
    }
    if (table)
      PCDFREEBLOCK(table);
  } else {
    for (WORD i = 0; i < n; i++)
      lp->palPalEntry[i] = {(BYTE)i, (BYTE)i, (BYTE)i, 0};
  }
  HPALETTE pal = ok ? CreatePalette(lp) : 0;
  GlobalUnlock(lh);
  GlobalFree(lh);
  return pal;
}

/* Frees a record that is not handed over, with the palettes made for it. */
void Discard(HGLOBAL h, LPFILEDATA fd) {
  PlugPalDelete(fd->Image.Palette);
  PlugPalDelete(fd->Preview.Palette);
  GlobalUnlock(h);
  GlobalFree(h);
}

/* Ends identification after a report: the file closed, the record freed. */
HGLOBAL Fail(HGLOBAL h, LPFILEDATA fd, WORD pcd, WORD detail, WORD id) {
  PlugReportError(PCD_MOD_FILEDATA, 1, detail, id);
  PCDCLOSE(pcd);
  Discard(h, fd);
  return FIO_FILE_REFUSED;
}

} // namespace

WORD PcdPreviewResolution(DWORD mask) {
  for (WORD i = 1; i <= 5; i++)
    if (mask & (1UL << i))
      return i;
  return 6;
}

extern "C" HGLOBAL KFPCDGETFILEDATA(HFILE, LPCSTR path, HGLOBAL, LPCSTR iniPath) {
  HGLOBAL h = PlugNewFileData(sizeof(PCDTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(PCD_MOD_FILEDATA, 1, 1, PLUG_MSG_NOGLOBALMEM);
  }
  HDC dc = GetDC(0);
  if (!dc) {
    PlugReportError(PCD_MOD_FILEDATA, 1, 2, PLUG_MSG_NOGLOBALMEM);
    Discard(h, fd);
    return FIO_FILE_REFUSED;
  }
  fd->Image.XResolution = (LONG)GetDeviceCaps(dc, LOGPIXELSX) * 10000;
  fd->Image.YResolution = (LONG)GetDeviceCaps(dc, LOGPIXELSY) * 10000;
  ReleaseDC(0, dc);

  LPPCDTAIL tail = (LPPCDTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  fd->RowOrder = 3;
  fd->Compression = FIO_COMP_NONE;
  fd->ChannelLayout = -1;
  if (path)
    lstrcpyn(fd->Path, path, sizeof fd->Path);
  PcdKeepIniPath(iniPath);
  PcdReadSettings(iniPath, &tail->resolution, &tail->imageType);

  WORD pcd = 0;
  if (!path || PCDOPEN(path, &pcd) != PCD_OK) {
    PlugReportError(PCD_MOD_FILEDATA, 1, 3, PLUG_MSG_UNKNOWNFORMAT);
    Discard(h, fd);
    return 0;
  }
  WORD orientation = 0;
  BOOL ok = PCDSELECTRESOLUTION(pcd, tail->resolution) == PCD_OK &&
            PCDGETORIENTATION(pcd, &orientation) == PCD_OK;
  tail->orientation = orientation;
  ok = ok && PCDSETORIENTATION(pcd, orientation) == PCD_OK;
  ok = ok && (tail->imageType != PCD_INI_RGB || PCDSETOPTION(pcd, 1, PCD_OPT_CLIPWHITE) == PCD_OK);
  ok = ok && PCDSETOPTION(pcd, 1, PCD_OPT_SMOOTHCHROMA) == PCD_OK;
  ok = ok && PCDSETIMAGETYPE(pcd, tail->imageType) == PCD_OK;
  if (!ok)
    return Fail(h, fd, pcd, 8, PLUG_MSG_UNSUPPORTED);
  PCDRECT extent;
  if (PCDGETEXTENT(pcd, &extent) != PCD_OK)
    return Fail(h, fd, pcd, 4, PCD_MSG_NORESOLUTION);
  fd->Image.Width = (WORD)(extent.right - extent.left);
  fd->Image.Height = (WORD)(extent.bottom - extent.top);

  switch (tail->imageType) {
  case PCD_INI_GRAY: fd->Image.Type = FIO_GRAY, fd->Image.Bits = 8, tail->paletteEntries = 256; break;
  case 1: fd->Image.Type = FIO_UNSUPPORTED; break;
  case PCD_INI_RGB: fd->Image.Type = FIO_TRUECOLOR, fd->Image.Bits = 24; break;
  case PCD_INI_INDEX: fd->Image.Type = FIO_INDEX256, fd->Image.Bits = 8, tail->paletteEntries = 256; break;
  default: fd->Image.Type = 0; break;
  }
  fd->HasMainImage = fd->Image.Type > 0;
  fd->DeliversPieces = PCD_IS_TURNED(orientation) ? 1 : 0;
  if (fd->Image.Type == 0)
    return Fail(h, fd, pcd, 5, PLUG_MSG_UNKNOWNFORMAT);
  if (fd->Image.Type == FIO_UNSUPPORTED)
    return Fail(h, fd, pcd, 8, PLUG_MSG_UNSUPPORTED);
  if (tail->paletteEntries && !(fd->Image.Palette = PcdMakePalette(tail)))
    return Fail(h, fd, pcd, 6, PLUG_MSG_NOPALETTE);

  DWORD mask = 0;
  WORD count = 0;
  if (PCDGETRESOLUTIONS(pcd, &mask, &count) != PCD_OK ||
      PCDSELECTRESOLUTION(pcd, PcdPreviewResolution(mask)) != PCD_OK)
    return Fail(h, fd, pcd, 8, PLUG_MSG_UNSUPPORTED);
  fd->Preview = fd->Image;
  fd->Preview.Palette = 0;
  if (PCDGETEXTENT(pcd, &extent) != PCD_OK)
    return Fail(h, fd, pcd, 8, PLUG_MSG_UNSUPPORTED);
  fd->Preview.Width = (WORD)(extent.right - extent.left);
  fd->Preview.Height = (WORD)(extent.bottom - extent.top);
  fd->HasPreview = 1;
  if (tail->paletteEntries && !(fd->Preview.Palette = PcdMakePalette(tail)))
    return Fail(h, fd, pcd, 7, PLUG_MSG_NOPALETTE);

  GlobalUnlock(h);
  PCDCLOSE(pcd);
  return h;
}
