/* BMP reading: the headers into a FileData, the colour table into a
 * palette, the rows bottom-up (top-down for a negative height) into the
 * host's call-back. Every field is checked against the file before use. */
#include "bmp.h"

#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

namespace {

HGLOBAL Refuse(HGLOBAL h, WORD detail, WORD id) {
  PlugDiscardFileData(h);
  return (HGLOBAL)PlugReportError(BMP_MOD_FILEDATA, 1, detail, id);
}

DWORD BmpStride(DWORD rowBits) { return ((rowBits + 7) / 8 + 3) & ~3u; }

} // namespace

HGLOBAL KFBMPGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[58] = {};
  LONG size = PlugFileSize(file);
  LONG got = PlugSeek(file, 0) ? PlugReadSome(file, hd, sizeof hd) : -1;
  if (got <= 26)
    return Refuse(0, 1, PLUG_MSG_UNKNOWNFORMAT);
  if (hd[0] != 'B' || hd[1] != 'M')
    return Refuse(0, 2, PLUG_MSG_UNKNOWNFORMAT);
  DWORD headerSize = PlugLe32(hd + 14), dataOffset = PlugLe32(hd + 10);
  bool os2 = headerSize == BMP_OS2HEADER;
  LONG width, height;
  WORD bitCount;
  DWORD compression = 0, xppm = 0, yppm = 0, used = 0;
  if (os2) {
    width = PlugLe16(hd + 18);
    height = PlugLe16(hd + 20);
    bitCount = PlugLe16(hd + 24);
  } else {
    if (got < 54)
      return Refuse(0, 1, PLUG_MSG_UNKNOWNFORMAT);
    width = (LONG)PlugLe32(hd + 18);
    height = (LONG)PlugLe32(hd + 22);
    bitCount = PlugLe16(hd + 28);
    compression = PlugLe32(hd + 30);
    xppm = PlugLe32(hd + 38);
    yppm = PlugLe32(hd + 42);
    used = PlugLe32(hd + 46);
  }
  if (compression == 1 || compression == 2)
    return Refuse(0, 3, PLUG_MSG_UNKNOWNFORMAT);
  HGLOBAL h = PlugNewFileData(sizeof(BMPTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return Refuse(0, 4, PLUG_MSG_NOGLOBALMEM);
  }
  LPBMPTAIL tail = (LPBMPTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  /* Only the two header kinds whose colour table follows at a known place
   * are read; the later, longer headers are refused. */
  if (headerSize != BMP_WINHEADER && !os2) {
    GlobalUnlock(h);
    return Refuse(h, 6, PLUG_MSG_UNSUPPORTED);
  }
  /* A negative height stores the rows top first; one too large to turn
   * round (the lowest LONG among them) is refused with the other sizes. */
  bool topDown = height < 0;
  if (topDown)
    height = height < -0xFFFF ? 0 : -height;
  WORD entries;
  switch (bitCount) {
  case 1: fd->Image.Type = FIO_BW, fd->Image.Bits = 1, entries = 2; break;
  case 4: fd->Image.Type = FIO_INDEX16, fd->Image.Bits = 8, entries = 16; break;
  case 8: fd->Image.Type = FIO_INDEX256, fd->Image.Bits = 8, entries = 256; break;
  case 24: fd->Image.Type = FIO_TRUECOLOR, fd->Image.Bits = 24, entries = 0; break;
  default: GlobalUnlock(h); return Refuse(h, 5, PLUG_MSG_UNSUPPORTED);
  }
  if (compression != 0 || width <= 0 || width > 0xFFFF || height <= 0 || height > 0xFFFF || dataOffset > 0xFFFF ||
      size < 0 || dataOffset > (DWORD)size) {
    GlobalUnlock(h);
    return Refuse(h, 7, PLUG_MSG_UNSUPPORTED);
  }
  if (used > 0 && used < entries)
    entries = (WORD)used;
  WORD entryBytes = os2 ? 3 : 4;
  WORD paletteOffset = entries ? (WORD)(BMP_FILEHEADER + headerSize) : 0;
  fd->HasMainImage = 1;
  fd->RowOrder = topDown ? 0 : 1;
  fd->ChannelLayout = -1;
  fd->Image.Width = (WORD)width;
  fd->Image.Height = (WORD)height;
  fd->Image.XResolution = xppm ? (LONG)(xppm > 0x7FFFFFFF / 254 ? 0x7FFFFFFF : xppm * 254) : PlugScreenResolution(FALSE);
  fd->Image.YResolution = yppm ? (LONG)(yppm > 0x7FFFFFFF / 254 ? 0x7FFFFFFF : yppm * 254) : PlugScreenResolution(TRUE);
  tail->paletteOffset = paletteOffset;
  tail->dataOffset = (WORD)dataOffset;
  tail->paletteEntries = entries;
  tail->headerKind = os2 ? BMP_KIND_OS2 : BMP_KIND_WINDOWS;
  if (entries) {
    fd->Image.Palette = PlugPalReadBgr(file, paletteOffset, entries, entryBytes);
    if (!fd->Image.Palette) {
      GlobalUnlock(h);
      return Refuse(h, 8, PLUG_MSG_NOPALETTE);
    }
  }
  GlobalUnlock(h);
  return h;
}

short KFBMPFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPBMPTAIL tail = fd ? (LPBMPTAIL)PlugTail(fileData, fd, sizeof(BMPTAIL)) : nullptr;
  if (!tail || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(BMP_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
  }
  if (fd->Compression == FIO_COMP_RLE) {
    GlobalUnlock(fileData);
    return PlugReportError(BMP_MOD_READ, 1, 2, PLUG_MSG_UNSUPPORTED);
  }
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  DWORD rowBits = type == FIO_INDEX16 ? 4 * width : (DWORD)fd->Image.Bits * width;
  WORD dataOffset = tail->dataOffset;
  bool topDown = fd->RowOrder == 0;
  BYTE pal[PLUG_PAL_MAX * 3];
  bool invert = type == FIO_BW && PlugPalGet(fd->Image.Palette, pal) >= 2 && PlugPalFirstIsLighter(pal);
  GlobalUnlock(fileData);

  DWORD stride = BmpStride(rowBits);
  HGLOBAL hBuf = GlobalAlloc(GHND, stride + width + 4);
  LPBYTE raw = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!raw) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(BMP_MOD_READ, 2, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE unpacked = raw + stride;
  short result = PlugSeek(file, dataOffset) ? 1 : PlugReportError(BMP_MOD_READ, 2, 5, PLUG_MSG_READERROR);
  for (DWORD i = 0; result == 1 && i < height; i++) {
    if (!PlugRead(file, raw, stride)) {
      result = PlugReportError(BMP_MOD_READ, 2, 5, PLUG_MSG_READERROR);
      break;
    }
    LPBYTE row = raw;
    if (type == FIO_INDEX16) {
      for (DWORD x = 0; x < width; x++)
        unpacked[x] = (BYTE)(x % 2 ? raw[x / 2] & 0x0F : raw[x / 2] >> 4);
      row = unpacked;
    } else if (type == FIO_TRUECOLOR) {
      PixSwapRB24(raw, width);
    } else if (invert) {
      for (DWORD k = 0; k < stride; k++)
        raw[k] = (BYTE)~raw[k];
    }
    WORD y = (WORD)(topDown ? i : height - 1 - i);
    result = PlugPutRow(callback, request, y, (WORD)width, row, PlugRowFlags(i, height, TRUE), -1, FIO_CH_COLOR,
                        BMP_MOD_READ, 2);
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (result != 1 && (fd = (LPFILEDATA)GlobalLock(fileData)) != nullptr) {
    PlugPalDelete(fd->Image.Palette);
    fd->Image.Palette = 0;
    GlobalUnlock(fileData);
  }
  return result;
}
