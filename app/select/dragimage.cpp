/* The feedback of a selection drag. With its pixels the selection is shown
 * as itself: its rows are zoomed once at the press into bands of fewer
 * than 64 KB, and each move draws the bands at the new place through
 * RenderBands, a mask's band over the image rows read again from under
 * it. Without its pixels a shaped selection shows its outline, drawn once
 * into a 1-bit bitmap of a memory DC and laid on the canvas with
 * SRCINVERT; a rectangle, and any selection whose outline would need more
 * than four screens of pixels, shows the dashed frame. Each kind of
 * feedback drawn twice at one place is gone. */
#include "selmove.h"

#include "marquee.h"
#include "select.h"
#include "seltools.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "render.h"
#include "rowops.h"
#include "view.h"

#include <cstring>
#include <vector>

// Builds, draws and frees the picture shown during one selection drag, whose state lives in the
// single DragImage. DragImagePrepare frees the former drag, then tries DragImageBuild, which fills
// zoomed bands through DragImageFillRows, and falls back to the outline bitmap; when neither is
// made, blocks and bitmap stay empty and DragImageDraw paints nothing. DragImageDraw takes the
// outline if there is a bitmap, else the bands. DragImageFree must end the drag, as it also gives
// the document back a floating selection hidden by the preparation.
DRAGIMAGE DragImage;

namespace {

const WORD kRectBand = 65532, kMaskBand = 32764;

long Area(const RECT &r) { return (long)(r.right - r.left) * (r.bottom - r.top); }

/* The canvas rectangle (right and bottom exclusive) of an inclusive
 * image rectangle. */
RECT CanvasOf(HWND view, const RECT &image) {
  // The added 1 makes the corner exclusive before zooming: columns 10 to 12 go in as 10 and 13, so
  // a magnified last pixel keeps its full width.
  POINT c[2] = {{image.left, image.top}, {image.right + 1, image.bottom + 1}};
  SelImageToClient(view, c, 2);
  return RECT{c[0].x, c[0].y, c[1].x, c[1].y};
}

LPBYTE Lock(HGLOBAL h) { return h ? (LPBYTE)GlobalLock(h) : nullptr; }
void Unlock(HGLOBAL h) {
  if (h)
    GlobalUnlock(h);
}

/* The selection's mask value at an image point of the selection. */
BYTE MaskAt(ROWCURSOR *c, short mask, short x, short y) {
  // No mask means all selected, and the cursor, which may then be null, is not touched.
  if (mask <= 0)
    return 255;
  if (x < 0 || y < 0 || x >= DragImage.selWidth || y >= DragImage.selHeight)
    return 0;
  LPBYTE row = BufSeekRow(c, y);
  return row ? row[x] : (BYTE)0;
}

/* The outline into the 1-bit bitmap: a canvas pixel is set when its image
 * pixel is selected and a neighbour's is not. */
void DrawOutline(HWND view, short mask) {
  const short w = DragImage.bitmapWidth, h = DragImage.bitmapHeight;
  // Rows of a 1-bit bitmap are padded to 16 bits: a width of 17 takes 4 bytes.
  const WORD stride = (WORD)(((w + 15) / 16) * 2);
  HGLOBAL bits = GlobalAlloc(GHND, (DWORD)stride * h);
  LPBYTE p = Lock(bits);
  ROWCURSOR c;
  const BOOL open = mask > 0 && BufOpenRows(mask, 0, BUF_READ, -1, &c) >= 0;
  if (!p || (mask > 0 && !open)) {
    Unlock(bits);
    if (bits)
      GlobalFree(bits);
    return;
  }
  LPVIEWRECORD v = ViewLock(view);
  const short mode = v ? v->zoomMode : (short)ZOOM_ACTUAL, f = v && v->zoomFactor > 0 ? v->zoomFactor : (short)1;
  if (v)
    ViewUnlock(view);
  // Canvas offset from the selection's corner to image offset, for rows as well as columns: 7
  // becomes 2 when magnified by 3, and 28 when reduced by 4.
  auto imageX = [&](long cx) { return (short)(mode == ZOOM_MAGNIFY ? cx / f : mode == ZOOM_REDUCE ? cx * f : cx); };
  std::vector<BYTE> above, here, below;
  auto selectedRow = [&](long cy, std::vector<BYTE> &out) {
    // A zero entry at both ends, and empty rows above and below, let the neighbour test run
    // without bounds checks and make the selection's border count as outline.
    out.assign((size_t)w + 2, 0);
    if (cy < 0 || cy >= h)
      return;
    const short iy = imageX(cy);
    for (long cx = 0; cx < w; cx++)
      out[(size_t)cx + 1] = MaskAt(open ? &c : nullptr, mask, imageX(cx), iy) >= 128;
  };
  selectedRow(-1, above);
  selectedRow(0, here);
  for (long cy = 0; cy < h; cy++) {
    selectedRow(cy + 1, below);
    LPBYTE out = p + (size_t)cy * stride;
    for (long cx = 0; cx < w; cx++)
      if (here[(size_t)cx + 1] && (!here[(size_t)cx] || !here[(size_t)cx + 2] || !above[(size_t)cx + 1] || !below[(size_t)cx + 1]))
        out[cx / 8] |= (BYTE)(0x80 >> (cx % 8));
    // The three rows move down by one; the old row left in below is overwritten by the next
    // selectedRow.
    above.swap(here);
    here.swap(below);
  }
  if (open)
    BufCloseRows(&c);
  SetBitmapBits(DragImage.bitmap, (DWORD)stride * h, p);
  Unlock(bits);
  GlobalFree(bits);
}

// Handles and count go back to 0, so calling it again frees nothing twice.
void FreeBlocks(void) {
  for (short i = 0; i < DragImage.blocks; i++) {
    for (HGLOBAL *h : {&DragImage.band[i].image, &DragImage.band[i].mask, &DragImage.band[i].background})
      if (*h) {
        GlobalFree(*h);
        *h = 0;
      }
  }
  DragImage.blocks = 0;
}

/* One zoomed output row from a source row: replicated by the factor when
 * magnified, every factor-th pixel when reduced, else copied. */
void ZoomRow(LPBYTE dst, const BYTE FAR *src, short count, short bytes) {
  // count is in source pixels when magnifying or copying but in output pixels when reducing;
  // DragImageFillRows passes it that way.
  const WORD f = (WORD)DragImage.factor;
  if (DragImage.zoomMode == ZOOM_MAGNIFY)
    bytes == 3 ? RowReplicate24(dst, src, (WORD)count, f) : bytes == 4 ? RowReplicate32(dst, src, (WORD)count, f)
                                                                       : RowReplicate8(dst, src, (WORD)count, f);
  else if (DragImage.zoomMode == ZOOM_REDUCE)
    bytes == 3 ? RowPick24(dst, src, (WORD)count, f) : bytes == 4 ? RowPick32(dst, src, (WORD)count, f)
                                                                  : RowPick8(dst, src, (WORD)count, f);
  else
    memcpy(dst, src, (size_t)count * bytes);
}

/* Source columns read for one output row and the output pixels they give. */
short SourceColumns(void) {
  // Whole steps only: 103 columns reduced by 4 give 25 output pixels and read 100.
  return DragImage.zoomMode == ZOOM_REDUCE ? (short)(DragImage.outWidth * DragImage.factor) : DragImage.srcWidth;
}

} // namespace

// Fills one part of a band from rows of source starting at (x, y), which may lie partly or wholly
// outside; what is outside becomes 0. Returns 1, -52 for a band that does not exist, or -1 when
// the block cannot be locked or the rows cannot be opened.
short DragImageFillRows(short source, short x, short y, short height, short width, short part, short band) {
  if (band < 0 || band >= DragImage.blocks)
    return -52;
  DRAGBAND &b = DragImage.band[band];
  HGLOBAL target = part == DRAG_PART_IMAGE ? b.image : part == DRAG_PART_MASK ? b.mask : b.background;
  const short bytes = part == DRAG_PART_MASK ? (short)1 : DragImage.outBytes;
  const short srcBytes = part == DRAG_PART_MASK ? (short)1 : DragImage.srcBytes;
  const WORD stride = (WORD)(DragImage.outWidth * bytes);
  LPBYTE out = Lock(target);
  if (!out)
    return -1;
  short imageW = 0, imageH = 0;
  BufGetSize(source, &imageW, &imageH, nullptr);
  ROWCURSOR c;
  if (BufOpenRows(source, 0, BUF_READ, -1, &c) < 0) {
    Unlock(target);
    return -1;
  }
  std::vector<BYTE> row((size_t)(width + 1) * srcBytes), picked((size_t)(width + 1) * bytes);
  const short step = DragImage.zoomMode == ZOOM_REDUCE ? DragImage.factor : (short)1;
  const short repeat = DragImage.zoomMode == ZOOM_MAGNIFY ? DragImage.factor : (short)1;
  short outRow = 0;
  // Stopping at b.rows keeps surplus source rows from running past the block.
  for (short r = 0; r < height && outRow < b.rows; r = (short)(r + step)) {
    std::fill(row.begin(), row.end(), (BYTE)0);
    const long sy = (long)y + r;
    const BYTE FAR *line = sy >= 0 && sy < imageH ? BufSeekRow(&c, (short)sy) : nullptr;
    if (line) {
      // Clips to the buffer: x = -5 with a width of 20 copies source columns 0 to 14 to places 5
      // to 19.
      const long from = x < 0 ? -(long)x : 0, to = (long)x + width > imageW ? imageW - (long)x : width;
      if (to > from)
        memcpy(row.data() + from * srcBytes, line + ((long)x + from) * srcBytes, (size_t)(to - from) * srcBytes);
    }
    const BYTE FAR *pixels = row.data();
    // A single channel is picked out before zooming, so zooming then works on one byte a pixel;
    // masks already have one.
    if (part != DRAG_PART_MASK && DragImage.channel >= 0) {
      RowPick8(picked.data(), row.data() + DragImage.channel, (WORD)width, (WORD)srcBytes);
      pixels = picked.data();
    }
    LPBYTE dst = out + (size_t)outRow * stride;
    ZoomRow(dst, pixels, DragImage.zoomMode == ZOOM_REDUCE ? DragImage.outWidth : width, bytes);
    outRow++;
    for (short k = 1; k < repeat && outRow < b.rows; k++, outRow++)
      memcpy(out + (size_t)outRow * stride, dst, stride);
  }
  BufCloseRows(&c);
  Unlock(target);
  return 1;
}

// Returns 1 with every band filled, or 0 with no blocks held, so that the caller can fall back to
// the outline.
short DragImageBuild(HWND view) {
  FreeBlocks();
  DOCRECORD d;
  if (!DocCopyRecord(ViewGetDocId(view), &d) || d.type == DOC_BW)
    return 0;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  // A factor of 1 or less counts as actual size, so the divisions by f below never meet 0.
  DragImage.zoomMode = v->zoomMode != ZOOM_ACTUAL && v->zoomFactor > 1 ? v->zoomMode : (short)ZOOM_ACTUAL;
  DragImage.factor = DragImage.zoomMode == ZOOM_ACTUAL ? (short)1 : v->zoomFactor;
  ViewUnlock(view);
  DragImage.channel = ViewGetChannel(view);
  const BOOL floating = d.floating > 0;
  DragImage.source = floating ? d.floating : d.image;
  // A floating selection has a buffer of its own that starts at its corner; otherwise the pixels
  // lie in the image at the selection's place.
  DragImage.srcX = floating ? (short)0 : d.selX;
  DragImage.srcY = floating ? (short)0 : d.selY;
  DragImage.image = d.image, DragImage.mask = d.mask, DragImage.floating = d.floating;
  DragImage.palette = d.palette;
  DragImage.isMask = d.selKind != SEL_KIND_RECT && d.mask > 0;
  short w = d.selWidth, h = d.selHeight;
  const short f = DragImage.factor;
  if (DragImage.zoomMode == ZOOM_REDUCE) {
    /* Whole steps of the factor from the image's origin. */
    const short dx = (short)((f - ((d.selX % f) + f) % f) % f), dy = (short)((f - ((d.selY % f) + f) % f) % f);
    // With f = 4, selX = 10 gives dx = 2, so the first column read is 12; adding f inside keeps
    // negative positions right, -3 giving 3.
    DragImage.maskX = dx, DragImage.maskY = dy;
    DragImage.srcX = (short)(DragImage.srcX + dx), DragImage.srcY = (short)(DragImage.srcY + dy);
    w = (short)(w - dx), h = (short)(h - dy);
  } else
    DragImage.maskX = DragImage.maskY = 0;
  if (w <= 0 || h <= 0)
    return 0;
  DragImage.srcWidth = w, DragImage.srcHeight = h;
  DragImage.srcBytes = d.type == DOC_RGB ? (short)3 : d.type == DOC_CMYK ? (short)4 : (short)1;
  DragImage.outBytes = DragImage.channel >= 0 ? (short)1 : DragImage.srcBytes;
  DragImage.outType = DragImage.channel >= 0 ? (short)DOC_GRAY : d.type;
  long ow = DragImage.zoomMode == ZOOM_REDUCE ? w / f : (long)w * f;
  long oh = DragImage.zoomMode == ZOOM_REDUCE ? h / f : (long)h * f;
  ow = ow < 1 ? 1 : ow, oh = oh < 1 ? 1 : oh;
  const long rowBytes = ow * DragImage.outBytes;
  // These limits keep the sizes within short and the strides within WORD in the casts that follow.
  if (ow >= 32000 || oh >= 32000 || rowBytes >= 32000)
    return 0;
  DragImage.outWidth = (short)ow, DragImage.outHeight = (short)oh;
  /* Output rows per band, in whole source rows. */
  long rows = (DragImage.isMask ? kMaskBand : kRectBand) / rowBytes;
  if (!DragImage.isMask && rowBytes * oh + 4 < 65536)
    rows = oh;
  rows = rows > oh ? oh : rows;
  // A magnified band holds whole source rows, or the next would start inside one: 218 rows at
  // factor 4 become 216.
  if (DragImage.zoomMode == ZOOM_MAGNIFY)
    rows = (rows / f < 1 ? 1 : rows / f) * f;
  if (rows < 1)
    return 0;
  // Rounded up: 500 rows in bands of 216 make three, the last with 68.
  const long bands = (oh + rows - 1) / rows;
  if (bands * (DragImage.isMask ? 2 : 1) >= DRAG_MAX_BLOCKS)
    return 0;
  DragImage.bandRows = (short)rows;
  DragImage.srcPerBand = DragImage.zoomMode == ZOOM_MAGNIFY  ? (short)(rows / f)
                         : DragImage.zoomMode == ZOOM_REDUCE ? (short)(rows * f)
                                                             : (short)rows;
  for (long i = 0; i < bands; i++) {
    DRAGBAND &b = DragImage.band[i];
    b.rows = (short)(i == bands - 1 ? oh - i * rows : rows);
    b.image = GlobalAlloc(GHND, (DWORD)(b.rows * rowBytes));
    b.mask = DragImage.isMask ? GlobalAlloc(GHND, (DWORD)b.rows * ow) : 0;
    b.background = DragImage.isMask ? GlobalAlloc(GHND, (DWORD)(b.rows * rowBytes)) : 0;
    // Counted before the check, so FreeBlocks also releases a band of which only a part was
    // allocated.
    DragImage.blocks = (short)(i + 1);
    if (!b.image || (DragImage.isMask && (!b.mask || !b.background))) {
      FreeBlocks();
      return 0;
    }
  }
  const short srcPerBand = DragImage.srcPerBand;
  for (short i = 0; i < DragImage.blocks; i++) {
    const short y0 = (short)(i * srcPerBand);
    const short n = (short)(y0 + srcPerBand > h ? h - y0 : srcPerBand);
    short r = DragImageFillRows(DragImage.source, DragImage.srcX, (short)(DragImage.srcY + y0), n, SourceColumns(),
                                DRAG_PART_IMAGE, i);
    // The mask is as large as the selection, so it is read from maskX and maskY, not from the
    // place in the image.
    if (r > 0 && DragImage.isMask)
      r = DragImageFillRows(d.mask, DragImage.maskX, (short)(DragImage.maskY + y0), n, SourceColumns(), DRAG_PART_MASK,
                            i);
    if (r <= 0) {
      FreeBlocks();
      return 0;
    }
  }
  return 1;
}

void DragImagePrepare(HWND view, HWND canvas, BOOL withImage) {
  // Comes before the record is copied, so that a floating selection hidden by a former drag is
  // back in it.
  DragImageFree(view);
  DOCRECORD d;
  if (!DocCopyRecord(ViewGetDocId(view), &d) || d.selKind == SEL_KIND_NONE)
    return;
  DragImage.selWidth = d.selWidth, DragImage.selHeight = d.selHeight;
  DragImage.view = view;
  if (withImage && DragImageBuild(view) > 0) {
    // Takes the lifted pixels out of the document while their picture moves; the copied record
    // still has the handle, kept for DragImageFree.
    if (d.floating > 0 && d.floatingLifted) {
      if (LPDOCRECORD p = DocLock(ViewGetDocId(view))) {
        p->floating = -1;
        DocUnlock(ViewGetDocId(view));
      }
      DragImage.hiddenFloating = d.floating;
    }
    return;
  }
  if (d.selKind == SEL_KIND_RECT || d.mask <= 0)
    return;
  const RECT sel = {d.selX, d.selY, d.selX + d.selWidth - 1, d.selY + d.selHeight - 1};
  RECT c = CanvasOf(view, sel);
  const long screens = (long)GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN) * 4;
  if (Area(c) <= 0 || Area(c) > screens)
    return;
  DragImage.bitmapWidth = (short)(c.right - c.left + 1);
  DragImage.bitmapHeight = (short)(c.bottom - c.top + 1);
  HDC screen = GetDC(canvas);
  DragImage.memory = screen ? CreateCompatibleDC(screen) : 0;
  if (screen)
    ReleaseDC(canvas, screen);
  DragImage.bitmap = DragImage.memory ? CreateBitmap(DragImage.bitmapWidth, DragImage.bitmapHeight, 1, 1, nullptr) : 0;
  if (!DragImage.bitmap) {
    DragImageFree(view);
    return;
  }
  DrawOutline(view, d.mask);
  DragImage.oldBitmap = (HBITMAP)SelectObject(DragImage.memory, DragImage.bitmap);
}

void DragImageDraw(HWND canvas, const RECT &rubber) {
  HWND view = DragImage.view;
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  if (DragImage.bitmap) {
    const RECT at = CanvasOf(view, rubber);
    BitBlt(dc, at.left, at.top, DragImage.bitmapWidth, DragImage.bitmapHeight, DragImage.memory, 0, 0, SRCINVERT);
    ReleaseDC(canvas, dc);
    return;
  }
  RECT first = rubber;
  // The bands begin at the first whole step of a reduced view, so the drawing place moves by the
  // same offset.
  OffsetRect(&first, DragImage.maskX, DragImage.maskY);
  const RECT at = CanvasOf(view, first);
  RECT client;
  GetClientRect(canvas, &client);
  /* Columns left of the canvas are skipped, the width cut at its right
   * edge, rows cut above and below it. */
  const long skip = at.left < 0 ? -(long)at.left : 0;
  // Starting at -30 with 200 columns on a canvas 100 wide, 30 are skipped and the remaining 170
  // are cut to 100.
  long width = DragImage.outWidth - skip;
  if (at.left + skip + width > client.right)
    width = client.right - at.left - skip;
  const short bytes = DragImage.outBytes;
  const WORD stride = (WORD)(DragImage.outWidth * bytes);
  HPALETTE old = DragImage.palette ? SelectPalette(dc, DragImage.palette, FALSE) : 0;
  if (old)
    RealizePalette(dc);
  long y = at.top;
  for (short i = 0; i < DragImage.blocks && width > 0; i++) {
    const DRAGBAND &b = DragImage.band[i];
    const long rows = b.rows;
    if (y + rows > 0 && y < client.bottom) {
      // With y = -40, 216 rows and a canvas 150 high, 40 rows are cut and 150 shown.
      const long cutTop = y < 0 ? -y : 0;
      const long shown = (y + rows > client.bottom ? client.bottom - y : rows) - cutTop;
      // Read anew at each draw, since the place has changed and the loop below writes the
      // selection into this block.
      if (DragImage.isMask)
        DragImageFillRows(DragImage.image, (short)first.left, (short)(first.top + (long)i * DragImage.srcPerBand),
                          DragImage.srcPerBand, SourceColumns(), DRAG_PART_BACKGROUND, i);
      LPBYTE pixels = Lock(b.image);
      LPBYTE back = DragImage.isMask ? Lock(b.background) : nullptr;
      LPBYTE mask = DragImage.isMask ? Lock(b.mask) : nullptr;
      // A masked band is drawn only after all three locks succeed; until then there is nothing to
      // draw.
      LPBYTE drawn = DragImage.isMask ? nullptr : pixels;
      if (pixels && back && mask) {
        /* The image under the new place, the selected pixels over it. */
        for (long r = cutTop; r < cutTop + shown; r++) {
          LPBYTE bp = back + r * stride, pp = pixels + r * stride, mp = mask + r * DragImage.outWidth;
          for (long x = skip; x < skip + width; x++)
            if (mp[x] >= 128)
              memcpy(bp + x * bytes, pp + x * bytes, bytes);
        }
        drawn = back;
      }
      if (drawn)
        RenderBands(dc, (short)(at.left + skip), (short)(y + cutTop), (short)width, (short)shown, drawn + cutTop * stride,
                    (short)skip, DragImage.outWidth, (short)shown, stride, DragImage.palette, FALSE, DragImage.outType);
      if (DragImage.isMask) {
        Unlock(b.mask);
        Unlock(b.background);
      }
      Unlock(b.image);
    }
    // Also for bands out of sight, or those after them would land too high.
    y += rows;
  }
  if (old)
    SelectPalette(dc, old, FALSE);
  ReleaseDC(canvas, dc);
}

void DragImageFree(HWND view) {
  FreeBlocks();
  if (DragImage.hiddenFloating > 0 && view) {
    if (LPDOCRECORD p = DocLock(ViewGetDocId(view))) {
      p->floating = DragImage.hiddenFloating;
      DocUnlock(ViewGetDocId(view));
    }
  }
  DragImage.hiddenFloating = 0;
  // The order matters: the bitmap comes out of the DC, then is deleted, then the DC goes.
  if (DragImage.memory && DragImage.oldBitmap)
    SelectObject(DragImage.memory, DragImage.oldBitmap);
  if (DragImage.bitmap)
    DeleteObject(DragImage.bitmap);
  if (DragImage.memory)
    DeleteDC(DragImage.memory);
  DragImage.memory = 0;
  DragImage.bitmap = DragImage.oldBitmap = 0;
  DragImage.view = 0;
}
