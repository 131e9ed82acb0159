/* The gradient tool (tool 38, slot 11): a line dragged from a start to an
 * end point over an RGB, gray or CMYK image, shown by an inverted guide,
 * and on release a gradient along it into a new copy of the target (the
 * image, or the selection's floating image), which replaces the target;
 * the old target becomes the undo copy. A fill that fails or is cancelled
 * leaves the document as it was and frees every copy it made. */
#include "gradfill.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "paint.h"
#include "ribbon.h"
#include "select.h"
#include "seltools.h"
#include "status.h"
#include "stroke.h"
#include "view.h"

#include <cstdlib>

namespace {

// Button messages arrive in GradToolMouse, which hands them to OnDown, OnMove and OnUp; these
// share the record Drag, and a move or release does nothing to the image unless OnDown accepted
// the drag. OnUp ends the drag and calls Fill, which computes into a separate buffer and puts its
// handle into the document only when the computation succeeded. The replaced buffer then belongs
// to the undo record through SetUndo, and GradUndoProc later frees it or exchanges its pixels with
// the current ones. Points are image coordinates until Fill shifts them to the selection's corner.
enum : UINT { MSG_TOO_FEW_CUSTOM = 2010 };
enum : WORD { IDS_PAINTING = 78 };
const long kReach = 5000;

/* The document words a fill changes for its duration. */
struct SavedWords {
  short image, floating, mask, selX, selY, selWidth, selHeight;
};

// The drag member is TRUE from an accepted button-down to the button-up. The saved words are taken
// at button-down and written back by Fill.
struct GradDrag {
  BOOL drag;
  HWND view, paint;
  POINT start, end;
  SavedWords saved;
} Drag;

GradientOptions &Options(void) { return ToolOptions[OPT_SLOT_GRADIENT]->gradient; }

// The casts to short keep the sign: a low word of 0xFFFE is x = -2, left of the image, and not
// 65534.
POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

SavedWords Save(const DOCRECORD &d) {
  return SavedWords{d.image, d.floating, d.mask, d.selX, d.selY, d.selWidth, d.selHeight};
}

// Besides the selection's place this resets the floating handle, which takes back the one
// TargetImage may have stored. It does nothing when the document can't be locked.
void Restore(short doc, const SavedWords &s) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  d->image = s.image, d->floating = s.floating, d->mask = s.mask;
  d->selX = s.selX, d->selY = s.selY, d->selWidth = s.selWidth, d->selHeight = s.selHeight;
  DocUnlock(doc);
}

void ToClient(HWND view, POINT *p, short count) { SelImageToClient(view, p, count); }

/* The target of the fill: the floating image, a copy of the selection
 * rectangle kept as the floating image (made is set), or the image. */
short TargetImage(short doc, BOOL *made) {
  *made = FALSE;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  short target = d->image;
  if (d->mask > 0) {
    if (d->floating > 0) {
      target = d->floating;
    } else {
      // A result of zero or less leaves the document unchanged and goes back to Fill as the error.
      target = BufShareRect(d->image, 0, d->selX, d->selY, d->selWidth, d->selHeight);
      if (target > 0) {
        d->floating = target;
        *made = TRUE;
      }
    }
  }
  DocUnlock(doc);
  return target;
}

// Ownership of old passes to the undo record, so the caller must not free it afterwards. The area
// is in the target's own coordinates, starting at 0, 0 even for a selection; GradUndoProc adds the
// selection's offset when it repaints.
void SetUndo(HWND view, short old, short w, short h) {
  UNDORECORD &u = UndoRec;
  u.docId = ViewGetDocId(view);
  u.state = UNDO_AVAILABLE;
  u.label = UNDO_LABEL_STRING | IDS_PAINTING;
  u.kind = UNDO_KIND_OWNER;
  u.saved = 1;
  u.ownerBuffer = old;
  u.areaX = 0, u.areaY = 0, u.areaWidth = w, u.areaHeight = h;
  u.ownerProc = GradUndoProc;
}

/* The rectangle of the target repainted, in image coordinates. */
void Repaint(HWND view, short doc, BOOL selection) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return;
  if (selection) {
    RECT r = {d.selX - 1, d.selY - 1, d.selX + d.selWidth, d.selY + d.selHeight};
    ViewInvalidateDocRect(view, TRUE, FALSE, &r, TRUE);
  } else {
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, TRUE);
  }
}

// Every check comes before the capture is taken and the drag flag is set, so a refused button-down
// leaves nothing to clean up.
short OnDown(HWND paint, POINT at) {
  if (Drag.drag) {
    UpdateWindow(paint);
    return 1;
  }
  static const RibbonFieldRange kRepeat[] = {{71, 0, 99}};
  if (!RibbonStrokeFieldsValid(kRepeat, 1))
    return 1;
  HWND view = GetParent(paint);
  const short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return 1;
  if (d.type != DOC_RGB && d.type != DOC_GRAY && d.type != DOC_CMYK) {
    MsgToolNotForType(doc);
    return 1;
  }
  if (Options().colors == GRAD_CUSTOM) {
    GradColorSet colors;
    GradColorsFromState(&colors);
    if (colors.customCount < 2) {
      MsgBoxById(AppFrameWindow, MSG_TOO_FEW_CUSTOM, 0, 0);
      return 1;
    }
  }
  Drag.saved = Save(d);
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  Drag.view = view, Drag.paint = paint;
  // A guide whose ends are equal covers no pixels, so the first move can erase it although it was
  // never drawn.
  Drag.start = Drag.end = at;
  GradDrawStartMark(at, paint, view);
  SetCapture(paint);
  Drag.drag = TRUE;
  ToolDragActive = TRUE;
  return 1;
}

short OnMove(HWND paint, WPARAM keys, POINT at) {
  if (!Drag.drag) {
    StrokeShowPointer(paint, at);
    return 1;
  }
  // The guide inverts pixels, so drawing it again with the same two points removes it. This must
  // happen before Drag.end changes, or the old line would stay on the screen.
  GradDrawGuide(Drag.start, Drag.end, paint, Drag.view);
  Drag.end = GradConstrainEnd(Drag.start, at, Options().shape, (keys & MK_SHIFT) != 0);
  GradDrawGuide(Drag.start, Drag.end, paint, Drag.view);
  StatusShowRect(Drag.start.x, Drag.start.y, Drag.end.x, Drag.end.y, 2);
  return 1;
}

/* The fill of the released drag; the document's words as they were on
 * every path but success. */
void Fill(HWND view, short doc) {
  const GradientOptions &o = Options();
  POINT s = Drag.start, e = Drag.end;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return;
  const BOOL selection = d.mask > 0;
  if (selection) {
    // The target of a selection has its origin at the selection's corner: with selX 100, a start
    // at x 130 becomes 30.
    s.x -= d.selX, s.y -= d.selY;
    e.x -= d.selX, e.y -= d.selY;
  }
  BOOL made = FALSE;
  const short target = TargetImage(doc, &made);
  if (target <= 0) {
    ErrShowCode(AppFrameWindow, target < 0 ? target : (short)DOC_ERR_NOMEM, 0, 0);
    return;
  }
  short type = 0, display = 0, channel = -1, bpp = 0;
  ViewGetPixelLayout(view, &type, &display, &channel, &bpp);
  // One channel of an RGB or CMYK image shown as gray is filled as gray, with the channel as the
  // byte offset into each pixel.
  const BOOL oneChannel = channel >= 0 && (d.type == DOC_RGB || d.type == DOC_CMYK) && display == DOC_GRAY;
  const short kind = oneChannel ? (short)GRAD_KIND_GRAY : d.type;
  short w = 0, h = 0;
  BufGetSize(target, &w, &h, nullptr);
  short fresh;
  // Only here does the new buffer start without the target's pixels. A one-channel fill needs the
  // duplicate, because the bytes of the other channels must come through unchanged.
  if (o.expand && o.mode == 2 && !oneChannel)
    fresh = BufCreate(BufGetInfo(target, 0), w, h, BufGetInfo(target, 3), BufGetInfo(target, 4), 0);
  else
    fresh = BufDuplicate(target, 0);
  short r = fresh > 0 ? GRAD_OK : fresh < 0 ? fresh : (short)GRAD_ERR_NOMEM;
  if (r > 0) {
    WORD modified = 0;
    BufTag(target, 2, &modified);
    BufTag(fresh, 1, &modified);
    r = GradFillImage(fresh, s, e, kind, oneChannel ? channel : (short)0);
  }
  // This runs after success as well as failure, and must come before the new handle is stored
  // below, which it would otherwise overwrite.
  Restore(doc, Drag.saved);
  // The target is freed only if TargetImage made it for this fill; otherwise it is still the
  // document's own buffer.
  if (r <= 0) {
    if (fresh > 0)
      BufFree(fresh);
    if (made)
      BufFree(target);
    if (r < 0)
      ErrShowCode(AppFrameWindow, r, 0, 0);
    return;
  }
  WORD modified = 1;
  BufTag(fresh, 1, &modified);
  LPDOCRECORD p = DocLock(doc);
  if (p) {
    if (selection)
      p->floating = fresh;
    else
      p->image = fresh;
    DocUnlock(doc);
  }
  if (UndoRec.state == UNDO_DISABLED)
    BufFree(target);
  else
    SetUndo(view, target, w, h);
  Repaint(view, doc, selection);
}

short OnUp(HWND paint) {
  if (!Drag.drag)
    return 1;
  HWND view = Drag.view;
  GradDrawGuide(Drag.start, Drag.end, paint, view);
  GradDrawStartMark(Drag.start, paint, view);
  ReleaseCapture();
  Drag.drag = FALSE;
  ToolDragActive = FALSE;
  // Both counts include the end pixels. A drag from (10,10) to (60,10) gives w 51 and h 1: enough
  // for a linear gradient, but dropped for an elliptical one, which needs extent in both
  // directions.
  const long w = labs((long)Drag.end.x - Drag.start.x) + 1, h = labs((long)Drag.end.y - Drag.start.y) + 1;
  const BOOL linear = Options().shape == GRAD_LINEAR;
  if (linear ? (w <= 1 && h <= 1) : (w <= 1 || h <= 1))
    return 1;
  const short doc = ViewGetDocId(view);
  if (doc > 0)
    Fill(view, doc);
  return 1;
}

} // namespace

POINT GradConstrainEnd(POINT s, POINT e, short shape, BOOL shift) {
  long dx = (long)e.x - s.x, dy = (long)e.y - s.y;
  // The clamp comes first, so the constraints below work on offsets of at most 5000 either way.
  dx = dx > kReach ? kReach : dx < -kReach ? -kReach : dx;
  dy = dy > kReach ? kReach : dy < -kReach ? -kReach : dy;
  if (shape == GRAD_LINEAR && shift) {
    // An offset less than half the other is dropped, otherwise both take the smaller length and
    // keep their signs: (100,40) becomes (100,0), and (100,-60) becomes (60,-60).
    if (2 * labs(dy) < labs(dx))
      dy = 0;
    else if (2 * labs(dx) < labs(dy))
      dx = 0;
    else {
      const long m = labs(dx) < labs(dy) ? labs(dx) : labs(dy);
      dx = dx < 0 ? -m : m;
      dy = dy < 0 ? -m : m;
    }
  } else if (shape == GRAD_CIRCULAR || shape == GRAD_SQUARE || shift) {
    // The signs are dropped, so (-30,50) becomes (30,30). The guide is centred on the start and
    // uses only absolute distances, so its outline doesn't depend on the direction.
    const long m = labs(dx) < labs(dy) ? labs(dx) : labs(dy);
    dx = dy = m;
  }
  return POINT{(int)(s.x + dx), (int)(s.y + dy)};
}

void GradDrawGuide(POINT start, POINT end, HWND paint, HWND view) {
  HDC dc = GetDC(paint);
  if (!dc)
    return;
  const int rop = SetROP2(dc, R2_NOT);
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const short shape = Options().shape;
  if (shape == GRAD_LINEAR) {
    POINT p[2] = {start, end};
    ToClient(view, p, 2);
    MoveTo(dc, p[0].x, p[0].y);
    LineTo(dc, p[1].x, p[1].y);
  } else {
    // The start is the centre and the end sets the half extents: start (100,100) and end (130,80)
    // give the corners (70,80) and (130,120).
    const long hx = labs((long)end.x - start.x), hy = labs((long)end.y - start.y);
    POINT p[2] = {{(int)(start.x - hx), (int)(start.y - hy)}, {(int)(start.x + hx), (int)(start.y + hy)}};
    ToClient(view, p, 2);
    if (shape <= GRAD_ELLIPTICAL)
      Ellipse(dc, p[0].x, p[0].y, p[1].x, p[1].y);
    else
      Rectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y);
  }
  SelectObject(dc, brush);
  SetROP2(dc, rop);
  ReleaseDC(paint, dc);
}

void GradDrawStartMark(POINT point, HWND paint, HWND view) {
  HDC dc = GetDC(paint);
  if (!dc)
    return;
  POINT p = point;
  ToClient(view, &p, 1);
  const int rop = SetROP2(dc, R2_NOT);
  // LineTo leaves out its end point, so +5 makes each arm reach from -4 to +4. The centre pixel is
  // inverted by both strokes and so keeps its colour.
  MoveTo(dc, p.x - 4, p.y);
  LineTo(dc, p.x + 5, p.y);
  MoveTo(dc, p.x, p.y - 4);
  LineTo(dc, p.x, p.y + 5);
  SetROP2(dc, rop);
  ReleaseDC(paint, dc);
}

short CALLBACK GradUndoProc(WORD message, UNDORECORD FAR *u, WORD, LONG) {
  if (message == UNDO_MSG_DISCARD) {
    if (u->ownerBuffer > 0)
      BufFree(u->ownerBuffer);
    // With the handle cleared, a repeated discard frees nothing.
    u->ownerBuffer = 0, u->saved = 0;
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 0;
  DOCRECORD d;
  if (!DocCopyRecord(u->docId, &d))
    return 0;
  const BOOL floating = d.floating > 0;
  const short target = floating ? d.floating : d.image;
  // The current pixels are copied before they are overwritten, and the copy becomes the next
  // ownerBuffer, so another swap brings them back. If the copy fails, the image and the old buffer
  // are left as they are.
  const short copy = BufShareRect(target, 0, u->areaX, u->areaY, u->areaWidth, u->areaHeight);
  if (copy <= 0) {
    DocUndoSetState(UNDO_OP_BEGIN);
    ErrShowCode(AppFrameWindow, copy < 0 ? copy : (short)DOC_ERR_NOMEM, 0, 0);
    return 0;
  }
  BufCopyRect(target, u->areaX, u->areaY, u->ownerBuffer, 0, 0, u->areaWidth, u->areaHeight);
  BufFree(u->ownerBuffer);
  u->ownerBuffer = copy;
  const short ox = floating ? d.selX : (short)0, oy = floating ? d.selY : (short)0;
  // For a floating image at selX 40 with areaX 0 and width 10, the repainted span is 38 to 51.
  RECT r = {ox + u->areaX - 2, oy + u->areaY - 2, ox + u->areaX + u->areaWidth + 1,
            oy + u->areaY + u->areaHeight + 1};
  HWND view = DocUndoTargetView();
  if (view)
    ViewInvalidateDocRect(view, TRUE, FALSE, &r, TRUE);
  return 1;
}

short CALLBACK GradToolMouse(HWND paint, UINT message, WPARAM wParam, short, short, LONG image) {
  const POINT at = ImagePoint(image);
  switch (message) {
  case WM_LBUTTONDOWN: return OnDown(paint, at);
  case WM_MOUSEMOVE: return OnMove(paint, wParam, at);
  case WM_LBUTTONUP: return OnUp(paint);
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN: return 1;
  default: return 0;
  }
}
