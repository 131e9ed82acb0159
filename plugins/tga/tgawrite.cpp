/* Targa writing: header, colour map and rows, bottom row first, raw or
 * run-length, with the mask as alpha of a 32-bit file when it is asked. */
#include "tga.h"

#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

struct TgaShape {
  BYTE mapType, imageType, depth;
  WORD mapLength;
};

bool TgaShapeOf(FioType type, bool rle, bool mask, TgaShape *s) {
  BYTE add = rle ? 8 : 0;
  switch (type) {
  case FIO_INDEX256: *s = {1, (BYTE)(1 + add), 8, 256}; return true;
  case FIO_GRAY: *s = {0, (BYTE)(3 + add), 8, 0}; return true;
  case FIO_HICOLOR: *s = {0, (BYTE)(2 + add), 16, 0}; return true;
  case FIO_TRUECOLOR: *s = {0, (BYTE)(2 + add), (BYTE)(mask ? 32 : 24), 0}; return true;
  default: return false;
  }
}

bool TgaWriteColorMap(HFILE file, HPALETTE palette) {
  BYTE rgb[256 * 3] = {}, map[256 * 3];
  WORD n = PlugPalGet(palette, rgb);
  for (WORD i = 0; n == 0 && i < 256; i++)
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = (BYTE)i;
  PixCopySwapRB24(rgb, map, 256);
  return PlugWrite(file, map, sizeof map);
}

} // namespace

short KFTGAFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(TGA_MOD_WRITE, 5, 3, PLUG_MSG_BADPARAM);
  }
  LPTGATAIL tail = (LPTGATAIL)PlugTail(fileData, fd, sizeof(TGATAIL));
  bool rle = (tail ? tail->saveCompression : fd->Compression) == FIO_COMP_RLE;
  FioType type = fd->Image.Type;
  bool mask = type == FIO_TRUECOLOR && (request->Channels & FIO_CH_MASK);
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  HPALETTE palette = fd->Image.Palette;
  GlobalUnlock(fileData);

  TgaShape s;
  if (!TgaShapeOf(type, rle, mask, &s))
    return PlugReportError(TGA_MOD_WRITE, 5, 1, PLUG_MSG_UNSUPPORTED);
  BYTE hd[TGA_HEADER_SIZE] = {};
  hd[1] = s.mapType;
  hd[2] = s.imageType;
  PlugPutLe16(hd + 5, s.mapLength);
  hd[7] = s.mapLength ? 24 : 0;
  PlugPutLe16(hd + 12, (WORD)width);
  PlugPutLe16(hd + 14, (WORD)height);
  hd[16] = s.depth;
  if (!PlugWrite(file, hd, sizeof hd))
    return PlugReportError(TGA_MOD_WRITE, 5, 2, PLUG_MSG_WRITEERROR);
  if (s.mapLength && !TgaWriteColorMap(file, palette))
    return PlugReportError(TGA_MOD_WRITE, 3, 4, PLUG_MSG_WRITEERROR);

  WORD e = s.depth / 8;
  DWORD b = width * e;
  DWORD packSize = rle ? RLE_PACK_BOUND(b, e) : 0;
  HGLOBAL hBuf = GlobalAlloc(GHND, b + packSize + 4);
  LPBYTE stage = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!stage) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(TGA_MOD_WRITE, 4, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE packed = stage + b;
  short result = 1;
  for (DWORD i = 0; result == 1 && i < height; i++) {
    WORD row = (WORD)(height - 1 - i), flags = PlugRowFlags(i, height, FALSE);
    LPBYTE src = PlugGetRow(callback, request, row, (WORD)width, flags, -1, FIO_CH_COLOR, TGA_MOD_WRITE, 4, &result);
    if (!src)
      break;
    if (type == FIO_HICOLOR) {
      Pix565To1555(src, stage, b);
    } else if (type == FIO_TRUECOLOR) {
      PixCopySwapRB24(src, stage, width);
      if (mask) {
        LPBYTE m = PlugGetRow(callback, request, row, (WORD)width, flags, -1, FIO_CH_MASK, TGA_MOD_WRITE, 4, &result);
        if (!m)
          break;
        for (DWORD x = width; x-- > 0;) { /* widen in place from the end */
          stage[4 * x + 3] = m[x];
          stage[4 * x + 2] = stage[3 * x + 2];
          stage[4 * x + 1] = stage[3 * x + 1];
          stage[4 * x] = stage[3 * x];
        }
      }
    } else {
      memcpy(stage, src, b);
    }
    DWORD n = rle ? RlePackRowTga(packed, stage, b, e) : b;
    if (!PlugWrite(file, rle ? packed : stage, n))
      result = PlugReportError(TGA_MOD_WRITE, 4, 4, PLUG_MSG_WRITEERROR);
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (result != 1)
    return result;

  if (!PlugResizeFileData(fileData, sizeof(TGATAIL)))
    return PlugReportError(TGA_MOD_WRITE, 2, 1, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  tail = (LPTGATAIL)((LPBYTE)fd + FILEDATA_SIZE);
  PlugFileDataWritten(fd, rle ? FIO_COMP_RLE : FIO_COMP_NONE, 1);
  fd->Image.Bits = s.depth == 32 ? 24 : s.depth;
  fd->ChannelLayout = -1;
  tail->mapOffset = s.mapLength ? TGA_HEADER_SIZE : 0;
  tail->dataOffset = (WORD)(TGA_HEADER_SIZE + 3 * s.mapLength);
  tail->mapLength = s.mapLength;
  tail->mapEntryBytes = s.mapLength ? 3 : 0;
  tail->depth = s.depth;
  tail->descriptor = 0;
  tail->saveCompression = fd->Compression;
  GlobalUnlock(fileData);
  return 1;
}
