/* XformApply: the floating selection turned into the frame. The sizes are
 * checked before anything is made, so an empty or inverted frame changes
 * nothing; then the result image and mask are made at the frame's size
 * and filled by the engine the state, the corners and the quality choose,
 * and become the floating selection. The old floating image and mask are
 * freed unless an undo step holds them (the transform's own saved
 * selection, or the selection edit that called). */
#include "xformframe.h"

#include "resample.h"

#include "select.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "uisettings.h"
#include "view.h"

namespace {

/* Columns the vertical skew and perspective keep in one segment. */
constexpr long kColumnSegment = 65000;
/* Fair results below this many pixels show no progress meter. */
constexpr long kQuietPixels = 32768;

bool AxisParallel(void) {
  const XFPOINT *p = XformContext.points;
  return p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y;
}

/* An undo step holds the buffer: the transform's saved selection, or the
 * snapshot of the selection edit that called. */
bool Held(short id) {
  const XFORMCONTEXT &x = XformContext;
  if (id == x.savedSelection.floating || id == x.savedSelection.mask || id == x.savedImage)
    return true;
  return UndoRec.state != UNDO_DISABLED && UndoRec.ownerProc == UndoSelectionEditProc && UndoRec.saved &&
         (id == SavedSelection.floating || id == SavedSelection.mask);
}

short RunEngine(short floating, short result, short mask, short resultMask, short type, short quality) {
  const XFORMCONTEXT &x = XformContext;
  const bool fair = quality == RES_QUALITY_FAIR || type == DOC_INDEXED || type == DOC_BW;
  const DWORD typeAndMask = MAKELONG(type, resultMask);
  if (x.state == XFORM_RESIZE_DIALOG || x.state == XFORM_RESIZE_FREE || (x.state != XFORM_DISTORT && AxisParallel())) {
    if (fair)
      return ResampleFair(floating, result, mask, typeAndMask);
    return quality == RES_QUALITY_GOOD ? ResampleGood(floating, result, mask, typeAndMask)
                                       : ResampleBest(floating, result, mask, typeAndMask);
  }
  switch (x.state) {
  case XFORM_SKEW:
    if (x.direction == 1)
      return XformSkewH(floating, result, mask, resultMask, type);
    return x.direction == 2 ? XformSkewV(floating, result, mask, resultMask, type) : RES_OK;
  case XFORM_PERSPECTIVE:
    if (x.direction == 1)
      return fair ? XformPerspectiveFairH(floating, result, mask, typeAndMask)
             : quality == RES_QUALITY_GOOD ? XformPerspectiveGoodH(floating, result, mask, typeAndMask)
                                           : XformPerspectiveBestH(floating, result, mask, typeAndMask);
    if (x.direction == 2)
      return fair ? XformPerspectiveFairV(floating, result, mask, typeAndMask)
             : quality == RES_QUALITY_GOOD ? XformPerspectiveGoodV(floating, result, mask, typeAndMask)
                                           : XformPerspectiveBestV(floating, result, mask, typeAndMask);
    return RES_OK;
  default:
    return XformDistort(floating, result, mask, typeAndMask);
  }
}

/* The vertical engines' columns must fit one segment. */
bool ColumnsFit(short fh, short h, short p) {
  const XFORMCONTEXT &x = XformContext;
  if (x.direction != 2 || (x.state != XFORM_SKEW && x.state != XFORM_PERSPECTIVE))
    return true;
  const long need = x.state == XFORM_SKEW ? 2 : 3;
  return kColumnSegment / ((fh + 2L) * p) >= need && kColumnSegment / ((h + 2L) * p) >= 2;
}

void ResetAfterFailure(void) {
  XFORMCONTEXT &x = XformContext;
  XformMarkUndoEmpty();
  x.applied = 0;
  x.direction = 0;
  x.frame = XformSelectionRect();
  XformSetCornersFromRect(&x.frame);
}

short Finish(HWND view, HCURSOR cursor, short status, short r) {
  if (r < 0 && r != RES_CANCELLED)
    ErrShowCode(view, r, 0, 0);
  SetCursor(cursor);
  UiSettings.showStatus = status;
  return r;
}

} // namespace

short XformApply(HWND view, short left, short top, short right, short bottom) {
  XFORMCONTEXT &x = XformContext;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  const short status = UiSettings.showStatus;
  const long W = (long)right - left + 1, H = (long)bottom - top + 1;
  if (W == 0 || H == 0)
    return Finish(view, cursor, status, RES_OK);
  if (H < 0 || W < 0) {
    ResetAfterFailure();
    return Finish(view, cursor, status, H < 0 ? XFORM_ERR_TALL : XFORM_ERR_WIDE);
  }
  /* A frame handed in with no transform pending (the move tool's handles)
   * is a resize to it, whatever the last transform was. */
  if (!x.active && x.state != XFORM_RESIZE_DIALOG && x.state != XFORM_RESAMPLE) {
    x.state = XFORM_RESIZE_FREE;
    const XFRECT frame = {left, top, right, bottom};
    XformSetCornersFromRect(&frame);
  }
  const short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return Finish(view, cursor, status, RES_ERR_INVALID);
  if (d->floating < 1) {
    short share = BufShareRect(d->image, 0, d->selX, d->selY, d->selWidth, d->selHeight);
    if (share > 0)
      d->floating = share;
  }
  const short floating = d->floating, mask = d->mask, image = d->image, docType = d->type;
  const XFRECT old = {d->selX, d->selY, (short)(d->selX + d->selWidth - 1), (short)(d->selY + d->selHeight - 1)};
  DocUnlock(doc);
  if (floating < 1)
    return Finish(view, cursor, status, floating);
  if (mask > 0)
    BufSetKeep(image, 0);
  const short fw = BufGetInfo(floating, 1), fh = BufGetInfo(floating, 2);
  const short type = docType == DOC_INDEXED16 ? (short)DOC_INDEXED : docType;
  short result = -1, resultMask = -1, r;
  if (x.state == XFORM_RESIZE_DIALOG && W == fw && H == fh) {
    result = BufCopy(0, floating, 0);
    resultMask = result > 0 && mask > 0 ? BufCopy(0, mask, 0) : (short)-1;
    r = result > 0 ? (mask > 0 && resultMask < 0 ? resultMask : RES_OK) : result;
  } else {
    const short h = x.state == XFORM_SKEW && x.direction == 1 ? fh : (short)H;
    const short p = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
    if (!ColumnsFit(fh, h, p))
      r = XFORM_ERR_TALL;
    else {
      result = BufCreate(BufGetInfo(floating, 0), (short)W, h, BufGetInfo(floating, 3), BufGetInfo(floating, 4), 0);
      resultMask = result > 0 ? BufCreate(8, (short)W, h, 1, 4, 0) : result;
      r = resultMask > 0 ? RES_OK : resultMask;
      /* The engines write the mask only from a source mask. */
      const bool resize = x.state == XFORM_RESIZE_DIALOG || x.state == XFORM_RESIZE_FREE;
      if (r > 0 && (!resize || mask <= 0)) {
        const BYTE fill = resize ? 255 : 0;
        r = BufFill(resultMask, &fill);
      }
    }
    if (r > 0) {
      short quality = PrefsBlock.quality;
      if (quality == RES_QUALITY_FAIR && x.state != XFORM_DISTORT && W * H < kQuietPixels)
        UiSettings.showStatus = 0;
      if (quality == RES_QUALITY_BEST && fh <= 3)
        quality = RES_QUALITY_GOOD;
      r = RunEngine(floating, result, mask, resultMask, type, quality);
    }
  }
  if (r < 0) {
    ResetAfterFailure();
    if (result > 0)
      BufFree(result);
    if (resultMask > 0)
      BufFree(resultMask);
    return Finish(view, cursor, status, r);
  }
  d = DocLock(doc);
  if (!d) {
    BufFree(result);
    if (resultMask > 0)
      BufFree(resultMask);
    return Finish(view, cursor, status, RES_ERR_INVALID);
  }
  if (d->floating > 0 && !Held(d->floating))
    BufFree(d->floating);
  if (d->mask > 0 && !Held(d->mask))
    BufFree(d->mask);
  WORD modified = 1;
  BufTag(result, 1, &modified);
  d->floating = result;
  d->mask = resultMask;
  d->selX = left, d->selY = top, d->selWidth = (short)W, d->selHeight = (short)H;
  if (type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK)
    d->selChanged = 1;
  if (x.state != XFORM_RESIZE_DIALOG && x.state != XFORM_RESIZE_FREE)
    d->selKind = SEL_KIND_MASK;
  DocUnlock(doc);
  SetRect(&SelectionRect, left, top, right, bottom);
  MarqueeBuild(view, FALSE);
  const XFRECT wide = {(short)(old.left - 6), (short)(old.top - 6), (short)(old.right + 6), (short)(old.bottom + 6)};
  const XFRECT now = {left, top, right, bottom};
  XformRepaintWithMargin(view, &wide, &now);
  return Finish(view, cursor, status, RES_OK);
}
