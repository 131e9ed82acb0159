/* The output of one band: rows converted into one bottom-up DIB or one
 * top-down bitmap and drawn with a single call when the block stays below
 * 64 KB and can be had, else each row drawn by itself. Either way the
 * picture is the same; the batch is the saving. */
#include "renderint.h"

#include "disp.h"
#include "rowops.h"

namespace {

const long kBatchLimit = 65536L;

/* Bytes of one output row of this kind. */
long RowBytesOf(short kind, short width, short planes, WORD FAR *planeBytes) {
  *planeBytes = (WORD)((width + 15) / 16 * 2);
  switch (kind) {
  case RENDER_OUT_DIB8: return ((long)width + 3) & ~3L;
  case RENDER_OUT_DIB24: return ((long)width * 3 + 3) & ~3L;
  case RENDER_OUT_MONO: return *planeBytes;
  default: return (long)*planeBytes * planes;
  }
}

/* The bitmap that rows are drawn through: the whole block or one row. */
bool MakeBitmap(RENDEROUT FAR *o, short rows) {
  o->bitmap = o->kind == RENDER_OUT_MONO ? CreateBitmap(o->width, rows, 1, 1, nullptr)
                                         : CreateBitmap(o->width, rows, (UINT)o->planes, 1, nullptr);
  if (!o->bitmap)
    return false;
  o->oldBitmap = (HBITMAP)SelectObject(o->mem, o->bitmap);
  return true;
}

void DrawDib(RENDEROUT FAR *o, short y, short rows, LPBYTE bits) {
  o->header->biHeight = rows;
  SetDIBitsToDevice(o->dc, o->x, y, (UINT)o->width, (UINT)rows, 0, 0, 0, (UINT)rows, bits,
                    (const BITMAPINFO *)o->header, o->kind == RENDER_OUT_DIB8 ? DIB_PAL_COLORS : DIB_RGB_COLORS);
  o->header->biHeight = 1;
}

void DrawBitmap(RENDEROUT FAR *o, short y, short rows, LPBYTE bits) {
  SetBitmapBits(o->bitmap, (DWORD)o->rowBytes * (DWORD)rows, bits);
  BitBlt(o->dc, o->x, y, o->width, rows, o->mem, 0, 0, SRCCOPY);
}

} // namespace

LPBYTE RenderScratchAlloc(HGLOBAL FAR *handle, long bytes) {
  *handle = bytes > 0 && bytes <= 0xFFFFL ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)bytes) : 0;
  LPBYTE p = *handle ? (LPBYTE)GlobalLock(*handle) : nullptr;
  if (!p && *handle) {
    GlobalFree(*handle);
    *handle = 0;
  }
  return p;
}

void RenderScratchFree(HGLOBAL FAR *handle) {
  if (!*handle)
    return;
  GlobalUnlock(*handle);
  GlobalFree(*handle);
  *handle = 0;
}

short RenderPixelSize(short type) { return type == 1 ? 3 : type == 11 ? 4 : 1; }

short RenderOutBegin(RENDEROUT FAR *o, LPCRENDERBLOCK b, short kind, BOOL batch) {
  *o = RENDEROUT{};
  o->dc = b->dc;
  o->x = b->x, o->y = b->y, o->width = b->width, o->rows = b->rows;
  o->kind = kind;
  if (kind == RENDER_OUT_PLANES) {
    o->planes = (short)GetDeviceCaps(b->dc, PLANES);
    if (o->planes < 3 || o->planes > 4 || GetDeviceCaps(b->dc, BITSPIXEL) != 1)
      return 0;
  }
  long row = RowBytesOf(kind, o->width, o->planes, &o->planeBytes);
  if (row > 0xFFFFL)
    return 0;
  o->rowBytes = (WORD)row;
  o->batch = batch && row * o->rows < kBatchLimit;
  if (o->batch && !(o->bits = RenderScratchAlloc(&o->block, row * o->rows)))
    o->batch = FALSE;
  if (!o->batch && !(o->bits = RenderScratchAlloc(&o->block, row)))
    return 0;
  bool made = true;
  if (kind == RENDER_OUT_DIB8 || kind == RENDER_OUT_DIB24) {
    o->header = DibHeader8 ? (LPBITMAPINFOHEADER)GlobalLock(DibHeader8) : nullptr;
    if ((made = o->header != nullptr)) {
      o->header->biWidth = o->width;
      o->header->biHeight = 1;
      o->header->biBitCount = kind == RENDER_OUT_DIB8 ? 8 : 24;
      o->header->biCompression = BI_RGB;
      o->header->biClrUsed = 0;
    }
  } else {
    made = (o->mem = CreateCompatibleDC(b->dc)) != 0;
    /* A batch bitmap that cannot be had falls back to one row. */
    if (made && !(o->batch && MakeBitmap(o, o->rows))) {
      o->batch = FALSE;
      RenderScratchFree(&o->block);
      made = (o->bits = RenderScratchAlloc(&o->block, row)) != nullptr && MakeBitmap(o, 1);
    }
    if (made && kind == RENDER_OUT_MONO) {
      o->oldBk = SetBkColor(o->dc, RGB(255, 255, 255));
      o->oldText = SetTextColor(o->dc, RGB(0, 0, 0));
      o->colours = TRUE;
    }
  }
  if (!made) {
    RenderOutEnd(o);
    return 0;
  }
  return 1;
}

LPBYTE RenderOutRow(RENDEROUT FAR *o) {
  LPBYTE row;
  if (!o->batch)
    row = o->bits;
  else if (o->kind == RENDER_OUT_DIB8 || o->kind == RENDER_OUT_DIB24)
    row = o->bits + (long)(o->rows - 1 - o->done) * o->rowBytes; /* bottom-up */
  else
    row = o->bits + (long)o->done * o->rowBytes;
  if (o->kind == RENDER_OUT_MONO || o->kind == RENDER_OUT_PLANES || !o->batch)
    MemFillFar(row, 0, o->rowBytes);
  return row;
}

void RenderOutPut(RENDEROUT FAR *o) {
  if (!o->batch) {
    if (o->header)
      DrawDib(o, (short)(o->y + o->done), 1, o->bits);
    else
      DrawBitmap(o, (short)(o->y + o->done), 1, o->bits);
  }
  o->done++;
}

short RenderOutEnd(RENDEROUT FAR *o) {
  if (o->batch && o->done > 0) {
    if (o->header)
      /* Rows not put (a renderer that stopped early) are the lowest of
       * the block: draw only the top o->done rows. */
      DrawDib(o, o->y, o->done, o->bits + (long)(o->rows - o->done) * o->rowBytes);
    else
      DrawBitmap(o, o->y, o->done, o->bits);
  }
  if (o->header) {
    o->header->biHeight = 1;
    GlobalUnlock(DibHeader8);
  }
  if (o->mem) {
    if (o->colours) {
      SetBkColor(o->dc, o->oldBk);
      SetTextColor(o->dc, o->oldText);
    }
    if (o->bitmap) {
      SelectObject(o->mem, o->oldBitmap);
      DeleteObject(o->bitmap);
    }
    DeleteDC(o->mem);
  }
  RenderScratchFree(&o->block);
  *o = RENDEROUT{};
  return 1;
}
