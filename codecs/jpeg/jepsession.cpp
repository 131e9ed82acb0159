/* The codec session: default block, compression and decompression inits,
 * the band calls, abort and deallocation. One session per process. */
#include "jepstate.h"

#include <cstring>
#include <type_traits>

JepSession gJep;

static JpegParams DefaultBlock(void) {
  JpegParams b;
  std::memset(&b, 0, sizeof b);
  b.tileWidth = 65535;
  b.tileHeight = 65535;
  b.container = 1;
  b.hSampling[0] = 2;
  b.hSampling[1] = 1;
  b.hSampling[2] = 1;
  b.vSampling[0] = 1;
  b.vSampling[1] = 1;
  b.vSampling[2] = 1;
  b.componentBits[0] = 8;
  b.componentBits[1] = 8;
  b.componentBits[2] = 8;
  b.quality = 25;
  b.cropRight = 65535;
  b.cropBottom = 65535;
  return b;
}

extern "C" void FAR PASCAL APPJEPSETDEFAULTCOMPRESS(LPJPEGPARAMS params) {
  if (params)
    *params = DefaultBlock();
}

extern "C" void FAR PASCAL APPJEPSETDEFAULTDECOMPRESS(LPJPEGPARAMS params) {
  if (params)
    *params = DefaultBlock();
}

/* ---- tile arrays ---- */

void JepFreeTiles(void) {
  if (gJep.tileMem) {
    JepFarRelease(gJep.tileCounts);
    JepFarRelease(gJep.tileOffsets);
    GlobalUnlock(gJep.tileMem);
    GlobalFree(gJep.tileMem);
  }
  gJep.tileMem = 0;
  gJep.tileCounts = gJep.tileOffsets = nullptr;
}

short JepAllocTiles(long count) {
  JepFreeTiles();
  if (count <= 0 || count > 65535)
    return JEPERR_TILESIZE;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)count * 8);
  DWORD *p = h ? static_cast<DWORD *>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return JEPERR_NOMEMORY;
  }
  gJep.tileMem = h;
  gJep.tileCounts = p;
  gJep.tileOffsets = p + count;
  gJep.tilesTotal = count;
  gJep.blk.tileCount = (WORD)count;
  gJep.blk.tileByteCounts = JepFarRef(gJep.tileCounts);
  gJep.blk.tileOffsets = JepFarRef(gJep.tileOffsets);
  if (!gJep.blk.tileByteCounts || !gJep.blk.tileOffsets) {
    JepFreeTiles();
    return JEPERR_NOMEMORY;
  }
  return JEP_OK;
}

/* ---- shared steps ---- */

static void TakeBlock(const JpegParams *params) {
  gJep.blk = *params;
  gJep.procs.get = JepFarPtr<std::remove_pointer_t<JEPGETPROC>>(params->getProc);
  gJep.procs.put = JepFarPtr<std::remove_pointer_t<JEPPUTPROC>>(params->putProc);
  gJep.procs.readMarker = JepFarPtr<std::remove_pointer_t<JEPREADMARKERPROC>>(params->readMarkerProc);
  gJep.procs.writeMarker = JepFarPtr<std::remove_pointer_t<JEPWRITEMARKERPROC>>(params->writeMarkerProc);
}

/* The unit's keys; sampling slots the model does not have count as 0,
 * as the init clears them. */
static void Keys(WORD pixelKey[8], WORD samplingKey[8]) {
  int n = JepModelComponents(gJep.blk.colourModel);
  for (int i = 0; i < 4; i++) {
    pixelKey[i] = gJep.blk.componentBits[i];
    pixelKey[4 + i] = gJep.blk.componentPadBits[i];
    samplingKey[i] = i < n ? gJep.blk.hSampling[i] : 0;
    samplingKey[4 + i] = i < n ? gJep.blk.vSampling[i] : 0;
  }
}

/* MCU size, bits per pixel and the unit's capability. */
static short CheckFormat(WORD mode) {
  WORD pixelKey[8], samplingKey[8], w, h, bits, answer;
  Keys(pixelKey, samplingKey);
  short rc = APPJEPGETMCUDIMS(gJep.blk.colourModel, samplingKey, &w, &h);
  if (rc)
    return rc;
  rc = XUJEPGETPIXELSIZE(gJep.blk.pixelLayout, pixelKey, &bits);
  if (rc)
    return rc;
  rc = JEPXUCAPABILITY(mode, gJep.blk.pixelLayout, pixelKey, gJep.blk.colourModel, samplingKey, &answer);
  if (rc)
    return rc;
  if (answer == 0)
    return JEPERR_UNSUPPORTED;
  gJep.plan.mcuW = w;
  gJep.plan.mcuH = h;
  gJep.bitsPerPixel = bits;
  gJep.unitLimit = answer;
  return JEP_OK;
}

/* Resolves the block's table references into native pointers. */
void JepResolveTables(void) {
  for (int c = 0; c < 4; c++) {
    gJep.quant[c] = JepFarPtr<const BYTE>(gJep.blk.quantTables[c]);
    gJep.dc[c] = JepFarPtr<const BYTE>(gJep.blk.dcTables[c]);
    gJep.ac[c] = JepFarPtr<const BYTE>(gJep.blk.acTables[c]);
  }
}

/* Fewer than three distinct tables of each Huffman kind; clears the slots
 * past the model's components. */
static short ReduceHuffman(int n) {
  WORD count = (WORD)n, map[4];
  short rc = XUJEPGETUNIQUETABLES(&count, JEPTABLE_DC, gJep.dc, map);
  if (rc)
    return rc;
  if (count > 2)
    return JEPERR_MANYDC;
  count = (WORD)n;
  rc = XUJEPGETUNIQUETABLES(&count, JEPTABLE_AC, gJep.ac, map);
  if (rc)
    return rc;
  if (count > 2)
    return JEPERR_MANYAC;
  for (int c = n; c < 4; c++) {
    gJep.blk.hSampling[c] = gJep.blk.vSampling[c] = 0;
    gJep.blk.quantTables[c] = gJep.blk.dcTables[c] = gJep.blk.acTables[c] = 0;
    gJep.quant[c] = gJep.dc[c] = gJep.ac[c] = nullptr;
  }
  return JEP_OK;
}

static WORD gFramePixelKey[8], gFrameSamplingKey[8];

/* The unit's frame; a decompressed YCCK stream gets the unit's YCCK model
 * while the caller's block goes on calling it CMYK. */
static XuFrame MakeFrame(bool decompress) {
  const JepPlan &p = gJep.plan;
  XuFrame f;
  std::memset(&f, 0, sizeof f);
  Keys(gFramePixelKey, gFrameSamplingKey);
  f.mcusPerChunk = (WORD)(p.chunk / p.mcuW);
  f.chunksPerTile = (WORD)((p.tileW / p.chunk) * (p.tileH / p.mcuH));
  f.restartInterval = gJep.blk.restartInterval;
  f.pixelLayout = gJep.blk.pixelLayout;
  f.pixelKey = gFramePixelKey;
  f.colourModel = decompress && gJep.ycck && gJep.blk.colourModel == 3 ? XU_MODEL_YCCK : gJep.blk.colourModel;
  f.samplingKey = gFrameSamplingKey;
  for (int c = 0; c < 4; c++) {
    f.quant[c] = gJep.quant[c];
    f.dc[c] = gJep.dc[c];
    f.ac[c] = gJep.ac[c];
  }
  f.tilesPositioned = gJep.tileMem != 0 && gJep.blk.container == 2;
  return f;
}

static long TileCount(void) {
  const JpegParams &b = gJep.blk;
  return (long)((b.width + b.tileWidth - 1) / b.tileWidth) * ((b.height + b.tileHeight - 1) / b.tileHeight);
}

/* ---- compression ---- */

static short CompressInit(LPJPEGPARAMS params) {
  JepFreeTiles();
  TakeBlock(params);
  if (!gJep.procs.put)
    return JEPERR_NOPROC;
  short rc = CheckFormat(1);
  if (rc)
    return rc;
  if ((rc = JepPlanBands()) != 0)
    return rc;
  JpegParams &b = gJep.blk;
  int n = JepModelComponents(b.colourModel);
  JepResolveTables();
  for (int c = 0; c < n; c++) {
    if (!gJep.quant[c])
      gJep.quant[c] = JepDefaultTable(b.colourModel, c, JEPTABLE_QUANT);
    if (!gJep.dc[c])
      gJep.dc[c] = JepDefaultTable(b.colourModel, c, JEPTABLE_DC);
    if (!gJep.ac[c])
      gJep.ac[c] = JepDefaultTable(b.colourModel, c, JEPTABLE_AC);
  }
  WORD count = (WORD)n, map[4];
  if ((rc = XUJEPGETUNIQUETABLES(&count, JEPTABLE_QUANT, gJep.quant, map)) != 0)
    return rc;
  for (int c = 0; c < n; c++)
    if (map[c] == c && (rc = APPJEPMAKEQTABLE(gJep.quant[c], b.quality, gJep.quantArea[c])) != 0)
      return rc;
  for (int c = 0; c < n; c++)
    gJep.quant[c] = gJep.quantArea[map[c]];
  for (int c = 0; c < n; c++) {
    b.quantTables[c] = JepFarRef(gJep.quant[c]);
    b.dcTables[c] = JepFarRef(gJep.dc[c]);
    b.acTables[c] = JepFarRef(gJep.ac[c]);
  }
  if ((rc = ReduceHuffman(n)) != 0)
    return rc;
  params->bandWidth = b.bandWidth;
  params->bandHeight = b.bandHeight;
  XuFrame frame = MakeFrame(false);
  if ((rc = JEPXUCOMPRESSIMAGEINIT(&frame)) != 0)
    return rc;
  JepStreamReset();
  if ((rc = JepAllocTiles(TileCount())) != 0)
    return rc;
  if (b.container == 1)
    rc = JfifWriteHeaders();
  else if (b.container == 2)
    rc = TiffWriteHeaders();
  else if (b.container != 0)
    rc = JEPERR_STREAM;
  if (rc)
    return rc;
  if ((rc = JEPXUCOMPRESSTILEINIT()) != 0)
    return rc;
  gJep.stream.tileBytes = 0;
  gJep.tileIndex = 0;
  gJep.tileOffsets[0] = gJep.stream.start + gJep.stream.capacity - gJep.stream.left;
  return JEP_OK;
}

extern "C" short FAR PASCAL APPJEPCOMPRESSBUFFINIT(LPJPEGPARAMS params) {
  if (gJep.state != JEP_IDLE)
    return JEPERR_BUSY;
  if (!params)
    return JEPERR_NOPROC;
  short rc = CompressInit(params);
  if (rc == JEP_OK)
    gJep.state = JEP_COMPRESSING;
  return rc;
}

static long VisibleWidth(const JepRect &s) {
  long w = gJep.blk.width;
  return s.left >= w ? 0 : (s.right < w - 1 ? s.right : w - 1) - s.left + 1;
}

static long VisibleRows(const JepRect &s) {
  long h = gJep.blk.height;
  return s.top >= h ? 0 : (s.bottom < h - 1 ? s.bottom : h - 1) - s.top + 1;
}

static bool Inside(const JepRect &s, const JepRect &b) {
  return s.left >= b.left && s.right <= b.right && s.top >= b.top && s.bottom <= b.bottom;
}

/* Codes the current strip chunk by chunk from the band's rows. */
static short CompressStrip(LPBYTE FAR *rows) {
  const JepPlan &p = gJep.plan;
  long visW = VisibleWidth(p.strip), visH = VisibleRows(p.strip);
  LPBYTE ptrs[16] = {};
  long bytesPerPixel = gJep.bitsPerPixel / 8;
  for (long x = p.strip.left; x <= p.strip.right; x += p.chunk) {
    long n = visW - (x - p.strip.left);
    n = n < 0 ? 0 : n > p.chunk ? p.chunk : n;
    if (n && visH)
      for (long i = 0; i < visH; i++)
        ptrs[i] = rows[p.strip.top - p.band.top + i] + (x - p.band.left) * bytesPerPixel;
    short rc = JEPXUCOMPRESSBUFF((WORD)n, (WORD)(n ? visH : 0), ptrs);
    if (rc)
      return rc;
  }
  return JEP_OK;
}

static short EndCompression(void) {
  gJep.tileCounts[gJep.tileIndex] = gJep.stream.tileBytes;
  short rc = JEP_OK;
  if (gJep.blk.container == 1)
    rc = JfifWriteTrailer();
  else if (gJep.blk.container == 2)
    rc = TiffWriteTrailer();
  if (rc)
    return rc;
  return JepFlushOutput();
}

/* Moves to the next strip, coding strips with nothing visible at once.
 * Returns 0 on, 2 at the image's end, or a status. */
static short NextStrip(void) {
  for (;;) {
    int r = JepStripAdvance();
    if (r == 2)
      return 2;
    if (r == 1) {
      gJep.tileCounts[gJep.tileIndex] = gJep.stream.tileBytes;
      gJep.tileIndex++;
      gJep.tileOffsets[gJep.tileIndex] = gJep.stream.start + gJep.stream.capacity - gJep.stream.left;
      short rc = JEPXUCOMPRESSTILEINIT();
      if (rc)
        return rc;
      gJep.stream.tileBytes = 0;
    }
    if (VisibleWidth(gJep.plan.strip) && VisibleRows(gJep.plan.strip))
      return 0;
    short rc = CompressStrip(nullptr);
    if (rc)
      return rc;
  }
}

static void SetRect(LPWORD rect, const JepRect &r) {
  rect[0] = (WORD)r.left;
  rect[1] = (WORD)r.top;
  rect[2] = (WORD)r.right;
  rect[3] = (WORD)r.bottom;
}

static void ClipToImage(JepRect &r) {
  if (r.right > gJep.blk.width - 1)
    r.right = gJep.blk.width - 1;
  if (r.bottom > gJep.blk.height - 1)
    r.bottom = gJep.blk.height - 1;
}

static const JepRect kEmptyRect = {1, 0, 0, 0};

extern "C" short FAR PASCAL APPJEPCOMPRESSBUFF(LPBYTE FAR *rows, LPWORD rect) {
  if (gJep.state != JEP_COMPRESSING)
    return JEPERR_NOTCOMPRESSING;
  JepPlan &p = gJep.plan;
  short rc;
  for (;;) {
    if ((rc = CompressStrip(rows)) != 0)
      break;
    rc = NextStrip();
    if (rc == 2) {
      rc = EndCompression();
      gJep.state = JEP_IDLE;
      if (rc == JEP_OK && rect)
        SetRect(rect, kEmptyRect);
      return rc;
    }
    if (rc)
      break;
    if (!Inside(p.strip, p.band)) {
      JepNextBand();
      JepRect r = p.band;
      ClipToImage(r);
      if (rect)
        SetRect(rect, r);
      return JEP_OK;
    }
  }
  gJep.state = JEP_IDLE;
  return rc;
}

/* ---- probing and decompression ---- */

/* Points the table slots at the session's areas for parsing. */
static void AreasForParse(void) {
  for (int c = 0; c < 4; c++)
    gJep.blk.quantTables[c] = JepFarRef(gJep.quantArea[c]);
  for (int c = 0; c < 2; c++) {
    gJep.blk.dcTables[c] = JepFarRef(gJep.dcArea[c]);
    gJep.blk.acTables[c] = JepFarRef(gJep.acArea[c]);
  }
}

static short Parse(void) {
  gJep.ycck = false;
  switch (gJep.blk.container) {
  case 1: return JfifParse();
  case 2: return TiffParse();
  default: return JEPERR_STREAM;
  }
}

extern "C" short FAR PASCAL APPJEPGETCOMPINFO(LPJPEGPARAMS params) {
  if (gJep.state != JEP_IDLE)
    return JEPERR_BUSY;
  if (!params || !params->getProc)
    return JEPERR_NOPROC;
  TakeBlock(params);
  JepStreamReset();
  AreasForParse();
  short rc = Parse();
  if (rc == JEP_OK)
    *params = gJep.blk;
  return rc;
}

static short DecompressInit(LPJPEGPARAMS params) {
  JepFreeTiles();
  TakeBlock(params);
  AreasForParse();
  if (!gJep.procs.get)
    return JEPERR_NOPROC;
  JepStreamReset();
  JpegParams &b = gJep.blk;
  short rc = b.container == 0 ? JEP_OK : Parse();
  if (rc)
    return rc;
  if (gJep.tileMem) {
    /* The first tile's bytes are the allowance; the tiles that follow it
     * back to back are read ahead. */
    gJep.stream.tileBytes = gJep.tileCounts[0];
    DWORD ahead = 0;
    for (long i = 1; i < gJep.tilesTotal && gJep.tileOffsets[i] == gJep.tileOffsets[i - 1] + gJep.tileCounts[i - 1]; i++)
      ahead += gJep.tileCounts[i];
    gJep.stream.inPlaceAhead = ahead < JEP_READAHEAD ? ahead : JEP_READAHEAD;
  } else {
    gJep.stream.tileBytes = JEP_UNBOUNDED;
    gJep.stream.inPlaceAhead = JEP_READAHEAD;
  }
  if ((rc = CheckFormat(2)) != 0)
    return rc;
  if ((rc = JepPlanBands()) != 0)
    return rc;
  if (gJep.tileMem && TileCount() != gJep.tilesTotal)
    return JEPERR_STREAM;
  int n = JepModelComponents(b.colourModel);
  JepResolveTables();
  for (int c = 0; c < n; c++) {
    if (!gJep.quant[c])
      return JEPERR_QTABLE;
    if (!gJep.dc[c])
      return JEPERR_DCTABLE;
    if (!gJep.ac[c])
      return JEPERR_ACTABLE;
  }
  if ((rc = ReduceHuffman(n)) != 0)
    return rc;
  XuFrame frame = MakeFrame(true);
  if ((rc = JEPXUDECOMPRESSIMAGEINIT(&frame)) != 0)
    return rc;
  if ((rc = JEPXUDECOMPRESSTILEINIT()) != 0)
    return rc;
  if (b.cropLeft >= b.width || b.cropTop >= b.height || (b.cropLeft * gJep.bitsPerPixel) % 8)
    return JEPERR_CROP;
  if (b.cropRight > b.width - 1)
    b.cropRight = b.width - 1;
  if (b.cropBottom > b.height - 1)
    b.cropBottom = b.height - 1;
  gJep.tileIndex = 0;
  gJep.haveVisible = false;
  *params = b;
  return JEP_OK;
}

extern "C" short FAR PASCAL APPJEPDECOMPRESSBUFFINIT(LPJPEGPARAMS params) {
  if (gJep.state != JEP_IDLE)
    return JEPERR_BUSY;
  if (!params)
    return JEPERR_NOPROC;
  short rc = DecompressInit(params);
  if (rc == JEP_OK)
    gJep.state = JEP_DECOMPRESSING;
  return rc;
}

/* The part of the current band inside the image and the window. */
static JepRect VisibleBand(void) {
  const JpegParams &b = gJep.blk;
  JepRect r = gJep.plan.band;
  ClipToImage(r);
  if (r.left < b.cropLeft)
    r.left = b.cropLeft;
  if (r.top < b.cropTop)
    r.top = b.cropTop;
  if (r.right > b.cropRight)
    r.right = b.cropRight;
  if (r.bottom > b.cropBottom)
    r.bottom = b.cropBottom;
  return r;
}

static short DecompressStrip(LPBYTE FAR *rows, const JepRect &vis) {
  const JepPlan &p = gJep.plan;
  long bytesPerPixel = gJep.bitsPerPixel / 8;
  LPBYTE ptrs[16] = {};
  long top = p.strip.top > vis.top ? p.strip.top : vis.top;
  long bottom = p.strip.bottom < vis.bottom ? p.strip.bottom : vis.bottom;
  for (long x = p.strip.left; x <= p.strip.right; x += p.chunk) {
    long left = x > vis.left ? x : vis.left;
    long right = x + p.chunk - 1 < vis.right ? x + p.chunk - 1 : vis.right;
    WORD rect[4] = {1, 0, 0, 0};
    if (left <= right && top <= bottom) {
      rect[0] = (WORD)(left - x);
      rect[1] = (WORD)(top - p.strip.top);
      rect[2] = (WORD)(right - x);
      rect[3] = (WORD)(bottom - p.strip.top);
      for (long y = top; y <= bottom; y++)
        ptrs[y - top] = rows[y - vis.top] + (left - vis.left) * bytesPerPixel;
    }
    short rc = JEPXUDECOMPRESSBUFF(rect, ptrs);
    if (rc)
      return rc;
  }
  return JEP_OK;
}

/* Positions the stream at the next tile's data. */
static short NextTileInput(void) {
  gJep.tileIndex++;
  if (gJep.tileMem && gJep.blk.container == 2) {
    long i = gJep.tileIndex;
    if (i >= gJep.tilesTotal)
      return JEPERR_STREAM;
    DWORD ahead = 0;
    for (long j = i + 1; j < gJep.tilesTotal && gJep.tileOffsets[j] == gJep.tileOffsets[j - 1] + gJep.tileCounts[j - 1]; j++)
      ahead += gJep.tileCounts[j];
    if (ahead > JEP_READAHEAD)
      ahead = JEP_READAHEAD;
    gJep.stream.readAhead = ahead;
    short rc = JepReadAt(nullptr, 0, gJep.tileOffsets[i]);
    if (rc)
      return rc;
    gJep.stream.inPlaceAhead = ahead;
    gJep.stream.tileBytes = gJep.tileCounts[i];
  }
  return JEPXUDECOMPRESSTILEINIT();
}

extern "C" short FAR PASCAL APPJEPDECOMPRESSBUFF(LPBYTE FAR *rows, LPWORD rect) {
  if (gJep.state != JEP_DECOMPRESSING) {
    if (rect)
      SetRect(rect, kEmptyRect);
    return JEP_OK;
  }
  JepPlan &p = gJep.plan;
  const JpegParams &b = gJep.blk;
  for (;;) {
    JepRect vis = VisibleBand();
    bool visible = vis.left <= vis.right && vis.top <= vis.bottom;
    short rc = JEP_OK;
    int r = 0;
    while (Inside(p.strip, p.band)) {
      if ((rc = DecompressStrip(rows, vis)) != 0)
        break;
      r = JepStripAdvance();
      if (r == 2)
        break;
      if (r == 1 && (rc = NextTileInput()) != 0)
        break;
    }
    if (rc) {
      gJep.state = JEP_IDLE;
      return rc;
    }
    JepRect out = {vis.left - b.cropLeft, vis.top - b.cropTop, vis.right - b.cropLeft, vis.bottom - b.cropTop};
    if (r == 2) {
      gJep.state = JEP_IDLE;
      if (rect)
        SetRect(rect, visible ? out : kEmptyRect);
      return JEP_OK;
    }
    JepNextBand();
    if (visible) {
      if (rect)
        SetRect(rect, out);
      return JEP_OK;
    }
  }
}

/* ---- support query, abort, deallocation ---- */

extern "C" short FAR PASCAL APPJEPQUERYSUPPORT(WORD mode, LPJPEGPARAMS params) {
  if (gJep.state != JEP_IDLE)
    return JEPERR_BUSY;
  JepFreeTiles();
  if (!params)
    return JEPERR_NOPROC;
  TakeBlock(params);
  return CheckFormat(mode);
}

extern "C" short FAR PASCAL APPJEPABORT(void) {
  if (gJep.state == JEP_IDLE)
    return JEPERR_NOSESSION;
  gJep.state = JEP_IDLE;
  return JEP_OK;
}

/* Refused while a session runs: it still needs its tile arrays and the
 * unit's tables. */
extern "C" short FAR PASCAL APPJEPDEALLOCATE(void) {
  if (gJep.state != JEP_IDLE)
    return JEPERR_BUSY;
  JepFreeTiles();
  return JEPXUDEALLOCATION();
}
