/* Lifting the selected pixels into the floating image: the selection's
 * rectangle of the image is copied as the floating image and, unless
 * Preserve Image is on, the hole is painted with the background colour
 * through the mask (partial coverage blends). The moves, the Edit commands
 * and the transforms lift through here before they work on the floating
 * image. */
#include "edit.h"
#include "select.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "view.h"

#include <windows.h>

namespace {

/* Paints the background colour into the hole through the mask: a filled
 * image stands in as the floating image for one merge. */
short FillHole(HWND view, short doc, const DOCRECORD &d) {
  short fill = FillMakeColorImage(TRUE, d.image, FALSE, d.selWidth, d.selHeight);
  if (fill < 0)
    return fill;
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(fill);
    return EDIT_ERR_INVALID;
  }
  const HGLOBAL settingsBefore = p->mergeSettings;
  p->floating = fill;
  p->floatingLifted = 0;
  DocUnlock(doc);
  ViewEnsureChannelMerge(view);
  short r = FloatCommitAndRepaint(view, FLOAT_NOREPAINT) > 0 ? 1 : EDIT_ERR_INVALID;
  if ((p = DocLock(doc)) != nullptr) {
    if (p->mergeSettings && p->mergeSettings != settingsBefore) {
      GlobalFree(p->mergeSettings);
      p->mergeSettings = settingsBefore;
    }
    p->floating = d.floating;
    p->floatingLifted = d.floatingLifted;
    DocUnlock(doc);
  }
  BufFree(fill);
  return r;
}

} // namespace

short FloatMakeFromSelection(HWND view) {
  short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d) || d.image <= 0)
    return EDIT_ERR_INVALID;
  WORD modified = 1;
  BufTag(d.image, 1, &modified);
  if (d.floating > 0 && d.floatingLifted)
    return 1;
  if (d.selKind == SEL_KIND_NONE || d.selWidth <= 0 || d.selHeight <= 0)
    return SEL_ERR_NOSEL;
  short copy = d.floating;
  const BOOL made = copy <= 0;
  if (made) {
    copy = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (copy < 0)
      return copy;
  }
  if (!SelPreserveImage() && d.mask > 0) {
    short r = FillHole(view, doc, d);
    if (r < 0) {
      if (made)
        BufFree(copy);
      return r;
    }
  }
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    if (made)
      BufFree(copy);
    return EDIT_ERR_INVALID;
  }
  p->floating = copy;
  p->floatingLifted = 1;
  DocUnlock(doc);
  ViewEnsureChannelMerge(view);
  return 1;
}
