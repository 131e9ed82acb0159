/* A document's image (or floating image) replaced by a new one as an
 * undoable step, the row cursor that follows the channel a view shows,
 * the size limits of the geometry engines, and the repaint of a part of
 * a document in all its views. */
#include "edit.h"
#include "editint.h"

#include "clone.h"
#include "docrows.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* Row bytes and heights the geometry engines take. */
constexpr long kMaxRowBytes = 32768;
constexpr long kMaxHeight = 16384;

} // namespace

short EditReplaceImageEx(short image, WORD label, BOOL includeActiveView) {
  WORD header[14];
  short r = BufGetHeader(image, header);
  if (r < 0)
    return r;
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return EDIT_ERR_INVALID;
  RECT sel;
  const RECT *area = nullptr;
  short replaced;
  if (d->floating > 0) {
    replaced = d->floating;
    d->floating = image;
    SetRect(&sel, d->selX, d->selY, d->selX + d->selWidth - 1, d->selY + d->selHeight - 1);
    area = &sel;
  } else {
    replaced = d->image;
    d->image = image;
  }
  const BOOL imageReplaced = area == nullptr;
  short x = d->selX, y = d->selY;
  DocUnlock(doc);
  /* A clone source on the old image lets go of it. */
  if (imageReplaced)
    CloneStopForImage(doc);
  WORD modified = 1;
  BufTag(image, 1, &modified);
  if (UndoRec.state != UNDO_DISABLED) {
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = label;
    UndoRec.kind = UNDO_KIND_BUFFER;
    UndoRec.saved = replaced;
    UndoRec.areaX = x, UndoRec.areaY = y;
    UndoRec.areaWidth = (short)header[1], UndoRec.areaHeight = (short)header[2];
    DocUndoUpdateMenu(doc, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
  } else {
    BufFree(replaced);
  }
  ViewInvalidateDocRect(view, includeActiveView, FALSE, area, FALSE);
  return 1;
}

short EditReplaceImage(short image, WORD label) { return EditReplaceImageEx(image, label, TRUE); }

short EditOpenViewRows(short image, short firstRow, WORD mode, ROWCURSOR FAR *cursor, HWND view) {
  if (BufGetInfo(image, 0) == 1)
    return BufOpenRows(image, firstRow, (WORD)(mode | BUF_ROWS_WIDEN), -1, cursor);
  short channel = view ? ViewGetChannel(view) : -1;
  return BufOpenRows(image, firstRow, mode, channel >= 0 ? channel : -1, cursor);
}

/* Row bytes in 32 bits: a 16-bit product wraps (21,846 x 3 = 65,538
 * would pass as 2). */
short EditSizeCode(short width, short bytesPerPixel, short height) {
  long rowBytes = (long)width * (bytesPerPixel > 0 ? bytesPerPixel : 1);
  bool wide = rowBytes >= kMaxRowBytes, tall = height >= kMaxHeight;
  if (wide && tall)
    return EDIT_ERR_TOOBIG;
  if (wide)
    return EDIT_ERR_WIDE;
  if (tall)
    return EDIT_ERR_TALL;
  return 1;
}

short EditCheckSize(short width, short bytesPerPixel, short height) {
  short r = EditSizeCode(width, bytesPerPixel, height);
  if (r == 1)
    return 1;
  ErrShowCode(AppFrameWindow, r, 0, 0);
  return 0;
}

void EditRepaintDoc(HWND view, const RECT *area, BOOL grow) {
  if (!area) {
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, FALSE);
    return;
  }
  RECT r = *area;
  if (grow)
    r.right++, r.bottom++;
  ViewInvalidateDocRect(view, TRUE, FALSE, &r, FALSE);
}
