/* The tiles of a stroke: dabs accumulate the dab tip into the coverage
 * buffer and queue the 24 x 24 tiles they touch in a ring of 512 ids;
 * flushing a tile blends the paint into the tile of the saved copy by its
 * coverage (the tool's call-back), writes it into the target and shows
 * it, straight on the paint window when feedback runs. Tiles whose
 * coverage is all 255 are remembered in four lists and skipped once
 * composited. */
#include "stroke.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "kmrows.h"
#include "rowops.h"
#include "select.h"
#include "docstandins.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "palwin.h"

#include <cstring>

// Ring, counters and lists of the running stroke. StrokeTilesBegin clears them all, so nothing is
// carried over to the next stroke.
StrokeTilesRec StrokeTiles;

namespace {

/* Bits a row of a 1-bit tile, packed, at most 80 pixels wide. */
constexpr int kPackedRow = (PAINT_TILE_SIDE + 7) / 8;

BOOL PaintsFromSource(void) { return StrokeState.altSourceMode; }

// Head equal to tail means an empty ring; pending has to be reset with them or StrokeQueueTile
// would flush too early.
void EmptyRing(void) { StrokeTiles.head = StrokeTiles.tail = StrokeTiles.pending = 0; }

/* The tile's rectangle in area coordinates. */
void TileRect(DWORD id, long *x, long *y, short *w, short *h) {
  // Falls back to one column so that the division is defined. With 5 columns, id 7 lies at x 48, y
  // 24.
  const long columns = StrokeTiles.columns > 0 ? StrokeTiles.columns : 1;
  *x = (long)(id % (DWORD)columns) * STROKE_TILE;
  *y = (long)(id / (DWORD)columns) * STROKE_TILE;
  // Tiles at the right and lower edge are cut to the area: in an area 100 wide the fifth tile
  // starts at 96 and is 4 wide.
  const long rw = StrokeState.areaWidth - *x, rh = StrokeState.areaHeight - *y;
  *w = (short)(rw < STROKE_TILE ? rw : STROKE_TILE);
  *h = (short)(rh < STROKE_TILE ? rh : STROKE_TILE);
}

/* A fully covered tile: TRUE when it was composited before (skip it). */
BOOL SeenSaturated(DWORD id) {
  // The id modulo 4 picks the list, so one list is searched instead of four.
  const int list = (int)(id % 4);
  for (short i = 0; i < StrokeTiles.saturatedCount[list]; i++)
    if (StrokeTiles.saturated[list][i] == id)
      return TRUE;
  // When the list is full the tile is not remembered. It is then composited again each time, which
  // costs time but gives the same pixels.
  if (StrokeTiles.saturatedCount[list] < STROKE_SATURATED)
    StrokeTiles.saturated[list][StrokeTiles.saturatedCount[list]++] = id;
  return FALSE;
}

} // namespace

// Gives the caller one byte a pixel even for 1-bit buffers, with the rows of such a tile following
// each other without padding.
short StrokeReadPixels(short buffer, short left, short top, short width, short height, LPBYTE memory) {
  if (BufGetInfo(buffer, 0) != 1) {
    WORD stride;
    return BufReadRect(buffer, left, top, width, height, memory, &stride, 1);
  }
  BYTE packed[kPackedRow * PAINT_TILE_SIDE];
  // The packed buffer on the stack holds one tile of PAINT_TILE_SIDE squared, so a larger 1-bit
  // request is refused before anything is read.
  if (width > PAINT_TILE_SIDE || height > PAINT_TILE_SIDE)
    return -52;
  WORD stride;
  short r = BufReadRect(buffer, left, top, width, height, packed, &stride, 1);
  if (r != 1)
    return r;
  for (short y = 0; y < height; y++)
    KmBitsToBytes(memory + (size_t)y * width, packed + (size_t)y * stride, (size_t)width, 255);
  return 1;
}

short StrokeWritePixels(short buffer, short left, short top, const BYTE *memory, short width, short height) {
  if (BufGetInfo(buffer, 0) != 1)
    return BufWriteRect(buffer, left, top, memory, width, height, 1);
  BYTE packed[kPackedRow * PAINT_TILE_SIDE];
  if (width > PAINT_TILE_SIDE || height > PAINT_TILE_SIDE)
    return -52;
  // Whole bytes a row, rounded up: a tile 20 pixels wide takes 3 bytes, the same as one of 24.
  const WORD stride = (WORD)((width + 7) / 8);
  for (short y = 0; y < height; y++)
    KmBytesToBits(packed + (size_t)y * stride, memory + (size_t)y * width, (size_t)width, 0);
  return BufWriteRect(buffer, left, top, packed, width, height, 1);
}

// Needs the area of StrokeSaveArea and the recordTiles flag of StrokeJoinCheck, because the tile
// grid is built from them here.
short StrokeTilesBegin(PAINTCOMPOSITEPROC composite) {
  memset(&StrokeTiles, 0, sizeof StrokeTiles);
  StrokeTiles.exists = TRUE;
  StrokeState.composite = composite;
  StrokeTileGeometry();
  return 1;
}

void StrokeTileGeometry(void) {
  // Rounded up so that a partial tile counts: a width of 96 gives 4 columns and 100 gives 5.
  StrokeTiles.columns = ((long)StrokeState.areaWidth + STROKE_TILE - 1) / STROKE_TILE;
  StrokeTiles.rows = ((long)StrokeState.areaHeight + STROKE_TILE - 1) / STROKE_TILE;
  // Saved tiles are found by an id that depends on the number of columns, so they cannot be kept
  // when the grid is set anew.
  StrokeUndoTilesFree();
  if (StrokeJoin.recordTiles)
    StrokeUndoTilesAlloc(StrokeTiles.columns * StrokeTiles.rows);
}

// Tiles still queued are not painted after this, since StrokeFlush then does no more than update
// the window.
void StrokeTilesEnd(void) { StrokeTiles.exists = FALSE; }

DWORD StrokeTileId(long x, long y, long *column, long *row) {
  long c = x / STROKE_TILE, r = y / STROKE_TILE;
  // A point outside the area gets the nearest border tile: with 5 columns, x 130 gives column 5,
  // which becomes 4.
  c = c < 0 ? 0 : c >= StrokeTiles.columns ? StrokeTiles.columns - 1 : c;
  r = r < 0 ? 0 : r >= StrokeTiles.rows ? StrokeTiles.rows - 1 : r;
  if (column)
    *column = c;
  if (row)
    *row = r;
  return (DWORD)(c + r * StrokeTiles.columns);
}

DWORD StrokeQueueTile(DWORD id) {
  // A tile waits in the ring once however many dabs touch it, because the flush reads the coverage
  // all of them have built up.
  for (short i = StrokeTiles.head; i != StrokeTiles.tail; i = (short)((i + 1) % STROKE_RING))
    if (StrokeTiles.ring[i] == id)
      return id;
  // The new tile is counted first; when too many wait, the 12 oldest are painted to make room.
  if (++StrokeTiles.pending > STROKE_SATURATED)
    StrokeFlush(12);
  StrokeTiles.ring[StrokeTiles.tail] = id;
  StrokeTiles.tail = (short)((StrokeTiles.tail + 1) % STROKE_RING);
  return id;
}

void StrokeMarkDirty(long left, long top, long width, long height) {
  long x0 = left < 0 ? 0 : left, y0 = top < 0 ? 0 : top;
  long x1 = left + width, y1 = top + height;
  if (x1 > StrokeState.areaWidth)
    x1 = StrokeState.areaWidth;
  if (y1 > StrokeState.areaHeight)
    y1 = StrokeState.areaHeight;
  if (x0 >= x1 || y0 >= y1)
    return;
  // The right end is exclusive, hence the minus 1: a dab from 20 to 30 touches columns 0 and 1,
  // while one that ends at 24 stays in column 0.
  for (long c = x0 / STROKE_TILE; c <= (x1 - 1) / STROKE_TILE; c++)
    for (long r = y0 / STROKE_TILE; r <= (y1 - 1) / STROKE_TILE; r++)
      StrokeQueueTile((DWORD)(c + r * StrokeTiles.columns));
}

short StrokeDab(POINT image) {
  PAINTWORKBLOCK *w = PaintWork();
  if (!w || StrokeState.coverage <= 0)
    return 0;
  // Goes from image to target coordinates by the float offset, then to area coordinates. With x
  // 200, dab width 24, floatX 50 and areaX 10, left is 138 and al is 128.
  const long left = (long)image.x - w->width / 2 - StrokeState.floatX;
  const long top = (long)image.y - w->height / 2 - StrokeState.floatY;
  const long al = left - StrokeState.areaX, at = top - StrokeState.areaY;
  StrokeMarkDirty(al, at, w->width, w->height);
  // Must come before the accumulation, so that the saved coverage is the one from before this dab.
  if (StrokeJoin.recordTiles)
    StrokeUndoTilesMark(al, at, w->width, w->height);
  const BOOL subtract = StrokeState.rightButton && !PaintsFromSource();
  // Dabs wholly outside on the left or top, and positions that do not fit a short, are dropped
  // without growing the band.
  if (al < -PAINT_TILE_SIDE || at < -PAINT_TILE_SIDE || al > 32767 || at > 32767 ||
      BufAccumulateRect(StrokeState.coverage, (short)al, (short)at, w->width, w->height, w->dab,
                        StrokeState.strength, subtract) != 1)
    return 0;
  // The band is kept in target rows, not area rows. It covers every row the dabs reached and may
  // stick out of the area, so Band clips it.
  if (StrokeState.bandTop == StrokeState.bandEnd) {
    StrokeState.bandTop = top;
    StrokeState.bandEnd = top + w->height;
  } else {
    if (top < StrokeState.bandTop)
      StrokeState.bandTop = top;
    if (top + w->height > StrokeState.bandEnd)
      StrokeState.bandEnd = top + w->height;
  }
  return 1;
}

// A count of 0 empties the ring; otherwise at most count tiles are taken, oldest first, and
// skipped ones count too.
short StrokeFlush(short count) {
  PAINTWORKBLOCK *w = PaintWork();
  if (!StrokeTiles.exists || !w) {
    if (StrokeState.paint)
      UpdateWindow(StrokeState.paint);
    return 0;
  }
  const short keptW = w->width, keptH = w->height;
  const WORD keptN = w->count;
  // Blending starts from this source and not from the target, so overlapping dabs do not lay the
  // paint on twice.
  const short source = PaintsFromSource() && StrokeState.altSource > 0 ? StrokeState.altSource : StrokeState.saved;
  short done = 0;
  while (StrokeTiles.head != StrokeTiles.tail && (count == 0 || done < count)) {
    const DWORD id = StrokeTiles.ring[StrokeTiles.head];
    StrokeTiles.head = (short)((StrokeTiles.head + 1) % STROKE_RING);
    // A full flush leaves pending alone because EmptyRing clears it at the end.
    if (count)
      StrokeTiles.pending--;
    done++;
    long x, y;
    short tw, th;
    TileRect(id, &x, &y, &tw, &th);
    if (tw < 1 || th < 1)
      continue;
    const WORD n = (WORD)(tw * th);
    WORD stride;
    if (BufReadRect(StrokeState.coverage, (short)x, (short)y, tw, th, w->tip, &stride, 1) != 1) {
      EmptyRing();
      break;
    }
    // SeenSaturated also records the tile, so it has to be the last test: the first full tile is
    // composited and later ones are skipped. The clone tool composites each time.
    if (StrokeState.tool != TOOL_CLONE && MemIsAllOnes(w->tip, n) == 0 && SeenSaturated(id))
      continue;
    if (StrokeReadPixels(source, (short)x, (short)y, tw, th, w->image) != 1) {
      EmptyRing();
      break;
    }
    const short tx = (short)(x + StrokeState.areaX), ty = (short)(y + StrokeState.areaY);
    if (StrokeState.tileProc) {
      // With the right button the saved pixels themselves become the paint, which brings the old
      // image back. Otherwise the tool's tileProc prepares the tile, and a result below 1 skips
      // it.
      if (PaintsFromSource() && StrokeState.rightButton) {
        if (StrokeReadPixels(StrokeState.saved, (short)x, (short)y, tw, th, w->color) != 1)
          continue;
      } else if (StrokeState.tileProc(tx, ty, MAKELONG(th, tw)) < 1) {
        continue;
      }
    }
    // The composite call and StrokeRepaintTile take the tile's size from the work block. The dab's
    // size is put back below, since a flush can run in the middle of StrokeDab.
    w->width = tw;
    w->height = th;
    w->count = n;
    if (StrokeState.composite)
      StrokeState.composite();
    StrokeWritePixels(StrokeState.target, tx, ty, w->image, tw, th);
    StrokeTiles.flushed++;
    StrokeRepaintTile(tx, ty);
    w->width = keptW;
    w->height = keptH;
    w->count = keptN;
  }
  if (count == 0)
    EmptyRing();
  // Without feedback the tiles were merely invalidated, so the window is made to paint now.
  if (!StrokeState.feedback && StrokeState.paint)
    UpdateWindow(StrokeState.paint);
  return 0;
}

void StrokeRepaintTile(short x, short y) {
  PAINTWORKBLOCK *w = PaintWork();
  const long ix = (long)x + StrokeState.floatX, iy = (long)y + StrokeState.floatY;
  RECT r;
  // The rectangle is given with its last pixel included, hence the minus 1.
  SetRect(&r, (int)ix, (int)iy, (int)(ix + w->width - 1), (int)(iy + w->height - 1));
  if (!StrokeState.feedback) {
    ViewInvalidateDocRect(StrokeState.view, TRUE, FALSE, &r, FALSE);
    return;
  }
  // Direct drawing reaches one window, so with several views the rectangle is invalidated as well.
  if (StrokeState.viewCount > 1)
    ViewInvalidateDocRect(StrokeState.view, FALSE, FALSE, &r, FALSE);
  const BYTE *pixels = w->image;
  BYTE packed[kPackedRow * PAINT_TILE_SIDE];
  if (StrokeState.type == DOC_BW) {
    const WORD stride = (WORD)((w->width + 7) / 8);
    for (short row = 0; row < w->height; row++)
      KmBytesToBits(packed + (size_t)row * stride, w->image + (size_t)row * w->width, (size_t)w->width, 0);
    pixels = packed;
  }
  PaintFeedbackDrawTile(StrokeState.feedback, pixels, (short)ix, (short)iy, (short)(ix - StrokeState.clientOrigin.x),
                        (short)(iy - StrokeState.clientOrigin.y), w->width, w->height);
}

// Each early return leaves feedback at 0, and the stroke is then shown by invalidating instead.
void StrokeFeedbackBegin(void) {
  StrokeState.feedback = 0;
  if (!StrokeTiles.exists || DisplayClass == DISP_COLOR8 || DisplayClass == DISP_VGA16 || DisplayClass == DISP_MONO)
    return;
  if (StrokeState.lifted) {
    if (DocGetAttr(StrokeState.doc, 24) != 1 || (VmPasteInto.state != PASTEINTO_NONE && VmPasteInto.doc == StrokeState.doc))
      return;
  }
  const short type = StrokeState.type;
  const BOOL channel = StrokeState.channel >= 0;
  if (!channel && type != DOC_RGB && type != DOC_GRAY && type != DOC_BW && type != DOC_CMYK)
    return;
  if (DisplayClass == DISP_PALETTE && StrokeState.viewCount > 1) {
    HWND views[64];
    short n = ViewListForDoc(StrokeState.view, views);
    for (short i = 0; i < n && i < 64; i++)
      if (views[i] != StrokeState.view && ViewGetChannel(views[i]) >= 0)
        return;
  }
  if (type == DOC_GRAY && !channel) {
    const BOOL auxiliary = StrokeState.view == ViewPadWindow || StrokeState.view == ColorPaletteView;
    if (DocGetAttr(StrokeState.doc, 32) > 0 ||
        (auxiliary && DisplayClass == DISP_PALETTE && DocGetAttr(ViewActiveDoc(), 32) > 0))
      return;
  }
  if (ViewGetInfo(StrokeState.view, 8) != ZOOM_ACTUAL && ViewGetInfo(StrokeState.view, 9) > 1)
    return;
  POINT origin{0, 0};
  // StrokeRepaintTile subtracts this point to place its tiles, without any scaling.
  ToolClientToImage(StrokeState.view, origin, &StrokeState.clientOrigin);
  HDC dc = GetDC(StrokeState.paint);
  if (!dc)
    return;
  if (StrokeState.lifted) {
    POINT corners[2] = {{StrokeState.floatX, StrokeState.floatY}, {0, 0}};
    short w = 0, h = 0;
    BufGetSize(StrokeState.target, &w, &h, nullptr);
    corners[1].x = StrokeState.floatX + w;
    corners[1].y = StrokeState.floatY + h;
    SelImageToClient(StrokeState.view, corners, 2);
    // Keeps direct drawing inside the floating image's rectangle on screen.
    IntersectClipRect(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
  if (!PaintFeedbackBegin(dc)) {
    ReleaseDC(StrokeState.paint, dc);
    return;
  }
  StrokeState.feedback = dc;
}

// The feedback is ended while its device context is still valid; clearing the handle lets a second
// call do nothing.
void StrokeFeedbackEnd(void) {
  if (!StrokeState.feedback)
    return;
  PaintFeedbackEnd(StrokeState.feedback);
  ReleaseDC(StrokeState.paint, StrokeState.feedback);
  StrokeState.feedback = 0;
}
