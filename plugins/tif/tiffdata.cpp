/* TIFF file data: the header and up to three image file directories into
 * the FileData and its tail, the palettes, and the choice of the main
 * image, its preview and its mask among the directories read. */
#include "tifcode.h"

#include "plugfile.h"
#include "plugpal.h"
#include "plugskel.h"

#include <cstring>

namespace {

/* One directory as it is parsed. */
struct TifIfd {
  TIFFIMAGE rec;
  IMAGEDESC desc;
  WORD samples, bits, bitsCount;
  short photometric;
  WORD resUnit;
  DWORD xResOffset, yResOffset, bitsOffset, planeOrderOffset;
  WORD spp;
  bool readable;
};

struct TifParse {
  HFILE file;
  BOOL big;
  DWORD base;
  LONG fileSize;
  WORD mainIndex, reducedIndex, maskIndex; /* 1-based, 0 none */
  WORD hasPreview, maskChannels;
};

/* An entry as read: the value field is kept raw, so that values of one,
 * two or four bytes and offsets each take it their own way. */
struct TifEntry {
  WORD tag, type;
  DWORD count;
  BYTE raw[4];
  DWORD pos; /* file position of the entry */
};

bool Fail(WORD detail, WORD id) {
  PlugReportError(TIF_MOD_FILEDATA, 5, detail, id);
  return false;
}

/* The value of a one-value SHORT or LONG entry. */
DWORD ValueOf(const TifEntry &e, BOOL big) {
  if (e.type == 3)
    return TifGet16(e.raw, big);
  if (e.type == 1)
    return e.raw[0];
  return TifGet32(e.raw, big);
}

WORD TypeSize(WORD type) {
  switch (type) {
  case 1: case 2: case 6: case 7: return 1;
  case 3: case 8: return 2;
  case 5: case 10: case 12: return 8;
  default: return 4;
  }
}

/* Where the entry's data lies: inside the entry when it fits in 4 bytes. */
DWORD DataOffset(const TifEntry &e, const TifParse &p) {
  if ((unsigned long long)e.count * TypeSize(e.type) <= 4)
    return e.pos + 8;
  return p.base + TifGet32(e.raw, p.big);
}

/* Acts on one entry; false ends the directory with the report made. */
bool TifTakeEntry(TifParse &p, TifIfd &d, WORD index, const TifEntry &e) {
  TIFFIMAGE &r = d.rec;
  DWORD v = ValueOf(e, p.big);
  switch (e.tag) {
  case 254:
    r.subfileType = (WORD)v;
    if (v == 0 && !p.mainIndex)
      p.mainIndex = index;
    if (v == 1 && !p.reducedIndex) {
      p.reducedIndex = index;
      p.hasPreview = 1;
    }
    return true;
  case 255:
    if (v != 1)
      return Fail(8, PLUG_MSG_UNSUPPORTED);
    if (!p.mainIndex)
      p.mainIndex = index;
    return true;
  case 256:
  case 257:
    if (v > 0xFFFF) {
      PlugReportError(TIF_MOD_FILEDATA, 5, e.tag == 256 ? 9 : 10, TIF_MSG_ILLEGAL);
      return true;
    }
    (e.tag == 256 ? d.desc.Width : d.desc.Height) = (WORD)v;
    return true;
  case 258:
    if (e.count < 1 || e.count > 5)
      return Fail(11, PLUG_MSG_UNSUPPORTED);
    d.bitsCount = d.samples = (WORD)e.count;
    if (e.count <= 2)
      d.bits = TifGet16(e.raw, p.big);
    else
      d.bitsOffset = DataOffset(e, p);
    return true;
  case 259:
    switch (v) {
    case 1: r.compression = TIF_COMP_NONE; return true;
    case 2: r.compression = TIF_COMP_CCITT; return true;
    case 5: r.compression = TIF_COMP_LZW; return true;
    case 32773: r.compression = TIF_COMP_PACKBITS; return true;
    default: return Fail(12, PLUG_MSG_UNSUPPORTED);
    }
  case 262:
    if ((short)v > 8)
      return Fail(13, TIF_MSG_ILLEGAL);
    if (v == 6 || v == 8)
      return Fail(23, PLUG_MSG_UNSUPPORTED);
    d.photometric = (short)v;
    return true;
  case 266:
    r.fillOrder = (WORD)v;
    return true;
  case 273:
  case 324:
    if (e.count > 0xFFFF)
      return Fail(e.tag == 273 ? 14 : 27, TIF_MSG_ILLEGAL);
    if (e.tag == 273) {
      r.stripOffsetsType = e.type;
      r.stripCount = (WORD)e.count;
      r.stripOffsets = e.count == 1 ? p.base + v : DataOffset(e, p);
    } else {
      r.tileCount = (WORD)e.count;
      r.tileOffsets = e.count == 1 ? p.base + v : DataOffset(e, p);
    }
    return true;
  case 277:
    d.spp = (WORD)v;
    return true;
  case 278:
    /* Values past any height (the default 2^32 - 1 among them) mean one
     * strip for the whole image. */
    r.rowsPerStrip = v > 0xFFFF ? 0xFFFF : (WORD)v;
    r.tiled = 0;
    return true;
  case 279:
  case 325: {
    DWORD counts = e.count == 1 ? v : DataOffset(e, p);
    if (e.tag == 279)
      r.stripByteCountsType = e.type, r.stripByteCounts = counts;
    else
      r.tileByteCountsType = e.type, r.tileByteCounts = counts;
    return true;
  }
  case 282:
    d.xResOffset = p.base + TifGet32(e.raw, p.big);
    return true;
  case 283:
    d.yResOffset = p.base + TifGet32(e.raw, p.big);
    return true;
  case 284:
    r.planarConfig = (WORD)v;
    return true;
  case 296:
    d.resUnit = (WORD)v;
    return true;
  case 317:
    r.predictor = (WORD)v;
    return true;
  case 319:
    if (e.type == 1 && e.count == 24)
      d.planeOrderOffset = DataOffset(e, p);
    return true;
  case 320:
    r.colorMapCount = e.count > 0xFFFF ? 0xFFFF : (WORD)e.count;
    r.colorMapOffset = DataOffset(e, p);
    return true;
  case 322:
  case 323:
    if (v > 0xFFFF)
      return Fail(e.tag == 322 ? 25 : 26, TIF_MSG_ILLEGAL);
    (e.tag == 322 ? r.tileWidth : r.tileLength) = (WORD)v;
    r.tiled = 1;
    return true;
  case 330:
    r.subIfdOffset = TifGet32(e.raw, p.big);
    return true;
  case 336:
    r.dotRangeCount = e.count > 0xFFFF ? 0xFFFF : (WORD)e.count;
    r.dotRangeOffset = DataOffset(e, p);
    return true;
  case TIF_TAG_BLOB:
    r.blobOffset = DataOffset(e, p);
    r.blobSize = e.count;
    return true;
  case TIF_TAG_TEXT:
    r.textOffset = DataOffset(e, p);
    r.textLength = e.count > 0xFFFF ? 0xFFFF : (WORD)e.count;
    return true;
  default:
    return true;
  }
}

/* Dots per inch x 10,000 from a RATIONAL, the screen's without one. */
bool TifReadResolution(TifParse &p, DWORD offset, WORD unit, LONG *dpi, BOOL vertical) {
  if (!offset) {
    *dpi = PlugScreenResolution(vertical);
    return true;
  }
  BYTE b[8];
  if (!PlugReadAt(p.file, (LONG)offset, b, 8)) {
    PlugReportError(TIF_MOD_FILEDATA, 2, 1, PLUG_MSG_READERROR);
    return false;
  }
  unsigned long long num = TifGet32(b, p.big), den = TifGet32(b + 4, p.big);
  if (!den)
    den = 1;
  if (unit == 3)
    num *= 254, den *= 100;
  unsigned long long value = num * 10000 / den;
  *dpi = value > 0x7FFFFFFF ? 0x7FFFFFFF : (LONG)value;
  return true;
}

/* The ColorMap: three runs of SHORTs, 16-bit values, or 8-bit values in
 * 16-bit fields as some writers store them. */
bool TifReadColorMap(TifParse &p, TifIfd &d) {
  WORD n = d.rec.colorMapCount / 3;
  if (n > 256)
    n = 256;
  if (n == 0)
    return Fail(4, PLUG_MSG_NOPALETTE);
  BYTE raw[3 * 256 * 2], rgb[3 * 256];
  for (int c = 0; c < 3; c++) {
    if (!PlugReadAt(p.file, (LONG)(d.rec.colorMapOffset + 2u * c * (d.rec.colorMapCount / 3)), raw + 2 * c * n, 2u * n)) {
      PlugReportError(TIF_MOD_FILEDATA, 3, 3, PLUG_MSG_READERROR);
      return false;
    }
  }
  /* A map whose values all stay below 256 holds 8-bit values. */
  bool eightBit = true;
  for (DWORD i = 0; i < 3u * n; i++)
    eightBit = eightBit && TifGet16(raw + 2 * i, p.big) < 256;
  for (int c = 0; c < 3; c++) {
    for (WORD i = 0; i < n; i++) {
      WORD w = TifGet16(raw + 2 * (c * n + i), p.big);
      rgb[3 * i + c] = (BYTE)(eightBit ? w : w >> 8);
    }
  }
  d.desc.Palette = PlugPalCreate(rgb, n);
  if (!d.desc.Palette) {
    PlugReportError(TIF_MOD_FILEDATA, 3, 4, PLUG_MSG_NOPALETTE);
    return false;
  }
  return true;
}

/* Sample layout to kind, type and bits. False after a refusal. */
bool TifMapLayout(TifParse &p, TifIfd &d, const TifIfd *first, WORD index) {
  TIFFIMAGE &r = d.rec;
  WORD b = d.bits, n = d.samples;
  bool map = r.colorMapCount != 0;
  auto set = [&](short kind, FioType type, WORD bits, WORD colour) {
    r.kind = kind;
    d.desc.Type = type;
    d.desc.Bits = bits;
    r.extraSamples = n > colour ? (WORD)(n - colour) : 0;
  };
  switch (d.photometric) {
  case 0:
  case 1:
    if (b == 1 && n == 1)
      set(TIF_KIND_BILEVEL, FIO_BW, 1, 1);
    else if (b == 1 && n == 4)
      set(TIF_KIND_RGBI1, FIO_INDEX16, 8, 4);
    else if (b == 4 && n == 1)
      set(TIF_KIND_NIBBLE, map ? FIO_INDEX16 : FIO_GRAY, 8, 1);
    else if (b == 8)
      set(map ? TIF_KIND_INDEX8 : TIF_KIND_GRAY8, map ? FIO_INDEX256 : FIO_GRAY, 8, 1);
    else if (map)
      return true;
    else if (b == 1 && n == 3)
      set(TIF_KIND_RGB1, FIO_INDEX16, 8, 3);
    else
      return Fail(b == 1 ? 20 : 21, PLUG_MSG_UNSUPPORTED);
    if (d.photometric == 0)
      r.invert = 1;
    break;
  case 2:
    if (b == 1 && n == 3)
      set(TIF_KIND_RGB1, FIO_INDEX16, 8, 3);
    else if (b == 8 && n >= 3)
      set(TIF_KIND_RGB, FIO_TRUECOLOR, 24, 3);
    else
      return Fail(21, PLUG_MSG_UNSUPPORTED);
    break;
  case 3:
    if (b == 4 && n == 1)
      set(TIF_KIND_NIBBLE, FIO_INDEX16, 8, 1);
    else if (b == 1 && n == 4)
      set(TIF_KIND_RGBI1, FIO_INDEX16, 8, 4);
    else if (b == 8)
      set(TIF_KIND_INDEX8, FIO_INDEX256, 8, 1);
    else
      return Fail(22, PLUG_MSG_UNSUPPORTED);
    break;
  case 4:
    if (first && r.subfileType == 4 && b == 1 && n == 1 && d.desc.Height == first->desc.Height &&
        d.desc.Width == 8u * first->desc.Width && !p.maskIndex) {
      r.kind = TIF_KIND_GRAY8;
      r.tileWidth /= 8;
      p.maskIndex = index;
      p.maskChannels++;
    }
    return true;
  case 5:
    if (b == 8 && n >= 4)
      set(TIF_KIND_CMYK, FIO_CMYK, 32, 4);
    else
      return Fail(24, PLUG_MSG_UNSUPPORTED);
    break;
  default:
    return true;
  }
  if (r.extraSamples)
    p.maskChannels++;
  return true;
}

bool TifPalette(TifParse &p, TifIfd &d) {
  switch (d.rec.kind) {
  case TIF_KIND_RGB1:
    d.desc.Palette = TifStandardPalette(8);
    return d.desc.Palette != 0;
  case TIF_KIND_RGBI1:
  case TIF_KIND_NIBBLE:
    if (d.rec.colorMapCount)
      return TifReadColorMap(p, d);
    if (d.desc.Type == FIO_INDEX16) {
      d.desc.Palette = TifStandardPalette(16);
      return d.desc.Palette != 0;
    }
    return true;
  case TIF_KIND_INDEX8:
    /* The reader takes 8-bit indices only with a full 256-entry map. */
    if (d.rec.colorMapCount != 768) {
      PlugReportError(TIF_MOD_FILEDATA, 5, 4, TIF_MSG_ILLEGAL);
      return false;
    }
    return TifReadColorMap(p, d);
  default:
    return true;
  }
}

/* Parses the directory at p.base + offset into d; *next gets the next
 * directory's offset. False after a report. */
bool TifParseIfd(TifParse &p, DWORD offset, TifIfd &d, const TifIfd *first, WORD index, DWORD *next) {
  memset(&d, 0, sizeof d);
  TIFFIMAGE &r = d.rec;
  r.baseOffset = p.base;
  d.desc.Type = FIO_UNSUPPORTED;
  d.desc.Bits = 1;
  r.kind = TIF_KIND_NONE;
  r.bigEndian = p.big ? 1 : 0;
  r.planarConfig = 1;
  r.dotRangeHigh = 255;
  r.predictor = 1;
  d.samples = d.bits = 1;
  d.photometric = 1;
  d.resUnit = 2;
  BYTE b[12];
  DWORD pos = p.base + offset;
  if (!PlugReadAt(p.file, (LONG)pos, b, 2))
    return Fail(6, PLUG_MSG_READERROR);
  WORD n = TifGet16(b, p.big);
  pos += 2;
  for (WORD i = 0; i < n; i++, pos += 12) {
    if (!PlugRead(p.file, b, 12))
      return Fail(7, PLUG_MSG_READERROR);
    TifEntry e{TifGet16(b, p.big), TifGet16(b + 2, p.big), TifGet32(b + 4, p.big), {b[8], b[9], b[10], b[11]}, pos};
    if (!TifTakeEntry(p, d, index, e))
      return false;
  }
  if (!d.desc.Width || !d.desc.Height)
    return Fail(16, TIF_MSG_ILLEGAL);
  if (!PlugRead(p.file, b, 4))
    return Fail(15, PLUG_MSG_READERROR);
  *next = TifGet32(b, p.big);
  if (!TifReadResolution(p, d.xResOffset, d.resUnit, &d.desc.XResolution, FALSE) ||
      !TifReadResolution(p, d.yResOffset, d.resUnit, &d.desc.YResolution, TRUE))
    return false;
  if (d.samples > 2) {
    if (!d.bitsOffset)
      return Fail(17, TIF_MSG_ILLEGAL);
    if (!PlugReadAt(p.file, (LONG)d.bitsOffset, b, 2))
      return Fail(18, PLUG_MSG_READERROR);
    d.bits = TifGet16(b, p.big);
  }
  if (d.planeOrderOffset) {
    if (!PlugReadAt(p.file, (LONG)d.planeOrderOffset, b, 4))
      return Fail(19, PLUG_MSG_READERROR);
    r.reversePlanes = !b[0] && !b[1] && !b[2] && !b[3];
  }
  if (d.spp > 0 && d.spp != d.bitsCount)
    d.samples = d.spp;
  /* Three 8-bit samples may come as one 24-bit sample. */
  if (d.photometric == 2 && d.bits == 24 && d.samples == 1 && r.planarConfig == 1)
    d.bits = 8, d.samples = 3;
  if (!TifMapLayout(p, d, first, index) || !TifPalette(p, d))
    return false;
  WORD k = (WORD)r.kind;
  d.readable = !(r.compression == TIF_COMP_CCITT && r.kind != TIF_KIND_BILEVEL) &&
               !(r.compression == TIF_COMP_PACKBITS && (k == TIF_KIND_RGB1 || k == TIF_KIND_RGBI1)) &&
               !(r.compression == TIF_COMP_LZW && k == TIF_KIND_BILEVEL && r.predictor == 2) &&
               (r.predictor == 1 || r.predictor == 2);
  return true;
}

void FreePalettes(TifIfd *ifds, int n) {
  for (int i = 0; i < n; i++)
    if (ifds[i].desc.Palette)
      PlugPalDelete(ifds[i].desc.Palette);
}

/* The 8-byte header at the file's current position, which becomes the
 * base of every offset; *first gets the first directory's offset. False
 * after a report. */
bool TifReadHeader(HFILE file, TifParse &p, DWORD *first) {
  p = {};
  p.file = file;
  LONG at = _llseek(file, 0, 1);
  p.base = at < 0 ? 0 : (DWORD)at;
  p.fileSize = PlugFileSize(file);
  BYTE hd[8];
  if (!PlugReadAt(file, (LONG)p.base, hd, 4))
    return PlugReportError(TIF_MOD_FILEDATA, 5, 1, PLUG_MSG_UNKNOWNFORMAT), false;
  if (!PlugRead(file, hd + 4, 4))
    return PlugReportError(TIF_MOD_FILEDATA, 5, 2, PLUG_MSG_UNKNOWNFORMAT), false;
  p.big = hd[0] == 'M' && hd[1] == 'M';
  if (p.big && TifGet16(hd + 2, TRUE) != 42)
    return PlugReportError(TIF_MOD_FILEDATA, 5, 3, PLUG_MSG_UNKNOWNFORMAT), false;
  if (!p.big && !(hd[0] == 'I' && hd[1] == 'I' && TifGet16(hd + 2, FALSE) == 42))
    return PlugReportError(TIF_MOD_FILEDATA, 5, 4, PLUG_MSG_UNKNOWNFORMAT), false;
  *first = TifGet32(hd + 4, p.big);
  return true;
}

} // namespace

HPALETTE TifStandardPalette(WORD entries) {
  static const BYTE k16[16 * 3] = {0, 0, 0, 0, 0, 128, 0, 128, 0, 0, 128, 128, 128, 0, 0, 128, 0, 128,
                                   128, 128, 0, 128, 128, 128, 192, 192, 192, 0, 0, 255, 0, 255, 0, 0, 255, 255,
                                   255, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255};
  static const BYTE k8[8 * 3] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0,
                                 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
  HPALETTE pal = PlugPalCreate(entries == 8 ? k8 : k16, entries == 8 ? 8 : 16);
  if (!pal)
    PlugReportError(TIF_MOD_FILEDATA, 4, 2, PLUG_MSG_NOPALETTE);
  return pal;
}

short TifReadFirstImage(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec) {
  TifParse p;
  DWORD offset, next;
  TifIfd d;
  if (!TifReadHeader(file, p, &offset))
    return 0;
  bool parsed = TifParseIfd(p, offset, d, nullptr, 1, &next);
  if (!parsed || d.rec.kind == TIF_KIND_NONE || !d.readable) {
    if (parsed)
      PlugReportError(TIF_MOD_FILEDATA, 5, 21, PLUG_MSG_UNSUPPORTED);
    if (d.desc.Palette)
      PlugPalDelete(d.desc.Palette);
    return 0;
  }
  d.rec.subfileType = 0;
  *desc = d.desc;
  *rec = d.rec;
  return 1;
}

HGLOBAL KFTIFGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  TifParse p;
  DWORD offset;
  if (!TifReadHeader(file, p, &offset))
    return 0;

  static TifIfd ifds[3]; /* large; one parse at a time as the host calls */
  int count = 0;
  bool failed = false, subFollowed = false;
  while (count < 3) {
    DWORD next = 0;
    if (!TifParseIfd(p, offset, ifds[count], count ? &ifds[0] : nullptr, (WORD)(count + 1), &next)) {
      failed = true;
      if (ifds[count].desc.Palette)
        PlugPalDelete(ifds[count].desc.Palette);
      break;
    }
    /* The main image is the first full-resolution image that is no mask,
     * with or without a NewSubfileType of 0. */
    if (!p.mainIndex && !(ifds[count].rec.subfileType & 5) && p.maskIndex != count + 1)
      p.mainIndex = (WORD)(count + 1);
    DWORD sub = ifds[count].rec.subIfdOffset;
    count++;
    if (next)
      offset = next;
    else if (sub && !subFollowed)
      offset = sub, subFollowed = true;
    else
      break;
  }
  if (failed) {
    /* A broken later directory drops it and what follows, as long as the
     * first image can stand as the main one. */
    bool firstIsMain = p.mainIndex == 1 || (!p.mainIndex && p.reducedIndex != 1 && p.maskIndex != 1);
    if (count == 0 || !firstIsMain) {
      FreePalettes(ifds, count);
      return FIO_FILE_REFUSED;
    }
    FreePalettes(ifds + 1, count - 1);
    count = 1;
    p.mainIndex = 1;
    p.reducedIndex = p.maskIndex = 0;
    p.hasPreview = 0;
    p.maskChannels = ifds[0].rec.extraSamples ? 1 : 0;
    ifds[0].rec.subfileType = 0;
  }
  if (p.mainIndex > count)
    p.mainIndex = 0;
  if (p.reducedIndex > count)
    p.reducedIndex = 0, p.hasPreview = 0;
  if (p.maskIndex > count)
    p.maskIndex = 0;
  if (!p.mainIndex && !p.reducedIndex && !p.maskIndex)
    p.mainIndex = 1;
  if (!p.mainIndex || ifds[p.mainIndex - 1].rec.kind == TIF_KIND_NONE) {
    FreePalettes(ifds, count);
    PlugReportError(TIF_MOD_FILEDATA, 5, p.mainIndex ? 21 : 28, PLUG_MSG_UNSUPPORTED);
    return FIO_FILE_REFUSED;
  }
  /* Only the chosen images are kept; their palettes go with them. */
  for (int i = 0; i < count; i++) {
    WORD n = (WORD)(i + 1);
    if (n != p.mainIndex && n != p.reducedIndex && n != p.maskIndex && ifds[i].desc.Palette) {
      PlugPalDelete(ifds[i].desc.Palette);
      ifds[i].desc.Palette = 0;
    }
  }
  p.maskChannels = (ifds[p.mainIndex - 1].rec.extraSamples ? 1 : 0) + (p.maskIndex ? 1 : 0);

  HGLOBAL h = PlugNewFileData(sizeof(TIFFTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    FreePalettes(ifds, count);
    PlugReportError(TIF_MOD_FILEDATA, 5, 5, PLUG_MSG_NOGLOBALMEM);
    return FIO_FILE_REFUSED;
  }
  LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  const TifIfd &m = ifds[p.mainIndex - 1];
  bool readable = m.readable;
  tail->slot[0] = m.rec;
  fd->Image = m.desc;
  tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
  if (p.reducedIndex && p.reducedIndex != p.mainIndex) {
    const TifIfd &r = ifds[p.reducedIndex - 1];
    tail->slot[1] = r.rec;
    fd->Preview = r.desc;
    readable = readable && r.readable;
  } else {
    p.hasPreview = 0;
  }
  if (p.maskIndex) {
    tail->slot[2] = ifds[p.maskIndex - 1].rec;
    readable = readable && ifds[p.maskIndex - 1].readable;
  }
  WORD c = tail->slot[0].compression;
  fd->HasMainImage = readable ? 1 : 0;
  fd->Compression = c == TIF_COMP_NONE || c == TIF_COMP_LZW || c == TIF_COMP_CCITT || c == TIF_COMP_PACKBITS ? c : 6;
  fd->HasPreview = p.hasPreview;
  fd->ChannelLayout = tail->slot[0].kind == TIF_KIND_CMYK ? -2 : -1;
  fd->DeliversPieces = tail->slot[0].tiled;
  fd->MaskChannel = p.maskChannels;
  tail->slot[0].previewFlag = p.hasPreview;
  GlobalUnlock(h);
  return h;
}
