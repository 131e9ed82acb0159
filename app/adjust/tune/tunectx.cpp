/* The tune context: the pixels a Tune command works on, the redirection
 * to a sample document during a Test computation, and whether a mask
 * must be read. A selection is worked on through the floating copy of its
 * rectangle, made here when the document has none. */
#include "tune.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

TUNECONTEXT TuneContext;
short TuneTestActive;
short TuneTestDoc;

namespace {

enum : short { SEL_KIND_RECTANGLE = 1, ATTR_IMAGE = 16 };

short ContextDoc(HWND view) { return TuneTestActive == 1 ? TuneTestDoc : ViewGetDocId(view); }

/* The floating copy of the selection rectangle, made when missing: its id,
 * or the error of making it. */
short FloatingCopy(short doc, const DOCRECORD &d) {
  if (d.floating > 0)
    return d.floating;
  short copy = BufShareRect(DocGetAttr(doc, ATTR_IMAGE), 0, d.selX, d.selY, d.selWidth, d.selHeight);
  if (copy < 0)
    return copy;
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(copy);
    return TUNE_ERR_INVALID;
  }
  p->floating = copy;
  DocUnlock(doc);
  return copy;
}

} // namespace

short GetTuneContext(HWND view, LPTUNECONTEXT context) {
  *context = TUNECONTEXT{};
  context->type = ViewGetDocType(view);
  short doc = ContextDoc(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  context->palette = d.palette;
  if (d.mask <= 0) {
    context->image = d.image;
    return 0;
  }
  short floating = FloatingCopy(doc, d);
  if (floating < 0) {
    ErrShowCode(AppFrameWindow, floating, 0, 0);
    return floating;
  }
  context->image = floating;
  context->mask = d.mask;
  context->left = d.selX;
  context->top = d.selY;
  context->right = (short)(d.selX + d.selWidth);
  context->bottom = (short)(d.selY + d.selHeight);
  return 0;
}

short GetWholeImageContext(HWND view, LPTUNECONTEXT context) {
  *context = TUNECONTEXT{};
  context->type = ViewGetDocType(view);
  DOCRECORD d;
  if (DocCopyRecord(ContextDoc(view), &d)) {
    context->palette = d.palette;
    context->image = d.image;
  }
  return 0;
}

short HistMaskNeeded(short mask) {
  if (mask <= 0)
    return 0;
  BYTE value;
  if (BufGetUniformValue(mask, &value) == 1 && value >= TUNE_MASK_SELECTED)
    return 0;
  DOCRECORD d;
  short doc = ViewGetDocId(ViewActiveWindow());
  if (doc > 0 && DocCopyRecord(doc, &d) && d.mask == mask && d.selKind == SEL_KIND_RECTANGLE)
    return 0;
  return 1;
}
