/* The band procedure every band renderer runs: read the view and its
 * document, clip the band to the zoomed image, find the source window,
 * open the document's composite row reader on it, and per device row pick
 * (reducing) or replicate (magnifying) the pixels, convert them with the
 * renderer's steps and collect the output rows into one bitmap drawn with
 * a single call. A magnified image row is converted once and reused for
 * every device row it covers. */
#include "bandint.h"
#include "cmstable.h"

#include "disp.h"
#include "docrows.h"
#include "docstandins.h"
#include "frame.h"
#include "rowops.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

/* A batch bitmap stays below one segment. */
const long kBatchLimit = 65536;

short KindOf(short type) {
  return (short)(type == DOC_RGB ? BAND_KIND_RGB : type == DOC_CMYK ? BAND_KIND_CMYK : BAND_KIND_BYTE);
}

/* Bytes of one output row. */
long OutRowBytes(const BandJob *job) {
  switch (job->out) {
  case BAND_OUT_DIB8: return ((long)job->width * 8 + 31) / 32 * 4;
  case BAND_OUT_DIB24: return ((long)job->width * 24 + 31) / 32 * 4;
  case BAND_OUT_MONO: return ((long)job->width + 15) / 16 * 2;
  default: return ((long)job->width * job->bitsPixel + 15) / 16 * 2 * job->planes;
  }
}

/* A locked moveable block, freed by Release. */
struct Scratch {
  HGLOBAL handle = 0;
  LPBYTE bytes = nullptr;
  bool Get(DWORD size) {
    handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    bytes = handle ? (LPBYTE)GlobalLock(handle) : nullptr;
    return bytes != nullptr;
  }
  void Release() {
    if (bytes)
      GlobalUnlock(handle);
    if (handle)
      GlobalFree(handle);
    handle = 0;
    bytes = nullptr;
  }
};

/* Where collected rows go and how they reach the device. */
struct Batch {
  BandJob *job;
  long rowBytes;
  short capacity;  /* rows the bitmap holds */
  short count;     /* rows collected */
  short drawnTo;   /* device rows drawn so far */
  Scratch bits;
  HDC memDC = 0;
  HBITMAP bitmap = 0, oldBitmap = 0;
};

bool BatchOpen(Batch *b, BandJob *job) {
  b->job = job;
  b->rowBytes = OutRowBytes(job);
  b->capacity = (short)((long)job->rows * b->rowBytes < kBatchLimit ? job->rows : 1);
  b->count = b->drawnTo = 0;
  if (!b->bits.Get((DWORD)(b->capacity * b->rowBytes)))
    return false;
  if (job->out == BAND_OUT_MONO || job->out == BAND_OUT_PLANES) {
    b->memDC = CreateCompatibleDC(job->dc);
    b->bitmap = job->out == BAND_OUT_MONO ? CreateBitmap(job->width, b->capacity, 1, 1, nullptr)
                                          : CreateCompatibleBitmap(job->dc, job->width, b->capacity);
    if (!b->memDC || !b->bitmap)
      return false;
    b->oldBitmap = (HBITMAP)SelectObject(b->memDC, b->bitmap);
  }
  return true;
}

/* The place of the next output row: DIBs are bottom-up. */
LPBYTE BatchRow(Batch *b) {
  const BandJob *job = b->job;
  bool dib = job->out == BAND_OUT_DIB8 || job->out == BAND_OUT_DIB24;
  long index = dib ? b->capacity - 1 - b->count : b->count;
  return b->bits.bytes + index * b->rowBytes;
}

bool BatchFlush(Batch *b) {
  BandJob *job = b->job;
  const short n = b->count;
  if (n == 0)
    return true;
  const short y = (short)(job->y + b->drawnTo);
  bool ok = true;
  if (job->out == BAND_OUT_DIB8 || job->out == BAND_OUT_DIB24) {
    LPBITMAPINFOHEADER h = (LPBITMAPINFOHEADER)GlobalLock(DibHeader8);
    if (!h)
      return false;
    h->biWidth = job->width;
    h->biHeight = n;
    h->biBitCount = (WORD)(job->out == BAND_OUT_DIB8 ? 8 : 24);
    h->biCompression = BI_RGB;
    h->biClrUsed = job->out == BAND_OUT_DIB8 ? job->clrUsed : 0;
    LPBYTE first = b->bits.bytes + (long)(b->capacity - n) * b->rowBytes;
    ok = SetDIBitsToDevice(job->dc, job->x, y, (DWORD)job->width, (DWORD)n, 0, 0, 0, (UINT)n, first,
                           (LPBITMAPINFO)h, job->out == BAND_OUT_DIB8 ? DIB_PAL_COLORS : DIB_RGB_COLORS) != 0;
    h->biHeight = 1;
    GlobalUnlock(DibHeader8);
  } else {
    COLORREF text = SetTextColor(job->dc, RGB(0, 0, 0)), back = SetBkColor(job->dc, RGB(255, 255, 255));
    SetBitmapBits(b->bitmap, (DWORD)(n * b->rowBytes), b->bits.bytes);
    ok = BitBlt(job->dc, job->x, y, job->width, n, b->memDC, 0, 0, SRCCOPY) != 0;
    SetTextColor(job->dc, text);
    SetBkColor(job->dc, back);
  }
  b->drawnTo = (short)(b->drawnTo + n);
  b->count = 0;
  return ok;
}

void BatchClose(Batch *b) {
  if (b->memDC) {
    if (b->oldBitmap)
      SelectObject(b->memDC, b->oldBitmap);
    DeleteDC(b->memDC);
  }
  if (b->bitmap)
    DeleteObject(b->bitmap);
  b->bits.Release();
}

/* The composite reader of the band, plain or overlaid. */
struct Reader {
  BandJob *job;
  DOCROWREADER main, second;
  bool open = false;
};

bool ReaderOpen(Reader *r, BandJob *job, short firstRow, short left, short width) {
  r->job = job;
  short got = job->overlay ? DocOverlayRowsOpen(job->doc, firstRow, left, width, FALSE, 0, &r->main, &r->second)
                           : DocRowsOpen(job->doc, firstRow, left, width, FALSE,
                                         job->toned ? DOC_ROWS_CALLER_TONE : 0, &r->main);
  r->open = got >= 1;
  if (r->open && job->overlay && r->main.tint)
    job->kind = job->picked = BAND_KIND_RGB;
  return r->open;
}

/* The next row from its first window column, or null (skip: the row is
 * passed over unread). */
const BYTE FAR *ReaderNext(Reader *r, BOOL skip) {
  if (r->job->overlay) {
    LPBYTE row = nullptr;
    return DocOverlayRowsNext(&r->main, skip, &r->second, &row) == 1 ? row : nullptr;
  }
  LPBYTE row = DocRowsNext(&r->main, skip);
  return row ? row + (long)r->main.left * r->job->kind : nullptr;
}

void ReaderClose(Reader *r) {
  if (!r->open)
    return;
  if (r->job->overlay)
    DocOverlayRowsClose(&r->main, &r->second);
  else
    DocRowsClose(&r->main);
  r->open = false;
}

/* count pixels of the row, every step-th, the channel alone when one is
 * shown. */
void Pick(const BandJob *job, LPBYTE dst, const BYTE FAR *src, WORD count, WORD step) {
  if (job->channel >= 0) {
    RowPick8(dst, src + job->channel, count, (WORD)(step * job->kind));
    return;
  }
  switch (job->kind) {
  case BAND_KIND_RGB: RowPick24(dst, src, count, step); break;
  case BAND_KIND_CMYK: RowPick32(dst, src, count, step); break;
  default: RowPick8(dst, src, count, step); break;
  }
}

void Replicate(LPBYTE dst, const BYTE FAR *src, WORD count, WORD factor, short bytes) {
  switch (bytes) {
  case 3: RowReplicate24(dst, src, count, factor); break;
  case 4: RowReplicate32(dst, src, count, factor); break;
  default: RowReplicate8(dst, src, count, factor); break;
  }
}

} // namespace

short BandBegin(BandJob *job, HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                short viewY) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return BAND_FAILED;
  job->doc = v->doc;
  job->factor = v->zoomFactor > 0 ? v->zoomFactor : 1;
  job->reduce = v->zoomMode == ZOOM_REDUCE && job->factor > 1;
  job->viewKind = v->viewKind;
  job->displayPalette = v->displayPalette;
  const short code = v->channel;
  ViewUnlock(view);
  LPDOCRECORD d = DocLock(job->doc);
  if (!d)
    return BAND_FAILED;
  job->type = d->type == DOC_INDEXED16 ? DOC_INDEXED : d->type;
  job->image = d->image;
  job->palette = d->palette;
  job->tinted = d->overlaidDoc > 0 && d->tintMode != 0 && d->type == DOC_GRAY;
  DocUnlock(job->doc);
  if (BufGetSize(job->image, &job->imageWidth, &job->imageHeight, nullptr) != 1)
    return BAND_FAILED;
  job->kind = KindOf(job->type);
  job->channel = -1;
  if (code >= VIEW_CH_RED && code < VIEW_CH_RED + 3 && job->kind == BAND_KIND_RGB)
    job->channel = (short)(code - VIEW_CH_RED);
  else if (code >= VIEW_CH_CYAN && code < VIEW_CH_CYAN + 4 && job->kind == BAND_KIND_CMYK)
    job->channel = (short)(code - VIEW_CH_CYAN);
  job->picked = job->channel >= 0 ? 1 : job->kind;
  job->overlay = FALSE;
  job->prepare = nullptr;
  job->clrUsed = 0;
  job->planes = job->bitsPixel = 1;
  job->shift = 0;
  job->levels = job->thresholds = nullptr;
  job->toned = FALSE;
  job->dc = dc;
  job->view = view;

  /* A band left of or above the image's origin starts at it. */
  long bx = x, by = y, bw = width, bh = rows, vx = viewX, vy = viewY;
  if (vx < 0) {
    bx -= vx, bw += vx, vx = 0;
  }
  if (vy < 0) {
    by -= vy, bh += vy, vy = 0;
  }
  const long f = job->factor;
  const long zw = job->reduce ? job->imageWidth / f : (long)job->imageWidth * f;
  const long zh = job->reduce ? job->imageHeight / f : (long)job->imageHeight * f;
  if (bw > zw - vx)
    bw = zw - vx;
  if (bh > zh - vy)
    bh = zh - vy;
  if (bw <= 0 || bh <= 0)
    return BAND_EMPTY;
  job->x = (short)bx, job->y = (short)by, job->width = (short)bw, job->rows = (short)bh;
  job->viewX = (short)vx, job->viewY = (short)vy;
  return BAND_READY;
}

short BandRun(BandJob *job) {
  const long f = job->factor, w = job->width;
  /* The source window in image pixels, and the partial first pixel. */
  long left, cols, firstRow, r = 0;
  if (job->reduce) {
    left = job->viewX * f;
    cols = w * f;
    firstRow = job->viewY * f;
  } else {
    left = job->viewX / f;
    r = job->viewX % f;
    firstRow = job->viewY / f;
    cols = (r + w + f - 1) / f;
  }
  if (cols > job->imageWidth - left)
    cols = job->imageWidth - left;
  Reader reader;
  if (!ReaderOpen(&reader, job, (short)firstRow, (short)left, (short)cols))
    return 1;

  /* Picked pixels, the working row, and the magnified working row, each
   * only when the band needs it. */
  const long pixels = job->reduce ? w : cols;
  const long maxBytes = 4;
  const bool pick = job->reduce || job->channel >= 0, magnify = !job->reduce && f > 1;
  Scratch picked, work, wide;
  Batch batch{};
  bool ok = (!pick || picked.Get((DWORD)(pixels * maxBytes + 16))) &&
            (!job->prepare || work.Get((DWORD)(pixels * maxBytes + 16))) &&
            (!magnify || wide.Get((DWORD)(cols * f * maxBytes + 16))) && BatchOpen(&batch, job);
  const BYTE FAR *shown = nullptr;
  long imageRow = -1;
  for (long i = 0; ok && i < job->rows; i++) {
    const long vy = job->viewY + i;
    const long want = job->reduce ? vy * f : vy / f;
    if (want != imageRow) {
      const BYTE FAR *row = nullptr;
      while (imageRow < want) {
        imageRow = imageRow < 0 ? firstRow : imageRow + 1;
        row = ReaderNext(&reader, imageRow < want);
      }
      if (!row)
        break;
      const BYTE FAR *src = row;
      if (pick) {
        Pick(job, picked.bytes, row, (WORD)pixels, (WORD)(job->reduce ? f : 1));
        src = picked.bytes;
      }
      if (job->prepare)
        src = job->prepare(job, work.bytes, src, (WORD)pixels);
      if (magnify) {
        Replicate(wide.bytes, src, (WORD)pixels, (WORD)f, job->workBytes);
        src = wide.bytes + r * job->workBytes;
      }
      shown = src;
    }
    /* Rows of one magnified image row share the phase of its first view
     * row, so that the pattern does not depend on where a band begins. */
    const long phaseY = job->reduce ? vy : vy - vy % f;
    LPBYTE out = BatchRow(&batch);
    job->emit(job, out, shown, (WORD)w, job->viewX, (short)phaseY);
    if (++batch.count == batch.capacity)
      ok = BatchFlush(&batch);
  }
  if (ok)
    ok = BatchFlush(&batch);
  BatchClose(&batch);
  wide.Release();
  work.Release();
  picked.Release();
  ReaderClose(&reader);
  return ok ? 1 : 0;
}

const BYTE FAR *BandPrepareRgb(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count) {
  if (job->picked == BAND_KIND_RGB)
    return src;
  if (job->picked == BAND_KIND_CMYK)
    ColorCmykRowToRgb(src, work, count);
  else
    RowReplicate8(work, src, count, 3);
  return work;
}

WORD BandLoadColors(BandJob *job, HPALETTE palette) {
  std::memset(job->colors, 0, sizeof job->colors);
  WORD n = 0;
  if (!palette || !GetObject(palette, sizeof n, &n) || n == 0)
    return 0;
  if (n > 256)
    n = 256;
  return (WORD)GetPaletteEntries(palette, 0, n, (LPPALETTEENTRY)job->colors);
}

void BandClearPlanes(const BandJob *job, LPBYTE out) {
  std::memset(out, 0, (size_t)(BandPlaneRowBytes(job) * job->planes));
}

short BandUsePlanes(BandJob *job) {
  job->planes = (short)GetDeviceCaps(job->dc, PLANES);
  job->bitsPixel = (short)GetDeviceCaps(job->dc, BITSPIXEL);
  job->out = BAND_OUT_PLANES;
  return job->bitsPixel == 1 && (job->planes == 3 || job->planes == 4) ? 1 : 0;
}

BOOL BandActiveIsLayer(void) {
  short doc = ViewGetDocId(ViewActiveWindow());
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return FALSE;
  BOOL layer = d->owner > 0 || d->tintMode != 0;
  DocUnlock(doc);
  return layer;
}

short BandActiveType(void) {
  HWND active = ViewActiveWindow();
  return active ? ViewGetDisplayType(active) : 0;
}

HPALETTE BandSelectPalette(BandJob *job, HPALETTE palette, BOOL foreground) {
  HWND active = ViewActiveWindow();
  BOOL background = !foreground && active && active != job->view && IsWindow(active);
  HPALETTE old = SelectPalette(job->dc, palette, background);
  WndRealizePalette(job->dc);
  return old;
}
