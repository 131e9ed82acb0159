/* PCX writing: a version 5 file (version 3 for black and white) whose
 * rows are split into the file's planes, each plane line run-length
 * encoded on its own. Hi-colour images go out as 24-bit files. */
#include "pcx.h"

#include "kmisc.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

struct PcxShape {
  BYTE version, bits, planes;
  WORD paletteInfo, colours; /* colours: 16 in the header, 256 at the end, 0 none */
};

bool PcxShapeOf(FioType type, PcxShape *s) {
  switch (type) {
  case FIO_BW: *s = {3, 1, 1, 1, 0}; return true;
  case FIO_INDEX16: *s = {5, 1, 4, 1, 16}; return true;
  case FIO_INDEX256: *s = {5, 8, 1, 1, 256}; return true;
  case FIO_GRAY: *s = {5, 8, 1, 2, 256}; return true;
  case FIO_HICOLOR:
  case FIO_TRUECOLOR: *s = {5, 8, 3, 1, 0}; return true;
  default: return false;
  }
}

/* The record's palette, black past its end; a grey ramp without one. */
void PcxPaletteOf(HPALETTE palette, WORD colours, LPBYTE rgb) {
  memset(rgb, 0, 3u * colours);
  if (PlugPalGet(palette, rgb) == 0)
    for (WORD k = 0; k < colours; k++)
      rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = (BYTE)k;
}

/* Runs of at most 63 that never cross the line's end; a single byte
 * below 0xC0 stands for itself. */
DWORD PcxEncodeLine(DWORD n, const BYTE *in, LPBYTE out) {
  DWORD o = 0;
  for (DWORD i = 0; i < n;) {
    BYTE v = in[i];
    DWORD k = 1;
    while (i + k < n && k < 63 && in[i + k] == v)
      k++;
    if (k > 1 || v >= 0xC0)
      out[o++] = (BYTE)(0xC0 + k);
    out[o++] = v;
    i += k;
  }
  return o;
}

/* Four one-bit planes of bpl bytes, the first pixel in the top bit; bits
 * past the last pixel are 1. */
void PcxSplitPlanes(LPBYTE dst, const BYTE *pixels, DWORD width, DWORD bpl) {
  memset(dst, 0xFF, 4 * bpl);
  for (WORD p = 0; p < 4; p++) {
    LPBYTE line = dst + p * bpl;
    for (DWORD x = 0; x < width; x++) {
      BYTE bit = (BYTE)(0x80 >> (x % 8));
      if (pixels[x] >> p & 1)
        line[x / 8] |= bit;
      else
        line[x / 8] &= (BYTE)~bit;
    }
  }
}

/* Pulls, splits, encodes and writes each row. */
short PcxWriteRows(HFILE file, FioType type, DWORD width, DWORD height, const PcxShape &s, DWORD bpl,
                   LPFILEREQUEST request, LPFNWRITELINE callback) {
  DWORD lineBytes = bpl * (s.planes == 4 ? 4 : s.planes);
  HGLOBAL hBuf = GlobalAlloc(GHND, lineBytes + width * 3 + 2 * (bpl + 1) + 8);
  LPBYTE lines = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!lines) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(PCX_MOD_WRITE, 4, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE rgb = lines + lineBytes, out = rgb + width * 3;
  short result = 1;
  for (DWORD y = 0; result == 1 && y < height; y++) {
    LPBYTE src = PlugGetRow(callback, request, (WORD)y, (WORD)width, PlugRowFlags(y, height, TRUE), -1, FIO_CH_COLOR,
                            PCX_MOD_WRITE, 4, &result);
    if (!src)
      break;
    if (s.bits == 8 && s.planes == 1) {
      memcpy(lines, src, width);
      if (bpl > width)
        lines[width] = 255;
    } else if (s.planes == 3) {
      const BYTE *px = src;
      if (type == FIO_HICOLOR) {
        KXMISCMEM565TO888(rgb, src, (WORD)width);
        px = rgb;
      }
      memset(lines, 0, lineBytes);
      for (DWORD x = 0; x < width; x++)
        for (WORD j = 0; j < 3; j++)
          lines[j * bpl + x] = px[3 * x + j];
    } else if (s.planes == 1) {
      DWORD used = (width + 7) / 8;
      memset(lines, 0xFF, bpl);
      memcpy(lines, src, used);
      if (width % 8)
        lines[used - 1] |= (BYTE)(0xFF >> (width % 8));
    } else {
      PcxSplitPlanes(lines, src, width, bpl);
    }
    for (WORD p = 0; result == 1 && p < s.planes; p++) {
      DWORD n = PcxEncodeLine(bpl, lines + p * bpl, out);
      if (!PlugWrite(file, out, n))
        result = PlugReportError(PCX_MOD_WRITE, 4, (WORD)(3 + p), PLUG_MSG_WRITEERROR);
    }
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  return result;
}

} // namespace

short KFPCXFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(PCX_MOD_WRITE, 2, 2, PLUG_MSG_BADPARAM);
  }
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  LONG xDpi = fd->Image.XResolution, yDpi = fd->Image.YResolution;
  HPALETTE palette = fd->Image.Palette;
  GlobalUnlock(fileData);
  PcxShape s;
  if (!PcxShapeOf(type, &s) || width == 0 || height == 0)
    return PlugReportError(PCX_MOD_WRITE, 2, 3, PLUG_MSG_UNSUPPORTED);
  DWORD bpl = s.bits == 1 ? (width + 7) / 8 : width;
  bpl += bpl & 1;

  BYTE hd[PCX_HEADER_SIZE] = {10, s.version, 1, s.bits};
  PlugPutLe16(hd + 8, (WORD)(width - 1));
  PlugPutLe16(hd + 10, (WORD)(height - 1));
  PlugPutLe16(hd + 12, (WORD)((xDpi + 5000) / 10000));
  PlugPutLe16(hd + 14, (WORD)((yDpi + 5000) / 10000));
  hd[65] = s.planes;
  PlugPutLe16(hd + 66, (WORD)bpl);
  PlugPutLe16(hd + 68, s.paletteInfo);
  if (HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
    PlugPutLe16(hd + 70, (WORD)GetDeviceCaps(dc, HORZRES));
    PlugPutLe16(hd + 72, (WORD)GetDeviceCaps(dc, VERTRES));
    DeleteDC(dc);
  }
  BYTE rgb[256 * 3];
  if (s.colours == 16) {
    PcxPaletteOf(palette, 16, rgb);
    memcpy(hd + 16, rgb, 48);
  }
  if (bpl > 0xFFFF || !PlugWrite(file, hd, sizeof hd))
    return PlugReportError(PCX_MOD_WRITE, 2, 1, PLUG_MSG_WRITEERROR);
  short result = PcxWriteRows(file, type, width, height, s, bpl, request, callback);
  if (result < 1)
    return result;
  if (s.colours == 256) {
    BYTE mark = 12;
    PcxPaletteOf(palette, 256, rgb);
    if (!PlugWrite(file, &mark, 1))
      return PlugReportError(PCX_MOD_WRITE, 3, 3, PLUG_MSG_WRITEERROR);
    if (!PlugWrite(file, rgb, sizeof rgb))
      return PlugReportError(PCX_MOD_WRITE, 3, 4, PLUG_MSG_WRITEERROR);
  }

  if (!PlugResizeFileData(fileData, sizeof(PCXTAIL)))
    return PlugReportError(PCX_MOD_WRITE, 1, 1, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  LPPCXTAIL tail = (LPPCXTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  PlugFileDataWritten(fd, FIO_COMP_RLE, 0);
  tail->pcxVersion = s.version;
  tail->bytesPerLine = (WORD)bpl;
  tail->palettePos = s.colours == 16 ? 16 : s.colours == 256 ? PCX_PAL_END : 0;
  tail->dataPos = PCX_HEADER_SIZE;
  tail->paletteEntries = s.colours;
  tail->planes = s.planes;
  tail->kind = type == FIO_HICOLOR ? FIO_TRUECOLOR : type;
  tail->bitsPerPlane = s.bits;
  tail->zero = 0;
  GlobalUnlock(fileData);
  return 1;
}
