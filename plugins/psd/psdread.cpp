/* Photoshop 2.5 reading: the header, colour-mode data, image resources
 * and the layer section into a FileData; the channel planes, raw or
 * PackBits, interleaved into rows for the host's call-back, with one extra
 * channel as the mask. Every length and count is checked against the
 * file before use. */
#include "psd.h"

#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

const WORD kPlace = 1;

HGLOBAL Refuse(HGLOBAL h, WORD detail, WORD id, bool recognised = false) {
  if (h) {
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    PlugPalDelete(fd->Image.Palette);
    GlobalUnlock(h);
    GlobalFree(h);
  }
  PlugReportError(PSD_MOD_FILEDATA, kPlace, detail, id);
  return recognised ? FIO_FILE_REFUSED : (HGLOBAL)0;
}

/* Reads a 4-byte length at the current place and checks that that many
 * bytes follow within the file. */
bool ReadLength(HFILE file, LONG *pos, LONG size, DWORD *length) {
  BYTE b[4];
  if (!PlugReadAt(file, *pos, b, 4))
    return false;
  *length = PlugBe32(b);
  *pos += 4;
  return *length <= (DWORD)(size - *pos);
}

/* The resolutions of resource 0x03ED, in dots per inch; FALSE when the
 * resources have no such block. */
bool FindResolution(const BYTE FAR *r, DWORD n, LONG *xdpi, LONG *ydpi) {
  for (DWORD i = 0; n >= 6 && i <= n - 6; i++) {
    if (memcmp(r + i, "8BIM\x03\xED", 6) != 0)
      continue;
    DWORD at = i + 6;
    if (at >= n)
      return false;
    at += (r[at] + 2u) & ~1u; /* the name, padded to an even length */
    if (at + 4 > n)
      return false;
    DWORD size = PlugBe32(r + at);
    at += 4;
    if (size < 12 || size > n - at)
      return false;
    *xdpi = PlugBe16(r + at);
    *ydpi = PlugBe16(r + at + 8);
    return true;
  }
  return false;
}

} // namespace

HGLOBAL KFPSDGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[30];
  LONG size = PlugFileSize(file);
  if (size < 4 || !PlugReadAt(file, 0, hd, 4))
    return Refuse(0, 1, PLUG_MSG_READERROR);
  if (memcmp(hd, "8BPS", 4) != 0)
    return Refuse(0, 2, PLUG_MSG_UNKNOWNFORMAT);
  if (!PlugRead(file, hd + 4, 26))
    return Refuse(0, 3, PLUG_MSG_READERROR);
  if (PlugBe16(hd + 4) != 1)
    return Refuse(0, 4, PLUG_MSG_READERROR);
  HGLOBAL h = PlugNewFileData(sizeof(PSDTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return Refuse(0, 5, PLUG_MSG_NOGLOBALMEM);
  }
  GlobalUnlock(h);
  WORD channels = PlugBe16(hd + 12), depth = PlugBe16(hd + 22), mode = PlugBe16(hd + 24);
  DWORD rows = PlugBe32(hd + 14), columns = PlugBe32(hd + 18);
  if (channels < 1 || channels > PSD_MAX_CHANNELS)
    return Refuse(h, 6, PLUG_MSG_READERROR);
  FioType type;
  WORD bits, colour;
  switch (mode) {
  case 0: type = FIO_BW, bits = 1, colour = 1; break;
  case 1:
  case 8: type = FIO_GRAY, bits = 8, colour = 1; break;
  case 2: type = FIO_INDEX256, bits = 8, colour = 1; break;
  case 3: type = FIO_TRUECOLOR, bits = 24, colour = 3; break;
  case 4: type = FIO_CMYK, bits = 32, colour = 4; break;
  default: return Refuse(h, 7, PLUG_MSG_UNKNOWNFORMAT, true);
  }
  /* The samples must be the size the rows are read with, the colour
   * channels must all be there, and the sizes must fit the interface. */
  if (depth != (mode == 0 ? 1 : 8))
    return Refuse(h, 17, PLUG_MSG_UNSUPPORTED, true);
  if (channels < colour)
    return Refuse(h, 6, PLUG_MSG_READERROR);
  if (rows == 0 || rows > 0xFFFF || columns == 0 || columns > 0xFFFF)
    return Refuse(h, 18, PLUG_MSG_UNSUPPORTED, true);

  LONG pos = 26;
  DWORD modeLength, resLength, layerLength;
  if (!ReadLength(file, &pos, size, &modeLength))
    return Refuse(h, 9, PLUG_MSG_READERROR);
  /* The colour-mode data of grey and duotone images are kept in the
   * record, behind the tail: they go wherever the record is copied and
   * are freed with it, since the host frees nothing else a record holds. */
  if (type == FIO_GRAY && modeLength > 0) {
    if (!GlobalReAlloc(h, FILEDATA_SIZE + sizeof(PSDTAIL) + modeLength, GMEM_MOVEABLE | GMEM_ZEROINIT))
      return Refuse(h, 8, PLUG_MSG_NOGLOBALMEM);
    fd = (LPFILEDATA)GlobalLock(h);
    BOOL ok = fd && PlugReadAt(file, pos, (LPBYTE)fd + FILEDATA_SIZE + sizeof(PSDTAIL), modeLength);
    if (fd) {
      ((LPPSDTAIL)((LPBYTE)fd + FILEDATA_SIZE))->modeDataLength = modeLength;
      GlobalUnlock(h);
    }
    if (!ok)
      return Refuse(h, 9, PLUG_MSG_READERROR);
  }
  fd = (LPFILEDATA)GlobalLock(h);
  LPPSDTAIL tail = (LPPSDTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  GlobalUnlock(h);
  LONG modeAt = pos;
  pos += (LONG)modeLength;
  if (!ReadLength(file, &pos, size, &resLength))
    return Refuse(h, 10, PLUG_MSG_READERROR);
  LONG xdpi = 0, ydpi = 0;
  if (resLength > 0) {
    HGLOBAL hRes = GlobalAlloc(GHND, resLength);
    LPBYTE res = hRes ? (LPBYTE)GlobalLock(hRes) : nullptr;
    if (!res) {
      if (hRes)
        GlobalFree(hRes);
      return Refuse(h, 11, PLUG_MSG_NOGLOBALMEM);
    }
    bool read = PlugReadAt(file, pos, res, resLength), found = read && FindResolution(res, resLength, &xdpi, &ydpi);
    GlobalUnlock(hRes);
    GlobalFree(hRes);
    if (!found)
      return Refuse(h, read ? 13 : 12, PLUG_MSG_READERROR);
  }
  pos += (LONG)resLength;
  if (!ReadLength(file, &pos, size, &layerLength))
    return Refuse(h, 14, PLUG_MSG_READERROR);
  pos += (LONG)layerLength;
  BYTE cw[2];
  if (!PlugReadAt(file, pos, cw, 2))
    return Refuse(h, 15, PLUG_MSG_READERROR);
  WORD compression = PlugBe16(cw);
  if (compression > 1)
    return Refuse(h, 19, PLUG_MSG_UNSUPPORTED, true);

  fd = (LPFILEDATA)GlobalLock(h);
  tail = (LPPSDTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  fd->HasMainImage = 1;
  fd->Compression = compression ? FIO_COMP_RLE : FIO_COMP_NONE;
  fd->RowOrder = 0;
  fd->ChannelLayout = (short)channels;
  fd->MaskChannel = (WORD)(channels - colour);
  fd->Word500 = 96;
  fd->Image.Type = type;
  fd->Image.Bits = bits;
  fd->Image.Width = (WORD)columns;
  fd->Image.Height = (WORD)rows;
  fd->Image.XResolution = xdpi * 10000;
  fd->Image.YResolution = ydpi * 10000;
  tail->imageDataOffset = (DWORD)pos + 2;
  tail->resourcesLength = resLength;
  tail->psdCompression = compression ? 2 : 0;
  HPALETTE palette = 0;
  if (type == FIO_INDEX256) {
    tail->paletteOffset = (WORD)modeAt;
    tail->paletteEntries = 256;
    tail->paletteBytesPerEntry = 3;
    BYTE planes[768], rgb[768];
    if (modeLength >= sizeof planes && PlugReadAt(file, modeAt, planes, sizeof planes)) {
      for (int i = 0; i < 256; i++)
        rgb[3 * i] = planes[i], rgb[3 * i + 1] = planes[256 + i], rgb[3 * i + 2] = planes[512 + i];
      palette = PlugPalCreate(rgb, 256);
    }
    fd->Image.Palette = palette;
  }
  GlobalUnlock(h);
  if (type == FIO_INDEX256 && !palette)
    return Refuse(h, 16, PLUG_MSG_NOPALETTE);
  return h;
}

namespace {

/* Unpacks one PackBits row of n input bytes into exactly `bytes` bytes;
 * FALSE after a report when a packet leaves the row or its input, or the
 * input ends before the row is full. */
bool PsdUnpackRow(LPBYTE out, DWORD bytes, const BYTE FAR *in, DWORD n) {
  DWORD o = 0, i = 0;
  while (o < bytes) {
    if (i >= n)
      return PlugReportError(PSD_MOD_PACKBITS, 5, 3, PLUG_MSG_READERROR), false;
    BYTE h = in[i++];
    if (h < 128) {
      DWORD k = h + 1u;
      if (k > bytes - o || k > n - i)
        return PlugReportError(PSD_MOD_PACKBITS, 5, 2, PLUG_MSG_READERROR), false;
      memcpy(out + o, in + i, k);
      o += k, i += k;
    } else {
      DWORD k = 257u - h;
      if (k > bytes - o || i >= n)
        return PlugReportError(PSD_MOD_PACKBITS, 5, 1, PLUG_MSG_READERROR), false;
      memset(out + o, in[i++], k);
      o += k;
    }
  }
  return true;
}

/* What one read needs: where each channel's next row is, and buffers. */
struct PsdPlanes {
  bool packBits;
  DWORD rowBytes;
  LONG next[PSD_MAX_CHANNELS]; /* file offset of each channel's next row */
  LPWORD counts;               /* PackBits: the byte count of every row */
  WORD height;
  LPBYTE input;                /* PackBits: 2 x rowBytes */
  WORD module, place;
};

/* Reads row j of channel c into out. */
bool PsdReadChannelRow(HFILE file, PsdPlanes *p, WORD c, WORD j, LPBYTE out) {
  if (!p->packBits) {
    if (PlugReadAt(file, p->next[c], out, p->rowBytes)) {
      p->next[c] += (LONG)p->rowBytes;
      return true;
    }
    return PlugReportError(p->module, p->place, 2, PLUG_MSG_READERROR), false;
  }
  WORD count = PlugBe16((LPBYTE)(p->counts + (DWORD)c * p->height + j));
  if (count > 2 * p->rowBytes)
    return PlugReportError(p->module, p->place, 3, PLUG_MSG_READERROR), false;
  if (!PlugReadAt(file, p->next[c], p->input, count))
    return PlugReportError(p->module, p->place, 2, PLUG_MSG_READERROR), false;
  p->next[c] += count;
  return PsdUnpackRow(out, p->rowBytes, p->input, count);
}

} // namespace

short KFPSDFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPPSDTAIL tail = fd ? (LPPSDTAIL)PlugTail(fileData, fd, sizeof(PSDTAIL)) : nullptr;
  if (!tail || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(PSD_MOD_RAW, 1, 1, PLUG_MSG_BADPARAM);
  }
  FioType type = fd->Image.Type;
  WORD width = fd->Image.Width, height = fd->Image.Height;
  short channels = fd->ChannelLayout;
  WORD extra = fd->MaskChannel;
  DWORD dataOffset = tail->imageDataOffset;
  bool packBits = fd->Compression == FIO_COMP_RLE;
  GlobalUnlock(fileData);
  WORD colour = type == FIO_TRUECOLOR ? 3 : type == FIO_CMYK ? 4 : 1;
  bool known = type == FIO_BW || type == FIO_GRAY || type == FIO_INDEX256 || type == FIO_TRUECOLOR || type == FIO_CMYK;
  if (!known || width == 0 || height == 0 || channels < colour || channels > PSD_MAX_CHANNELS ||
      extra != channels - colour)
    return PlugReportError(PSD_MOD_RAW, 1, 2, PLUG_MSG_UNSUPPORTED);

  /* The highest extra-channel bit of the request names the mask's
   * channel; the mask is a byte a pixel, which bitmap planes are not. */
  int maskChannel = -1;
  for (int i = 0; i < 8 && maskChannel < 0 && type != FIO_BW; i++)
    if (request->Channels & (0x80000000UL >> i) && i < extra)
      maskChannel = colour + i;
  bool wantColour = (request->Channels & FIO_CH_CMYK) != 0;
  int last = maskChannel >= 0 ? maskChannel : colour - 1;

  PsdPlanes p = {};
  p.packBits = packBits;
  p.rowBytes = type == FIO_BW ? (width + 7u) / 8 : width;
  p.height = height;
  p.module = packBits ? PSD_MOD_PACKBITS : PSD_MOD_RAW;
  p.place = (WORD)((packBits ? 2 : 3) + (colour == 3 ? 1 : colour == 4 ? 2 : 0));
  DWORD tableBytes = packBits ? (DWORD)channels * height * 2 : 0;
  DWORD need = p.rowBytes * (colour + 2) + (DWORD)colour * width + (packBits ? 2 * p.rowBytes : 0) +
               (DWORD)(last + 1) * height * 2;
  HGLOBAL hBuf = GlobalAlloc(GHND, need);
  LPBYTE buf = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!buf) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(p.module, packBits ? 1 : 2, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE planes = buf, pixels = planes + p.rowBytes * (colour + 1), maskRow = planes + p.rowBytes * colour;
  p.input = pixels + (DWORD)colour * width + p.rowBytes;
  p.counts = (LPWORD)(p.input + (packBits ? 2 * p.rowBytes : 0));
  short result = 1;
  if (packBits) {
    if (!PlugReadAt(file, (LONG)dataOffset, p.counts, (DWORD)(last + 1) * height * 2)) {
      result = PlugReportError(p.module, 1, 2, PLUG_MSG_READERROR);
    } else {
      LONG at = (LONG)(dataOffset + tableBytes);
      for (int c = 0; c <= last; c++) {
        p.next[c] = at;
        for (WORD j = 0; j < height; j++)
          at += PlugBe16((LPBYTE)(p.counts + (DWORD)c * height + j));
      }
    }
  } else {
    for (int c = 0; c <= last; c++)
      p.next[c] = (LONG)(dataOffset + (DWORD)c * height * p.rowBytes);
  }
  for (WORD j = 0; result == 1 && j < height; j++) {
    WORD flags = PlugRowFlags(j, height, FALSE);
    if (wantColour) {
      for (WORD c = 0; result == 1 && c < colour; c++)
        if (!PsdReadChannelRow(file, &p, c, j, planes + c * p.rowBytes))
          result = 0;
      if (result != 1)
        break;
      LPBYTE row = planes;
      if (type == FIO_BW) {
        for (DWORD k = 0; k < p.rowBytes; k++)
          planes[k] = (BYTE)~planes[k];
      } else if (colour > 1) {
        for (DWORD x = 0; x < width; x++)
          for (WORD c = 0; c < colour; c++)
            pixels[x * colour + c] = planes[c * p.rowBytes + x];
        row = pixels;
      }
      result = PlugPutRow(callback, request, j, width, row, flags, type == FIO_CMYK ? -2 : -1,
                          type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR, p.module, p.place);
    }
    if (result == 1 && maskChannel >= 0) {
      if (!PsdReadChannelRow(file, &p, (WORD)maskChannel, j, maskRow))
        result = 0;
      else
        result = PlugPutRow(callback, request, j, width, maskRow, flags, -1, 0x80000000UL >> (maskChannel - colour),
                            p.module, p.place);
    }
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  return result;
}
