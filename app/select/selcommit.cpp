/* Committing a dragged shape: the rubber rectangle (a rectangle or an
 * ellipse in it) combined with the document's selection by the selection
 * mode (new, add, subtract, intersect) into a new frame and mask, the
 * selection words written, what changed invalidated and the marquee
 * rebuilt; a failure puts the selection back through the undo step. */
#include "ribbon.h"
#include "select.h"

#include "edit.h"
#include "lasso.h"
#include "seltools.h"

#include "bufstore.h"
#include "doc.h"
#include "docstandins.h"
#include "tooldisp.h"
#include "view.h"

#include "appstate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "toolopts.h"

#include <initializer_list>

namespace {

// Turns a finished drag into the document's selection. SelCommitShape works out the new frame for
// the mode, stores it in SelectionRect with the former one in PrevSelectionRect, and only then
// calls the mask builder for the shape. The builders take their offsets from those two globals and
// from SelRubber, so all three must be set beforehand. Rectangles here have inclusive edges, which
// is why sizes are taken as right - left + 1. The old mask must outlive the builder, and the
// record is written last.
RECT Union(const RECT &a, const RECT &b) {
  return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
// Rectangles that do not meet come out reversed: 0 to 9 with 20 to 29 gives left 20 and right 9, a
// width of -10, which SelCommitShape takes as an empty result.
RECT Intersection(const RECT &a, const RECT &b) {
  return RECT{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// May return 0 as well as a negative code; SelCommitShape reports 0 as out of memory.
short NewMask(short width, short height, BYTE fill) {
  short mask = BufCreate(8, width, height, 1, 4, 0);
  if (mask > 0) {
    short r = BufFillByte(mask, fill);
    if (r < 0) {
      BufFree(mask);
      return r;
    }
  }
  return mask;
}

/* Nothing changes: the undo step opened at the press is taken back. */
void NothingChanges(short shape, const RECT &r, HWND canvas) {
  if (UndoRec.state != UNDO_DISABLED)
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
  if (shape == SEL_SHAPE_POLYGON)
    InvalidateImageRect(canvas, &r);
}

} // namespace

// Puts the corners in order whichever way the drag went: 30, 40 and 10, 20 become left 10, top 20,
// right 30, bottom 40.
RECT SelNormalised(const POINT corners[2]) {
  return RECT{corners[0].x < corners[1].x ? corners[0].x : corners[1].x,
              corners[0].y < corners[1].y ? corners[0].y : corners[1].y,
              corners[0].x > corners[1].x ? corners[0].x : corners[1].x,
              corners[0].y > corners[1].y ? corners[0].y : corners[1].y};
}

// Needs SelectionRect to be the new frame already and PrevSelectionRect the one that old belongs
// to. Without an old mask each mode is treated as new, which fills the whole frame.
short SelMakeRectMask(short old, short width, short height, short mode) {
  const RECT S = SelectionRect, P = PrevSelectionRect, R = SelNormalised(SelRubber);
  if (old <= 0)
    mode = MASK_NEW;
  // An intersection of frames is simply a piece of the old mask, taken at the new frame's offset
  // within the old one.
  if (mode == MASK_INTERSECT)
    return BufShareRect(old, 0, (short)(S.left - P.left), (short)(S.top - P.top), width, height);
  short mask = NewMask(width, height, mode == MASK_NEW ? 255 : 0);
  if (mask <= 0 || mode == MASK_NEW)
    return mask;
  short ow, oh;
  BufGetSize(old, &ow, &oh, nullptr);
  const short rw = (short)(R.right - R.left + 1), rh = (short)(R.bottom - R.top + 1);
  // Adding can move the origin up or left: an old frame at 50 in a new one starting at 20 is
  // copied in at 30. Subtracting keeps the frame, so the copy goes to 0, 0.
  short r = mode == MASK_ADD ? MaskCombine(mask, old, ow, oh, (short)(P.left - S.left), (short)(P.top - S.top), MASK_COPY)
                             : MaskCombine(mask, old, ow, oh, 0, 0, MASK_COPY);
  if (r > 0)
    r = MaskCombine(mask, -1, rw, rh, (short)(R.left - S.left), (short)(R.top - S.top), mode);
  if (r < 0) {
    BufFree(mask);
    return r;
  }
  return mask;
}

// Draws the ellipse from a list of points for one quarter and combines it with the old mask by
// mode. The list lives in a global block that is released on every way out; a mask is freed here
// if combining fails.
short SelBuildEllipseMask(short old, short width, short height, short mode, BOOL antiAlias) {
  const RECT S = SelectionRect, P = PrevSelectionRect, R = SelNormalised(SelRubber);
  const short a0 = (short)(R.right - R.left), b0 = (short)(R.bottom - R.top);
  const long capacity = EllipseListSize(a0, b0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)capacity * sizeof(ELLIPSEPOINT));
  ELLIPSEPOINT *list = block ? (ELLIPSEPOINT *)GlobalLock(block) : nullptr;
  if (!list) {
    if (block)
      GlobalFree(block);
    return SEL_ERR_NOMEM;
  }
  const long count = EllipseQuarterPoints(a0, b0, list, capacity, antiAlias);
  if (old <= 0)
    mode = MASK_NEW;
  const short rw = (short)(a0 + 1), rh = (short)(b0 + 1);
  const short rx = (short)(R.left - S.left), ry = (short)(R.top - S.top);
  short ow = 0, oh = 0;
  if (old > 0)
    BufGetSize(old, &ow, &oh, nullptr);
  short mask = NewMask(width, height, 0);
  short r = mask;
  if (mask > 0) {
    switch (mode) {
    // For a new selection the frame is the rubber rectangle itself, so the ellipse goes to 0, 0.
    case MASK_NEW: r = EllipseFillMask(mask, rw, rh, 0, 0, MASK_NEW, list, count, antiAlias); break;
    case MASK_ADD:
      r = MaskCombine(mask, old, ow, oh, (short)(P.left - S.left), (short)(P.top - S.top), MASK_COPY);
      if (r > 0)
        r = EllipseFillMask(mask, rw, rh, rx, ry, MASK_ADD, list, count, antiAlias);
      break;
    case MASK_SUBTRACT:
      r = MaskCombine(mask, old, ow, oh, 0, 0, MASK_COPY);
      if (r > 0)
        r = EllipseFillMask(mask, rw, rh, rx, ry, MASK_SUBTRACT, list, count, antiAlias);
      break;
    default:
      // Intersecting draws the ellipse first and then cuts it with the old mask. The frame is only
      // the overlap, so rx and ry can be negative.
      r = EllipseFillMask(mask, rw, rh, rx, ry, MASK_NEW, list, count, antiAlias);
      if (r > 0)
        r = MaskCombine(mask, old, ow, oh, (short)(P.left - S.left), (short)(P.top - S.top), MASK_INTERSECT);
      break;
    }
    if (r < 0)
      BufFree(mask);
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return r < 0 ? r : mask;
}

// Returns 0 when the selection was written, when nothing changed and when the result was empty,
// otherwise an error code. The record is unlocked while the mask is built, so the old values are
// copied out first.
short SelCommitShape(HWND canvas, short mode, short shape) {
  HWND view = ToolViewOf(canvas);
  const short doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  const short oldKind = d->selKind, oldMask = d->mask, oldSoft = d->selAux, type = d->type;
  DocUnlock(doc);
  const BOOL had = oldKind != SEL_KIND_NONE;
  if (!had)
    mode = MASK_NEW;
  PrevSelectionRect = SelectionRect;
  RECT R = SelNormalised(SelRubber);
  const RECT S = SelectionRect;
  RECT frame = R;
  switch (mode) {
  case MASK_ADD:
    frame = Union(S, R);
    // Only a rectangle surely contains everything in its frame; a mask may have gaps that the new
    // shape would fill.
    if (oldKind == SEL_KIND_RECT && EqualRect(&frame, &S)) {
      NothingChanges(shape, R, canvas);
      return 0;
    }
    break;
  case MASK_SUBTRACT:
    frame = S;
    // Tested against MarqueeRect: a shape that misses it has nothing to take away.
    if (R.left > MarqueeRect.right || R.right < MarqueeRect.left || R.top > MarqueeRect.bottom ||
        R.bottom < MarqueeRect.top) {
      NothingChanges(shape, R, canvas);
      return 0;
    }
    if (shape == SEL_SHAPE_RECT) {
      R = Intersection(R, S);
      // The clipped rectangle is written back because SelMakeRectMask reads it from SelRubber
      // again.
      SelRubber[0] = POINT{R.left, R.top};
      SelRubber[1] = POINT{R.right, R.bottom};
    }
    break;
  case MASK_INTERSECT: frame = Intersection(S, R); break;
  default: break;
  }
  if (had)
    MarqueeMarkHidden(canvas, 0);
  // Computed as long so that the size can be checked against the limit before it is cut down to
  // short.
  const long width = (long)frame.right - frame.left + 1, height = (long)frame.bottom - frame.top + 1;
  short err = width > SEL_CANVAS_LIMIT ? SEL_ERR_WIDE : height > SEL_CANVAS_LIMIT ? SEL_ERR_TALL : 0;
  // Only an intersection can come out empty; the selection is then dropped, which is not an error.
  if (!err && (width < 1 || height < 1)) {
    SelectionRect = PrevSelectionRect;
    if (had)
      FloatCommitAndRepaint(view, 0x8000 | 1);
    SelClear(canvas, TRUE);
    RibbonRefreshPage();
    return 0;
  }
  const short old = mode != MASK_NEW ? oldMask : (short)-1;
  // Below 4 pixels in either direction an ellipse is replaced by a rectangle. This precedes the
  // choice of kind, so the result can be stored as a rectangle too.
  if (shape == SEL_SHAPE_ELLIPSE && (R.right - R.left < 3 || R.bottom - R.top <= 2))
    shape = SEL_SHAPE_RECT;
  const BOOL antiAlias = (shape == SEL_SHAPE_ELLIPSE || (shape == SEL_SHAPE_POLYGON && RibbonAntiAlias)) &&
                         (type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK);
  HCURSOR cursor = GetCursor();
  if ((shape == SEL_SHAPE_ELLIPSE || shape == SEL_SHAPE_POLYGON) && width * height > 65535)
    SetCursor(LoadCursor(0, IDC_WAIT));
  short mask = err;
  if (!err) {
    // Must be set before the builders run, since they place everything relative to it.
    SelectionRect = frame;
    mask = shape == SEL_SHAPE_ELLIPSE   ? SelBuildEllipseMask(old, (short)width, (short)height, mode, antiAlias)
           : shape == SEL_SHAPE_POLYGON ? SelPolygonToMask(old, (short)width, (short)height, mode, TRUE, antiAlias)
                                        : SelMakeRectMask(old, (short)width, (short)height, mode);
  }
  if (mask <= 0) {
    SetCursor(cursor);
    InvalidateImageRect(canvas, &SelectionRect);
    // With undo off there is no step to abort, so the former frame is put back by hand.
    if (UndoRec.state == UNDO_DISABLED)
      SelectionRect = PrevSelectionRect;
    else
      UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    ErrShowCode(AppFrameWindow, mask < 0 ? mask : (short)SEL_ERR_NOMEM, 0, 0);
    if (ViewGetInfo(view, 10) > 0)
      MarqueeMarkShown(canvas);
    return mask < 0 ? mask : (short)SEL_ERR_NOMEM;
  }
  // Stays a rectangle only for a new one or for a rectangle cut with a rectangle. Adding gives a
  // mask even if the outcome happens to be rectangular.
  const short kind =
      (mode == MASK_NEW && shape == SEL_SHAPE_RECT) || (mode == MASK_INTERSECT && shape == SEL_SHAPE_RECT && oldKind == SEL_KIND_RECT)
          ? SEL_KIND_RECT
          : SEL_KIND_MASK;
  d = DocLock(doc);
  if (d) {
    const BOOL undoOff = UndoRec.state == UNDO_DISABLED;
    // The old mask is freed only after the new one was built from it, and not if the builder
    // handed back the same handle.
    if (mode != MASK_NEW && old > 0 && undoOff && old != mask)
      BufFree(old);
    d->selX = (short)frame.left;
    d->selY = (short)frame.top;
    d->selWidth = (short)width;
    d->selHeight = (short)height;
    d->mask = mask;
    d->selKind = kind;
    // Combining with a soft selection keeps it soft: a hard rectangle added to one with selAux 1
    // leaves the 1 in place.
    if (!(mode != MASK_NEW && oldSoft == 1))
      d->selAux = (short)antiAlias;
    if (undoOff) {
      for (HGLOBAL block : {d->mergeSettings, d->selBlockA, d->selBlockB})
        if (block)
          GlobalFree(block);
    }
    d->mergeSettings = d->selBlockA = d->selBlockB = 0;
    d->selChanged = 1;
    DocUnlock(doc);
  }
  // An intersection can drop pixels anywhere in the former frame, so that is repainted; adding and
  // subtracting change nothing outside R.
  if (mode == MASK_INTERSECT) {
    RECT area = kind == SEL_KIND_MASK ? Union(PrevSelectionRect, R) : PrevSelectionRect;
    InvalidateImageRect(canvas, &area);
  } else if (mode != MASK_NEW)
    InvalidateImageRect(canvas, &R);
  MarqueeBuild(view, mode == MASK_SUBTRACT || mode == MASK_INTERSECT);
  // Subtracting may have left nothing selected, so the view is asked again before the marquee is
  // shown.
  if (ViewGetInfo(view, 10) > 0)
    MarqueeMarkShown(canvas);
  SetCursor(cursor);
  return 0;
}
