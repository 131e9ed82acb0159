/* Paste to Palette: the clipboard image, converted to the palette class,
 * merged into the Color Palette's palette image at its top-left corner
 * through a floating selection held only for the merge. */
#include "palwin.h"

#include "bufstore.h"
#include "clip.h"
#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "view.h"

short PalPasteClipboard(void) {
  const short slot = PalDocSlot(PalState.palClass);
  const short doc = slot >= 0 ? PalState.docs[slot] : (short)0;
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d) || d.image <= 0)
    return PAL_ERR_NOIMAGE;
  short image = ClipConvertForPaste(PalState.palClass, &ClipBoard);
  if (image <= 0)
    return image < 0 ? image : (short)PAL_ERR_INVALID;
  short mask = ClipBoard.mask > 0 ? BufCopy(0, ClipBoard.mask, 0) : (short)PAL_ERR_INVALID;
  if (mask <= 0) {
    BufFree(image);
    return mask < 0 ? mask : (short)PAL_ERR_INVALID;
  }
  WORD modified = 1;
  BufTag(d.image, 1, &modified);
  if (LPDOCRECORD p = DocLock(doc)) {
    p->floating = image;
    p->mask = mask;
    p->selX = p->selY = 0;
    p->selWidth = ClipBoard.width;
    p->selHeight = ClipBoard.height;
    p->selKind = 2;
    DocUnlock(doc);
  }
  if (ColorPaletteView && ViewGetChannel(ColorPaletteView) >= 0)
    ViewEnsureChannelMerge(ColorPaletteView);
  short r = DocMergeFloating(doc, 0);
  if (LPDOCRECORD p = DocLock(doc)) {
    if (p->floating > 0)
      BufFree(p->floating);
    if (p->mask > 0)
      BufFree(p->mask);
    p->floating = p->mask = -1;
    p->selX = p->selY = p->selWidth = p->selHeight = 0;
    p->selKind = 0;
    DocUnlock(doc);
  }
  if (ColorPaletteView)
    InvalidateRect(ColorPaletteView, nullptr, FALSE);
  PalRefreshWindow();
  return r < 0 ? r : (short)1;
}
