/* The one-level undo of the Color Palette: of the custom colour set (a
 * copy of its colours, count and current entry) and of the palette image
 * (a copy of the palette document's image). Both keep their data with an
 * owner procedure of the undo record. */
#include "palwin.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "msgbox.h"
#include "undo.h"
#include "view.h"

#include <algorithm>

namespace {

CustomColorSetRec &Set = CustomColorSet;

void Start(short doc, WORD label, short saved, UNDOPROC owner) {
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = saved;
  UndoRec.label = label;
  UndoRec.ownerProc = owner;
}

short PaletteDoc(void) { return ColorPaletteView ? ViewGetDocId(ColorPaletteView) : (short)0; }

short CALLBACK PalSetUndoOwner(WORD message, UNDORECORD FAR *, WORD, LONG) {
  if (message != UNDO_MSG_SWAP)
    return 1;
  std::swap_ranges(Set.colors, Set.colors + PAL_CUSTOM_MAX, Set.undoColors);
  std::swap(Set.count, Set.undoCount);
  std::swap(Set.current, Set.undoCurrent);
  PalShowCurrentColor(PalState.window, nullptr);
  return 1;
}

short CALLBACK PalUndoOwner(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (record->saved <= 0)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    BufFree(record->saved);
    record->saved = 0;
    return 1;
  }
  LPDOCRECORD d = DocLock(record->docId);
  if (!d)
    return 1;
  std::swap(d->image, record->saved);
  DocUnlock(record->docId);
  if (ColorPaletteView)
    InvalidateRect(ColorPaletteView, nullptr, FALSE);
  return 1;
}

} // namespace

void PalSetUndoBegin(WORD label) {
  DocUndoSetState(UNDO_OP_BEGIN);
  if (UndoRec.state == UNDO_DISABLED)
    return;
  std::copy(Set.colors, Set.colors + PAL_CUSTOM_MAX, Set.undoColors);
  Set.undoCount = Set.count;
  Set.undoCurrent = Set.current;
  Start(PaletteDoc(), label, 1, PalSetUndoOwner);
}

short PalUndoBegin(short label) {
  DocUndoSetState(UNDO_OP_BEGIN);
  if (UndoRec.state == UNDO_DISABLED)
    return 1;
  const short doc = PaletteDoc();
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d) || d.image <= 0)
    return 1;
  short copy = BufCopy(0, d.image, 0);
  if (copy <= 0) {
    ErrShowCode(0, copy < 0 ? copy : (short)-1, 0, 0);
    return copy < 0 ? copy : (short)-1;
  }
  Start(doc, (WORD)label, copy, PalUndoOwner);
  return 1;
}
