/* The undo of strokes. The undo step "Painting" owns the stroke's saved
 * copy: Edit > Undo exchanges the painted row band of the target with the
 * saved rows (keeping the painted ones as the swap copy for Redo). Undo
 * Last Stroke takes back only the last of several continued strokes from
 * the tiles saved before that stroke first changed them. */
#include "stroke.h"

#include "appinstance.h"
#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>
#include <vector>

// The document the kept stroke buffers belong to, 0 once they are freed.
short StrokeDoc;
// 0 without tiles, 1 when they are ready or after a redo, 2 while the painting is undone; at 2 the
// last stroke cannot be taken back.
short StrokeUndoTileState;
// The painted rows while the step is undone. An id above 0 tells StrokeUndoProc that the next swap
// is a redo.
short StrokeSwapCopy;

namespace {

/* String 78 "Painting". */
constexpr WORD kLabelPainting = UNDO_LABEL_STRING | 78;

/* One saved tile: the coverage tile (when there is a coverage buffer),
 * then the tile's pixels, one byte a pixel for 1-bit targets. */
struct UndoTile {
  // The block stays locked as long as it is kept, because data points into it.
  HGLOBAL block;
  LPBYTE data;
};
// Indexed by tile id; an entry without a block is a tile this stroke has not touched.
std::vector<UndoTile> UndoTiles;

/* The band of painted rows, clipped to the area. */
BOOL Band(long *top, long *height) {
  // With an area of rows 100 to 299, a band from 90 to 130 becomes top 100 and height 30.
  long t = StrokeState.bandTop, e = StrokeState.bandEnd;
  if (t < StrokeState.areaY)
    t = StrokeState.areaY;
  if (e > (long)StrokeState.areaY + StrokeState.areaHeight)
    e = (long)StrokeState.areaY + StrokeState.areaHeight;
  *top = t;
  *height = e - t;
  return StrokeState.bandTop != StrokeState.bandEnd && *height > 0;
}

void InvalidateImageRect(HWND view, long left, long top, long width, long height) {
  RECT r;
  SetRect(&r, (int)(left + StrokeState.floatX), (int)(top + StrokeState.floatY),
          (int)(left + StrokeState.floatX + width - 1), (int)(top + StrokeState.floatY + height - 1));
  ViewInvalidateDocRect(view, TRUE, FALSE, &r, FALSE);
}

/* The buffer the stroke painted in the document of the view. */
short PaintedBuffer(HWND view) {
  // Asks the view's document for the buffer instead of using the target id noted when the stroke
  // began.
  short doc = 0, image = 0, floating = 0;
  ViewGetDocImages(view, &doc, &image, &floating, nullptr);
  return StrokeState.lifted && floating > 0 ? floating : image;
}

short SavedTileBytes(void) {
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  // One more byte a pixel is needed when coverage is saved too, so a pixel of 3 bytes takes 4.
  return (short)((bpp < 1 ? 1 : bpp) + (StrokeState.coverage > 0 ? 1 : 0));
}

} // namespace

void StrokeOpenUndo(void) {
  // A right-button stroke opens no step of its own.
  if (UndoRec.state == UNDO_DISABLED || StrokeState.rightButton)
    return;
  UndoRec.docId = StrokeState.doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.label = kLabelPainting;
  UndoRec.kind = UNDO_KIND_OWNER;
  // The record and StrokeState now hold the same id, so the two have to be cleared together.
  UndoRec.saved = StrokeState.saved;
  UndoRec.ownerProc = StrokeUndoProc;
}

// Handles discard, swap and message 8. The last restores the saved rows like an undo but keeps no
// copy for redo and frees the buffers afterwards.
short CALLBACK StrokeUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (message == UNDO_MSG_DISCARD) {
    record->saved = 0;
    StrokeFreeBuffers();
    return 1;
  }
  if (message != UNDO_MSG_SWAP && message != 8)
    return 1;
  long top, height;
  if (StrokeState.saved <= 0)
    return 0;
  if (!Band(&top, &height))
    return 1;
  HWND view = message == 8 ? ViewActiveWindow() : DocUndoTargetView();
  const short buffer = PaintedBuffer(view);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // The saved copy starts at the top of the area, the swap copy at the top of the band. With areaY
  // 100 and the band at 130, the rows start at 30 in the first and at 0 in the second.
  const short areaTop = (short)(top - StrokeState.areaY);
  if (StrokeSwapCopy <= 0) {
    // Marks the tool as undone in a way that can be reversed: 5 becomes -6 and the same formula
    // gives 5 again. Tool 0 becomes -1, so it is marked as well.
    StrokeJoin.tool = -StrokeJoin.tool - 1;
    short err = 1;
    if (message == UNDO_MSG_SWAP) {
      // The painted rows must be copied before the saved ones overwrite them. If this fails the
      // image stays as painted.
      StrokeSwapCopy = BufShareRect(buffer, 0, StrokeState.areaX, (short)top, StrokeState.areaWidth, (short)height);
      if (StrokeSwapCopy <= 0)
        err = StrokeSwapCopy < 0 ? StrokeSwapCopy : (short)-1;
    }
    if (err == 1)
      BufCopyRect(buffer, StrokeState.areaX, (short)top, StrokeState.saved, 0, areaTop, StrokeState.areaWidth,
                  (short)height);
    InvalidateImageRect(view, StrokeState.areaX, top, StrokeState.areaWidth, height);
    if (message == 8) {
      record->saved = 0;
      StrokeFreeBuffers();
    } else if (err != 1) {
      StrokeSwapCopy = 0;
      ErrShowCode(AppFrameWindow, err, 0, 0);
      DocUndoSetState(UNDO_OP_BEGIN);
    } else {
      StrokeUndoTileState = 2;
    }
  } else {
    BufCopyRect(buffer, StrokeState.areaX, (short)top, StrokeSwapCopy, 0, 0, StrokeState.areaWidth, (short)height);
    // With the swap copy gone the next swap is an undo again.
    StrokeFreeSwapCopy();
    if (StrokeJoin.tool < 0)
      StrokeJoin.tool = -StrokeJoin.tool - 1;
    StrokeUndoTileState = 1;
    InvalidateImageRect(view, StrokeState.areaX, top, StrokeState.areaWidth, height);
  }
  SetCursor(old);
  return 1;
}

short StrokeUndoTilesAlloc(long count) {
  StrokeUndoTilesFree();
  if (count < 1)
    return 0;
  // Makes empty entries only; memory for a tile is taken when a dab first touches it.
  UndoTiles.assign((size_t)count, UndoTile{0, nullptr});
  StrokeUndoTileState = 1;
  return 1;
}

void StrokeUndoTilesFree(void) {
  for (UndoTile &t : UndoTiles)
    if (t.block) {
      GlobalUnlock(t.block);
      GlobalFree(t.block);
    }
  UndoTiles.clear();
  UndoTiles.shrink_to_fit();
  StrokeUndoTileState = 0;
}

void StrokeUndoTileSave(DWORD id) {
  // A tile saved once is left alone, so it keeps the state from before the stroke's first change.
  if (id >= UndoTiles.size() || UndoTiles[id].block)
    return;
  const DWORD bytes = (DWORD)SavedTileBytes() * STROKE_TILE * STROKE_TILE + 4;
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  LPBYTE data = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!data) {
    if (block)
      GlobalFree(block);
    // Without memory the stroke goes on, but this tile will not be taken back.
    MessageBeep(0);
    return;
  }
  const long columns = StrokeTiles.columns;
  const long x = (long)(id % (DWORD)columns) * STROKE_TILE, y = (long)(id / (DWORD)columns) * STROKE_TILE;
  const short w = (short)(StrokeState.areaWidth - x < STROKE_TILE ? StrokeState.areaWidth - x : STROKE_TILE);
  const short h = (short)(StrokeState.areaHeight - y < STROKE_TILE ? StrokeState.areaHeight - y : STROKE_TILE);
  LPBYTE pixels = data;
  if (StrokeState.coverage > 0) {
    WORD stride;
    BufReadRect(StrokeState.coverage, (short)x, (short)y, w, h, data, &stride, 1);
    // The pixels start after a full tile of coverage even when the tile is cut at the edge;
    // StrokeUndoLastStroke uses the same offset.
    pixels += STROKE_TILE * STROKE_TILE;
  }
  StrokeReadPixels(StrokeState.target, (short)(x + StrokeState.areaX), (short)(y + StrokeState.areaY), w, h, pixels);
  UndoTiles[id] = UndoTile{block, data};
}

void StrokeUndoTilesMark(long left, long top, long width, long height) {
  if (UndoTiles.empty())
    return;
  long x0 = left < 0 ? 0 : left, y0 = top < 0 ? 0 : top;
  long x1 = left + width < StrokeState.areaWidth ? left + width : StrokeState.areaWidth;
  long y1 = top + height < StrokeState.areaHeight ? top + height : StrokeState.areaHeight;
  if (x0 >= x1 || y0 >= y1)
    return;
  // Walks the same tiles as StrokeMarkDirty, so those the dab will change are saved first.
  for (long r = y0 / STROKE_TILE; r <= (y1 - 1) / STROKE_TILE; r++)
    for (long c = x0 / STROKE_TILE; c <= (x1 - 1) / STROKE_TILE; c++)
      StrokeUndoTileSave((DWORD)(c + r * StrokeTiles.columns));
}

void StrokeUndoLastStroke(WORD command) {
  // This command just switches the option; it takes no stroke back.
  if (command == STROKE_CMD_LAST_ENABLED) {
    StrokeJoin.lastStrokeEnabled = !StrokeJoin.lastStrokeEnabled;
    return;
  }
  if (UndoTiles.empty() || StrokeUndoTileState == 2)
    return;
  const long columns = StrokeTiles.columns > 0 ? StrokeTiles.columns : 1;
  RECT all = {0, 0, 0, 0};
  for (size_t id = 0; id < UndoTiles.size(); id++) {
    if (!UndoTiles[id].data)
      continue;
    const long x = (long)(id % (size_t)columns) * STROKE_TILE, y = (long)(id / (size_t)columns) * STROKE_TILE;
    const short w = (short)(StrokeState.areaWidth - x < STROKE_TILE ? StrokeState.areaWidth - x : STROKE_TILE);
    const short h = (short)(StrokeState.areaHeight - y < STROKE_TILE ? StrokeState.areaHeight - y : STROKE_TILE);
    const BYTE *pixels = UndoTiles[id].data;
    // The coverage goes back together with the pixels, otherwise the next flush of the tile would
    // blend the removed dabs in again.
    if (StrokeState.coverage > 0) {
      BufWriteRect(StrokeState.coverage, (short)x, (short)y, pixels, w, h, 1);
      pixels += STROKE_TILE * STROKE_TILE;
    }
    StrokeWritePixels(StrokeState.target, (short)(x + StrokeState.areaX), (short)(y + StrokeState.areaY), pixels, w, h);
    RECT t = {(int)(x + StrokeState.areaX), (int)(y + StrokeState.areaY), (int)(x + StrokeState.areaX + w),
              (int)(y + StrokeState.areaY + h)};
    // UnionRect ignores an empty rectangle, so the zeros at the start do not pull the result to
    // the corner.
    UnionRect(&all, &all, &t);
  }
  if (!IsRectEmpty(&all) && StrokeState.view)
    InvalidateImageRect(StrokeState.view, all.left, all.top, all.right - all.left, all.bottom - all.top);
  // The tiles are used up, so the same stroke cannot be taken back twice.
  StrokeUndoTilesFree();
}

BOOL StrokeCanUndoLast(void) {
  if (!StrokeJoin.lastStrokeEnabled || StrokeUndoTileState == 2)
    return FALSE;
  // Allocated entries are not enough; at least one tile must have been saved.
  for (const UndoTile &t : UndoTiles)
    if (t.data)
      return TRUE;
  return FALSE;
}
