/* The filter host: fills the filter record for the active image, runs a
 * filter module through its selectors, hands it rectangles of input
 * pixels and takes back rectangles of output pixels, and commits the
 * result as one undoable step named by the module's menu item.
 *
 * The module is not trusted: every rectangle it asks for is clipped to
 * the image on all four sides (in-block bytes outside the image are 0,
 * out-block bytes outside it are dropped), a plane range outside the
 * image's planes is refused, block sizes are reckoned in 64 bits, and
 * both blocks are the host's own copies, so a module writing its input
 * cannot touch the document outside undo. */
#include "plugin.h"

#include "appstate.h"
#include "edit.h"
#include "msgbox.h"
#include "progress.h"
#include "pshost.h"

#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

PluginFilterRecord PluginFilter;

namespace {

enum : short { ERR_NOMEM = -1, ERR_PLANES = -30100, ERR_MODE = -30101, ERR_NODOC = -52 };

constexpr int32_t kMaxSpace = 0x200000;
constexpr WORD kStampKeepFloating = FLOAT_STAMP | FLOAT_NOREPAINT;
constexpr long kChunkPixels = 8192; /* columns moved per buffer call */
constexpr long kRectBytes = 65535;  /* the most one rectangle call moves */

/* One growable transfer block. */
struct Block {
  HGLOBAL handle = 0;
  uint64_t size = 0;
  BYTE *data = nullptr;
};

/* Rows of one destination strip that a store reached only in part (from
 * the strip's first row), held until the next store completes the strip.
 * A strip written whole is taken over without first copying what it
 * shares with the source; bands that do not meet strip edges would
 * otherwise copy one strip of the source each. */
struct HeldRows {
  long strip = -1; /* -1 none */
  long first = 0, rows = 0;
  std::vector<BYTE> data; /* rows of the image's width, whole pixels */
};

struct FilterRun {
  short doc, source, dest;
  BOOL made;     /* the source is a new floating copy of the selection */
  short width, height, bytes;
  short channel; /* the byte a single-channel view shows, else -1 */
  Block in, out;
  PSRECT16 prevIn;
  int16_t prevLo, prevHi;
  std::vector<BYTE> row;
  std::vector<PSRECT16> written; /* out rectangles stored so far */
  HeldRows held;
};
FilterRun Run;

BOOL Empty(const PSRECT16 &r) { return r.left >= r.right || r.top >= r.bottom; }

/* The block holds at least bytes (64 more); its first bytes are zeroed
 * when the rectangle reaches outside the image. 0 or -1. */
short Hold(Block &b, uint64_t bytes, const PSRECT16 &rect) {
  if (bytes > 0xFFFFFFFFull - 64)
    return ERR_NOMEM;
  if (b.handle && b.size >= bytes) {
    if (rect.top < 0 || rect.left < 0 || rect.bottom > Run.height || rect.right > Run.width)
      std::memset(b.data, 0, (size_t)bytes);
    return 0;
  }
  if (b.handle) {
    GlobalUnlock(b.handle);
    GlobalFree(b.handle);
  }
  b = Block{};
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)(bytes + 64));
  BYTE *p = h ? (BYTE *)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return ERR_NOMEM;
  }
  b.handle = h;
  b.data = p;
  b.size = bytes;
  return 0;
}

void Release(Block &b) {
  if (b.handle) {
    GlobalUnlock(b.handle);
    GlobalFree(b.handle);
  }
  b = Block{};
}

/* The image byte of module plane p. */
short ByteOf(short plane) { return Run.channel >= 0 ? Run.channel : plane; }

/* Whole rows of the destination, h of them from row y. 0 or an error. */
short WriteRows(long y, long h, const BYTE *rows) {
  return BufWriteRect(Run.dest, 0, (short)y, rows, Run.width, (short)h, 1) < 0 ? ERR_NODOC : 0;
}

/* The held rows go into the destination. 0 or an error. */
short WriteHeld(void) {
  HeldRows &held = Run.held;
  if (held.strip < 0)
    return 0;
  held.strip = -1;
  return WriteRows(held.first, held.rows, held.data.data());
}

/* Stores rows y .. y + h - 1 of one strip (whole rows, whole pixels) into
 * the destination: rows that begin a strip without reaching its end are
 * held, and rows that continue the held ones join them. */
short StoreRows(long y, long h, const BYTE *rows, long stripRows) {
  HeldRows &held = Run.held;
  const size_t rowBytes = (size_t)Run.width * (size_t)Run.bytes;
  const long strip = y / stripRows, first = strip * stripRows;
  const long inStrip = std::min<long>(stripRows, Run.height - first);
  if (held.strip == strip && y == held.first + held.rows) {
    std::memcpy(held.data.data() + (size_t)held.rows * rowBytes, rows, (size_t)h * rowBytes);
    held.rows += h;
    return held.rows == inStrip ? WriteHeld() : 0;
  }
  /* Anything else is written after the held rows, as it was asked. */
  if (short r = WriteHeld())
    return r;
  if (y != first || h >= inStrip)
    return WriteRows(y, h, rows);
  held.data.resize((size_t)inStrip * rowBytes);
  std::memcpy(held.data.data(), rows, (size_t)h * rowBytes);
  held.strip = strip;
  held.first = y;
  held.rows = h;
  return 0;
}

/* Moves the image part of rect between buffer and block (toImage: block
 * into the buffer); rows of the block are rowBytes apart, each pixel the
 * planes lo to hi. A mirror (reading only) receives a copy of the whole
 * block, made while its rows are still in the cache. */
short Transfer(short buffer, const PSRECT16 &rect, short lo, short hi, BYTE *block, int64_t rowBytes,
               BOOL toImage, BYTE *mirror = nullptr) {
  const size_t blockBytes = (size_t)rowBytes * (size_t)(rect.bottom - rect.top);
  long x0 = std::max<long>(rect.left, 0), x1 = std::min<long>(rect.right, Run.width);
  long y0 = std::max<long>(rect.top, 0), y1 = std::min<long>(rect.bottom, Run.height);
  if (x0 >= x1 || y0 >= y1)
    return 0; /* both blocks are 0 already */
  short n = (short)(hi - lo + 1);
  BOOL whole = Run.channel < 0 && lo == 0 && n == Run.bytes;
  BOOL inside = whole && x0 == rect.left && x1 == rect.right && rowBytes == (int64_t)(x1 - x0) * n &&
                rowBytes <= kRectBytes;
  BOOL rows = inside && toImage && buffer == Run.dest && x0 == 0 && x1 == Run.width;
  /* What is read from the destination, or written to it in part of its
   * rows, comes after the held rows. */
  if (buffer == Run.dest && !rows)
    if (short r = WriteHeld())
      return r;
  /* Whole pixels of a rectangle inside the image: the block's rows are
   * the buffer's rows side by side, moved in one call a strip, so that
   * whole rows written cover whole strips and the store need not read
   * (or copy from a shared source) what is about to be replaced. */
  if (inside) {
    const long step = kRectBytes / rowBytes, strip = std::max<short>(BufGetInfo(buffer, 8), 1);
    for (long y = y0, h; y < y1; y += h) {
      h = std::min<long>({step, y1 - y, strip - y % strip});
      short w = (short)(x1 - x0);
      BYTE *b = block + (y - rect.top) * rowBytes;
      if (rows) {
        if (short r = StoreRows(y, h, b, strip))
          return r;
        continue;
      }
      short r = toImage ? BufWriteRect(buffer, (short)x0, (short)y, b, w, (short)h, 1)
                        : BufReadRect(buffer, (short)x0, (short)y, w, (short)h, b, nullptr, 1);
      if (r < 0)
        return ERR_NODOC;
      /* rows above or below the image are 0 in both blocks already */
      if (mirror)
        std::memcpy(mirror + (b - block), b, (size_t)h * (size_t)rowBytes);
    }
    return 0;
  }
  Run.row.resize((size_t)kChunkPixels * Run.bytes);
  BYTE *tmp = Run.row.data();
  for (long y = y0; y < y1; y++)
    for (long cx = x0; cx < x1; cx += kChunkPixels) {
      short cw = (short)std::min<long>(kChunkPixels, x1 - cx);
      BYTE *b = block + (y - rect.top) * rowBytes + (int64_t)(cx - rect.left) * n;
      if (!toImage || !whole)
        if (BufReadRect(buffer, (short)cx, (short)y, cw, 1, whole ? b : tmp, nullptr, 1) < 0)
          return ERR_NODOC;
      if (whole && !toImage)
        continue;
      const BYTE *from = whole ? b : tmp;
      if (!whole)
        for (long i = 0; i < cw; i++)
          for (short p = lo; p <= hi; p++) {
            BYTE &img = tmp[i * Run.bytes + ByteOf(p)];
            BYTE &blk = b[i * n + (p - lo)];
            if (toImage)
              img = blk;
            else
              blk = img;
          }
      if (toImage && BufWriteRect(buffer, (short)cx, (short)y, from, cw, 1, 1) < 0)
        return ERR_NODOC;
    }
  if (mirror)
    std::memcpy(mirror, block, blockBytes);
  return 0;
}

BOOL Overlap(const PSRECT16 &a, const PSRECT16 &b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/* Where the destination still equals the source, the out block would be
 * read from the store exactly as the in block was just read: a copy of
 * the fresh in block serves, and the store is read once a step. */
BOOL OutIsFreshIn(BOOL freshIn) {
  const PluginFilterRecord &f = PluginFilter;
  if (!freshIn || std::memcmp(&f.outRect, &f.inRect, sizeof f.inRect) || f.outLoPlane != f.inLoPlane ||
      f.outHiPlane != f.inHiPlane)
    return FALSE;
  for (const PSRECT16 &w : Run.written)
    if (Overlap(w, f.outRect))
      return FALSE;
  return TRUE;
}

/* The plane range of a non-empty rectangle lies in the image's planes. */
BOOL PlanesValid(int16_t lo, int16_t hi) { return lo >= 0 && lo <= hi && hi < PluginFilter.planes; }

void CallModule(PSENTRYPOINT entry, int16_t selector, int32_t *data, int16_t *result) {
  PluginCall(entry, selector, &PluginFilter, data, result);
}

/* The source of the run: the floating image, the whole image, or the
 * selection's rectangle lifted into a new floating image. */
short TakeSource(const DOCRECORD &rec) {
  Run.made = FALSE;
  if (rec.floating > 0 && rec.mask > 0)
    return rec.floating;
  if (rec.mask <= 0)
    return rec.image;
  short copy = BufShareRect(rec.image, 0, rec.selX, rec.selY, rec.selWidth, rec.selHeight);
  if (copy < 0)
    return copy;
  LPDOCRECORD d = DocLock(Run.doc);
  if (!d) {
    BufFree(copy);
    return ERR_NODOC;
  }
  d->floating = copy;
  DocUnlock(Run.doc);
  Run.made = TRUE;
  return copy;
}

/* The module gave up: a floating copy made for it goes again. */
void DropMadeSource(void) {
  if (!Run.made)
    return;
  LPDOCRECORD d = DocLock(Run.doc);
  if (d && d->floating == Run.source)
    d->floating = -1;
  if (d)
    DocUnlock(Run.doc);
  BufFree(Run.source);
  Run.made = FALSE;
}

/* The colours as 16-bit components and in the image's own form. */
void FillColours(short type, HPALETTE palette) {
  for (int fg = 0; fg < 2; fg++) {
    DWORD rgb = 0;
    ColorAccessFgBg(fg ? COLOR_GET_FG : COLOR_GET_BG, &rgb);
    uint16_t c[3] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    BYTE place[4] = {0, 0, 0, 0};
    if (type == DOC_GRAY) {
      uint16_t y = (uint16_t)((299u * c[0] + 587u * c[1] + 114u * c[2]) / 1000u);
      c[0] = c[1] = c[2] = y;
      place[0] = (BYTE)y;
    } else {
      ColorGetForImageType((BOOL)fg, type, palette, place);
    }
    std::memcpy(fg ? PluginFilter.foreground : PluginFilter.background, c, sizeof c);
    std::memcpy(fg ? PluginFilter.foreColor : PluginFilter.backColor, place, sizeof place);
  }
}

} // namespace

short PluginFilterSetup(void) {
  HWND view = ViewActiveWindow();
  Run.doc = view ? ViewGetDocId(view) : -1;
  LPDOCRECORD d = DocLock(Run.doc);
  if (!d)
    return ERR_NODOC;
  DOCRECORD rec = *d;
  DocUnlock(Run.doc);
  DocUndoSetState(UNDO_OP_BEGIN);
  short mode = PluginModeFromDocType(rec.type == DOC_INDEXED16 ? DOC_INDEXED : rec.type);
  if (mode == PS_MODE_BITMAP || mode == PS_MODE_INDEXED || mode < 0)
    return ERR_MODE;
  if (rec.floating > 0 && !rec.floatingLifted && FloatCommitAndRepaint(view, kStampKeepFloating) < 1)
    return ERR_NODOC;
  d = DocLock(Run.doc);
  if (!d)
    return ERR_NODOC;
  rec = *d;
  DocUnlock(Run.doc);
  Run.source = TakeSource(rec);
  if (Run.source < 0)
    return Run.source;
  Run.width = BufGetInfo(Run.source, 1);
  Run.height = BufGetInfo(Run.source, 2);
  Run.bytes = (short)(BufGetInfo(Run.source, 0) * BufGetInfo(Run.source, 3) / 8);
  short channel = ViewGetChannel(view);
  Run.channel = channel >= 0 && channel < Run.bytes && Run.bytes > 1 ? channel : -1;
  short type = Run.channel >= 0 ? (short)DOC_GRAY : rec.type;
  PluginFilter.imageSize.v = Run.height;
  PluginFilter.imageSize.h = Run.width;
  PluginFilter.planes = Run.channel >= 0 ? 1 : Run.bytes;
  PluginFilter.filterRect = PSRECT16{0, 0, Run.height, Run.width};
  PluginFilter.imageMode = Run.channel >= 0 ? (int16_t)PS_MODE_GRAY : mode;
  PluginFilter.imageHRes = (int32_t)(rec.xRes * 65536.0);
  PluginFilter.imageVRes = (int32_t)(rec.yRes * 65536.0);
  FillColours(type, rec.palette);
  Run.dest = BufCopy(0, Run.source, 0);
  if (Run.dest < 0) {
    DropMadeSource();
    return ERR_NOMEM;
  }
  return 0;
}

short PluginFilterFillIn(void) {
  const PluginFilterRecord &f = PluginFilter;
  return Transfer(Run.source, f.inRect, f.inLoPlane, f.inHiPlane, Run.in.data, f.inRowBytes, FALSE);
}

short PluginFilterFillOut(void) {
  const PluginFilterRecord &f = PluginFilter;
  return Transfer(Run.dest, f.outRect, f.outLoPlane, f.outHiPlane, Run.out.data, f.outRowBytes, FALSE);
}

short PluginFilterStoreOut(void) {
  const PluginFilterRecord &f = PluginFilter;
  return Transfer(Run.dest, f.outRect, f.outLoPlane, f.outHiPlane, Run.out.data, f.outRowBytes, TRUE);
}

short PluginFilterStep(PSENTRYPOINT entry, int32_t *data, int16_t *result) {
  PluginFilterRecord &f = PluginFilter;
  BOOL inEmpty = Empty(f.inRect), outEmpty = Empty(f.outRect), freshIn = FALSE, prefilled = FALSE;
  if ((!inEmpty && !PlanesValid(f.inLoPlane, f.inHiPlane)) || (!outEmpty && !PlanesValid(f.outLoPlane, f.outHiPlane)))
    return ERR_PLANES;
  if (std::memcmp(&f.inRect, &Run.prevIn, sizeof f.inRect) || f.inLoPlane != Run.prevLo || f.inHiPlane != Run.prevHi) {
    Run.prevIn = f.inRect;
    Run.prevLo = f.inLoPlane;
    Run.prevHi = f.inHiPlane;
    f.inData = nullptr;
    f.inRowBytes = 0;
    if (!inEmpty) {
      int64_t rowBytes = ((int64_t)f.inRect.right - f.inRect.left) * (f.inHiPlane - f.inLoPlane + 1);
      if (rowBytes > 0x7FFFFFFF)
        return ERR_NOMEM;
      if (short r = Hold(Run.in, (uint64_t)rowBytes * (uint64_t)(f.inRect.bottom - f.inRect.top), f.inRect))
        return r;
      f.inRowBytes = (int32_t)rowBytes;
      f.inData = Run.in.data;
      /* The out block of the same rectangle, where the destination still
       * equals the source, is filled in the same pass. */
      uint64_t bytes = (uint64_t)rowBytes * (uint64_t)(f.inRect.bottom - f.inRect.top);
      prefilled = !outEmpty && OutIsFreshIn(TRUE) && Hold(Run.out, bytes, f.outRect) == 0;
      if (short r = Transfer(Run.source, f.inRect, f.inLoPlane, f.inHiPlane, Run.in.data, rowBytes, FALSE,
                             prefilled ? Run.out.data : nullptr))
        return r;
      freshIn = TRUE;
    }
  }
  f.outData = nullptr;
  f.outRowBytes = 0;
  if (!outEmpty) {
    int64_t rowBytes = ((int64_t)f.outRect.right - f.outRect.left) * (f.outHiPlane - f.outLoPlane + 1);
    if (rowBytes > 0x7FFFFFFF)
      return ERR_NOMEM;
    f.outRowBytes = (int32_t)rowBytes;
    if (!prefilled) {
      uint64_t bytes = (uint64_t)rowBytes * (uint64_t)(f.outRect.bottom - f.outRect.top);
      if (short r = Hold(Run.out, bytes, f.outRect))
        return r;
      if (OutIsFreshIn(freshIn))
        std::memcpy(Run.out.data, Run.in.data, (size_t)bytes);
      else if (short r = PluginFilterFillOut())
        return r;
    }
    f.outData = Run.out.data;
  }
  /* What the module answers for is the rectangle it asked for now. */
  PSRECT16 outRect = f.outRect;
  int16_t lo = f.outLoPlane, hi = f.outHiPlane;
  int32_t outRowBytes = f.outRowBytes;
  CallModule(entry, PS_SELECTOR_CONTINUE, data, result);
  if (*result || outEmpty)
    return 0;
  Run.written.push_back(outRect);
  return Transfer(Run.dest, outRect, lo, hi, Run.out.data, outRowBytes, TRUE);
}

short PluginRunFilter(PSENTRYPOINT entry) {
  PluginFilterRecord &f = PluginFilter;
  std::memset(&f, 0, sizeof f);
  Run.doc = Run.source = Run.dest = -1;
  Run.made = FALSE;
  Run.prevIn = PSRECT16{0, 0, 0, 0};
  Run.prevLo = Run.prevHi = 0;
  Run.written.clear();
  Run.held = HeldRows{};
  int32_t data = 0;
  HGLOBAL saved = (HGLOBAL)LOWORD(PluginCurrent.saved);
  BOOL savedLive = saved && GlobalSize(saved) && GlobalLock(saved);
  if (savedLive)
    f.parameters = (int32_t)PluginCurrent.saved;
  PluginPlatformWord = AppFrameWindow;
  f.platformData = &PluginPlatformWord;
  f.abortProc = TESTABORT;
  f.progressProc = UPDATEPROGRESS;
  f.processEvent = PROCESSEVENT;
  f.displayPixels = DISPLAYPIXELS;
  std::memcpy(f.hostSig, "KVLX", 4);
  f.hostProc = PluginHostProc;

  int16_t result = 0;
  short host = 0;
  BOOL started = FALSE, finish = FALSE;
  HCURSOR cursor = 0;
  CallModule(entry, PS_SELECTOR_PARAMETERS, &data, &result);
  if (!result)
    host = PluginFilterSetup();
  if (!result && !host) {
    DWORD free = GetFreeSpace(0);
    f.maxSpace = free > (DWORD)kMaxSpace ? kMaxSpace : (int32_t)free;
    CallModule(entry, PS_SELECTOR_PREPARE, &data, &result);
  }
  if (!result && !host) {
    finish = TRUE;
    CallModule(entry, PS_SELECTOR_START, &data, &result);
  }
  if (!result && !host) {
    cursor = PluginBeginProgress();
    started = TRUE;
    while (!PluginAbortFlag && !(Empty(f.inRect) && Empty(f.outRect))) {
      host = PluginFilterStep(entry, &data, &result);
      if (host || result)
        break;
    }
    if (!host && !result && !PluginAbortFlag)
      host = WriteHeld();
  }
  if (finish) {
    int16_t remembered = result, finished = 0;
    CallModule(entry, PS_SELECTOR_FINISH, &data, &finished);
    result = remembered ? remembered : finished;
  }
  Release(Run.in);
  Release(Run.out);
  Run.written = {};
  Run.held = HeldRows{};
  if (started)
    ProgressEnd(TRUE);
  if (data && GlobalSize((HGLOBAL)LOWORD(data)))
    GlobalFree((HGLOBAL)LOWORD(data));
  if (savedLive)
    GlobalUnlock(saved);
  PluginCurrent.saved = (DWORD)f.parameters;
  if (PluginAbortFlag || result || host) {
    if (Run.dest > 0)
      BufFree(Run.dest);
    DropMadeSource();
    if (result > 0)
      result = 0;
  } else {
    EditReplaceImage(Run.dest, PluginCurrent.id);
  }
  if (cursor)
    SetCursor(cursor);
  return result ? result : host;
}
