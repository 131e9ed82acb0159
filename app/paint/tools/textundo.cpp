/* Undo of text placed directly on the image: the part of the target
 * (the selection's floating image when there is a selection, else the
 * image) under the text is kept before the merge; Undo and Redo swap it
 * with what is there, and an Update puts it back before the new text is
 * merged. The part is kept even with undo off, for the Update. */
#include "texttool.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"

namespace {

constexpr WORD kIdsInputText = 146;

/* Where the kept part belongs. */
struct KeptRec {
  short doc;
  short x, y, width, height;
} Kept;

/* The rectangle inside the buffer; FALSE when nothing of it is. */
BOOL ClipTo(short buffer, short &x, short &y, short &w, short &h) {
  short bw = 0, bh = 0;
  BufGetSize(buffer, &bw, &bh, nullptr);
  long left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
  long right = (long)x + w > bw ? bw : (long)x + w, bottom = (long)y + h > bh ? bh : (long)y + h;
  if (right <= left || bottom <= top)
    return FALSE;
  x = (short)left, y = (short)top, w = (short)(right - left), h = (short)(bottom - top);
  return TRUE;
}

void Repaint(short doc, const DOCRECORD &d) {
  RECT r = {Kept.x - 1, Kept.y - 1, Kept.x + Kept.width + 1, Kept.y + Kept.height + 1};
  if (d.mask > 0)
    OffsetRect(&r, d.selX, d.selY);
  HWND view = DocUndoTargetView();
  if (!view || ViewGetDocId(view) != doc)
    view = ViewActiveWindow();
  if (view)
    ViewInvalidateDocRect(view, TRUE, FALSE, &r, FALSE);
}

} // namespace

short TextSetUndoDirect(short image, short floating, short y, short x, short width, short height) {
  DocUndoSetState(UNDO_OP_BEGIN);
  if (TextPlaced.savedPart > 0)
    BufFree(TextPlaced.savedPart);
  TextPlaced.savedPart = -1;
  const short target = floating > 0 ? floating : image;
  if (!ClipTo(target, x, y, width, height))
    return 1;
  const short part = BufShareRect(target, 0, x, y, width, height);
  if (part < 0)
    return part;
  HWND view = ViewActiveWindow();
  TextPlaced.savedPart = part;
  Kept = KeptRec{view ? ViewGetDocId(view) : (short)0, x, y, width, height};
  if (UndoRec.state == UNDO_DISABLED)
    return 1;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = 1;
  UndoRec.label = UNDO_LABEL_STRING | kIdsInputText;
  UndoRec.docId = Kept.doc;
  UndoRec.ownerProc = TextUndoProc;
  UndoRec.areaX = x, UndoRec.areaY = y, UndoRec.areaWidth = width, UndoRec.areaHeight = height;
  return 1;
}

short CALLBACK TextUndoProc(WORD message, UNDORECORD FAR *, WORD, LONG) {
  if (message == UNDO_MSG_DISCARD) {
    if (TextPlaced.savedPart > 0)
      BufFree(TextPlaced.savedPart);
    TextPlaced.savedPart = -1;
    return 1;
  }
  if (message != UNDO_MSG_SWAP || TextPlaced.savedPart <= 0)
    return 1;
  DOCRECORD d;
  if (!DocCopyRecord(Kept.doc, &d))
    return DOC_ERR_INVALID;
  const short target = d.mask > 0 ? d.floating : d.image;
  if (target <= 0)
    return DOC_ERR_INVALID;
  const short now = BufCopyRectNew(target, 0, Kept.x, Kept.y, Kept.width, Kept.height);
  if (now < 0)
    return now;
  short r = BufCopyRect(target, Kept.x, Kept.y, TextPlaced.savedPart, 0, 0, Kept.width, Kept.height);
  if (r < 0) {
    BufFree(now);
    return r;
  }
  BufFree(TextPlaced.savedPart);
  TextPlaced.savedPart = now;
  Repaint(Kept.doc, d);
  return 1;
}

void TextRemoveLast(void) {
  if (RibbonTextOptions.entry != TEXT_ENTRY_DIRECT || TextPlaced.savedPart <= 0)
    return;
  if (UndoRec.state == UNDO_REDO)
    return;
  TextUndoProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
}
