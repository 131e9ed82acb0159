/* RLE bitmap reading: the headers into a FileData, the colour table into
 * a palette, and the compressed rows, bottom row first, into the host's
 * call-back. Every field is checked against the file before use. */
#include "rle.h"

#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

namespace {

HGLOBAL Refuse(HGLOBAL h, WORD detail, WORD id) {
  PlugDiscardFileData(h);
  return (HGLOBAL)PlugReportError(RLE_MOD_FILEDATA, 1, detail, id);
}

LONG Resolution(DWORD ppm, BOOL vertical) {
  return ppm ? (LONG)(ppm > 0x7FFFFFFF / 254 ? 0x7FFFFFFF : ppm * 254) : PlugScreenResolution(vertical);
}

} // namespace

HGLOBAL KFRLEGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[58];
  LONG size = PlugFileSize(file);
  if (size < (LONG)sizeof hd || !PlugReadAt(file, 0, hd, sizeof hd))
    return Refuse(0, 1, PLUG_MSG_UNKNOWNFORMAT);
  DWORD headerSize = PlugLe32(hd + 14), compression = PlugLe32(hd + 30);
  if (hd[0] != 'B' || hd[1] != 'M' || headerSize < RLE_INFOHEADER ||
      (compression != RLE_COMP_RLE8 && compression != RLE_COMP_RLE4))
    return Refuse(0, 2, PLUG_MSG_UNKNOWNFORMAT);
  HGLOBAL h = PlugNewFileData(sizeof(RLETAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return Refuse(0, 3, PLUG_MSG_NOGLOBALMEM);
  }
  LONG width = (LONG)PlugLe32(hd + 18), height = (LONG)PlugLe32(hd + 22);
  WORD bitCount = PlugLe16(hd + 28);
  DWORD dataOffset = PlugLe32(hd + 10), used = PlugLe32(hd + 46);
  /* Only the two bit counts the schemes are made for, each with its own
   * scheme; compressed bitmaps are stored bottom-up, so the height is
   * positive, and both sizes must fit the interface's words. */
  WORD entries = bitCount == 4 ? 16 : 256;
  if ((bitCount != 4 || compression != RLE_COMP_RLE4) && (bitCount != 8 || compression != RLE_COMP_RLE8)) {
    GlobalUnlock(h);
    return Refuse(h, 4, PLUG_MSG_UNSUPPORTED);
  }
  if (width <= 0 || width > 0xFFFF || height <= 0 || height > 0xFFFF) {
    GlobalUnlock(h);
    return Refuse(h, 4, PLUG_MSG_UNSUPPORTED);
  }
  DWORD paletteOffset = RLE_FILEHEADER + headerSize;
  if (used > 0 && used < entries)
    entries = (WORD)used;
  if (dataOffset > 0xFFFF || dataOffset > (DWORD)size || paletteOffset > 0xFFFF) {
    GlobalUnlock(h);
    return Refuse(h, 5, PLUG_MSG_READERROR);
  }
  LPRLETAIL tail = (LPRLETAIL)((LPBYTE)fd + FILEDATA_SIZE);
  fd->HasMainImage = 1;
  fd->Compression = FIO_COMP_RLE;
  fd->RowOrder = 1;
  fd->ChannelLayout = -1;
  fd->Image.Type = bitCount == 4 ? FIO_INDEX16 : FIO_INDEX256;
  fd->Image.Bits = 8;
  fd->Image.Width = (WORD)width;
  fd->Image.Height = (WORD)height;
  DWORD xppm = PlugLe32(hd + 38), yppm = PlugLe32(hd + 42);
  fd->Image.XResolution = xppm && yppm ? Resolution(xppm, FALSE) : PlugScreenResolution(FALSE);
  fd->Image.YResolution = xppm && yppm ? Resolution(yppm, TRUE) : PlugScreenResolution(TRUE);
  tail->paletteOffset = (WORD)paletteOffset;
  tail->dataOffset = (WORD)dataOffset;
  tail->paletteEntries = entries;
  HPALETTE palette = PlugPalReadBgr(file, (LONG)paletteOffset, entries, 4);
  fd->Image.Palette = palette;
  GlobalUnlock(h);
  if (!palette)
    return Refuse(h, 7, PLUG_MSG_NOPALETTE);
  return h;
}

short KFRLEFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPRLETAIL tail = fd ? (LPRLETAIL)PlugTail(fileData, fd, sizeof(RLETAIL)) : nullptr;
  if (!tail || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(RLE_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
  }
  FioType type = fd->Image.Type;
  WORD width = fd->Image.Width, height = fd->Image.Height;
  LONG pos = tail->dataOffset;
  bool usable = fd->Compression == FIO_COMP_RLE && (type == FIO_INDEX16 || type == FIO_INDEX256) && width > 0;
  GlobalUnlock(fileData);
  if (!usable)
    return PlugReportError(RLE_MOD_READ, 1, 2, PLUG_MSG_UNSUPPORTED);

  /* The input of one row: room for the longest row of packets that
   * stays inside the width, two bytes a pixel and the end pairs. */
  DWORD capacity = 2 * (DWORD)width + 260;
  HGLOBAL hBuf = GlobalAlloc(GHND, width + capacity);
  LPBYTE row = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!row) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(RLE_MOD_READ, 2, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE in = row + width;
  RLEDECODE state = {type == FIO_INDEX16 ? (WORD)4 : (WORD)8, 0, 0, FALSE};
  short result = 1;
  for (DWORD i = 0; result == 1 && i < height; i++) {
    LONG got = 0;
    if (!state.endOfBitmap && !state.pendingRows) {
      got = PlugSeek(file, pos) ? PlugReadSome(file, in, capacity) : -1;
      if (got <= 0) {
        result = PlugReportError(RLE_MOD_READ, 2, 3, PLUG_MSG_READERROR);
        break;
      }
    }
    LONG used = RleDecodeRow(&state, in, (DWORD)got, row, width);
    if (used < 0) {
      /* Packets past the end of the file are a read error; packets that
       * leave the row or outrun the row's input make it a bad row. */
      bool atEnd = used == RLE_ROW_SHORT && (DWORD)got < capacity;
      result = PlugReportError(RLE_MOD_READ, 2, atEnd ? 3 : 4, PLUG_MSG_READERROR);
      break;
    }
    pos += used;
    result = PlugPutRow(callback, request, (WORD)(height - 1 - i), width, row, PlugRowFlags(i, height, TRUE), -1,
                        FIO_CH_COLOR, RLE_MOD_READ, 2);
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
