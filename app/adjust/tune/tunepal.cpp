/* Palettes of indexed images: installing one in the active document and
 * its views, mapping one through WorkLut, complementing one, and the undo
 * of a palette change, whose owner procedure keeps the other palette. */
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "view.h"
#include "viewwnd.h"

#include <vector>

namespace {

/* The palette the undo step holds. */
HPALETTE KeptPalette;

/* A new palette of the entries, each passed through fn. */
template <class Fn> HPALETTE MakeFrom(HPALETTE palette, Fn fn) {
  // With a null buffer GetPaletteEntries only returns the number of entries, so a null palette and
  // an empty one both leave count at 0 and give no palette.
  UINT count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
  if (!count || count > 256)
    return 0;
  // LOGPALETTE already contains one PALETTEENTRY, so the block is one entry larger than needed.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = (LOGPALETTE *)block.data();
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  GetPaletteEntries(palette, 0, count, lp->palPalEntry);
  for (UINT i = 0; i < count; i++)
    fn(lp->palPalEntry[i]);
  return CreatePalette(lp);
}

void MarkActiveModified(void) {
  WORD modified = 1;
  BufTag(ViewGetInfo(ViewActiveWindow(), 4), 1, &modified);
}

} // namespace

// The first call only counts the views, and the array is filled only when 1 to 64 were counted.
// With no views, an error or more than 64, the palette reaches the active view alone.
void TuneSetViewsPalette(HPALETTE palette) {
  HWND active = ViewActiveWindow();
  HWND views[64];
  short n = ViewListForDoc(active, nullptr);
  if (n > 0 && n <= 64)
    n = ViewListForDoc(active, views);
  if (n <= 0 || n > 64) {
    views[0] = active;
    n = 1;
  }
  for (short i = 0; i < n; i++)
    if (IsWindow(views[i]))
      ViewSetDisplayPalette(views[i], palette);
}

// Returns the palette the document had and does not delete it, so the caller decides what becomes
// of it; an invalid document gives 0.
HPALETTE TuneSetDocPalette(HPALETTE palette) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND active = ViewActiveWindow();
  short doc = ViewGetDocId(active);
  HPALETTE old = DocSetPalette(doc, palette);
  if (old == (HPALETTE)DOC_ERR_INVALID)
    old = 0;
  TuneSetViewsPalette(PrefsBlock.systemPalette ? DispSelectPalette(ViewGetDocType(active), palette) : palette);
  ViewInvalidateDocRect(active, TRUE, TRUE, nullptr, FALSE);
  if (IsWindow(active))
    SendMessage(active, WM_MDIACTIVATE, TRUE, MAKELONG(active, 0));
  SetCursor(cursor);
  return old;
}

HPALETTE TuneMapPalette(HPALETTE palette) {
  HPALETTE made = 0;
  if (WorkLut) {
    const BYTE *t = (const BYTE *)GlobalLock(WorkLut);
    short tables = LutTableCount(WorkLut);
    // A single table serves all three components. With two, green has its own and blue falls back
    // to the first; with three, each has its own.
    const BYTE *r = t, *g = tables > 1 ? t + 256 : t, *b = tables > 2 ? t + 512 : t;
    made = MakeFrom(palette, [&](PALETTEENTRY &e) {
      e.peRed = r[e.peRed];
      e.peGreen = g[e.peGreen];
      e.peBlue = b[e.peBlue];
    });
    GlobalUnlock(WorkLut);
  }
  // A null WorkLut, an empty palette and a failed CreatePalette all end here with the same message
  // and a 0 result.
  if (!made)
    ErrShowCode(AppFrameWindow, TUNE_ERR_NOMEM, 0, 0);
  return made;
}

HPALETTE TuneNegatePalette(HPALETTE palette) {
  return MakeFrom(palette, [](PALETTEENTRY &e) {
    e.peRed = (BYTE)(255 - e.peRed);
    e.peGreen = (BYTE)(255 - e.peGreen);
    e.peBlue = (BYTE)(255 - e.peBlue);
  });
}

void TuneReplacePalette(HPALETTE palette, WORD label) {
  HPALETTE old = TuneSetDocPalette(palette);
  if (UndoRec.state == UNDO_DISABLED) {
    if (old && old != palette)
      DeleteObject(old);
  } else {
    // The undo step holds one palette, so the one from an earlier change is deleted unless it is
    // the very handle just taken off the document.
    if (KeptPalette && KeptPalette != old)
      DeleteObject(KeptPalette);
    KeptPalette = old;
    UndoRec.docId = ViewGetDocId(ViewActiveWindow());
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = label;
    UndoRec.kind = UNDO_KIND_OWNER;
    UndoRec.saved = 1;
    UndoRec.ownerProc = TunePaletteUndoProc;
    DocUndoUpdateMenu(0, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
  }
  MarkActiveModified();
}

short CALLBACK TunePaletteUndoProc(WORD message, UNDORECORD FAR *, WORD, LONG) {
  if (!KeptPalette)
    return 0;
  switch (message) {
  case 1:
    DeleteObject(KeptPalette);
    KeptPalette = 0;
    break;
  case 2:
    // The palette taken off the document becomes the kept one, so sending message 2 again swaps
    // back: undo and redo are the same step.
    KeptPalette = TuneSetDocPalette(KeptPalette);
    ViewActivate(ViewActiveWindow(), VIEW_ACTIVATE);
    break;
  default:
    break;
  }
  return 1;
}
