/* TIFF writing: the header, then for each image (main, preview, mask)
 * its directory, the values it points to and its strips or tiles, the
 * directories chained in that order. Rows come from the host's call-back
 * one at a time and are collected into a strip or a tile row, then
 * encoded (LZW with optional differencing, PackBits for bilevel rows) and
 * written. The escape adds the two private tags to the first directory
 * after the write. */
#include "tif.h"

#include "kmisc.h"
#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"
#include "tifencode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct TifEntryOut {
  WORD tag, type;
  DWORD count, value; /* a SHORT value stands in the low word */
};

/* What one image looks like in the file. */
struct TifShape {
  FioType type;
  WORD samples, bps, photometric, mapEntries;
  DWORD width, height, rowBytes; /* of the file's rows */
  bool mask;                      /* the separate mask image: rows are the mask's bytes */
};

bool ShapeOf(const IMAGEDESC &d, const TIFFIMAGE &rec, bool mask, TifShape *s) {
  *s = {};
  s->type = d.Type;
  s->width = d.Width, s->height = d.Height;
  WORD extra = rec.extraSamples ? 1 : 0;
  s->mask = mask;
  if (mask) {
    s->samples = 1, s->bps = 1, s->photometric = 4;
    s->width = 8u * d.Width;
    s->rowBytes = d.Width;
    return true;
  }
  switch (d.Type) {
  case FIO_BW: s->samples = 1, s->bps = 1, s->photometric = 1, s->rowBytes = (s->width + 7) / 8; return true;
  case FIO_INDEX16: s->samples = 1, s->bps = 4, s->photometric = 3, s->mapEntries = 16, s->rowBytes = (s->width + 1) / 2; return true;
  case FIO_INDEX256: s->samples = (WORD)(1 + extra), s->bps = 8, s->photometric = 3, s->mapEntries = 256; break;
  case FIO_GRAY: s->samples = (WORD)(1 + extra), s->bps = 8, s->photometric = 1; break;
  case FIO_HICOLOR:
  case FIO_TRUECOLOR: s->samples = (WORD)(3 + extra), s->bps = 8, s->photometric = 2; break;
  case FIO_CMYK: s->samples = (WORD)(4 + extra), s->bps = 8, s->photometric = 5; break;
  default: return false;
  }
  s->rowBytes = s->samples * s->width;
  return true;
}

/* The image's writing state. */
struct TifOut {
  HFILE file;
  TIFFIMAGE *rec;
  TifShape s;
  LPFILEREQUEST request;
  LPFNWRITELINE callback;
  WORD mainFlag;
  short selector;
  DWORD colourMask, maskMask;
  LPBYTE row;      /* one prepared file row */
  LPBYTE block;    /* one strip, or the tiles of a tile row side by side */
  LPBYTE packed;   /* encoded output */
};

short WriteError(WORD place, WORD detail) { return PlugReportError(TIF_MOD_DATA, place, detail, PLUG_MSG_WRITEERROR); }

/* Fetches row y and prepares it as the file stores it. */
short PrepareRow(TifOut &o, DWORD y, WORD flags) {
  short result = 1;
  const TifShape &s = o.s;
  DWORD w = s.mask ? s.rowBytes : s.width;
  LPBYTE src = PlugGetRow(o.callback, o.request, (WORD)y, (WORD)w, flags, o.selector, o.colourMask, TIF_MOD_DATA, 1,
                          &result);
  if (!src)
    return result;
  bool diff = o.rec->predictor == 2;
  LPBYTE row = o.row;
  switch (s.type) {
  case FIO_HICOLOR:
    KXMISCMEM565TO888(row, src, (WORD)w);
    break;
  case FIO_CMYK:
    for (DWORD i = 0; i < 4 * w; i++)
      row[i] = (BYTE)(255 - src[i]);
    break;
  case FIO_INDEX16:
    for (DWORD x = 0; x < w; x += 2) {
      BYTE a = src[x] & 15, b = x + 1 < w ? src[x + 1] & 15 : 0;
      if (diff) {
        a = (BYTE)((a - (x ? src[x - 1] : 0)) & 15);
        if (x + 1 < w)
          b = (BYTE)((b - src[x]) & 15);
      }
      row[x / 2] = (BYTE)(a << 4 | b);
    }
    if (diff)
      row[0] = (BYTE)((src[0] & 15) << 4 | (row[0] & 15));
    return 1;
  default:
    memcpy(row, src, s.mask ? s.rowBytes : s.type == FIO_BW ? s.rowBytes : (DWORD)(s.samples - o.rec->extraSamples) * w);
    break;
  }
  if (s.type == FIO_BW || s.mask)
    return 1;
  WORD colour = (WORD)(s.samples - o.rec->extraSamples);
  if (o.rec->extraSamples) {
    LPBYTE m = PlugGetRow(o.callback, o.request, (WORD)y, (WORD)w, flags, -1, o.maskMask, TIF_MOD_DATA, 1, &result);
    if (!m)
      return result;
    for (DWORD x = w; x-- > 0;) { /* widened in place from the end */
      row[x * s.samples + colour] = m[x];
      for (WORD c = colour; c-- > 0;)
        row[x * s.samples + c] = row[x * colour + c];
    }
  }
  if (diff) {
    /* Each tile's row is differenced on its own, as readers undo it:
     * its first pixel is kept whole. */
    DWORD seg = o.rec->tiled ? (DWORD)o.rec->tileWidth * s.samples : s.rowBytes;
    for (DWORD from = 0; from < s.rowBytes; from += seg) {
      DWORD end = std::min(from + seg, s.rowBytes);
      for (DWORD i = end; i-- > from + s.samples;)
        row[i] = (BYTE)(row[i] - row[i - s.samples]);
    }
  }
  return 1;
}

/* Encodes n bytes of one strip or tile and writes them; its byte count
 * to *count. */
short WriteSegment(TifOut &o, const BYTE FAR *data, DWORD n, DWORD rowBytes, DWORD *count) {
  const BYTE FAR *out = data;
  DWORD outBytes = n;
  if (o.rec->compression == TIF_COMP_LZW) {
    out = o.packed, outBytes = TifEncodeLzw(data, n, o.packed);
  } else if (o.rec->compression == TIF_COMP_PACKBITS) {
    outBytes = 0;
    for (DWORD at = 0; at < n; at += rowBytes)
      outBytes += RlePackRowPackBits(o.packed + outBytes, data + at, rowBytes);
    out = o.packed;
  }
  if (!PlugWrite(o.file, out, outBytes))
    return WriteError(2, 3);
  *count = outBytes;
  return 1;
}

/* Sets the bits past the width of a bilevel row to white. */
void PadBilevel(LPBYTE row, DWORD width) {
  if (width % 8)
    row[width / 8] |= (BYTE)(0xFF >> (width % 8));
}

} // namespace

short TifWriteImage(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request, LPFNWRITELINE callback,
                    WORD mainFlag, DWORD ifd, DWORD base) {
  bool maskImage = rec->subfileType == 4;
  TifOut o{};
  o.file = file, o.rec = rec, o.request = request, o.callback = callback, o.mainFlag = mainFlag;
  if (!ShapeOf(*desc, *rec, maskImage, &o.s))
    return PlugReportError(TIF_MOD_WRITE, 3, 1, PLUG_MSG_NOWRITETYPE);
  const TifShape &s = o.s;
  BOOL big = rec->bigEndian;
  rec->planarConfig = 1, rec->invert = 0, rec->reversePlanes = 0;
  rec->kind = s.type == FIO_HICOLOR ? FIO_TRUECOLOR : s.type;
  rec->colorMapCount = s.mapEntries;
  /* Differencing goes only with LZW and 8-bit samples: other readers
   * take it on nothing else. */
  if (s.bps != 8 || rec->compression != TIF_COMP_LZW)
    rec->predictor = 1;
  DWORD high = request->Channels & 0xFFFF0000UL;
  o.selector = s.type == FIO_CMYK ? -2 : -1;
  o.colourMask = s.type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR;
  if (maskImage)
    o.colourMask = high;
  o.maskMask = high;

  /* Geometry: strips of about stripKB, or tiles. */
  DWORD segW, segH, across, down, segRowBytes;
  if (rec->tiled) {
    segW = rec->tileWidth, segH = rec->tileLength;
    across = (s.width + segW - 1) / segW;
    segRowBytes = s.type == FIO_BW ? segW / 8 : s.type == FIO_INDEX16 ? segW / 2 : (DWORD)s.samples * segW;
  } else {
    DWORD stripSize = (rec->stripKB ? rec->stripKB : 8) * 1024u;
    segW = s.width, across = 1, segRowBytes = s.rowBytes;
    segH = (unsigned long long)s.height * s.rowBytes > stripSize ? std::max<DWORD>(1, stripSize / s.rowBytes) : s.height;
    rec->rowsPerStrip = (WORD)segH;
  }
  down = (s.height + segH - 1) / segH;
  DWORD segs = across * down;
  if (rec->tiled)
    rec->tileCount = (WORD)segs;
  else
    rec->stripCount = (WORD)segs;
  bool dotRange = s.type == FIO_CMYK && rec->dotRangeCount;
  /* Predictor goes only with LZW: other readers know it only there. */
  bool predictorTag = rec->compression == TIF_COMP_LZW;
  WORD n = (WORD)((rec->tiled ? 15 : 14) + (predictorTag ? 1 : 0) + (rec->extraSamples ? 1 : 0) + (s.mapEntries ? 1 : 0) + (dotRange ? 1 : 0));
  DWORD x = ifd + 2 + 12u * n + 4;
  DWORD xres = x, yres = x + 8, at = x + 16;
  DWORD bitsAt = s.samples > 2 ? at : 0;
  at += s.samples > 2 ? 2u * s.samples : 0;
  DWORD offsetsAt = segs > 1 ? at : 0;
  at += segs > 1 ? 4 * segs : 0;
  DWORD countsAt = segs > 1 ? at : 0;
  at += segs > 1 ? 4 * segs : 0;
  DWORD mapAt = s.mapEntries ? at : 0;
  at += 6u * s.mapEntries;
  DWORD dataStart = at;

  DWORD *offsets = new (std::nothrow) DWORD[segs], *counts = new (std::nothrow) DWORD[segs];
  DWORD bandBytes = across * segH * segRowBytes;
  o.row = new (std::nothrow) BYTE[std::max<DWORD>(s.rowBytes, across * segRowBytes) + 8];
  o.block = new (std::nothrow) BYTE[bandBytes + 8];
  DWORD segBytes = segH * segRowBytes;
  o.packed = new (std::nothrow) BYTE[std::max<DWORD>(TIF_LZW_BOUND(segBytes), RLE_PACK_BOUND(segRowBytes, 1) * segH)];
  short result = 1;
  if (!offsets || !counts || !o.row || !o.block || !o.packed)
    result = PlugReportError(TIF_MOD_WRITE, 3, 1, PLUG_MSG_NOGLOBALMEM);
  if (result == 1 && !PlugSeek(file, (LONG)(base + dataStart)))
    result = WriteError(2, 4);
  DWORD pos = base + dataStart;
  for (DWORD band = 0; result == 1 && band < down; band++) {
    DWORD y0 = band * segH, rows = std::min(segH, s.height - y0);
    BYTE fill = s.type == FIO_BW && rec->compression == TIF_COMP_PACKBITS ? 0xFF : 0;
    memset(o.block, fill, bandBytes);
    for (DWORD r = 0; result == 1 && r < rows; r++) {
      WORD flags = (WORD)(mainFlag | (r == 0 ? FIO_ROW_FIRST : r + 1 == rows ? FIO_ROW_LAST : 0));
      result = PrepareRow(o, y0 + r, flags);
      if (result != 1)
        break;
      if (s.type == FIO_BW && rec->compression == TIF_COMP_PACKBITS)
        PadBilevel(o.row, s.width);
      for (DWORD t = 0; t < across; t++) {
        DWORD from = t * segRowBytes, n2 = std::min(segRowBytes, s.rowBytes - std::min(from, s.rowBytes));
        memcpy(o.block + t * segH * segRowBytes + r * segRowBytes, o.row + from, n2);
      }
    }
    DWORD segRows = rec->tiled ? segH : rows;
    for (DWORD t = 0; result == 1 && t < across; t++) {
      DWORD k = band * across + t;
      offsets[k] = pos - base;
      result = WriteSegment(o, o.block + t * segH * segRowBytes, segRows * segRowBytes, segRowBytes, &counts[k]);
      pos += counts[k];
    }
  }
  rec->dataEnd = pos;

  /* The directory and the values it points to. */
  if (result == 1) {
    TifEntryOut e[24];
    int k = 0;
    WORD comp = rec->compression == TIF_COMP_LZW ? 5 : rec->compression == TIF_COMP_PACKBITS ? 32773 : 1;
    e[k++] = {254, 4, 1, (DWORD)(maskImage ? 4 : mainFlag ? 0 : 1)};
    e[k++] = {256, 4, 1, s.width};
    e[k++] = {257, 4, 1, s.height};
    e[k++] = {258, 3, s.samples, s.samples > 2 ? bitsAt : s.samples == 2 ? (DWORD)s.bps * 0x10001u : s.bps};
    e[k++] = {259, 3, 1, comp};
    e[k++] = {262, 3, 1, s.photometric};
    if (!rec->tiled)
      e[k++] = {273, 4, segs, segs > 1 ? offsetsAt : offsets[0]};
    e[k++] = {277, 3, 1, s.samples};
    if (!rec->tiled) {
      e[k++] = {278, 4, 1, segH};
      e[k++] = {279, 4, segs, segs > 1 ? countsAt : counts[0]};
    }
    e[k++] = {282, 5, 1, xres};
    e[k++] = {283, 5, 1, yres};
    e[k++] = {284, 3, 1, 1};
    e[k++] = {296, 3, 1, 2};
    if (predictorTag)
      e[k++] = {317, 3, 1, rec->predictor == 2 ? 2u : 1u};
    if (s.mapEntries)
      e[k++] = {320, 3, 3u * s.mapEntries, mapAt};
    if (rec->tiled) {
      e[k++] = {322, 4, 1, segW};
      e[k++] = {323, 4, 1, segH};
      e[k++] = {324, 4, segs, segs > 1 ? offsetsAt : offsets[0]};
      e[k++] = {325, 4, segs, segs > 1 ? countsAt : counts[0]};
    }
    if (dotRange)
      e[k++] = {336, 3, 2, (DWORD)rec->dotRangeLow | (DWORD)rec->dotRangeHigh << 16};
    if (rec->extraSamples)
      e[k++] = {338, 3, 1, 2};
    rec->privateEntryIndex = (WORD)k;
    rec->blobOffset = rec->blobSize = rec->textOffset = 0;
    rec->textLength = 0;
    DWORD areaBytes = dataStart - ifd;
    LPBYTE area = new (std::nothrow) BYTE[areaBytes];
    if (!area) {
      result = PlugReportError(TIF_MOD_WRITE, 3, 2, PLUG_MSG_NOGLOBALMEM);
    } else {
      memset(area, 0, areaBytes);
      TifPut16(area, (WORD)k, big);
      for (int i = 0; i < k; i++) {
        LPBYTE p = area + 2 + 12 * i;
        TifPut16(p, e[i].tag, big);
        TifPut16(p + 2, e[i].type, big);
        TifPut32(p + 4, e[i].count, big);
        if (e[i].type == 3 && e[i].count <= 2) {
          TifPut16(p + 8, (WORD)e[i].value, big);
          TifPut16(p + 10, (WORD)(e[i].value >> 16), big);
        } else {
          TifPut32(p + 8, e[i].value, big);
        }
      }
      rec->nextIfdFieldPos = base + ifd + 2 + 12u * k;
      LPBYTE v = area + (x - ifd);
      TifPut32(v, (DWORD)(desc->XResolution / 10000), big), TifPut32(v + 4, 1, big);
      TifPut32(v + 8, (DWORD)(desc->YResolution / 10000), big), TifPut32(v + 12, 1, big);
      for (WORD i = 0; bitsAt && i < s.samples; i++)
        TifPut16(area + (bitsAt - ifd) + 2 * i, s.bps, big);
      for (DWORD i = 0; segs > 1 && i < segs; i++) {
        TifPut32(area + (offsetsAt - ifd) + 4 * i, offsets[i], big);
        TifPut32(area + (countsAt - ifd) + 4 * i, counts[i], big);
      }
      if (s.mapEntries) {
        BYTE rgb[256 * 3] = {};
        WORD got = PlugPalGet(desc->Palette, rgb);
        for (WORD i = 0; got == 0 && i < 256; i++)
          rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = (BYTE)(s.mapEntries == 16 ? i * 17 : i);
        for (WORD c = 0; c < 3; c++)
          for (WORD i = 0; i < s.mapEntries; i++)
            TifPut16(area + (mapAt - ifd) + 2 * (c * s.mapEntries + i), (WORD)(rgb[3 * i + c] * 257), big);
      }
      if (!PlugSeek(file, (LONG)(base + ifd)) || !PlugWrite(file, area, areaBytes))
        result = PlugReportError(TIF_MOD_WRITE, 3, 6, PLUG_MSG_WRITEERROR);
      delete[] area;
    }
    if (rec->tiled)
      rec->tileOffsets = segs > 1 ? offsetsAt : offsets[0], rec->tileByteCounts = segs > 1 ? countsAt : counts[0];
    else
      rec->stripOffsets = segs > 1 ? offsetsAt : offsets[0], rec->stripByteCounts = segs > 1 ? countsAt : counts[0];
  }
  delete[] offsets;
  delete[] counts;
  delete[] o.row;
  delete[] o.block;
  delete[] o.packed;
  return result;
}

/* Exported by name for the libraries that write a TIFF image inside
 * their own files. */
short TIFFWRITETAGANDIMAGE(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request,
                           LPFNWRITELINE callback, WORD mainFlag, LONG ifd, LONG base) {
  if (!desc || !rec || !request || !callback)
    return PlugReportError(TIF_MOD_WRITE, 3, 1, PLUG_MSG_BADPARAM);
  return TifWriteImage(file, desc, rec, request, callback, mainFlag, (DWORD)ifd, (DWORD)base);
}

short KFTIFFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  if (!request || !callback)
    return PlugReportError(TIF_MOD_SAVE, 7, 3, PLUG_MSG_BADPARAM);
  if (!TifPrepareSave(fileData, FALSE))
    return 0;
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  TIFFTAIL t = *tail;
  IMAGEDESC image = fd->Image, preview = fd->Preview;
  bool withPreview = request->Preview && t.slot[0].previewFlag && fd->HasPreview;
  bool withMask = fd->MaskChannel > 0 && !t.slot[0].extraSamples && (request->Channels & 0xFFFF0000UL);
  GlobalUnlock(fileData);

  BOOL big = t.slot[0].bigEndian;
  BYTE hd[8] = {(BYTE)(big ? 'M' : 'I'), (BYTE)(big ? 'M' : 'I')};
  TifPut16(hd + 2, 42, big);
  TifPut32(hd + 4, 8, big);
  if (!PlugSeek(file, 0) || !PlugWrite(file, hd, sizeof hd))
    return PlugReportError(TIF_MOD_SAVE, 7, 1, PLUG_MSG_WRITEERROR);
  DWORD channels = request->Channels;
  if (!t.slot[0].extraSamples)
    request->Channels &= 0xFFFF;
  t.slot[0].subfileType = 0;
  short result = TifWriteImage(file, &image, &t.slot[0], request, callback, 1, 8, 0);
  request->Channels = channels;
  TIFFIMAGE *prev = &t.slot[0];
  /* Each further image starts where the previous one's data ends, on an
   * even offset as TIFF asks. */
  auto chain = [&](TIFFIMAGE *next, LPIMAGEDESC desc, WORD mainFlag) -> short {
    DWORD at = (prev->dataEnd + 1) & ~1UL;
    BYTE b[4], zero = 0;
    TifPut32(b, at, big);
    if (!PlugSeek(file, (LONG)prev->dataEnd) || (at != prev->dataEnd && !PlugWrite(file, &zero, 1)) ||
        !PlugSeek(file, (LONG)prev->nextIfdFieldPos) || !PlugWrite(file, b, 4))
      return PlugReportError(TIF_MOD_SAVE, 7, 3, PLUG_MSG_WRITEERROR);
    short r = TifWriteImage(file, desc, next, request, callback, mainFlag, at, 0);
    prev = next;
    return r;
  };
  if (result == 1 && withPreview) {
    t.slot[1].subfileType = 1;
    t.slot[1].extraSamples = 0;
    request->Channels = channels & 0xFFFF;
    result = chain(&t.slot[1], &preview, 0);
    request->Channels = channels;
  }
  if (result == 1 && withMask) {
    t.slot[2].subfileType = 4;
    t.slot[2].extraSamples = 0;
    IMAGEDESC m = image;
    m.Type = FIO_BW;
    m.Bits = 1;
    request->Channels = channels & 0xFFFF0000UL;
    result = chain(&t.slot[2], &m, 1);
    request->Channels = channels;
  }
  if (result != 1)
    return result;
  fd = (LPFILEDATA)GlobalLock(fileData);
  tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  *tail = t;
  fd->Compression = t.slot[0].compression;
  fd->HasMainImage = 1;
  GlobalUnlock(fileData);
  return 1;
}
