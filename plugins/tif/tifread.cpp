/* TIFF reading: one image body at a time, strips or tiles, chunky or
 * planar, each strip or tile decoded whole into a block of exactly its
 * size; every image row is then gathered across the tile columns and the
 * planes, converted to the interface's row format and handed to the
 * host's call-back, colour row first, then its mask row. */
#include "tif.h"

#include "plugfile.h"
#include "plugrows.h"
#include "plugskel.h"
#include "tifdecode.h"

#include <cstring>
#include <new>

namespace {

/* The largest strip or tile row block a read allocates. */
const unsigned long long kMaxBlock = 1ull << 29;

struct TifBody {
  HFILE file;
  TIFFIMAGE rec;
  BOOL big;
  DWORD fileSize;
  DWORD width, height;
  WORD bps, spp, planes; /* planes 1 for chunky data */
  DWORD segW, segH;      /* a strip or tile's pixels across and rows */
  DWORD across, down;    /* segments of a plane: across x down */
  DWORD segRowBytes;     /* bytes of a row of one segment of one plane */
  DWORD rowBytes;        /* bytes of an image row of one plane */
  DWORD nSeg;
  DWORD *offsets, *counts;
  LPBYTE segs;           /* decoded segments of the current strip or tile row, all planes */
  LPBYTE input;          /* one segment's bytes as stored */
  DWORD inputSize;
  LPBYTE planeRows;      /* one image row of each plane */
  LPBYTE colour, mask;   /* the delivered rows */
  WORD module, place;
  bool gray;             /* 4-bit values are grey levels, not indices */
};

short Report(const TifBody &b, WORD detail, WORD id) { return PlugReportError(b.module, b.place, detail, id); }

/* Samples and bits by kind. */
void SamplesOf(const TIFFIMAGE &r, WORD *bps, WORD *spp) {
  switch (r.kind) {
  case TIF_KIND_BILEVEL: *bps = 1, *spp = 1; break;
  case TIF_KIND_RGB1: *bps = 1, *spp = 3; break;
  case TIF_KIND_RGBI1: *bps = 1, *spp = 4; break;
  case TIF_KIND_NIBBLE: *bps = 4, *spp = 1; break;
  case TIF_KIND_RGB: *bps = 8, *spp = (WORD)(3 + r.extraSamples); break;
  case TIF_KIND_CMYK: *bps = 8, *spp = (WORD)(4 + r.extraSamples); break;
  default: *bps = 8, *spp = (WORD)(1 + r.extraSamples); break;
  }
}

/* A table of n offsets or counts: the value itself for one, else an array
 * of SHORTs or LONGs in the file. */
bool LoadTable(TifBody &b, DWORD value, WORD type, DWORD n, DWORD *out) {
  if (n == 1) {
    out[0] = value;
    return true;
  }
  WORD e = type == 3 ? 2 : 4;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)n * e);
  LPBYTE raw = h ? (LPBYTE)GlobalLock(h) : nullptr;
  if (!raw) {
    if (h)
      GlobalFree(h);
    return Report(b, 2, PLUG_MSG_NOGLOBALMEM), false;
  }
  bool ok = PlugReadAt(b.file, (LONG)value, raw, (DWORD)n * e);
  for (DWORD i = 0; ok && i < n; i++)
    out[i] = e == 2 ? TifGet16(raw + 2 * i, b.big) : TifGet32(raw + 4 * i, b.big);
  GlobalUnlock(h);
  GlobalFree(h);
  if (!ok)
    Report(b, 3, PLUG_MSG_READERROR);
  return ok;
}

/* Undoes horizontal differencing in one row of a segment. */
void UndoPredictor(const TifBody &b, LPBYTE row) {
  if (b.bps == 8) {
    DWORD stride = b.planes > 1 ? 1 : b.spp;
    for (DWORD i = stride; i < b.segRowBytes; i++)
      row[i] = (BYTE)(row[i] + row[i - stride]);
  } else if (b.bps == 4) {
    BYTE prev = 0;
    for (DWORD x = 0; x < b.segW; x++) {
      BYTE &byte = row[x / 2];
      BYTE v = x % 2 ? byte & 15 : byte >> 4;
      if (x)
        v = (BYTE)((v + prev) & 15);
      byte = x % 2 ? (BYTE)((byte & 0xF0) | v) : (BYTE)((byte & 0x0F) | v << 4);
      prev = v;
    }
  }
}

/* FillOrder 2: the stored bytes' bits reversed, as they are read, before
 * any decompression. */
void ReverseBits(LPBYTE p, DWORD n) {
  for (DWORD i = 0; i < n; i++) {
    BYTE v = p[i];
    v = (BYTE)((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = (BYTE)((v & 0xCC) >> 2 | (v & 0x33) << 2);
    p[i] = (BYTE)((v & 0xAA) >> 1 | (v & 0x55) << 1);
  }
}

/* Decodes segment k into out, rows x segRowBytes. 1, or 0 after a report. */
short DecodeSegment(TifBody &b, DWORD k, LPBYTE out, DWORD rows) {
  DWORD need = rows * b.segRowBytes, off = b.offsets[k], count = b.counts[k];
  if (off >= b.fileSize)
    return Report(b, 1, PLUG_MSG_READERROR);
  if (count == 0 || count > b.fileSize - off)
    count = b.fileSize - off;
  WORD comp = b.rec.compression;
  if (comp == TIF_COMP_NONE) {
    if (count < need || !PlugReadAt(b.file, (LONG)off, out, need))
      return Report(b, 1, PLUG_MSG_READERROR);
    if (b.rec.fillOrder == 2)
      ReverseBits(out, need);
  } else {
    if (count > b.inputSize) {
      delete[] b.input;
      b.input = new (std::nothrow) BYTE[count];
      b.inputSize = b.input ? count : 0;
      if (!b.input)
        return Report(b, 2, PLUG_MSG_NOGLOBALMEM);
    }
    if (!PlugReadAt(b.file, (LONG)off, b.input, count))
      return Report(b, 1, PLUG_MSG_READERROR);
    if (b.rec.fillOrder == 2)
      ReverseBits(b.input, count);
    short r = comp == TIF_COMP_LZW       ? TifDecodeLzw(b.input, count, out, need)
              : comp == TIF_COMP_CCITT ? TifDecodeCcitt(b.input, count, out, b.segW, rows)
                                       : TifDecodePackBits(b.input, count, out, b.segRowBytes, rows);
    if (r == 0)
      return 0;
    if (r < 0)
      return Report(b, 4, PLUG_MSG_READERROR);
  }
  if (b.rec.predictor == 2)
    for (DWORD i = 0; i < rows; i++)
      UndoPredictor(b, out + i * b.segRowBytes);
  return 1;
}

/* Decodes the strip or the tile row holding image row y, every plane. */
short DecodeBand(TifBody &b, DWORD band) {
  DWORD rows = b.rec.tiled ? b.segH : (b.height - band * b.segH < b.segH ? b.height - band * b.segH : b.segH);
  DWORD segBytes = b.segH * b.segRowBytes;
  for (WORD p = 0; p < b.planes; p++) {
    for (DWORD t = 0; t < b.across; t++) {
      DWORD k = (DWORD)p * b.across * b.down + band * b.across + t;
      short r = DecodeSegment(b, k, b.segs + ((DWORD)p * b.across + t) * segBytes, rows);
      if (r != 1)
        return r;
    }
  }
  return 1;
}

/* Gathers image row y (inside its band) of each plane across the tile
 * columns. Tile rows are whole bytes, so the pieces join on bytes. */
void GatherRow(TifBody &b, DWORD r) {
  DWORD segBytes = b.segH * b.segRowBytes;
  WORD sampleBits = (WORD)(b.planes > 1 ? b.bps : b.bps * b.spp);
  for (WORD p = 0; p < b.planes; p++) {
    LPBYTE dst = b.planeRows + (DWORD)p * b.rowBytes;
    for (DWORD t = 0; t < b.across; t++) {
      DWORD x0 = t * b.segW, w = b.width - x0 < b.segW ? b.width - x0 : b.segW;
      DWORD at = (DWORD)((unsigned long long)x0 * sampleBits / 8), n = (DWORD)(((unsigned long long)w * sampleBits + 7) / 8);
      memcpy(dst + at, b.segs + ((DWORD)p * b.across + t) * segBytes + r * b.segRowBytes, n);
    }
  }
}

/* Sample s of pixel x. */
BYTE SampleAt(const TifBody &b, DWORD x, WORD s) {
  const BYTE FAR *row = b.planeRows;
  DWORD i = x * b.spp + s;
  if (b.planes > 1)
    row += (DWORD)s * b.rowBytes, i = x;
  if (b.bps == 8)
    return row[i];
  if (b.bps == 4)
    return i % 2 ? row[i / 2] & 15 : row[i / 2] >> 4;
  return (row[i / 8] >> (7 - i % 8)) & 1;
}

/* Converts the gathered row into the colour row and the mask row. */
void ConvertRow(TifBody &b, WORD maskSample) {
  const TIFFIMAGE &r = b.rec;
  DWORD w = b.width;
  WORD colourSamples = (WORD)(b.spp - r.extraSamples);
  switch (r.kind) {
  case TIF_KIND_BILEVEL: {
    DWORD n = (w + 7) / 8;
    for (DWORD i = 0; i < n; i++)
      b.colour[i] = r.invert ? (BYTE)~b.planeRows[i] : b.planeRows[i];
    return;
  }
  case TIF_KIND_RGB1:
  case TIF_KIND_RGBI1:
    for (DWORD x = 0; x < w; x++) {
      BYTE v = 0;
      for (WORD s = 0; s < b.spp; s++)
        v |= (BYTE)(SampleAt(b, x, s) << s);
      b.colour[x] = v;
    }
    return;
  case TIF_KIND_NIBBLE:
    /* Grey values are widened to the full scale, so that 15 is white. */
    for (DWORD x = 0; x < w; x++) {
      BYTE v = SampleAt(b, x, 0);
      b.colour[x] = !b.gray ? v : r.invert ? (BYTE)(255 - v * 17) : (BYTE)(v * 17);
    }
    return;
  default:
    break;
  }
  bool inv = r.invert && r.kind == TIF_KIND_GRAY8;
  bool cmyk = r.kind == TIF_KIND_CMYK;
  if (b.planes == 1) {
    const BYTE FAR *src = b.planeRows;
    if (b.spp == colourSamples && !inv && !cmyk) {
      memcpy(b.colour, src, w * colourSamples);
    } else {
      LPBYTE dst = b.colour;
      for (DWORD x = 0; x < w; x++, src += b.spp) {
        for (WORD s = 0; s < colourSamples; s++)
          *dst++ = inv || cmyk ? (BYTE)(255 - src[s]) : src[s];
        if (r.extraSamples)
          b.mask[x] = src[colourSamples + maskSample];
      }
    }
  } else {
    for (WORD s = 0; s < colourSamples; s++) {
      WORD from = s;
      if (b.planes == 3 && r.reversePlanes)
        from = (WORD)(2 - s);
      const BYTE FAR *src = b.planeRows + (DWORD)from * b.rowBytes;
      for (DWORD x = 0; x < w; x++)
        b.colour[x * colourSamples + s] = inv || cmyk ? (BYTE)(255 - src[x]) : src[x];
    }
    if (r.extraSamples)
      memcpy(b.mask, b.planeRows + (DWORD)(colourSamples + maskSample) * b.rowBytes, w);
  }
}

} // namespace

short TifReadBody(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request, LPFNREADLINE callback,
                  WORD mainFlag) {
  TifBody b{};
  b.file = file;
  b.rec = *rec;
  const TIFFIMAGE &r = b.rec;
  b.big = r.bigEndian;
  b.width = desc->Width;
  b.height = desc->Height;
  b.gray = desc->Type == FIO_GRAY;
  b.module = r.tiled ? TIF_MOD_TILES : r.stripCount > 1 ? TIF_MOD_STRIPS : TIF_MOD_ONESTRIP;
  b.place = r.compression == TIF_COMP_LZW ? 2 : r.compression == TIF_COMP_PACKBITS ? 3 : r.compression == TIF_COMP_CCITT ? 4 : 6;
  LONG size = PlugFileSize(file);
  b.fileSize = size < 0 ? 0 : (DWORD)size;
  if (r.kind == TIF_KIND_INDEX8 && r.colorMapCount != 768)
    return PlugReportError(TIF_MOD_READ, 3, 4, TIF_MSG_ILLEGAL);
  bool known = r.kind == TIF_KIND_BILEVEL || r.kind == TIF_KIND_RGB1 || r.kind == TIF_KIND_RGBI1 ||
               r.kind == TIF_KIND_INDEX8 || r.kind == TIF_KIND_GRAY8 || r.kind == TIF_KIND_RGB ||
               r.kind == TIF_KIND_CMYK || r.kind == TIF_KIND_NIBBLE;
  if (!known || (r.compression == TIF_COMP_CCITT && r.kind != TIF_KIND_BILEVEL))
    return PlugReportError(TIF_MOD_READ, 3, 5, PLUG_MSG_UNSUPPORTED);
  SamplesOf(r, &b.bps, &b.spp);
  b.planes = r.planarConfig == 2 && b.spp > 1 ? b.spp : 1;
  if (r.tiled) {
    b.segW = r.tileWidth, b.segH = r.tileLength;
    if (!b.segW || !b.segH || (b.segW * (b.planes > 1 ? b.bps : b.bps * b.spp)) % 8)
      return PlugReportError(TIF_MOD_READ, 3, 6, TIF_MSG_ILLEGAL);
    b.across = (b.width + b.segW - 1) / b.segW;
  } else {
    b.segW = b.width, b.across = 1;
    b.segH = r.rowsPerStrip && r.rowsPerStrip < b.height ? r.rowsPerStrip : b.height;
  }
  b.down = (b.height + b.segH - 1) / b.segH;
  WORD rowSamples = b.planes > 1 ? 1 : b.spp;
  b.segRowBytes = (DWORD)(((unsigned long long)b.segW * b.bps * rowSamples + 7) / 8);
  b.rowBytes = (DWORD)(((unsigned long long)b.across * b.segW * b.bps * rowSamples + 7) / 8);
  /* Each plane needs all its strips or tiles. */
  unsigned long long want = (unsigned long long)b.planes * b.across * b.down;
  b.nSeg = r.tiled ? r.tileCount : r.stripCount;
  if (b.nSeg < want)
    return PlugReportError(TIF_MOD_READ, 3, 7, TIF_MSG_ILLEGAL);
  unsigned long long band = (unsigned long long)b.planes * b.across * b.segH * b.segRowBytes;
  if (band > kMaxBlock)
    return PlugReportError(TIF_MOD_READ, 3, 2, PLUG_MSG_NOGLOBALMEM);
  DWORD tables = (DWORD)want;
  b.offsets = new (std::nothrow) DWORD[tables];
  b.counts = new (std::nothrow) DWORD[tables];
  b.segs = new (std::nothrow) BYTE[band];
  b.planeRows = new (std::nothrow) BYTE[(DWORD)b.planes * b.rowBytes + 8];
  b.colour = new (std::nothrow) BYTE[4 * b.width + 8];
  b.mask = new (std::nothrow) BYTE[b.width + 8];
  short result = 1;
  if (!b.offsets || !b.counts || !b.segs || !b.planeRows || !b.colour || !b.mask) {
    result = PlugReportError(TIF_MOD_READ, 3, 2, PLUG_MSG_NOGLOBALMEM);
  } else {
    DWORD offsetsAt = r.tiled ? r.tileOffsets : r.stripOffsets;
    WORD offsetsType = r.tiled ? 4 : r.stripOffsetsType;
    DWORD countsAt = r.tiled ? r.tileByteCounts : r.stripByteCounts;
    WORD countsType = r.tiled ? r.tileByteCountsType : r.stripByteCountsType;
    if (!LoadTable(b, offsetsAt, offsetsType, tables, b.offsets))
      result = 0;
    else if (countsAt == 0)
      memset(b.counts, 0, tables * sizeof(DWORD)); /* up to the file's end */
    else if (!LoadTable(b, countsAt, countsType, tables, b.counts))
      result = 0;
    if (tables > 1)
      for (DWORD i = 0; i < tables; i++)
        b.offsets[i] += r.baseOffset;
  }

  /* The mask comes from the first extra sample, or from the one the
   * request's extra-channel bits name. */
  DWORD high = request->Channels & 0xFFFF0000UL;
  WORD maskSample = 0;
  if (r.extraSamples && high && !(high & FIO_CH_MASK)) {
    int bit = 30;
    while (bit > 16 && !(high & (1UL << bit)))
      bit--;
    maskSample = (WORD)(31 - bit);
    if (maskSample >= r.extraSamples)
      maskSample = (WORD)(r.extraSamples - 1);
    high = 1UL << (31 - maskSample);
  }
  bool colourCall = !r.maskFromExtras || (request->Channels & 0xFFFF);
  short selector = r.kind == TIF_KIND_CMYK ? -2 : -1;
  DWORD colourMask = r.kind == TIF_KIND_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR;
  if (!r.extraSamples && high)
    colourMask = high;
  for (DWORD y = 0; result == 1 && y < b.height; y++) {
    if (y % b.segH == 0 && (result = DecodeBand(b, y / b.segH)) != 1)
      break;
    GatherRow(b, y % b.segH);
    ConvertRow(b, maskSample);
    WORD flags = (WORD)(mainFlag | (y == 0 ? FIO_ROW_FIRST : y + 1 == b.height ? FIO_ROW_LAST : 0));
    if (colourCall)
      result = PlugPutRow(callback, request, (WORD)y, (WORD)b.width, b.colour, flags, selector, colourMask, b.module, b.place);
    if (result == 1 && r.maskFromExtras)
      result = PlugPutRow(callback, request, (WORD)y, (WORD)b.width, b.mask, flags, -1, high, b.module, b.place);
  }
  delete[] b.offsets;
  delete[] b.counts;
  delete[] b.segs;
  delete[] b.planeRows;
  delete[] b.colour;
  delete[] b.mask;
  delete[] b.input;
  return result;
}

/* Exported by name for the libraries that read a TIFF image inside
 * their own files. */
short FILEREADTIFFBODY(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request, LPFNREADLINE callback,
                       WORD mainFlag) {
  if (!desc || !rec || !request || !callback)
    return PlugReportError(TIF_MOD_READ, 3, 1, PLUG_MSG_BADPARAM);
  return TifReadBody(file, desc, rec, request, callback, mainFlag);
}

short KFTIFFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPTIFFTAIL tail = fd ? (LPTIFFTAIL)PlugTail(fileData, fd, sizeof(TIFFTAIL)) : nullptr;
  if (!tail || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(TIF_MOD_READ, 4, 2, PLUG_MSG_BADPARAM);
  }
  if (!fd->HasMainImage) {
    GlobalUnlock(fileData);
    return PlugReportError(TIF_MOD_READ, 4, 1, PLUG_MSG_UNSUPPORTED);
  }
  TIFFTAIL t = *tail;
  IMAGEDESC image = fd->Image, preview = fd->Preview;
  WORD maskChannels = fd->MaskChannel, hasPreview = fd->HasPreview;
  GlobalUnlock(fileData);

  DWORD channels = request->Channels, high = channels & 0xFFFF0000UL;
  TIFFIMAGE &main = t.slot[0];
  main.maskFromExtras = main.extraSamples && maskChannels && high;
  short result = 1;
  if (request->Main && ((channels & 0xFFFF) || main.maskFromExtras)) {
    DWORD keep = main.extraSamples ? 0 : high;
    if (!main.extraSamples)
      request->Channels = channels & 0xFFFF;
    result = TifReadBody(file, &image, &main, request, callback, 1);
    request->Channels = channels;
    high = keep;
  }
  if (result == 1 && request->Main && high && maskChannels && t.slot[2].kind == TIF_KIND_GRAY8) {
    IMAGEDESC m = image;
    m.Bits = 8;
    m.Type = FIO_GRAY;
    request->Channels = high;
    result = TifReadBody(file, &m, &t.slot[2], request, callback, 1);
    request->Channels = channels;
  }
  if (result == 1 && request->Preview && hasPreview && t.slot[1].kind != TIF_KIND_NONE)
    result = TifReadBody(file, &preview, &t.slot[1], request, callback, 0);
  return result;
}
