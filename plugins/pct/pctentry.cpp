/* KF2PCT's entry, format record and stubs; identification, which runs the
 * interpreter once without drawing; and FILEREAD, which hands a raster
 * picture's rows over directly and renders a vector picture's metafile
 * into display-compatible bitmaps, band by band. */
#include "pct.h"

#include "kmisc.h"
#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

const PLUGDESC kDesc = {
    101, 102, 0x8F, 0, 0, 0, 0, 0, PICT_MOD_SKELETON, 280, 6, 3, 4, 5, 6,
};

/* Bands of a vector picture stay below this many bytes whatever memory is
 * free, so that a large picture never takes all of it. */
const DWORD kMaxBandBytes = 16UL << 20;

HGLOBAL Refuse(HGLOBAL h, LPFILEDATA fd, WORD detail, WORD id, HCURSOR cursor) {
  if (fd) {
    LPPICTTAIL tail = (LPPICTTAIL)((LPBYTE)fd + FILEDATA_SIZE);
    if (tail->pixmapPalette && tail->pixmapPalette != fd->Image.Palette)
      DeleteObject(tail->pixmapPalette);
    if (tail->paletteEntries)
      GlobalFree(tail->paletteEntries);
    GlobalUnlock(h);
  }
  PlugDiscardFileData(h);
  SetCursor(cursor);
  return (HGLOBAL)PlugReportError(PICT_MOD_FILEDATA, 1, detail, id);
}

/* The bits of the display: its larger of planes and bits per pixel. */
int DisplayDepth(void) {
  HDC dc = GetDC(0);
  if (!dc)
    return 24;
  int planes = GetDeviceCaps(dc, PLANES), bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(0, dc);
  return planes > bits ? planes : bits;
}

/* Realises the picture's palette on the display, so that its colours
 * enter the system palette before the display's palette is copied. */
bool RealizeOnDisplay(HPALETTE pal) {
  HWND focus = GetFocus();
  HDC dc = GetDC(focus);
  if (!dc)
    return false;
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  if (old) {
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
  }
  ReleaseDC(focus, dc);
  return old != 0;
}

/* The 16 colours the display stands for in device-independent bitmaps of
 * 4 bits, in the order of its pixel values. */
HPALETTE DisplayColors16(void) {
  HDC dc = GetDC(0);
  HBITMAP bm = dc ? CreateCompatibleBitmap(dc, 1, 1) : 0;
  BYTE info[40 + 16 * 4] = {};
  HPALETTE pal = 0;
  if (bm) {
    PlugPutLe32(info, 40);
    if (GetDIBits(dc, bm, 0, 1, nullptr, (BITMAPINFO *)info, DIB_RGB_COLORS)) {
      PlugPutLe16(info + 14, 4);
      PlugPutLe32(info + 32, 0);
      BYTE rgb[48];
      if (GetDIBits(dc, bm, 0, 1, nullptr, (BITMAPINFO *)info, DIB_RGB_COLORS)) {
        for (int i = 0; i < 16; i++)
          rgb[3 * i] = info[42 + 4 * i], rgb[3 * i + 1] = info[41 + 4 * i], rgb[3 * i + 2] = info[40 + 4 * i];
        pal = PlugPalCreate(rgb, 16);
      }
    }
    DeleteObject(bm);
  }
  if (dc)
    ReleaseDC(0, dc);
  return pal;
}

/* Device bits of a one-row bitmap as the row of the image type. */
void RowOfDevice(HDC mem, HBITMAP bm, FioType type, int width, LPBYTE dev, LPBYTE out) {
  if (type == FIO_TRUECOLOR) {
    BITMAPINFOHEADER bh{40, width, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    GetDIBits(mem, bm, 0, 1, out, (BITMAPINFO *)&bh, DIB_RGB_COLORS);
    PixSwapRB24(out, (DWORD)width);
    return;
  }
  int planeBytes = (width + 15) / 16 * 2;
  GetBitmapBits(bm, (LONG)planeBytes * (type == FIO_INDEX16 ? 4 : type == FIO_INDEX256 ? 8 : 1), dev);
  if (type == FIO_INDEX16) {
    for (int x = 0; x < width; x++) {
      BYTE v = 0;
      for (int p = 3; p >= 0; p--)
        v = (BYTE)(v << 1 | ((dev[p * planeBytes + (x >> 3)] >> (7 - (x & 7))) & 1));
      out[x] = v;
    }
  } else {
    memcpy(out, dev, type == FIO_BW ? ((DWORD)width + 7) / 8 : (DWORD)width);
  }
}

} // namespace

HPALETTE PictSystemPalette(WORD n) {
  BYTE buf[4 + 256 * 4];
  LOGPALETTE *lp = (LOGPALETTE *)buf;
  lp->palVersion = 0x300;
  lp->palNumEntries = n;
  HDC dc = GetDC(0);
  UINT got = dc && n <= 256 ? GetSystemPaletteEntries(dc, 0, n, lp->palPalEntry) : 0;
  if (dc)
    ReleaseDC(0, dc);
  if (got == n && n)
    return CreatePalette(lp);
  /* A display without a palette: its own 16 colours, in its order. */
  HPALETTE pal = n == 16 ? DisplayColors16() : 0;
  return pal ? pal : KXMISCPALCREATE(n == 2 ? 2 : n == 16 ? 3 : 1, nullptr);
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

short ABOUT(void) { return 0; }

HGLOBAL KFPICTGETFORMATINFO(void) { return PlugGetFormatInfo(); }

HGLOBAL KFPICTGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HGLOBAL h = PlugNewFileData(sizeof(PICTTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return Refuse(0, nullptr, 1, PLUG_MSG_NOGLOBALMEM, cursor);
  }
  LPPICTTAIL tail = (LPPICTTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  BYTE hd[16];
  if (!PlugReadAt(file, PICT_HEADER, hd, sizeof hd))
    return Refuse(h, fd, 2, PLUG_MSG_READERROR, cursor);
  PICTRECT frame;
  PictGetRect(hd + 2, &frame);
  if (hd[10] == 0x11 && hd[11] == 0x01) {
    tail->version = 1;
    tail->opcodeStart = PICT_V1_START;
  } else if (PlugBe16(hd + 10) == 0x0011 && PlugBe16(hd + 12) == 0x02FF && PlugBe16(hd + 14) == 0x0C00) {
    tail->version = 2;
    tail->opcodeStart = PICT_V2_START;
  } else {
    return Refuse(h, fd, 3, PLUG_MSG_UNSUPPORTED, cursor);
  }
  if (frame.right < 0 || frame.bottom < 0 || frame.left >= frame.right || frame.top >= frame.bottom)
    return Refuse(h, fd, 4, PLUG_MSG_UNSUPPORTED, cursor);
  tail->frame[0] = frame.left, tail->frame[1] = frame.top;
  tail->frame[2] = frame.right, tail->frame[3] = frame.bottom;
  for (int i = 0; i < 4; i++)
    PlugPutLe16((LPBYTE)fd + PICT_FD_FRAME + 2 * i, (WORD)tail->frame[i]);
  fd->HasMainImage = 1;
  fd->ChannelLayout = -1;
  fd->Image.Width = (WORD)(frame.right - frame.left);
  fd->Image.Height = (WORD)(frame.bottom - frame.top);
  fd->Image.XResolution = fd->Image.YResolution = 72L * 10000;
  fd->Image.Bits = 8;
  fd->Word500 = 72;
  fd->Word502 = PICT_KIND_RASTER;
  if (PictPlay(file, fd, tail, nullptr, nullptr, PICT_MODE_IDENTIFY, nullptr) < 1)
    return Refuse(h, fd, 5, PLUG_MSG_READERROR, cursor);
  WORD frameRect[4] = {(WORD)tail->frame[0], (WORD)tail->frame[1], (WORD)tail->frame[2], (WORD)tail->frame[3]};
  bool wholeFrame = memcmp(tail->srcRect, frameRect, sizeof frameRect) == 0;
  if (fd->Word502 == PICT_KIND_VECTOR || tail->pixmapCount > 1 || (tail->pixmapCount == 1 && !wholeFrame)) {
    fd->Word502 = PICT_KIND_VECTOR;
    if (tail->hasColorTable) {
      bool shown = RealizeOnDisplay(tail->pixmapPalette);
      DeleteObject(tail->pixmapPalette);
      tail->pixmapPalette = 0;
      if (!shown)
        return Refuse(h, fd, 6, PLUG_MSG_NOPALETTE, cursor);
      LPBYTE p = (LPBYTE)GlobalLock(tail->paletteEntries);
      WORD held = PlugLe16(p + 2);
      PlugPutLe16(p, 0x300);
      PlugPutLe16(p + 2, tail->colorCount < held ? tail->colorCount : held);
      for (WORD i = 0; i < held; i++) {
        BYTE t = p[4 + 4 * i];
        p[4 + 4 * i] = p[6 + 4 * i];
        p[6 + 4 * i] = t;
      }
      GlobalUnlock(tail->paletteEntries);
    }
    int depth = DisplayDepth();
    switch (depth) {
    case 8: fd->Image.Type = FIO_INDEX256, fd->Image.Bits = 8, tail->paletteSize = 256; break;
    case 4: fd->Image.Type = FIO_INDEX16, fd->Image.Bits = 8, tail->paletteSize = 16; break;
    case 1: fd->Image.Type = FIO_BW, fd->Image.Bits = 1, tail->paletteSize = 2; break;
    default: fd->Image.Type = FIO_TRUECOLOR, fd->Image.Bits = 24, tail->paletteSize = 0; break;
    }
    if (tail->paletteSize && !(fd->Image.Palette = PictSystemPalette(tail->paletteSize)))
      return Refuse(h, fd, 7, PLUG_MSG_NOPALETTE, cursor);
  } else {
    tail->rasterDirect = 1;
    fd->Image.Palette = tail->pixmapPalette;
    switch (tail->pixmapCount ? fd->Image.Bits : 8) {
    case 1: fd->Image.Type = FIO_BW, fd->Image.Bits = 1; break;
    case 2: case 4: fd->Image.Type = FIO_INDEX16, fd->Image.Bits = 8; break;
    case 16: case 32: fd->Image.Type = FIO_TRUECOLOR, fd->Image.Bits = 24; break;
    default: fd->Image.Type = FIO_INDEX256, fd->Image.Bits = 8; break;
    }
  }
  GlobalUnlock(h);
  SetCursor(cursor);
  return h;
}

short KFPICTFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPPICTTAIL tail = fd ? (LPPICTTAIL)PlugTail(fileData, fd, sizeof(PICTTAIL)) : nullptr;
  if (!tail || !request || !callback || !tail->version) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(PICT_MOD_READ, 2, 8, PLUG_MSG_BADPARAM);
  }
  if (tail->rasterDirect) {
    short r = PictPlay(file, fd, tail, request, callback, PICT_MODE_DRAW, nullptr);
    GlobalUnlock(fileData);
    return r;
  }
  FioType type = fd->Image.Type;
  int width = request->Width && request->Height ? request->Width : fd->Image.Width;
  int height = request->Width && request->Height ? request->Height : fd->Image.Height;
  DWORD rowBits = type == FIO_INDEX16 ? 4u * width : (DWORD)fd->Image.Bits * width;
  DWORD r = ((rowBits + 7) / 8 + 3) & ~3u;
  /* Room for the device bits of one row: up to 8 bits a pixel, or four
   * planes, each padded to 16 bits. */
  DWORD devBytes = ((DWORD)width + 15) / 16 * 16 + 2;
  HGLOBAL hRow = GlobalAlloc(GHND, r + 2 + devBytes + 3u * width);
  LPBYTE row = hRow ? (LPBYTE)GlobalLock(hRow) : nullptr;
  if (!row) {
    if (hRow)
      GlobalFree(hRow);
    GlobalUnlock(fileData);
    return PlugReportError(PICT_MOD_READ, 2, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE dev = row + r + 2 + 3u * width;
  HWND focus = GetFocus();
  HDC screen = GetDC(focus);
  HDC mem = screen ? CreateCompatibleDC(screen) : 0, bandDc = screen ? CreateCompatibleDC(screen) : 0;
  HBITMAP one = screen ? CreateCompatibleBitmap(screen, width, 1) : 0, band = 0;
  short result = 1;
  DWORD b = 0;
  if (!mem || !bandDc || !one) {
    result = PlugReportError(PICT_MOD_READ, 2, 5, PLUG_MSG_NOGLOBALMEM);
  } else {
    unsigned long long free = GlobalCompact(0) / 3 * 2, whole = (unsigned long long)r * height;
    unsigned long long bytes = whole < free ? whole : free;
    if (bytes > kMaxBandBytes)
      bytes = kMaxBandBytes;
    b = (DWORD)(bytes / r);
    if (b > (DWORD)height)
      b = (DWORD)height;
    if (!b)
      result = PlugReportError(PICT_MOD_READ, 2, 6, PLUG_MSG_NOGLOBALMEM);
    else if (!(band = CreateCompatibleBitmap(screen, width, (int)b)) && b * r > 60000 && (b = 60000 / r) > 0)
      band = CreateCompatibleBitmap(screen, width, (int)b);
    if (result == 1 && !band)
      result = PlugReportError(PICT_MOD_READ, 2, 7, PLUG_MSG_NOGLOBALMEM);
  }
  HMETAFILE mf = 0;
  if (result == 1 && PictPlay(file, fd, tail, request, callback, PICT_MODE_DRAW, &mf) < 1)
    result = 0;
  HGDIOBJ oldOne = result == 1 ? SelectObject(mem, one) : 0;
  HGDIOBJ oldBand = result == 1 ? SelectObject(bandDc, band) : 0;
  int frameW = tail->frame[2] - tail->frame[0], frameH = tail->frame[3] - tail->frame[1];
  for (int done = 0; result == 1 && done < height; done += (int)b) {
    int rows = height - done < (int)b ? height - done : (int)b;
    PatBlt(bandDc, 0, 0, width, (int)b, WHITENESS);
    SetMapMode(bandDc, MM_ANISOTROPIC);
    SetViewportOrg(bandDc, 0, -done);
    SetViewportExt(bandDc, width, height);
    SetWindowOrg(bandDc, tail->frame[0], tail->frame[1]);
    SetWindowExt(bandDc, frameW + 1, frameH + 1);
    int saved = SaveDC(bandDc);
    PlayMetaFile(bandDc, mf);
    RestoreDC(bandDc, saved);
    SetMapMode(bandDc, MM_TEXT);
    SetViewportOrg(bandDc, 0, 0);
    SetWindowOrg(bandDc, 0, 0);
    for (int k = 0; k < rows && result == 1; k++) {
      BitBlt(mem, 0, 0, width, 1, bandDc, 0, k, SRCCOPY);
      RowOfDevice(mem, one, type, width, dev, row);
      int y = done + k;
      result = PlugPutRow(callback, request, (WORD)y, (WORD)width, row, PlugRowFlags((DWORD)y, (DWORD)height, FALSE),
                          -1, FIO_CH_COLOR, PICT_MOD_READ, 2);
    }
  }
  if (oldOne)
    SelectObject(mem, oldOne);
  if (oldBand)
    SelectObject(bandDc, oldBand);
  if (mf)
    DeleteMetaFile(mf);
  if (band)
    DeleteObject(band);
  if (one)
    DeleteObject(one);
  if (mem)
    DeleteDC(mem);
  if (bandDc)
    DeleteDC(bandDc);
  if (screen)
    ReleaseDC(focus, screen);
  GlobalUnlock(hRow);
  GlobalFree(hRow);
  GlobalUnlock(fileData);
  return result;
}

HMETAFILE KFPICTFILEREADVECTOR(HFILE file, LPCSTR, HGLOBAL fileData, WORD FAR *out, LPFNREADLINE callback, WORD,
                               WORD, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPPICTTAIL tail = fd ? (LPPICTTAIL)PlugTail(fileData, fd, sizeof(PICTTAIL)) : nullptr;
  HMETAFILE mf = 0;
  if (!tail || !tail->version || tail->rasterDirect)
    PlugReportError(PICT_MOD_READ, 2, 9, PLUG_MSG_BADPARAM);
  else
    PictPlay(file, fd, tail, nullptr, callback, PICT_MODE_DRAW, &mf);
  if (fd)
    GlobalUnlock(fileData);
  if (out)
    *out = mf;
  return mf;
}

short KFPICTSHOWDLGSAVEOPTION(WORD, HWND, HGLOBAL, LPCSTR, WORD) { return 0; }
short KFPICTFILEWRITE(HFILE, HGLOBAL, LPFILEREQUEST, LPFNWRITELINE) { return 0; }
short KFPICTSHOWDLGOPENOPTION(WORD, HWND, HGLOBAL, LPCSTR, WORD) { return 0; }
short KFPICTFILEWRITEVECTOR(void) { return 0; }
short KFPICTGETOFFSETTABLE(void) { return 0; }
short KFPICTGETPREVIEWIMAGE(void) { return 0; }
}
