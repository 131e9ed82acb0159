/* PCX reading: the 128-byte header into a FileData, the header's, the
 * standard or the trailing 256-colour palette, and the run-length rows,
 * plane by plane, into the host's call-back.
 *
 * The header is checked before it is believed: the extent must give a
 * positive size and each plane line must hold a row, so that the line
 * buffers, sized by bytesPerLine x planes, always hold what is decoded. */
#include "pcx.h"

#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>
#include <new>

namespace {

const BYTE kStd16[16 * 3] = {0,   0,   0,   0,   0,   128, 0,   128, 0,   0,   128, 128, 128, 0,   0,   128,
                             0,   128, 128, 128, 0,   128, 128, 128, 192, 192, 192, 0,   0,   255, 0,   255,
                             0,   0,   255, 255, 255, 0,   0,   255, 0,   255, 255, 255, 0,   255, 255, 255};
const BYTE kStd8[8 * 3] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};

/* The kind of a header, with its palette's place and size. */
short PcxClassify(const BYTE *hd, short *palettePos, WORD *entries) {
  BYTE version = hd[1], bits = hd[3], planes = hd[65];
  *palettePos = 0;
  *entries = 0;
  switch (bits) {
  case 1:
    if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5)
      return PCX_KIND_UNKNOWN;
    if (planes != 1 && planes != 3 && planes != 4)
      return PCX_KIND_UNKNOWN;
    if (planes > 1 && version != 3 && version != 4) {
      *palettePos = 16;
      *entries = planes == 3 ? 8 : 16;
    }
    return planes == 1 ? PCX_KIND_BW : planes == 3 ? PCX_KIND_8 : PCX_KIND_16;
  case 2:
  case 4:
    if (version != 5)
      return version == 0 || (version >= 2 && version <= 4) ? PCX_KIND_UNSUPPORTED : PCX_KIND_UNKNOWN;
    if (planes != 1)
      return PCX_KIND_UNKNOWN;
    *palettePos = 16;
    *entries = bits == 2 ? 4 : 16;
    return PCX_KIND_16;
  case 8:
    if (version == 0 || version == 4)
      return PCX_KIND_UNSUPPORTED;
    if (version == 3)
      return planes == 1 ? PCX_KIND_GRAY : PCX_KIND_UNKNOWN;
    if (version != 2 && version != 5)
      return PCX_KIND_UNKNOWN;
    if (planes == 3)
      return PCX_KIND_RGB;
    if (planes != 1)
      return PCX_KIND_UNKNOWN;
    if (PlugLe16(hd + 68) == 2)
      return PCX_KIND_GRAY;
    *palettePos = PCX_PAL_END;
    *entries = 256;
    return PCX_KIND_256;
  default:
    return PCX_KIND_UNSUPPORTED;
  }
}

HPALETTE PcxReadPalette(HFILE file, const PCXTAIL *tail) {
  BYTE rgb[256 * 3];
  WORD n = tail->paletteEntries;
  if (n == 0) {
    PlugReportError(PCX_MOD_FILEDATA, 5, 1, PLUG_MSG_UNSUPPORTED);
    return 0;
  }
  LONG offset = tail->palettePos;
  if (n == 256) {
    LONG size = PlugFileSize(file);
    BYTE mark = 0;
    if (size < PCX_HEADER_SIZE - PCX_PAL_END || !PlugReadAt(file, size + PCX_PAL_END, &mark, 1) || mark != 12) {
      PlugReportError(PCX_MOD_FILEDATA, 5, 4, PLUG_MSG_READERROR);
      return 0;
    }
    offset = size + PCX_PAL_END + 1;
  }
  if (!PlugReadAt(file, offset, rgb, 3u * n)) {
    PlugReportError(PCX_MOD_FILEDATA, 5, 5, PLUG_MSG_READERROR);
    return 0;
  }
  HPALETTE pal = PlugPalCreate(rgb, n);
  if (!pal)
    PlugReportError(PCX_MOD_FILEDATA, 5, 6, PLUG_MSG_NOPALETTE);
  return pal;
}

HGLOBAL Refuse(HGLOBAL h, WORD detail, WORD id) {
  GlobalUnlock(h);
  GlobalFree(h);
  return (HGLOBAL)PlugReportError(PCX_MOD_FILEDATA, 1, detail, id);
}

/* The run-length decoder over an 8 KB input buffer. A run may cross a
 * line end: what is left of it begins the next line. */
struct PcxDecoder {
  HFILE file;
  BYTE buf[8192];
  DWORD pos, fill;
  DWORD pending; /* bytes of a run still owed to the next line */
  BYTE pendingValue;

  /* At least one unread byte; FALSE at the end of the file. */
  bool Need() {
    if (pos < fill)
      return true;
    LONG got = PlugReadSome(file, buf, sizeof buf);
    pos = 0;
    fill = got > 0 ? (DWORD)got : 0;
    return fill > 0;
  }

  /* n bytes of one row's plane lines; FALSE when the data end first. */
  bool Line(LPBYTE out, DWORD n) {
    DWORD done = 0;
    while (done < n) {
      if (pending == 0) {
        if (!Need())
          return false;
        BYTE b = buf[pos++];
        if (b >= 0xC0) {
          if (!Need())
            return false;
          pending = b & 0x3Fu;
          pendingValue = buf[pos++];
        } else {
          pending = 1;
          pendingValue = b;
        }
      }
      DWORD take = pending < n - done ? pending : n - done;
      memset(out + done, pendingValue, take);
      done += take;
      pending -= take;
    }
    return true;
  }
};

/* One byte per pixel from 3 or 4 one-bit planes, bytesPerLine apart;
 * plane p gives bit p of the index, as in EGA memory. */
void PcxCombinePlanes(LPBYTE dst, const BYTE *lines, WORD planes, DWORD bytesPerLine, DWORD width) {
  for (DWORD x = 0; x < width; x++) {
    BYTE v = 0, bit = (BYTE)(0x80 >> (x % 8));
    for (WORD p = 0; p < planes; p++)
      if (lines[p * bytesPerLine + x / 8] & bit)
        v |= (BYTE)(1 << p);
    dst[x] = v;
  }
}

/* One byte per pixel from 4- or 2-bit pixels, the high bits first. */
void PcxUnpack(LPBYTE dst, const BYTE *line, WORD bits, DWORD width) {
  WORD perByte = (WORD)(8 / bits);
  BYTE mask = (BYTE)((1 << bits) - 1);
  for (DWORD x = 0; x < width; x++)
    dst[x] = (BYTE)((line[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask);
}

} // namespace

HGLOBAL KFPCXGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[PCX_HEADER_SIZE];
  if (!PlugReadAt(file, 0, hd, sizeof hd))
    return (HGLOBAL)PlugReportError(PCX_MOD_FILEDATA, 1, 1, PLUG_MSG_UNKNOWNFORMAT);
  if (hd[0] != 10)
    return (HGLOBAL)PlugReportError(PCX_MOD_FILEDATA, 1, 2, PLUG_MSG_UNKNOWNFORMAT);
  HGLOBAL h = PlugNewFileData(sizeof(PCXTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(PCX_MOD_FILEDATA, 1, 3, PLUG_MSG_NOGLOBALMEM);
  }
  LPPCXTAIL tail = (LPPCXTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  tail->pcxVersion = hd[1];
  tail->bytesPerLine = PlugLe16(hd + 66);
  tail->dataPos = PCX_HEADER_SIZE;
  tail->planes = hd[65];
  tail->bitsPerPlane = hd[3];
  tail->kind = PcxClassify(hd, &tail->palettePos, &tail->paletteEntries);
  if (tail->kind == PCX_KIND_UNSUPPORTED)
    return Refuse(h, 4, PLUG_MSG_UNSUPPORTED);
  if (tail->kind == PCX_KIND_UNKNOWN)
    return Refuse(h, 5, PLUG_MSG_UNKNOWNFORMAT);
  /* The extent must be positive and each plane line must hold the row. */
  LONG width = (LONG)PlugLe16(hd + 8) - PlugLe16(hd + 4) + 1;
  LONG height = (LONG)PlugLe16(hd + 10) - PlugLe16(hd + 6) + 1;
  if (width < 1 || height < 1 || (DWORD)tail->bytesPerLine * 8 < (DWORD)width * tail->bitsPerPlane)
    return Refuse(h, 8, PLUG_MSG_UNSUPPORTED);
  fd->Compression = FIO_COMP_RLE;
  fd->Image.Width = (WORD)width;
  fd->Image.Height = (WORD)height;
  fd->Image.XResolution = (LONG)PlugLe16(hd + 12) * 10000;
  fd->Image.YResolution = (LONG)PlugLe16(hd + 14) * 10000;
  switch (tail->kind) {
  case PCX_KIND_BW: fd->Image.Type = FIO_BW, fd->Image.Bits = 1; break;
  case PCX_KIND_8:
  case PCX_KIND_16: fd->Image.Type = FIO_INDEX16, fd->Image.Bits = 8; break;
  case PCX_KIND_256: fd->Image.Type = FIO_INDEX256, fd->Image.Bits = 8; break;
  case PCX_KIND_GRAY: fd->Image.Type = FIO_GRAY, fd->Image.Bits = 8; break;
  default: fd->Image.Type = FIO_TRUECOLOR, fd->Image.Bits = 24; break;
  }
  fd->HasMainImage = 1;
  fd->ChannelLayout = -1;
  if (tail->palettePos != 0) {
    fd->Image.Palette = PcxReadPalette(file, tail);
    if (!fd->Image.Palette) {
      GlobalUnlock(h);
      GlobalFree(h);
      return 0;
    }
  } else if (fd->Image.Type == FIO_INDEX16) {
    fd->Image.Palette = tail->kind == PCX_KIND_8 ? PlugPalCreate(kStd8, 8) : PlugPalCreate(kStd16, 16);
    if (!fd->Image.Palette)
      return Refuse(h, 7, PLUG_MSG_NOPALETTE);
  }
  GlobalUnlock(h);
  return h;
}

short KFPCXFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(PCX_MOD_READ, 2, 1, PLUG_MSG_BADPARAM);
  LPPCXTAIL tailp = (LPPCXTAIL)PlugTail(fileData, fd, sizeof(PCXTAIL));
  PCXTAIL tail = tailp ? *tailp : PCXTAIL{};
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  WORD bits = tail.bitsPerPlane, planes = tail.planes;
  bool known = (bits == 1 && (planes == 1 || planes == 3 || planes == 4)) ||
               ((bits == 2 || bits == 4) && planes == 1) || (bits == 8 && (planes == 1 || planes == 3));
  DWORD bpl = tail.bytesPerLine;
  if (!tailp || !known || !request || !callback || width == 0 || bpl * 8 < width * bits) {
    GlobalUnlock(fileData);
    return PlugReportError(PCX_MOD_READ, 2, 1, PLUG_MSG_UNSUPPORTED);
  }
  GlobalUnlock(fileData);

  DWORD lineBytes = bpl * planes;
  HGLOBAL hBuf = GlobalAlloc(GHND, lineBytes + width * 3 + 64);
  PcxDecoder *dec = new (std::nothrow) PcxDecoder{};
  LPBYTE lines = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  short result = 1;
  if (!lines || !dec) {
    result = PlugReportError(PCX_MOD_READ, 2, lines ? 3 : 2, PLUG_MSG_NOGLOBALMEM);
  } else if (!PlugSeek(file, tail.dataPos)) {
    result = PlugReportError(PCX_MOD_READ, 2, 5, PLUG_MSG_READERROR);
  }
  LPBYTE row = lines ? lines + lineBytes : nullptr;
  if (dec)
    dec->file = file;
  for (DWORD y = 0; result == 1 && y < height; y++) {
    if (!dec->Line(lines, lineBytes)) {
      result = PlugReportError(PCX_MOD_READ, 6, 2, PLUG_MSG_READERROR);
      break;
    }
    LPBYTE pixels = row;
    if (bits == 8 && planes == 3) {
      for (DWORD x = 0; x < width; x++) {
        row[3 * x] = lines[x];
        row[3 * x + 1] = lines[bpl + x];
        row[3 * x + 2] = lines[2 * bpl + x];
      }
    } else if (bits == 1 && planes > 1) {
      PcxCombinePlanes(row, lines, planes, bpl, width);
    } else if (bits == 2 || bits == 4) {
      PcxUnpack(row, lines, bits, width);
    } else {
      pixels = lines;
    }
    result = PlugPutRow(callback, request, (WORD)y, (WORD)width, pixels, PlugRowFlags(y, height, TRUE), -1,
                        FIO_CH_COLOR, PCX_MOD_READ, 3);
  }
  delete dec;
  if (hBuf) {
    GlobalUnlock(hBuf);
    GlobalFree(hBuf);
  }
  if (result < 1) {
    fd = (LPFILEDATA)GlobalLock(fileData);
    if (fd->Image.Palette)
      PlugPalDelete(fd->Image.Palette);
    fd->Image.Palette = 0;
    GlobalUnlock(fileData);
  }
  return result;
}
