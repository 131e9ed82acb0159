/* Soft Edge on the active view's selection, and cropping a selection that
 * reaches past the image (after Soft Edge and Border have grown it). A
 * failure shows its error and sends the abort message to the selection
 * edit's undo owner, which puts the selection back. */
#include "selmask.h"
#include "select.h"

#include "doc.h"
#include "msgbox.h"
#include "progress.h"
#include "undo.h"
#include "view.h"

namespace {

const char kSoftText[] = " Creating a soft edge...";

// Puts the selection back after a failed or cancelled edge. Code -10, which SoftEdgeMask returns
// when the progress box is cancelled, shows no error. The marquee is rebuilt only after the undo
// call, so that it follows the restored record.
void Abort(HWND view, HWND paint, short code) {
  if (code != -10)
    ErrShowCode(view, code, 0, 0);
  UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
  MarqueeBuild(view, FALSE);
  MarqueeMarkShown(paint);
}

// The handle is taken by reference and zeroed, so the document record does not keep a freed block.
void FreeBlock(HGLOBAL FAR &block) {
  if (block)
    GlobalFree(block);
  block = 0;
}

} // namespace

// If the document cannot be locked, everything but doc stays zero, and SelClipToImage then takes
// the zero mask as nothing to crop. The edges left to bottom are the selection cut to the image,
// right and bottom exclusive: x -5 and width 30 on a 100-pixel image give left 0 and right 25. A
// selection wholly outside gives right <= left or bottom <= top.
void SelReadGeometry(HWND view, SELGEOMETRY FAR *g) {
  *g = SELGEOMETRY{};
  g->doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(g->doc);
  if (!d)
    return;
  g->image = d->image;
  g->mask = d->mask;
  g->floating = d->floating;
  g->x = d->selX;
  g->y = d->selY;
  g->width = d->selWidth;
  g->height = d->selHeight;
  g->imageClass = d->type == DOC_INDEXED16 ? DOC_INDEXED : d->type;
  g->kind = d->selKind;
  DocUnlock(g->doc);
  BufGetSize(g->image, &g->imageWidth, &g->imageHeight, nullptr);
  const long right = (long)g->x + g->width, bottom = (long)g->y + g->height;
  g->left = g->x > 0 ? g->x : 0;
  g->top = g->y > 0 ? g->y : 0;
  g->right = (short)(right < g->imageWidth ? right : g->imageWidth);
  g->bottom = (short)(bottom < g->imageHeight ? bottom : g->imageHeight);
}

// Returns 1 when the selection was cropped or needed no crop, otherwise a negative buffer error or
// SEL_ERR_NOSEL. Both shares are made before the record is touched, so a failure leaves it as it
// was.
short SelClipToImage(HWND view) {
  SELGEOMETRY g;
  SelReadGeometry(view, &g);
  if (g.kind == SEL_KIND_NONE || g.mask <= 0)
    return 1;
  if (g.x >= 0 && g.y >= 0 && (long)g.x + g.width <= g.imageWidth && (long)g.y + g.height <= g.imageHeight)
    return 1;
  const short w = (short)(g.right - g.left), h = (short)(g.bottom - g.top);
  if (w <= 0 || h <= 0)
    return SEL_ERR_NOSEL;
  // The cut is given in the mask's own coordinates: with x at -5 and left at 0 it starts at column
  // 5.
  short mask = BufShareRect(g.mask, 0, (short)(g.left - g.x), (short)(g.top - g.y), w, h);
  if (mask < 0)
    return mask;
  short floating = -1;
  if (g.floating > 0) {
    floating = BufShareRect(g.floating, 0, (short)(g.left - g.x), (short)(g.top - g.y), w, h);
    if (floating < 0) {
      BufFree(mask);
      return floating;
    }
  }
  LPDOCRECORD d = DocLock(g.doc);
  BufFree(d->mask);
  d->mask = mask;
  if (floating > 0) {
    BufFree(d->floating);
    d->floating = floating;
  }
  d->selX = g.left;
  d->selY = g.top;
  d->selWidth = w;
  d->selHeight = h;
  DocUnlock(g.doc);
  // SelectionRect holds inclusive corners, hence the -1.
  SetRect(&SelectionRect, g.left, g.top, g.right - 1, g.bottom - 1);
  return 1;
}

short SoftEdgeSelection(HWND view, short b, short direction, BOOL harden) {
  HWND paint = (HWND)ViewGetInfo(view, 7);
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  MarqueeMarkHidden(paint, 0);
  const short doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    SetCursor(cursor);
    return 0;
  }
  short x = d->selX, y = d->selY, w = d->selWidth, h = d->selHeight;
  const short old = d->mask, kind = d->selKind;
  // Hardening is dropped for a plain rectangle and for a mask whose selAux is 0.
  if (kind == SEL_KIND_RECT || !d->selAux)
    harden = FALSE;
  DocUnlock(doc);
  // Must match the size SoftEdgeMask returns: direction 0 is cut back to the old rectangle, the
  // others keep the padding. With b 5, 20x10 at (50, 50) becomes 30x20 at (45, 45).
  if (direction != 0) {
    x = (short)(x - b), y = (short)(y - b);
    w = (short)(w + 2 * b), h = (short)(h + 2 * b);
  }
  ProgressBegin(kSoftText, h, TRUE);
  short mask = SoftEdgeMask(old, b, direction, TRUE, harden, TRUE);
  ProgressEnd(TRUE);
  SetCursor(cursor);
  if (mask < 0) {
    Abort(view, paint, mask);
    return 0;
  }
  d = DocLock(doc);
  // Only with undo disabled are the old mask and blocks freed here. Otherwise the record just lets
  // go of them.
  const bool undoOff = UndoRec.state == UNDO_DISABLED;
  if (undoOff) {
    BufFree(old);
    FreeBlock(d->mergeSettings);
    FreeBlock(d->selBlockA);
    FreeBlock(d->selBlockB);
  }
  d->mergeSettings = 0;
  d->selBlockA = d->selBlockB = 0;
  d->mask = mask;
  d->selX = x, d->selY = y, d->selWidth = w, d->selHeight = h;
  d->selKind = SEL_KIND_MASK;
  short iw = 0, ih = 0;
  BufGetSize(d->image, &iw, &ih, nullptr);
  // Worked out before SelClipToImage, which moves the record's rectangle inside the image.
  BOOL trim = x < 0 || y < 0 || (long)x + w > iw || (long)y + h > ih;
  if (harden) {
    trim = TRUE;
    d->selAux = b > 0 ? 1 : 0;
  } else {
    d->selAux = 1;
  }
  DocUnlock(doc);
  SetRect(&SelectionRect, x, y, x + w - 1, y + h - 1);
  SelInvalidateRect(view, paint);
  short r = SelClipToImage(view);
  if (r < 0) {
    ErrShowCode(view, r, 0, 0);
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
  }
  MarqueeBuild(view, trim);
  MarqueeMarkShown(paint);
  return r > 0 ? 1 : 0;
}
