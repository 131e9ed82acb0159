/* The save options: the choices remembered while the library is loaded
 * and the preparation of the tail's records from them before a write.
 * The save options dialog (tifoptdlg.cpp) sets them; a write without the
 * dialog keeps the tail it finds or fills a new one from the defaults. */
#include "tif.h"

#include "plugskel.h"

#include <cstring>

namespace {

TIFSAVEOPTIONS gOptions = {0, TIF_COMP_NONE, 8, 0, 1, 0, 0};

/* The strip size in KB for rows of r bytes: the smallest step that holds
 * a row and is not below the chosen size; 0 for a row above 32 KB.
 * strict raises a size equal to a step to the next step. */
WORD StripKBFor(DWORD r, WORD kb, bool strict) {
  const WORD steps[4] = {4, 8, 16, 32};
  for (WORD s : steps) {
    bool fits = strict ? kb < s : kb <= s;
    if (r <= s * 1024u && fits)
      return s;
  }
  if (r > 32768)
    return 0;
  return kb;
}

DWORD RowBytesOf(const IMAGEDESC &d) { return ((DWORD)d.Width * d.Bits + 7) / 8; }

} // namespace

const WORD TifTileSizes[4][2] = {{256, 32}, {128, 32}, {128, 64}, {64, 64}};

TIFSAVEOPTIONS *TifSaveOptions(void) { return &gOptions; }

short TifPrepareSave(HGLOBAL fileData, BOOL fromDialog) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(TIF_MOD_SAVE, 2, 2, PLUG_MSG_BADPARAM);
  bool fresh = fd->TailSize != sizeof(TIFFTAIL) || GlobalSize(fileData) < FILEDATA_SIZE + sizeof(TIFFTAIL);
  short oldCompression = (short)fd->Compression;
  GlobalUnlock(fileData);
  if (fresh && !PlugResizeFileData(fileData, sizeof(TIFFTAIL)))
    return PlugReportError(TIF_MOD_SAVE, 2, 1, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  fd->HasMainImage = 1;
  fd->CanReadRegion = fd->CanWriteRegion = 0;
  TIFFIMAGE &main = tail->slot[0];
  if (fresh || fromDialog) {
    if (fresh) {
      memset(tail, 0, sizeof *tail);
      tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
      if (!fromDialog) {
        bool lzw = oldCompression == -1;
        gOptions = {0, (WORD)(lzw ? TIF_COMP_LZW : TIF_COMP_NONE), (WORD)(lzw ? 16 : 8), (WORD)(lzw ? 1 : 0),
                    (WORD)(lzw ? 0 : 1), 0, 0};
      }
    }
    main.bigEndian = gOptions.bigEndian;
    main.compression = gOptions.compression;
    main.predictor = gOptions.compression == TIF_COMP_LZW && gOptions.differencing && fd->Image.Type != FIO_BW ? 2 : 1;
    main.stripKB = gOptions.stripKB;
    main.tiled = gOptions.tiles;
    main.tileWidth = TifTileSizes[gOptions.tileIndex % 4][0];
    main.tileLength = TifTileSizes[gOptions.tileIndex % 4][1];
    main.previewFlag = gOptions.preview;
  }
  DWORD r = RowBytesOf(fd->Image);
  WORD kb = StripKBFor(r, main.stripKB, false);
  if (!kb) {
    main.compression = TIF_COMP_NONE;
    main.predictor = 1;
    kb = (WORD)((r + 1023) / 1024);
  }
  main.stripKB = kb;
  if (main.compression != TIF_COMP_NONE)
    main.compression = fd->Image.Type == FIO_BW ? TIF_COMP_PACKBITS : TIF_COMP_LZW;
  if (main.compression != TIF_COMP_LZW || fd->Image.Type == FIO_BW || main.predictor != 2)
    main.predictor = 1;
  if (main.tiled && (!main.tileWidth || !main.tileLength || main.tileWidth % 16 || main.tileLength % 16))
    main.tileWidth = TifTileSizes[0][0], main.tileLength = TifTileSizes[0][1];
  if (fd->HasPreview) {
    TIFFIMAGE &p = tail->slot[1];
    if (fresh || p.kind == TIF_KIND_NONE) {
      memset(&p, 0, sizeof p);
      p.compression = TIF_COMP_NONE;
      p.predictor = 1;
      p.stripKB = gOptions.stripKB;
    }
    p.bigEndian = main.bigEndian;
    DWORD pr = RowBytesOf(fd->Preview);
    WORD pkb = StripKBFor(pr, p.stripKB, true);
    p.stripKB = pkb ? pkb : (WORD)((pr + 1023) / 1024);
  }
  main.extraSamples = 0;
  if (fd->MaskChannel > 0) {
    TIFFIMAGE &m = tail->slot[2];
    if (fresh || m.kind == TIF_KIND_NONE)
      m = main;
    m.kind = TIF_KIND_BILEVEL;
    m.predictor = 1;
    m.bigEndian = main.bigEndian;
    /* The mask image goes in strips: its rows are the mask's bytes. */
    m.tiled = 0;
    FioType t = fd->Image.Type;
    main.extraSamples = t == FIO_INDEX256 || t == FIO_GRAY || t == FIO_HICOLOR || t == FIO_TRUECOLOR || t == FIO_CMYK;
    m.compression = main.compression != TIF_COMP_NONE ? TIF_COMP_PACKBITS : TIF_COMP_NONE;
    WORD mkb = StripKBFor(fd->Image.Width, m.stripKB, true);
    m.stripKB = mkb ? mkb : (WORD)((fd->Image.Width + 1023u) / 1024);
  }
  fd->TailSize = sizeof(TIFFTAIL);
  GlobalUnlock(fileData);
  return 1;
}
