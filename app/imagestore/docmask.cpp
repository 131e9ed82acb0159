/* Mask layers: a document's selection mask shown as a gray document of its
 * own, alone or tinted over the image, in the document's views, and handed
 * back as the selection when the layer is removed. While a layer is edited
 * the layer's colours are current and the image's wait in its owner.
 *
 * The layer image is made, filled and given its document before the
 * document's selection is touched, so that a failure leaves mask,
 * selection and colours as they were. */
#include "bufstore.h"
#include "edit.h"
#include "color.h"
#include "doc.h"
#include "docstandins.h"
#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "select.h"

namespace {

/* Operations of DocMaskLayer. */
enum { LAYER_REMOVE = 0, LAYER_ALONE = 1, LAYER_TINTED = 2 };
/* Directions of DocSwapMaskColors. */
enum { COLORS_ENTER = 0, COLORS_LEAVE = 1 };

void Repaint(HWND view) { ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, FALSE); }

/* The layer document gives its image back to its owner as a mask
 * selection of the whole image. */
short RemoveLayer(HWND view, short layer) {
  LPDOCRECORD d = DocLock(layer);
  if (!d)
    return DOC_ERR_INVALID;
  const short owner = d->owner;
  DocUnlock(layer);
  if (owner <= 0)
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  FloatCommitAndRepaint(view, 0x8002);
  ViewReplaceDoc(layer, owner);
  if ((d = DocLock(layer)) == nullptr)
    return DOC_ERR_INVALID;
  if (d->tintMode)
    DocLastTint = d->tintMode;
  const short image = d->image;
  d->image = 0;
  d->owner = 0;
  DocUnlock(layer);
  DocClose(layer);

  short width = 0, height = 0, bpp = 0;
  BufGetSize(image, &width, &height, &bpp);
  WORD modified = 0;
  BufTag(image, 2, &modified);
  if ((d = DocLock(owner)) == nullptr) {
    BufFree(image);
    return DOC_ERR_INVALID;
  }
  const short oldMask = d->mask;
  d->mask = image;
  d->selX = d->selY = 0;
  d->selWidth = width;
  d->selHeight = height;
  d->selKind = 5;
  d->selAux = 0;
  d->floatingLifted = 0;
  if (modified)
    d->selChanged = 1;
  DocUnlock(owner);
  if (oldMask > 0 && oldMask != image)
    BufFree(oldMask);
  if (view == ViewActiveWindow()) {
    MarqueeBuild(view, TRUE);
    MarqueeMarkShown((HWND)ViewGetInfo(view, 7));
    ViewActivate(view, 3);
    DocSwapMaskColors(owner, COLORS_LEAVE);
  }
  Repaint(view);
  return 1;
}

/* A layer shown again alone or tinted. */
short ShowLayerAs(HWND view, short layer, short operation) {
  LPDOCRECORD d = DocLock(layer);
  if (!d)
    return DOC_ERR_INVALID;
  const BOOL same = operation == LAYER_ALONE ? d->tintMode == 0 : d->tintMode != 0;
  DocUnlock(layer);
  if (same)
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  if ((d = DocLock(layer)) == nullptr)
    return DOC_ERR_INVALID;
  if (operation == LAYER_ALONE) {
    DocLastTint = d->tintMode;
    d->tintMode = 0;
  } else {
    d->tintMode = DocLastTint;
  }
  DocUnlock(layer);
  ViewActivate(view, 3);
  Repaint(view);
  return 1;
}

/* The gray layer image for doc: its mask when that covers the whole
 * image, else a black image with a partial mask copied in at the
 * selection. Nothing of doc changes; 1, or the error. */
short MakeLayerImage(const DOCRECORD &d, short width, short height, short *layer) {
  *layer = 0;
  const BOOL hasMask = d.mask > 0;
  if (hasMask && d.selX == 0 && d.selY == 0 && d.selWidth == width && d.selHeight == height) {
    *layer = d.mask;
    return 1;
  }
  short made = 0;
  short r = ColorCreateFilledImage(0, width, height, 0, DOC_GRAY, 0, &made, 0, 0);
  if (r < 0 || made <= 0)
    return r < 0 ? r : DOC_ERR_NOMEM;
  if (hasMask) {
    r = BufCopyRect(made, d.selX, d.selY, d.mask, 0, 0, d.selWidth, d.selHeight);
    if (r < 0) {
      BufFree(made);
      return r;
    }
  }
  *layer = made;
  return 1;
}

short AddLayer(HWND view, short doc, short operation) {
  DocUndoSetState(UNDO_OP_BEGIN);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  const DOCRECORD was = *d;
  DocUnlock(doc);
  if (was.type != DOC_GRAY && was.type != DOC_RGB && was.type != DOC_CMYK)
    return 0;
  short width = 0, height = 0, bpp = 0;
  BufGetSize(was.image, &width, &height, &bpp);

  short image;
  short r = MakeLayerImage(was, width, height, &image);
  short layer = r < 0 ? r : DocCreate(image, was.xRes, was.yRes, 0, DOC_GRAY);
  if (layer < 0) {
    if (r >= 0 && image != was.mask)
      BufFree(image);
    ErrShowCode(view, layer, 0, 0);
    return layer;
  }

  if (was.mask > 0) {
    FloatCommitAndRepaint(view, 0x8000);
    if ((d = DocLock(doc)) != nullptr) {
      d->mask = -1;
      DocUnlock(doc);
    }
    DocDropFloating(doc);
    if (image != was.mask)
      BufFree(was.mask);
  }
  DocSwapMaskColors(doc, COLORS_ENTER);

  if ((d = DocLock(layer)) != nullptr) {
    d->selfId = layer;
    d->owner = doc;
    d->overlayView = ViewActiveWindow();
    d->overlaidDoc = doc;
    d->overlayX = d->overlayY = 0;
    d->overlayWidth = width;
    d->overlayHeight = height;
    if (operation == LAYER_TINTED) {
      const BOOL own = was.tintMode >= 1 && was.tintMode <= 3;
      d->tintMode = own ? was.tintMode : DocLastTint;
      d->tintCustom = own ? was.tintCustom : 0;
    }
    DocUnlock(layer);
  }
  ViewReplaceDoc(doc, layer);
  ViewActivate(view, 3);
  Repaint(view);
  return 1;
}

} // namespace

short DocSwapMaskColors(short doc, short direction) {
  if (direction != COLORS_ENTER && direction != COLORS_LEAVE)
    return DOC_ERR_INVALID;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DocCheckId(doc) ? DocCheckId(doc) : DOC_ERR_INVALID;
  DWORD fg = 0, bg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  ColorAccessFgBg(COLOR_GET_BG, &bg);
  DWORD &keepFg = direction == COLORS_ENTER ? d->savedFg : d->layerFg;
  DWORD &keepBg = direction == COLORS_ENTER ? d->savedBg : d->layerBg;
  DWORD nextFg = direction == COLORS_ENTER ? d->layerFg : d->savedFg;
  DWORD nextBg = direction == COLORS_ENTER ? d->layerBg : d->savedBg;
  keepFg = fg;
  keepBg = bg;
  DocUnlock(doc);
  ColorAccessFgBg(COLOR_SET_FG, &nextFg);
  ColorAccessFgBg(COLOR_SET_BG, &nextBg);
  return 1;
}

short DocMaskLayer(HWND view, short operation) {
  short doc = ViewGetDocId(view);
  if (DocCheckId(doc))
    return DOC_ERR_INVALID;
  if (operation == LAYER_REMOVE)
    return RemoveLayer(view, doc);
  if (operation != LAYER_ALONE && operation != LAYER_TINTED)
    return 0;
  if (DocGetAttr(doc, 51) > 0)
    return ShowLayerAs(view, doc, operation);
  return AddLayer(view, doc, operation);
}
