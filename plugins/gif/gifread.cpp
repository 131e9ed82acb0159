/* GIF reading: the screen descriptor and the blocks before the first
 * image into a FileData, the colour table into a palette, and the image's
 * LZW data, decoded sub-block by sub-block, into the host's call-back.
 *
 * Every code is checked against the table before it is followed, so a
 * damaged stream ends in "Error in LZW decoding." rather than a stray
 * read. */
#include "gif.h"

#include "kmisc.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>
#include <new>

namespace {

/* A string can be as long as the table has entries, plus the byte a code
 * being defined adds. */
const DWORD kStackSize = GIF_MAX_CODES + 1;
const DWORD kOutSize = 2 * GIF_MAX_CODES + 4;

/* Skips the extension block whose separator the file stands on; FALSE
 * after a report when the file ends inside it. The caller goes on either
 * way: a short block shows at the next read. */
BOOL GifSkipExtension(HFILE file) {
  BYTE buf[256];
  if (!PlugRead(file, buf, 2))
    return PlugReportError(GIF_MOD_FILEDATA, 5, 1, PLUG_MSG_READERROR);
  for (;;) {
    if (!PlugRead(file, buf, 1))
      return PlugReportError(GIF_MOD_FILEDATA, 5, 1, PLUG_MSG_READERROR);
    if (buf[0] == 0)
      return TRUE;
    if (!PlugRead(file, buf + 1, buf[0]))
      return PlugReportError(GIF_MOD_FILEDATA, 5, 1, PLUG_MSG_READERROR);
  }
}

/* colourCount entries from the table of tableEntries entries; the entries
 * past a smaller table are black. */
HPALETTE GifReadPalette(HFILE file, const GIFTAIL *tail, WORD tableEntries) {
  BYTE rgb[256 * 3] = {};
  WORD n = tableEntries < tail->colourCount ? tableEntries : tail->colourCount;
  if (!PlugReadAt(file, tail->colourTablePos, rgb, 3u * n))
    return 0;
  return PlugPalCreate(rgb, tail->colourCount);
}

HGLOBAL Refuse(HGLOBAL h, WORD detail, WORD id) {
  GlobalUnlock(h);
  GlobalFree(h);
  return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, detail, id);
}

/* Rows as they fill, one byte per pixel, handed over when complete. */
struct GifRows {
  LPFNREADLINE callback;
  LPFILEREQUEST request;
  DWORD width, height;
  bool bw, interlaced;
  bool invert;     /* black and white: the first colour is the lighter */
  LPBYTE row, bits;
  DWORD missing;   /* bytes the current row still lacks */
  DWORD completed; /* rows handed over */
  DWORD y, step;   /* interlace: the next row to deliver and its pass's step */
  int pass;        /* 0 to 3 */

  /* 1 go on, or the call-back's result below 1. */
  short Deliver(const BYTE *p, DWORD n) {
    while (n > 0 && completed < height) {
      DWORD take = n < missing ? n : missing;
      memcpy(row + (width - missing), p, take);
      p += take, n -= take, missing -= take;
      if (missing > 0)
        break;
      WORD rowNumber = (WORD)(interlaced ? y : completed);
      /* By delivery order: in an interlaced image row height - 1 may come
       * in an early pass. */
      WORD flags = PlugRowFlags(completed, height, FALSE);
      LPBYTE pixels = row;
      if (bw) {
        KXMISCMEMBYTETOBIT(bits, row, (WORD)width, 0);
        if (invert)
          for (DWORD i = 0; i < (width + 7) / 8; i++)
            bits[i] = (BYTE)~bits[i];
        pixels = bits;
      }
      short r = PlugPutRow(callback, request, rowNumber, (WORD)width, pixels, flags, -1, FIO_CH_COLOR,
                           GIF_MOD_ROWS, 3);
      completed++;
      missing = width;
      if (interlaced)
        NextInterlacedRow();
      if (r < 1)
        return r;
    }
    return 1;
  }

  /* Passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2; a pass that
   * starts past the last row holds none. */
  void NextInterlacedRow() {
    static const DWORD kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    y += step;
    while (y >= height && pass < 3) {
      pass++;
      y = kStart[pass];
      step = kStep[pass];
    }
  }
};

/* The decoder's table and buffers, one set per read. */
struct GifDecoder {
  short prefix[GIF_MAX_CODES]; /* -1 for a root */
  BYTE suffix[GIF_MAX_CODES];
  BYTE stack[kStackSize];
  BYTE out[kOutSize];
  BYTE block[2 + 255 + 4]; /* carried-over bytes, a sub-block, zero slack */
};

short GifDecodeImage(HFILE file, const GIFTAIL *tail, GifRows *rows) {
  GifDecoder *d = new (std::nothrow) GifDecoder{};
  if (!d)
    return PlugReportError(GIF_MOD_LZW, 2, 3, PLUG_MSG_NOGLOBALMEM);
  short result = 1;
  BYTE s = 0, length = 0;
  if (!PlugSeek(file, tail->imageDataPos) || !PlugRead(file, &s, 1) || !PlugRead(file, &length, 1)) {
    delete d;
    return PlugReportError(GIF_MOD_LZW, 2, 11, PLUG_MSG_READERROR);
  }
  /* The table holds the roots and the two special codes only up to 11. */
  if (s > 11) {
    delete d;
    return PlugReportError(GIF_MOD_LZW, 2, 14, GIF_MSG_LZW);
  }
  const int clear = 1 << s, end = clear + 1;
  for (int i = 0; i < clear; i++)
    d->prefix[i] = -1, d->suffix[i] = (BYTE)i;
  int w = s + 1, limit = 2 * clear - 1, mask = limit, next = clear + 2, previous = -1;
  BYTE first = 0;
  DWORD carried = 0, bitPos = 0, unread = 0, outCount = 0;
  bool ended = false;
  while (length != 0 && !ended) {
    memset(d->block + carried, 0, sizeof d->block - carried);
    if (!PlugRead(file, d->block + carried, length)) {
      result = PlugReportError(GIF_MOD_LZW, 2, 11, PLUG_MSG_READERROR);
      break;
    }
    unread += 8u * length;
    while (unread >= (DWORD)w) {
      const BYTE *p = d->block + bitPos / 8;
      int k = (int)((PlugLe32(p) >> (bitPos % 8)) & (DWORD)mask);
      bitPos += w, unread -= w;
      if (k == clear) {
        w = s + 1, next = clear + 2, limit = mask = 2 * clear - 1, previous = -1;
        continue;
      }
      if (k == end) {
        ended = true;
        break;
      }
      int code = k;
      DWORD top = kStackSize;
      if (k >= next) { /* the code being defined: the previous string and its first byte */
        if (previous < 0 || k > next) { /* no previous string, or a code not yet reachable */
          result = PlugReportError(GIF_MOD_LZW, 2, 15, GIF_MSG_LZW);
          break;
        }
        k = previous;
        d->stack[--top] = first;
      }
      while (k > end) {
        if (top == 0) {
          result = PlugReportError(GIF_MOD_LZW, 2, 13, GIF_MSG_LZW);
          break;
        }
        d->stack[--top] = d->suffix[k];
        k = d->prefix[k];
      }
      if (result != 1)
        break;
      first = d->suffix[k];
      DWORD n = kStackSize - top + 1;
      if (outCount + n > kOutSize) {
        result = rows->Deliver(d->out, outCount);
        outCount = 0;
        if (result < 1)
          break;
      }
      d->out[outCount++] = first;
      memcpy(d->out + outCount, d->stack + top, n - 1);
      outCount += n - 1;
      if (previous >= 0 && next < GIF_MAX_CODES) {
        d->prefix[next] = (short)previous;
        d->suffix[next] = first;
        next++;
      }
      previous = code;
      if (next > limit && next != GIF_MAX_CODES) {
        w++;
        limit = mask = (1 << w) - 1;
      }
    }
    if (result == 1)
      result = rows->Deliver(d->out, outCount);
    outCount = 0;
    if (result < 1 || ended)
      break;
    /* Keep the bytes that still hold unread bits. */
    DWORD keep = (unread + 7) / 8, from = bitPos / 8;
    memmove(d->block, d->block + from, keep);
    carried = keep;
    bitPos %= 8;
    if (!PlugRead(file, &length, 1)) {
      result = PlugReportError(GIF_MOD_LZW, 2, 11, PLUG_MSG_READERROR);
      break;
    }
  }
  delete d;
  /* The data ended before the image did: its rows would stay blank. */
  if (result == 1 && rows->completed < rows->height)
    result = PlugReportError(GIF_MOD_LZW, 2, 16, PLUG_MSG_READERROR);
  return result;
}

} // namespace

HGLOBAL KFGIFGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE sd[GIF_SCREEN_SIZE], id[10];
  if (!PlugReadAt(file, 0, sd, sizeof sd))
    return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 1, PLUG_MSG_READERROR);
  if (memcmp(sd, "GIF", 3) != 0)
    return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 2, PLUG_MSG_UNKNOWNFORMAT);
  WORD globalEntries = (sd[10] & 0x80) ? (WORD)(2u << (sd[10] & 7)) : 0;
  LONG pos = GIF_SCREEN_SIZE + 3L * globalEntries;
  if (!PlugReadAt(file, pos, id, sizeof id))
    return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 3, PLUG_MSG_READERROR);
  while (id[0] == '!') {
    if (!PlugSeek(file, pos))
      return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 4, PLUG_MSG_READERROR);
    GifSkipExtension(file);
    pos = _llseek(file, 0, SEEK_CUR);
    if (pos < 0 || !PlugRead(file, id, sizeof id))
      return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 4, PLUG_MSG_READERROR);
  }
  if (id[0] == ';') {
    PlugReportError(GIF_MOD_FILEDATA, 1, 5, GIF_MSG_NOIMAGE);
    return FIO_FILE_REFUSED;
  }
  if (id[0] != ',')
    return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 6, PLUG_MSG_UNKNOWNFORMAT);
  pos += sizeof id;

  HGLOBAL h = PlugNewFileData(sizeof(GIFTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(GIF_MOD_FILEDATA, 1, 8, PLUG_MSG_NOGLOBALMEM);
  }
  LPGIFTAIL tail = (LPGIFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  WORD tableEntries = globalEntries, bits = (WORD)((sd[10] & 7) + 1);
  tail->colourTablePos = GIF_SCREEN_SIZE;
  if (id[9] & 0x80) {
    tableEntries = (WORD)(2u << (id[9] & 7));
    bits = (WORD)((id[9] & 7) + 1);
    tail->colourTablePos = (WORD)pos;
    pos += 3L * tableEntries;
  } else if (!globalEntries) {
    return Refuse(h, 9, PLUG_MSG_UNKNOWNFORMAT);
  }
  if (pos > 0xFFFF)
    return Refuse(h, 7, PLUG_MSG_UNSUPPORTED);
  tail->imageDataPos = (WORD)pos;
  tail->tableBits = bits == 1 ? 1 : bits <= 4 ? 4 : 8;
  tail->colourCount = tail->tableBits == 1 ? 0 : (WORD)(1u << tail->tableBits);
  fd->Compression = FIO_COMP_LZW;
  fd->RowOrder = (id[9] & 0x40) ? 2 : 0;
  fd->Image.Width = PlugLe16(id + 5);
  fd->Image.Height = PlugLe16(id + 7);
  fd->Image.XResolution = PlugScreenResolution(FALSE);
  fd->Image.YResolution = PlugScreenResolution(TRUE);
  fd->Image.Type = tail->tableBits == 1 ? FIO_BW : tail->tableBits == 4 ? FIO_INDEX16 : FIO_INDEX256;
  fd->Image.Bits = tail->tableBits == 1 ? 1 : 8;
  fd->ChannelLayout = -1;
  if (fd->Image.Width == 0 || fd->Image.Height == 0)
    return Refuse(h, 10, PLUG_MSG_UNSUPPORTED);
  fd->HasMainImage = 1;
  if (tail->tableBits == 1) {
    fd->Image.Palette = KXMISCPALCREATE(2, nullptr);
    if (!fd->Image.Palette)
      return Refuse(h, 12, PLUG_MSG_NOPALETTE);
  } else {
    fd->Image.Palette = GifReadPalette(file, tail, tableEntries);
    if (!fd->Image.Palette)
      return Refuse(h, 13, PLUG_MSG_NOPALETTE);
  }
  GlobalUnlock(h);
  return h;
}

short KFGIFFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(GIF_MOD_ROWS, 2, 3, PLUG_MSG_BADPARAM);
  LPGIFTAIL tailp = (LPGIFTAIL)PlugTail(fileData, fd, sizeof(GIFTAIL));
  if (!tailp || !request || !callback || fd->Image.Width == 0 || fd->Image.Height == 0) {
    GlobalUnlock(fileData);
    return PlugReportError(GIF_MOD_ROWS, 2, 3, PLUG_MSG_BADPARAM);
  }
  GIFTAIL tail = *tailp;
  GifRows rows = {};
  rows.callback = callback;
  rows.request = request;
  rows.width = fd->Image.Width;
  rows.height = fd->Image.Height;
  rows.bw = fd->Image.Type == FIO_BW;
  rows.interlaced = fd->RowOrder == 2;
  rows.missing = rows.width;
  rows.step = 8;
  GlobalUnlock(fileData);

  DWORD rowBytes = ((rows.width + 3) & ~3u) + 2, bitBytes = (((rows.width + 7) / 8 + 3) & ~3u) + 2;
  HGLOBAL hRow = GlobalAlloc(GHND, rowBytes + bitBytes);
  rows.row = hRow ? (LPBYTE)GlobalLock(hRow) : nullptr;
  if (!rows.row) {
    if (hRow)
      GlobalFree(hRow);
    return PlugReportError(GIF_MOD_ROWS, 2, 1, PLUG_MSG_NOGLOBALMEM);
  }
  rows.bits = rows.row + rowBytes;
  BYTE two[6] = {};
  short result = 1;
  if (rows.bw && !PlugReadAt(file, tail.colourTablePos, two, sizeof two))
    result = PlugReportError(GIF_MOD_ROWS, 2, 4, PLUG_MSG_READERROR);
  rows.invert = rows.bw && PlugPalFirstIsLighter(two);
  if (result == 1)
    result = GifDecodeImage(file, &tail, &rows);
  GlobalUnlock(hRow);
  GlobalFree(hRow);
  return result;
}
