/* BMP writing: file header, Windows or OS/2 information header, colour
 * table and rows bottom row first, each padded to 4 bytes. */
#include "bmp.h"

#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

bool BmpWriteColorTable(HFILE file, FioType type, HPALETTE palette, WORD entries, WORD entryBytes) {
  BYTE rgb[PLUG_PAL_MAX * 3] = {}, table[PLUG_PAL_MAX * 4] = {};
  WORD have = type == FIO_BW ? 0 : PlugPalGet(palette, rgb);
  for (WORD i = 0; i < entries; i++) {
    BYTE *e = table + entryBytes * i;
    if (type == FIO_BW) {
      e[0] = e[1] = e[2] = i ? 255 : 0;
    } else if (have == 0) {
      e[0] = e[1] = e[2] = (BYTE)i;
    } else if (i < have) {
      e[0] = rgb[3 * i + 2];
      e[1] = rgb[3 * i + 1];
      e[2] = rgb[3 * i];
    }
  }
  return PlugWrite(file, table, (DWORD)entries * entryBytes);
}

} // namespace

short KFBMPFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (fd)
    GlobalUnlock(fileData);
  if (!fd || !request || !callback)
    return PlugReportError(BMP_MOD_WRITE, 3, 1, PLUG_MSG_BADPARAM);
  if (!BmpSetTail(fileData, FALSE))
    return 0;
  fd = (LPFILEDATA)GlobalLock(fileData);
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  LONG xres = fd->Image.XResolution, yres = fd->Image.YResolution;
  HPALETTE palette = fd->Image.Palette;
  GlobalUnlock(fileData);
  WORD bits, entries;
  switch (type) {
  case FIO_BW: bits = 1, entries = 2; break;
  case FIO_INDEX16: bits = 4, entries = 16; break;
  case FIO_INDEX256:
  case FIO_GRAY: bits = 8, entries = 256; break;
  case FIO_TRUECOLOR: bits = 24, entries = 0; break;
  default: return PlugReportError(BMP_MOD_WRITE, 3, 2, PLUG_MSG_UNSUPPORTED);
  }
  bool os2 = gBmpHeaderKind == BMP_KIND_OS2;
  DWORD headerSize = os2 ? BMP_OS2HEADER : BMP_WINHEADER, entryBytes = os2 ? 3 : 4;
  DWORD stride = ((width * bits + 7) / 8 + 3) & ~3u, imageSize = stride * height;
  DWORD paletteOffset = BMP_FILEHEADER + headerSize, dataOffset = paletteOffset + entries * entryBytes;

  BYTE fh[BMP_FILEHEADER] = {'B', 'M'}, ih[BMP_WINHEADER] = {};
  PlugPutLe32(fh + 2, dataOffset + imageSize);
  PlugPutLe32(fh + 10, dataOffset);
  PlugPutLe32(ih, headerSize);
  if (os2) {
    PlugPutLe16(ih + 4, (WORD)width);
    PlugPutLe16(ih + 6, (WORD)height);
    PlugPutLe16(ih + 8, 1);
    PlugPutLe16(ih + 10, bits);
  } else {
    PlugPutLe32(ih + 4, width);
    PlugPutLe32(ih + 8, height);
    PlugPutLe16(ih + 12, 1);
    PlugPutLe16(ih + 14, bits);
    PlugPutLe32(ih + 20, imageSize);
    PlugPutLe32(ih + 24, (DWORD)(xres + 127) / 254);
    PlugPutLe32(ih + 28, (DWORD)(yres + 127) / 254);
  }
  if (!PlugWrite(file, fh, sizeof fh))
    return PlugReportError(BMP_MOD_WRITE, 3, 3, PLUG_MSG_WRITEERROR);
  if (!PlugWrite(file, ih, headerSize))
    return PlugReportError(BMP_MOD_WRITE, 3, os2 ? 5 : 4, PLUG_MSG_WRITEERROR);
  if (entries && !BmpWriteColorTable(file, type, palette, entries, (WORD)entryBytes))
    return PlugReportError(BMP_MOD_WRITE, 3, 6, PLUG_MSG_WRITEERROR);

  HGLOBAL hBuf = GlobalAlloc(GHND, stride + 4);
  LPBYTE stage = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!stage) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(BMP_MOD_WRITE, 5, 1, PLUG_MSG_NOGLOBALMEM);
  }
  short result = 1;
  for (DWORD i = 0; result == 1 && i < height; i++) {
    LPBYTE src = PlugGetRow(callback, request, (WORD)(height - 1 - i), (WORD)width, PlugRowFlags(i, height, TRUE), -1,
                            FIO_CH_COLOR, BMP_MOD_WRITE, 5, &result);
    if (!src)
      break;
    memset(stage, 0, stride);
    if (type == FIO_INDEX16) {
      for (DWORD x = 0; x < width; x++)
        stage[x / 2] |= (BYTE)(x % 2 ? src[x] & 0x0F : (src[x] & 0x0F) << 4);
    } else if (type == FIO_TRUECOLOR) {
      PixCopySwapRB24(src, stage, width);
    } else {
      memcpy(stage, src, (width * bits + 7) / 8);
    }
    if (!PlugWrite(file, stage, stride))
      result = PlugReportError(BMP_MOD_WRITE, 5, 3, PLUG_MSG_WRITEERROR);
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (result != 1)
    return result;

  fd = (LPFILEDATA)GlobalLock(fileData);
  LPBMPTAIL tail = (LPBMPTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  PlugFileDataWritten(fd, FIO_COMP_NONE, 1);
  fd->ChannelLayout = -1;
  tail->paletteOffset = entries ? (WORD)paletteOffset : 0;
  tail->dataOffset = (WORD)dataOffset;
  tail->paletteEntries = entries;
  tail->zero = 0;
  GlobalUnlock(fileData);
  return 1;
}
