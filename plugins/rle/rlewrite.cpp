/* RLE bitmap writing: the headers with the sizes left open, the colour
 * table, the rows bottom row first as RLE4 or RLE8 packets, the last row
 * ending in the end-of-bitmap pair, then the headers again with the
 * sizes. */
#include "rle.h"

#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

void RleHeaders(LPBYTE h, DWORD fileSize, DWORD dataOffset, WORD width, WORD height, WORD bitCount,
                DWORD compression, DWORD imageSize, LONG xres, LONG yres) {
  memset(h, 0, RLE_HEADERS);
  h[0] = 'B', h[1] = 'M';
  PlugPutLe32(h + 2, fileSize);
  PlugPutLe32(h + 10, dataOffset);
  LPBYTE ih = h + RLE_FILEHEADER;
  PlugPutLe32(ih, RLE_INFOHEADER);
  PlugPutLe32(ih + 4, width);
  PlugPutLe32(ih + 8, height);
  PlugPutLe16(ih + 12, 1);
  PlugPutLe16(ih + 14, bitCount);
  PlugPutLe32(ih + 16, compression);
  PlugPutLe32(ih + 20, imageSize);
  PlugPutLe32(ih + 24, (DWORD)(xres + 127) / 254);
  PlugPutLe32(ih + 28, (DWORD)(yres + 127) / 254);
}

bool RleWriteHeaders(HFILE file, const BYTE FAR *h, WORD detailFile, WORD detailInfo) {
  if (!PlugWrite(file, h, RLE_FILEHEADER))
    return PlugReportError(RLE_MOD_WRITE, 2, detailFile, PLUG_MSG_WRITEERROR), false;
  if (!PlugWrite(file, h + RLE_FILEHEADER, RLE_INFOHEADER))
    return PlugReportError(RLE_MOD_WRITE, 2, detailInfo, PLUG_MSG_WRITEERROR), false;
  return true;
}

bool RleWriteColorTable(HFILE file, HPALETTE palette, WORD entries) {
  BYTE rgb[PLUG_PAL_MAX * 3], table[PLUG_PAL_MAX * 4] = {};
  WORD have = PlugPalGet(palette, rgb);
  for (WORD i = 0; i < entries; i++) {
    BYTE *e = table + 4 * i;
    if (have == 0) {
      e[0] = e[1] = e[2] = (BYTE)i;
    } else if (i < have) {
      e[0] = rgb[3 * i + 2];
      e[1] = rgb[3 * i + 1];
      e[2] = rgb[3 * i];
    }
  }
  return PlugWrite(file, table, 4 * (DWORD)entries);
}

} // namespace

short KFRLEFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  bool hadTail = fd && PlugTail(fileData, fd, sizeof(RLETAIL)) != nullptr;
  if (fd)
    GlobalUnlock(fileData);
  if (!fd || !request || !callback)
    return PlugReportError(RLE_MOD_WRITE, 2, 9, PLUG_MSG_BADPARAM);
  if (!hadTail && !PlugResizeFileData(fileData, sizeof(RLETAIL)))
    return PlugReportError(RLE_MOD_WRITE, 2, 1, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  FioType type = fd->Image.Type;
  WORD width = fd->Image.Width, height = fd->Image.Height;
  LONG xres = fd->Image.XResolution, yres = fd->Image.YResolution;
  HPALETTE palette = fd->Image.Palette;
  GlobalUnlock(fileData);
  if ((type != FIO_INDEX16 && type != FIO_INDEX256) || width == 0 || height == 0)
    return PlugReportError(RLE_MOD_WRITE, 2, 2, PLUG_MSG_UNSUPPORTED);
  bool four = type == FIO_INDEX16;
  WORD entries = four ? 16 : 256, bitCount = four ? 4 : 8;
  DWORD compression = four ? RLE_COMP_RLE4 : RLE_COMP_RLE8, dataOffset = RLE_HEADERS + 4 * (DWORD)entries;

  BYTE headers[RLE_HEADERS];
  RleHeaders(headers, 0, dataOffset, width, height, bitCount, compression, 0, xres, yres);
  if (!RleWriteHeaders(file, headers, 3, 4))
    return 0;
  if (!RleWriteColorTable(file, palette, entries))
    return PlugReportError(RLE_MOD_WRITE, 2, 5, PLUG_MSG_WRITEERROR);

  HGLOBAL hBuf = GlobalAlloc(GHND, RLE_ENCODE_BOUND(width));
  LPBYTE out = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!out) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(RLE_MOD_WRITE, 4, 1, PLUG_MSG_NOGLOBALMEM);
  }
  short result = 1;
  DWORD imageSize = 0;
  for (DWORD i = 0; result == 1 && i < height; i++) {
    LPBYTE src = PlugGetRow(callback, request, (WORD)(height - 1 - i), width, PlugRowFlags(i, height, TRUE), -1,
                            FIO_CH_COLOR, RLE_MOD_WRITE, 4, &result);
    if (!src)
      break;
    DWORD n = four ? RleEncodeRow4(src, out, width) : RleEncodeRow8(src, out, width);
    if (i + 1 == height)
      out[n - 1] = 1;
    if (!PlugWrite(file, out, n))
      result = PlugReportError(RLE_MOD_WRITE, 4, 3, PLUG_MSG_WRITEERROR);
    imageSize += n;
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (result != 1)
    return result;

  RleHeaders(headers, dataOffset + imageSize, dataOffset, width, height, bitCount, compression, imageSize, xres, yres);
  if (!PlugSeek(file, 0))
    return PlugReportError(RLE_MOD_WRITE, 2, 7, PLUG_MSG_WRITEERROR);
  if (!RleWriteHeaders(file, headers, 7, 8))
    return 0;

  fd = (LPFILEDATA)GlobalLock(fileData);
  LPRLETAIL tail = (LPRLETAIL)((LPBYTE)fd + FILEDATA_SIZE);
  PlugFileDataWritten(fd, FIO_COMP_RLE, 1);
  fd->Word502 = 0;
  tail->paletteOffset = RLE_HEADERS;
  tail->dataOffset = (WORD)dataOffset;
  tail->paletteEntries = entries;
  tail->zero = 0;
  GlobalUnlock(fileData);
  return 1;
}
