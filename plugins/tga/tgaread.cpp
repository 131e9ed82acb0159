/* Targa reading: the header into a FileData, the colour map into a
 * palette, and the rows, raw or run-length, into the host's call-back.
 *
 * The format has no signature, so every header field is checked before it
 * is believed, and every offset against the file's size. */
#include "tga.h"

#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>
#include <new>

namespace {

/* Map entry bytes that give a palette: 2 (x-5-5-5) or 3 (blue, green, red). */
HPALETTE TgaReadColorMap(HFILE file, const TGATAIL *tail) {
  BYTE raw[256 * 3], rgb[256 * 3];
  WORD n = tail->mapLength, e = tail->mapEntryBytes;
  if ((e != 2 && e != 3) || !PlugReadAt(file, tail->mapOffset, raw, (DWORD)n * e))
    return 0;
  for (WORD i = 0; i < n; i++) {
    if (e == 2) {
      WORD w = PlugLe16(raw + 2 * i);
      rgb[3 * i] = PixWiden5(w >> 10);
      rgb[3 * i + 1] = PixWiden5(w >> 5);
      rgb[3 * i + 2] = PixWiden5(w);
    } else {
      rgb[3 * i] = raw[3 * i + 2];
      rgb[3 * i + 1] = raw[3 * i + 1];
      rgb[3 * i + 2] = raw[3 * i];
    }
  }
  return PlugPalCreate(rgb, n);
}

/* FioType of a header: the pixels must be what the type's rows hold.
 * 16-bit pixels are widened to true colour here, since the interface's
 * hi-colour rows widen 5-bit channels with their low bits set, so that
 * black would not stay black. */
FioType TgaTypeOf(BYTE imageType, BYTE depth, WORD mapLength, BYTE mapType) {
  switch (imageType) {
  case 1:
  case 9:
    if (mapType != 1 || depth != 8 || mapLength == 0 || mapLength > 256)
      return FIO_UNSUPPORTED;
    return mapLength == 16 ? FIO_INDEX16 : FIO_INDEX256;
  case 2:
  case 10:
    if (depth == 8)
      return FIO_UNSUPPORTED;
    return FIO_TRUECOLOR;
  case 3:
  case 11:
    return depth == 8 ? FIO_GRAY : FIO_UNSUPPORTED;
  default:
    return FIO_UNSUPPORTED;
  }
}

HGLOBAL Refuse(HGLOBAL h, WORD detail, WORD id) {
  GlobalUnlock(h);
  GlobalFree(h);
  return (HGLOBAL)PlugReportError(TGA_MOD_FILEDATA, 1, detail, id);
}

/* The run-length decoder. Packets may cross row ends: what is left of one
 * carries over to the next row. Input comes through a buffer refilled from
 * the file; a packet the file does not hold completely is a read error. */
struct TgaDecoder {
  HFILE file;
  WORD e;         /* bytes per pixel */
  BYTE buf[8192 + 4 * 128 + 1];
  DWORD pos = 0, fill = 0;
  DWORD left = 0; /* pixels of the current packet not yet placed */
  bool run = false;
  BYTE pixel[4];

  /* At least n unread bytes in the buffer. */
  bool Need(DWORD n) {
    if (fill - pos >= n)
      return true;
    memmove(buf, buf + pos, fill - pos);
    fill -= pos;
    pos = 0;
    LONG got = PlugReadSome(file, buf + fill, sizeof buf - fill);
    if (got > 0)
      fill += (DWORD)got;
    return fill >= n;
  }

  bool Row(LPBYTE row, DWORD width) {
    DWORD x = 0;
    while (x < width) {
      if (left == 0) {
        if (!Need(1))
          return false;
        BYTE h = buf[pos++];
        left = (h & 0x7Fu) + 1;
        run = (h & 0x80) != 0;
        if (run) {
          if (!Need(e))
            return false;
          memcpy(pixel, buf + pos, e);
          pos += e;
        }
      }
      DWORD take = left < width - x ? left : width - x;
      if (run) {
        for (DWORD i = 0; i < take; i++)
          memcpy(row + (x + i) * e, pixel, e);
      } else {
        if (!Need(take * e))
          return false;
        memcpy(row + x * e, buf + pos, take * e);
        pos += take * e;
      }
      left -= take;
      x += take;
    }
    return true;
  }
};

} // namespace

HGLOBAL KFTGAGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[TGA_HEADER_SIZE];
  if (!PlugReadAt(file, 0, hd, sizeof hd))
    return (HGLOBAL)PlugReportError(TGA_MOD_FILEDATA, 1, 1, PLUG_MSG_READERROR);
  HGLOBAL h = PlugNewFileData(sizeof(TGATAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(TGA_MOD_FILEDATA, 1, 2, PLUG_MSG_NOGLOBALMEM);
  }
  LPTGATAIL tail = (LPTGATAIL)((LPBYTE)fd + FILEDATA_SIZE);
  BYTE idLength = hd[0], mapType = hd[1], imageType = hd[2], entryBits = hd[7], depth = hd[16];
  WORD mapLength = PlugLe16(hd + 5);
  fd->Image.XResolution = PlugScreenResolution(FALSE);
  fd->Image.YResolution = PlugScreenResolution(TRUE);
  fd->Image.Width = PlugLe16(hd + 12);
  fd->Image.Height = PlugLe16(hd + 14);
  fd->ChannelLayout = -1;
  tail->descriptor = hd[17];
  if (mapType > 1)
    return Refuse(h, 3, PLUG_MSG_UNKNOWNFORMAT);
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return Refuse(h, 4, PLUG_MSG_UNKNOWNFORMAT);
  if (imageType >= 9 && imageType <= 11)
    fd->Compression = tail->saveCompression = FIO_COMP_RLE;
  fd->RowOrder = (hd[17] & 0x20) ? 0 : 1;
  if (depth == 32)
    fd->MaskChannel = 1;
  fd->Image.Bits = depth == 32 ? 24 : depth;
  tail->depth = depth;
  fd->Image.Type = TgaTypeOf(imageType, depth, mapLength, mapType);
  if (fd->Image.Type == FIO_UNSUPPORTED || fd->Image.Width == 0 || fd->Image.Height == 0)
    return Refuse(h, 5, PLUG_MSG_UNSUPPORTED);
  fd->HasMainImage = 1;
  WORD entryBytes = (WORD)((entryBits + 7) / 8);
  DWORD mapOffset = TGA_HEADER_SIZE + idLength;
  DWORD dataOffset = mapOffset + (mapType == 1 ? (DWORD)entryBytes * mapLength : 0);
  LONG size = PlugFileSize(file);
  if (dataOffset > 0xFFFF || size < 0 || dataOffset > (DWORD)size)
    return Refuse(h, 6, PLUG_MSG_READERROR);
  tail->dataOffset = (WORD)dataOffset;
  if (fd->Image.Type == FIO_INDEX16 || fd->Image.Type == FIO_INDEX256) {
    tail->mapOffset = (WORD)mapOffset;
    tail->mapEntryBytes = entryBytes;
    tail->mapLength = mapLength;
    fd->Image.Palette = TgaReadColorMap(file, tail);
    if (!fd->Image.Palette)
      return Refuse(h, 7, PLUG_MSG_NOPALETTE);
  }
  GlobalUnlock(h);
  return h;
}

short KFTGAFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(TGA_MOD_RAW, 1, 1, PLUG_MSG_BADPARAM);
  LPTGATAIL tail = (LPTGATAIL)PlugTail(fileData, fd, sizeof(TGATAIL));
  bool rle = fd->Compression == FIO_COMP_RLE;
  WORD module = rle ? TGA_MOD_RLE : TGA_MOD_RAW;
  WORD bits = fd->Image.Bits;
  if (!tail || (bits != 8 && bits != 16 && bits != 24) || !request || !callback) {
    GlobalUnlock(fileData);
    return PlugReportError(module, rle ? 1 : 2, 1, PLUG_MSG_UNSUPPORTED);
  }
  bool has32 = tail->depth == 32;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  WORD e = has32 ? 4 : bits / 8;
  /* The place of the row loop by depth, as the reports name them. */
  WORD place = rle ? (has32 ? 5 : (WORD)(bits / 8 + 1)) : (has32 ? 6 : (WORD)(bits / 8 + 2));
  bool wantColor = !has32 || (request->Channels & FIO_CH_COLOR);
  bool wantAlpha = has32 && (request->Channels & FIO_CH_MASK);
  BYTE descriptor = tail->descriptor;
  WORD dataOffset = tail->dataOffset;
  GlobalUnlock(fileData);

  DWORD fileRow = width * e;
  HGLOBAL hRow = GlobalAlloc(GHND, fileRow + width * 3 + width + 4);
  TgaDecoder *dec = rle ? new (std::nothrow) TgaDecoder{} : nullptr;
  LPBYTE raw = hRow ? (LPBYTE)GlobalLock(hRow) : nullptr;
  if (!raw || (rle && !dec)) {
    if (hRow)
      GlobalFree(hRow);
    delete dec;
    return PlugReportError(module, rle ? 1 : 2, rle ? 4 : 2, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE rgb = raw + fileRow, alpha = rgb + width * 3;
  short result = 1;
  if (!PlugSeek(file, dataOffset)) {
    result = PlugReportError(module, place, 1, PLUG_MSG_READERROR);
  } else if (dec) {
    dec->file = file;
    dec->e = e;
  }
  for (DWORD i = 0; result == 1 && i < height; i++) {
    bool ok = dec ? dec->Row(raw, width) : PlugRead(file, raw, fileRow);
    if (!ok) {
      result = PlugReportError(module, place, rle ? 2 : 1, PLUG_MSG_READERROR);
      break;
    }
    LPBYTE colour = raw;
    if (has32) {
      PixBgraToRgb(rgb, raw, fileRow);
      PixAlphaOf32(alpha, raw, fileRow);
      colour = rgb;
    } else if (bits == 16) {
      Pix1555ToRgb(rgb, raw, width);
      colour = rgb;
    } else if (bits == 24) {
      PixSwapRB24(raw, width);
    }
    /* Descriptor bit 4: the file's rows run right to left. */
    if (descriptor & 0x10) {
      PixMirror(colour, width, bits == 8 ? 1 : 3);
      PixMirror(alpha, width, 1);
    }
    WORD row = (WORD)((descriptor & 0x20) ? i : height - 1 - i);
    WORD flags = PlugRowFlags(i, height, FALSE);
    if (wantColor)
      result = PlugPutRow(callback, request, row, (WORD)width, colour, flags, -1, FIO_CH_COLOR, module, place);
    if (result == 1 && wantAlpha)
      result = PlugPutRow(callback, request, row, (WORD)width, alpha, flags, -1, FIO_CH_MASK, module, place);
  }
  delete dec;
  GlobalUnlock(hRow);
  GlobalFree(hRow);
  return result;
}
