/* The export host: describes the active image in the export record and
 * hands an export module (a File > Export item) the pixels of every
 * rectangle it asks for, until it asks for none. The image is never
 * changed; only its modified mark follows the module's dirty flag.
 *
 * The module is not trusted: a rectangle is clipped to the image (block
 * bytes outside it are 0), planes outside the image's are refused, block
 * sizes are reckoned in 64 bits, and a path too long for the record's
 * file name field gives an empty name. */
#include "plugin.h"

#include "appstate.h"
#include "memguard.h"
#include "msgbox.h"
#include "progress.h"
#include "pshost.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

PluginExportRecord PluginExport;

namespace {

enum : short { ERR_NOMEM = -1, ERR_NODOC = -52, ERR_EXPORT = -30200 };
enum : int16_t { SEL_START = 1, SEL_CONTINUE = 2, SEL_FINISH = 3, SEL_PREPARE = 4 };
constexpr int32_t kReserve = 1000000;
constexpr uint64_t kBlockLimit = 0x7FFFFFF0ull;

void CallModule(PSENTRYPOINT entry, int16_t selector, int32_t *data, int16_t *result) {
  PluginCall(entry, selector, &PluginExport, data, result);
}

BOOL Empty(const PSRECT16 &r) { return r.left == r.right || r.top == r.bottom; }

/* The record's description of the document's image. */
short Describe(short doc, const DOCRECORD &rec, HWND view) {
  PluginExportRecord &e = PluginExport;
  short width = 0, height = 0, bytes = 0;
  BufGetSize(rec.image, &width, &height, &bytes); /* 0 bytes a pixel: one bit */
  short mode = PluginModeFromDocType(rec.type == DOC_INDEXED16 ? DOC_INDEXED : rec.type);
  if (mode < 0)
    return ERR_NODOC;
  e.imageMode = mode;
  e.imageSize.v = height;
  e.imageSize.h = width;
  e.depth = bytes == 0 ? 1 : 8;
  e.planes = bytes == 0 ? 1 : bytes;
  e.imageHRes = (int32_t)(rec.xRes * 65536.0f);
  e.imageVRes = (int32_t)(rec.yRes * 65536.0f);
  e.selectBBox = rec.mask > 0 ? PSRECT16{rec.selY, rec.selX, (int16_t)(rec.selY + rec.selHeight),
                                         (int16_t)(rec.selX + rec.selWidth)}
                              : PSRECT16{0, 0, 0, 0};
  short channel = view ? ViewGetChannel(view) : -1;
  e.thePlane = channel >= 0 ? channel : -2;
  if ((rec.type == DOC_INDEXED || rec.type == DOC_INDEXED16) && PluginExportPalette(rec.palette) < 0)
    return ERR_NOMEM;
  char path[260] = "";
  DocGetPath(path, doc);
  int length = lstrlen(path);
  if (length > (int)sizeof e.filename - 2)
    length = 0;
  e.filename[0] = (uint8_t)length;
  std::memcpy(e.filename + 1, path, (size_t)length);
  e.filename[length + 1] = 0;
  WORD tag = 0;
  BufTag(rec.image, 2, &tag);
  e.dirty = tag ? 1 : 0;
  return 0;
}

/* The image part of the request into the block: rows from the clipped
 * top, columns from the clipped left; data rows are rowBytes apart. */
short Fill(const DOCRECORD &rec, BYTE *block, int64_t rowBytes) {
  const PluginExportRecord &e = PluginExport;
  const PSRECT16 &r = e.theRect;
  const long width = e.imageSize.h, height = e.imageSize.v;
  const long x0 = std::max<long>(r.left, 0), x1 = std::min<long>(r.right, width);
  const long y0 = std::max<long>(r.top, 0), y1 = std::min<long>(r.bottom, height);
  const short n = (short)(e.hiPlane - e.loPlane + 1);
  const BOOL bits = e.depth == 1;
  const BOOL whole = !bits && e.loPlane == 0 && n == e.planes;
  const BOOL one = !bits && n == 1 && e.planes > 1;
  ROWCURSOR c{};
  if (BufOpenRows(rec.image, (short)y0, BUF_READ, one ? e.loPlane : (short)-1, &c) != 1)
    return ERR_NODOC;
  for (long y = y0; y < y1; y++) {
    const BYTE *row = BufNextRow(&c);
    if (!row) {
      BufCloseRows(&c);
      return ERR_NODOC;
    }
    BYTE *to = block + (y - r.top) * rowBytes;
    for (long x = x0; x < x1; x++) {
      long i = x - r.left;
      if (bits) {
        /* Bits keep their positions: bit 7 of a byte is its first pixel. */
        if (row[x >> 3] & (0x80 >> (x & 7)))
          to[i >> 3] |= (BYTE)(0x80 >> (i & 7));
      } else if (one) {
        to[i] = row[x];
      } else if (whole) {
        std::memcpy(to + i * n, row + x * n, (size_t)n);
      } else {
        for (short p = 0; p < n; p++)
          to[i * n + p] = row[x * e.planes + e.loPlane + p];
      }
    }
  }
  BufCloseRows(&c);
  return 0;
}

} // namespace

short PluginExportPalette(HPALETTE palette) {
  PluginExportRecord &e = PluginExport;
  WORD count = 0;
  if (!palette || !GetObject(palette, sizeof count, &count) || count == 0)
    return 0;
  std::vector<PALETTEENTRY> entries(count > 256 ? 256 : count);
  if (!GetPaletteEntries(palette, 0, (UINT)entries.size(), entries.data()))
    return ERR_NOMEM;
  for (size_t i = 0; i < entries.size(); i++) {
    e.redLUT[i] = entries[i].peRed;
    e.greenLUT[i] = entries[i].peGreen;
    e.blueLUT[i] = entries[i].peBlue;
  }
  return 0;
}

short PluginExportStep(PSENTRYPOINT entry, const DOCRECORD *record, int32_t *data, int16_t *result) {
  PluginExportRecord &e = PluginExport;
  const PSRECT16 &r = e.theRect;
  if (r.top >= e.imageSize.v || r.left >= e.imageSize.h || r.bottom < 0 || r.top >= r.bottom || r.right < 0 ||
      r.left >= r.right || e.hiPlane < e.loPlane || e.loPlane < 0 || e.hiPlane >= e.planes)
    return ERR_EXPORT;
  int64_t rowBytes = ((int64_t)r.right - r.left) * (e.hiPlane - e.loPlane + 1);
  if (e.depth == 1)
    rowBytes = (rowBytes + 7) / 8;
  const uint64_t bytes = (uint64_t)(r.bottom - r.top) * (uint64_t)rowBytes + 32;
  if (bytes > kBlockLimit)
    return ERR_NOMEM;
  HGLOBAL block = AppGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)bytes);
  BYTE *p = block ? (BYTE *)GlobalLock(block) : nullptr;
  if (!p) {
    if (block)
      GlobalFree(block);
    return ERR_NOMEM;
  }
  short host = Fill(*record, p, rowBytes);
  if (!host) {
    e.data = p;
    e.rowBytes = (int32_t)rowBytes;
    CallModule(entry, SEL_CONTINUE, data, result);
  }
  e.data = nullptr;
  GlobalUnlock(block);
  GlobalFree(block);
  return host;
}

short PluginRunExport(PSENTRYPOINT entry) {
  PluginExportRecord &e = PluginExport;
  int32_t data = 0;
  const BOOL savedLive = PluginTakeSaved(&data);
  PluginPlatformWord = AppFrameWindow;
  e.serialNumber = 0;
  e.abortProc = TESTABORT;
  e.progressProc = UPDATEPROGRESS;
  e.maxData = (int32_t)GetFreeSpace(0) - kReserve;
  std::memcpy(e.hostSig, "KVLX", 4);
  e.hostProc = PluginHostProc;
  e.duotoneInfo = nullptr;
  std::memset(e.monitor, 0, sizeof e.monitor);
  e.platformData = &PluginPlatformWord;
  e.bufferProcs = e.resourceProcs = e.handleProcs = nullptr;
  e.processEvent = PROCESSEVENT;
  e.displayPixels = DISPLAYPIXELS;
  e.data = nullptr;

  int16_t result = 0;
  short host = 0;
  CallModule(entry, SEL_PREPARE, &data, &result);
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : -1;
  DOCRECORD rec{};
  if (!result && (!DocCopyRecord(doc, &rec) || rec.image <= 0))
    host = ERR_NODOC;
  if (!result && !host)
    host = Describe(doc, rec, view);
  BOOL finish = FALSE;
  if (!result && !host) {
    CallModule(entry, SEL_START, &data, &result);
    finish = !result;
  }
  if (finish) {
    HCURSOR cursor = PluginBeginProgress();
    while (!Empty(e.theRect) && !PluginAbortFlag) {
      host = PluginExportStep(entry, &rec, &data, &result);
      if (host || result)
        break;
    }
    int16_t remembered = result, finished = 0;
    CallModule(entry, SEL_FINISH, &data, &finished);
    result = remembered ? remembered : finished;
    ProgressEnd(TRUE);
    SetCursor(cursor);
    if (PluginAbortFlag && !result && !host)
      host = -10;
    if (!result && host >= 0) {
      WORD tag = e.dirty ? 1 : 0;
      BufTag(rec.image, 1, &tag);
    }
  }
  PluginKeepSaved(savedLive, data);
  return result ? result : host;
}
