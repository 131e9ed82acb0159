/* The move tool's handles and the resize of the selection: the hit test
 * of the eight handles, the frame drawn around the selection, the drag of
 * a handle with its aspect lock, and SelResizeTo, which resizes either the
 * pixels (through the interactive transform) or only the marquee (the mask
 * resampled). The aspect lock keeps the inclusive size of the press, so a
 * press and release without moving keeps the size exactly. */
#include "ribbon.h"
#include "selmove.h"

#include "edit.h"
#include "marquee.h"
#include "paint.h"
#include "select.h"
#include "seltools.h"

#include "bufstore.h"
#include "clip.h"
#include "resample.h"
#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "appinstance.h"
#include "appstate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"
#include "xformframe.h"

// Finds, draws and drags the selection's handles and carries out its resize. A drag runs
// ResizeBegin, ResizeTrack and ResizeEnd in that order on SelResize, and ResizeEnd passes the
// final rectangle to SelResizeTo, which other code can also call directly. SelPendingSize keeps
// the state from before the first of several resizes; while SelMovePending is set, a further
// resize of the same document and kind starts from that state again. Frame and rubber rectangle
// are drawn by inversion, so a second identical draw erases them, and SelHandleFrameHidden
// suppresses the frame meanwhile.
SELRESIZE SelResize;
SELPENDINGSIZE SelPendingSize = {0, 0, FALSE, -1, -1, 0, 0, 0, 0, 0, 0, {}, {}};
BOOL SelMovePending;
BOOL SelHandleFrameHidden;

namespace {

const short kHandleHalf = 4, kSensitive = 5;

/* The canvas square of a handle, right and bottom exclusive. */
RECT HandleSquare(HWND view, short i) {
  // The centre is converted before the square is built, so a handle keeps its size on the canvas
  // at any scale: a centre at 100 covers 96 to 104, nine pixels.
  POINT c = HandlePoints[i];
  SelImageToClient(view, &c, 1);
  return RECT{c.x - kHandleHalf, c.y - kHandleHalf, c.x + kHandleHalf + 1, c.y + kHandleHalf + 1};
}

RECT CanvasOfSelection(HWND view) {
  // SelectionRect is inclusive, so 1 is added before the conversion; the far edge then lies where
  // the next image pixel begins, and an enlarged view includes the whole last pixel.
  POINT c[2] = {{SelectionRect.left, SelectionRect.top}, {SelectionRect.right + 1, SelectionRect.bottom + 1}};
  SelImageToClient(view, c, 2);
  return RECT{c[0].x, c[0].y, c[1].x, c[1].y};
}

void DrawRubber(HWND canvas) {
  HWND view = ToolViewOf(canvas);
  const RECT &r = SelResize.rubber;
  POINT c[2] = {{r.left, r.top}, {r.right + 1, r.bottom + 1}};
  SelImageToClient(view, c, 2);
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  // R2_NOT inverts the screen, so the same call with an unchanged rubber removes the lines. LineTo
  // leaves out its end point, so each corner of an ordinary rectangle is inverted once, by the
  // line that starts there, and not twice, which would leave a gap.
  int old = SetROP2(dc, R2_NOT);
  MoveTo(dc, c[0].x, c[0].y);
  LineTo(dc, c[1].x - 1, c[0].y);
  LineTo(dc, c[1].x - 1, c[1].y - 1);
  LineTo(dc, c[0].x, c[1].y - 1);
  LineTo(dc, c[0].x, c[0].y);
  SetROP2(dc, old);
  ReleaseDC(canvas, dc);
}

long Max(long a, long b) { return a > b ? a : b; }
long Min(long a, long b) { return a < b ? a : b; }

/* A private copy of a buffer the pending state keeps; -1 for none. */
short Keep(short id) { return id > 0 ? BufCopy(0, id, 0) : (short)-1; }

void FreeKept(short *id) {
  if (*id > 0)
    BufFree(*id);
  *id = -1;
}

/* The document's current buffer given up for the kept one: freed unless
 * the open undo step owns it. */
void Replace(short *current, short kept, short undoOwned) {
  // The undo step's claim counts only while undo is enabled. Without the test against undoOwned,
  // the buffer needed to undo the resize would be freed.
  if (*current > 0 && *current != kept && (UndoRec.state == UNDO_DISABLED || *current != undoOwned))
    BufFree(*current);
  *current = kept;
}

/* The marquee-only resize: the mask resampled to the new size. */
short ResizeMarquee(HWND view, short doc, BOOL again, short left, short top, short width, short height) {
  // The new mask is created before the undo step opens, so running out of memory here leaves the
  // document untouched. Each later failure has to free it, until Replace hands it to the document.
  short mask = BufCreate(8, width, height, 1, 4, BUF_CREATE_ZERO);
  if (mask < 0)
    return mask;
  if (!again) {
    if (!UndoBeginSelectionEdit(view, SEL_EDIT_SIZE_MARQUEE)) {
      BufFree(mask);
      return 0;
    }
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_FORGET);
  }
  DOCRECORD d{};
  // This has to come before the record is copied: on a repeated resize it puts the kept mask back,
  // and d.mask must be that one. A mask taken from 100 to 10 and then to 90 pixels is thus
  // resampled from the 100, not from the coarse 10.
  short r = SelSavePendingSize(view, TRUE);
  if (r > 0 && !DocCopyRecord(doc, &d))
    r = EDIT_ERR_INVALID;
  if (r < 0) {
    BufFree(mask);
    return r;
  }
  // A rectangular selection covers its whole box, so its new mask is simply filled with 255 and
  // needs no resampling.
  if (d.selKind == SEL_KIND_RECT) {
    const BYTE full = 255;
    r = BufFill(mask, &full) > 0 ? 1 : SEL_ERR_NOMEM;
  } else
    r = ResampleImage(d.mask, mask, 2) > 0 ? 1 : SEL_ERR_NOMEM;
  if (r < 0) {
    BufFree(mask);
    return r;
  }
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(mask);
    return EDIT_ERR_INVALID;
  }
  Replace(&p->mask, mask, SavedSelection.mask);
  p->selX = left, p->selY = top, p->selWidth = width, p->selHeight = height;
  p->selChanged = 1;
  DocUnlock(doc);
  SetRect(&SelectionRect, left, top, left + width - 1, top + height - 1);
  MarqueeBuild(view, FALSE);
  return 1;
}

/* The pixels resized: lifted, then handed to the interactive transform. */
short ResizePixels(HWND view, BOOL again, short left, short top, short width, short height) {
  // A repeated resize stays inside the undo step opened by the first one, so one undo step covers
  // the whole series.
  if (!again) {
    if (!UndoBeginSelectionEdit(view, SEL_EDIT_SIZE))
      return 0;
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  }
  // Each step runs only after a positive result of the one before; a zero or negative code passes
  // through to SelResizeTo.
  short r = FloatMakeFromSelection(view);
  if (r > 0)
    r = SelSavePendingSize(view, FALSE);
  if (r > 0)
    r = XformApply(view, left, top, (short)(left + width - 1), (short)(top + height - 1));
  return r;
}


} // namespace

// Works in two directions. With nothing pending it copies the buffers, place and rectangles into
// SelPendingSize and sets SelMovePending; while a resize is pending it writes that kept state back
// into the document instead. Both resize paths call it before they change anything in size, so
// each starts from the same original.
short SelSavePendingSize(HWND view, BOOL marqueeOnly) {
  const short doc = ViewGetDocId(view);
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return EDIT_ERR_INVALID;
  SELPENDINGSIZE &s = SelPendingSize;
  if (SelMovePending) {
    // The document gets a fresh copy and the kept buffer stays with SelPendingSize, since the next
    // resize needs it again. A marquee-only state has no floating copy, so the document's floating
    // image is left alone then.
    Replace(&p->mask, Keep(s.mask), SavedSelection.mask);
    if (!s.marqueeOnly)
      Replace(&p->floating, Keep(s.floating), SavedSelection.floating);
    p->selX = s.x, p->selY = s.y, p->selWidth = s.width, p->selHeight = s.height;
    p->selKind = s.kind;
    p->selAux = s.softMask;
    DocUnlock(doc);
    MarqueeRect = s.marquee;
    SelectionRect = s.selection;
    return (s.mask > 0 && DocGetAttr(doc, 18) <= 0) ? (short)SEL_ERR_NOMEM : (short)1;
  }
  const short mask = p->mask, floating = marqueeOnly ? (short)-1 : p->floating;
  s.mask = Keep(mask);
  s.floating = Keep(floating);
  s.x = p->selX, s.y = p->selY, s.width = p->selWidth, s.height = p->selHeight;
  s.kind = p->selKind;
  s.softMask = p->selAux;
  DocUnlock(doc);
  s.marquee = MarqueeRect;
  s.selection = SelectionRect;
  s.view = view;
  s.doc = doc;
  s.marqueeOnly = marqueeOnly;
  // A copy counts as failed only if there was a buffer to copy. Both copies are freed and
  // SelMovePending stays FALSE, so no half-filled state is taken for a valid one.
  if ((mask > 0 && s.mask <= 0) || (floating > 0 && s.floating <= 0)) {
    FreeKept(&s.mask);
    FreeKept(&s.floating);
    return SEL_ERR_NOMEM;
  }
  SelMovePending = TRUE;
  return 1;
}

// Ends the pending state without undoing the resize: the kept copies are freed and the document
// stays as it is. The flag and the view are cleared before SelValidateOrClear, so a call that
// comes back here from there returns at once. The window is tested because it may have been closed
// since the resize.
void SelCancelPendingMove(void) {
  if (!SelMovePending)
    return;
  SelMovePending = FALSE;
  FreeKept(&SelPendingSize.mask);
  FreeKept(&SelPendingSize.floating);
  HWND view = SelPendingSize.view;
  SelPendingSize.view = 0;
  if (view && IsWindow(view)) {
    const short r = SelValidateOrClear(view);
    if (r < 0)
      ErrShowCode(AppFrameWindow, r, 0, 0);
  }
}

void HandleSetCursor(HWND canvas, short type) {
  static const LPCSTR kSizing[4] = {IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW};
  // Handles 0 to 3 are the sides left, top, right and bottom, so type % 2 picks WE or NS. Handles
  // 4 to 7 are the corners, clockwise from the top left: 4 and 6 take index 2, NWSE, while 5 and 7
  // take index 3, NESW.
  HCURSOR cursor = type < SEL_HANDLE_INSIDE   ? LoadCursor(0, kSizing[type < 4 ? type % 2 : 2 + type % 2])
                   : type == SEL_HANDLE_INSIDE ? LoadCursor(AppInstance, MAKEINTRESOURCE(SEL_CURSOR_INSIDE_ID))
                                               : LoadCursor(0, IDC_ARROW);
  if (!cursor)
    return;
  // The class cursor is changed too, because default handling of WM_SETCURSOR would bring the old
  // one back at the next mouse move.
  SetClassWord(canvas, GCW_HCURSOR, (WORD)cursor);
  SetCursor(cursor);
}

short HandleHitTest(HWND view, POINT canvasPoint) {
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d) || d.selKind == SEL_KIND_NONE)
    return SEL_HANDLE_NONE;
  RECT r = CanvasOfSelection(view), grown = r;
  InflateRect(&grown, kSensitive, kSensitive);
  if (!PtInRect(&grown, canvasPoint))
    return SEL_HANDLE_NONE;
  // The handles come before the inside test, so a handle wins where its square overlaps the
  // selection. With overlapping squares on a small selection the lowest number wins.
  for (short i = 0; i < 8; i++) {
    RECT s = HandleSquare(view, i);
    if (PtInRect(&s, canvasPoint))
      return i;
  }
  return PtInRect(&r, canvasPoint) ? SEL_HANDLE_INSIDE : SEL_HANDLE_NONE;
}

void SelDrawHandleFrame(HWND window, HDC dc) {
  HWND view = ToolViewOf(window);
  DOCRECORD d;
  if (SelHandleFrameHidden || !view || !DocCopyRecord(ViewGetDocId(view), &d) || d.selKind == SEL_KIND_NONE)
    return;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  HDC own = dc ? dc : GetDC(canvas);
  if (!own)
    return;
  // The outline is left out when a rectangular selection already shows its marquee; the handles
  // are inverted in either case.
  if (!(d.selKind == SEL_KIND_RECT && ShowMarquee)) {
    POINT c[2] = {{d.selX, d.selY}, {d.selX + d.selWidth, d.selY + d.selHeight}};
    SelImageToClient(view, c, 2);
    int old = SetROP2(own, R2_NOT);
    MoveTo(own, c[0].x, c[0].y);
    LineTo(own, c[1].x, c[0].y);
    LineTo(own, c[1].x, c[1].y);
    LineTo(own, c[0].x, c[1].y);
    LineTo(own, c[0].x, c[0].y);
    SetROP2(own, old);
  }
  for (short i = 0; i < 8; i++) {
    RECT s = HandleSquare(view, i);
    InvertRect(own, &s);
  }
  if (!dc)
    ReleaseDC(canvas, own);
}

void SelShowHandleFrame(HWND window) {
  HWND view = ToolViewOf(window);
  if (!view || ToolGetCurrent() != TOOL_MOVE || XformPending())
    return;
  const BOOL hidden = SelHandleFrameHidden;
  // Waiting paints are carried out first with the frame suppressed. If a paint drew the frame too,
  // the draw below would invert it a second time and erase it. The old value is restored, so a
  // frame hidden by a drag stays hidden.
  SelHandleFrameHidden = TRUE;
  UpdateWindow((HWND)ViewGetInfo(view, 7));
  SelHandleFrameHidden = hidden;
  SelDrawHandleFrame(view, 0);
}

void ResizeBegin(HWND canvas, short handle, WPARAM keys) {
  HWND view = ToolViewOf(canvas);
  SelResize.active = TRUE;
  SelResize.handle = handle;
  SelResize.keepImage = !SelMarqueeOnly || (keys & MK_SHIFT) != 0;
  ToolDragActive = TRUE;
  SetCapture(canvas);
  HandleSetCursor(canvas, handle);
  short W = 0, H = 0;
  DOCRECORD d;
  if (DocCopyRecord(ViewGetDocId(view), &d))
    BufGetSize(d.image, &W, &H, nullptr);
  const POINT h = HandlePoints[handle];
  SelResize.last = SelResize.lastPosition = h;
  SelResize.rubber = SelectionRect;
  const long w = SelectionRect.right - SelectionRect.left + 1, ht = SelectionRect.bottom - SelectionRect.top + 1;
  SelResize.width = (short)w;
  SelResize.height = (short)ht;
  RECT b{};
  // The opposite edge limits the pointer, so the rectangle cannot turn inside out. For the left
  // handle at 50 with width 100 the right limit is 50 + 100 - 1 = 149, which leaves one column.
  // The four lines below then clip the limits to the image.
  switch (handle) {
  case 0:
  case 1:
  case 4: b = RECT{0, 0, (int)(h.x + w - 1), (int)(h.y + ht - 1)}; break;
  case 5: b = RECT{(int)(h.x - w + 1), 0, W, (int)(h.y + ht - 1)}; break;
  case 7: b = RECT{0, (int)(h.y - ht + 1), (int)(h.x + w - 1), H}; break;
  default: b = RECT{(int)(h.x - w + 1), (int)(h.y - ht + 1), W, H}; break;
  }
  b.left = (int)Max(b.left, 0);
  b.top = (int)Max(b.top, 0);
  b.right = (int)Min(b.right, W);
  b.bottom = (int)Min(b.bottom, H);
  SelResize.bounds = b;
  // This draw erases the visible frame and so has to come before the flag is set, after which
  // SelDrawHandleFrame does nothing. The rubber rectangle then takes its place.
  SelDrawHandleFrame(canvas, 0);
  SelHandleFrameHidden = TRUE;
  DrawRubber(canvas);
}

void ResizeTrack(HWND canvas, POINT p, BOOL aspect) {
  // The old rectangle is erased before rubber changes; afterwards its lines could no longer be
  // found and would stay on the screen.
  DrawRubber(canvas);
  const RECT &b = SelResize.bounds;
  p.x = Max(b.left, Min(b.right, p.x));
  p.y = Max(b.top, Min(b.bottom, p.y));
  const long dx = (long)p.x - SelResize.last.x, dy = (long)p.y - SelResize.last.y;
  RECT &r = SelResize.rubber;
  const short h = SelResize.handle;
  if (h == 0 || h == 4 || h == 7)
    r.left += (int)dx;
  if (h == 2 || h == 5 || h == 6)
    r.right += (int)dx;
  if (h == 1 || h == 4 || h == 5)
    r.top += (int)dy;
  if (h == 3 || h == 6 || h == 7)
    r.bottom += (int)dy;
  if (aspect && h >= 4) {
    const long W0 = SelResize.width, H0 = SelResize.height;
    const long cw = (long)r.right - r.left + 1, ch = (long)r.bottom - r.top + 1;
    // The sign of t tells which side is too long for the ratio of the press, and that side is cut
    // back. From 100 x 50, a drag to 120 x 80 gives t = 6000 - 8000 = -2000 and e = -20, so the
    // height becomes 60. A drag to 150 x 60 gives t = 1500 and e = 30, so the width becomes 120.
    // An unchanged size gives 0 and stays.
    const long t = H0 * cw - ch * W0;
    if (t <= 0) {
      const long e = t / W0;
      if (h == 4 || h == 5) {
        r.top -= (int)e;
        p.y -= e;
      } else {
        r.bottom += (int)e;
        p.y += e;
      }
    } else {
      const long e = t / H0;
      if (h == 5 || h == 6) {
        r.right -= (int)e;
        p.x -= e;
      } else {
        r.left += (int)e;
        p.x += e;
      }
    }
  }
  DrawRubber(canvas);
  // The point kept is the one after clamping and aspect correction, so it stays on the dragged
  // edge and the next dx and dy do not apply the corrected part again.
  SelResize.last = SelResize.lastPosition = p;
}

void ResizeEnd(HWND canvas) {
  SelResize.active = FALSE;
  DrawRubber(canvas);
  const RECT &r = SelResize.rubber;
  SelResizeTo((short)r.left, (short)r.top, (short)(r.right - r.left + 1), (short)(r.bottom - r.top + 1),
              !SelResize.keepImage);
  SelHandleFrameHidden = FALSE;
  SelShowHandleFrame(canvas);
}

short SelResizeTo(short left, short top, short width, short height, BOOL marqueeOnly) {
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : (short)0;
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d) || d.selKind == SEL_KIND_NONE || width <= 0 || height <= 0)
    return 0;
  short iw = 0, ih = 0;
  BufGetSize(d.image, &iw, &ih, nullptr);
  // A rectangle that only touches the image from outside is refused: left -50 with width 50 ends
  // at 0 and covers no column. The sum is taken in long so that two shorts cannot overflow.
  if ((long)left + width <= 0 || (long)top + height <= 0 || left >= iw || top >= ih) {
    MsgBoxById(AppFrameWindow, SEL_IDS_RESIZE_OUTSIDE, 0, 0);
    return 0;
  }
  if (ClipPasteIntoRunning()) {
    const short ended = ClipEndPasteInto(WM_COMMAND, 0);
    if (ended < 0) {
      ErrShowCode(AppFrameWindow, ended, 0, 0);
      return ended;
    }
    // Ending the paste can change or remove the selection, so the record is copied again.
    if (!DocCopyRecord(doc, &d) || d.selKind == SEL_KIND_NONE)
      return 0;
  }
  // The kept state fits only the same document and the same kind of resize. Otherwise the old
  // series is closed first, and this resize opens its own undo step.
  const BOOL again = SelMovePending && SelPendingSize.doc == doc && SelPendingSize.marqueeOnly == marqueeOnly;
  if (SelMovePending && !again)
    SelCancelPendingMove();
  PrevSelectionRect = SelectionRect;
  const RECT old = marqueeOnly ? MarqueeRect : SelectionRect;
  short r = marqueeOnly ? ResizeMarquee(view, doc, again, left, top, width, height)
                        : ResizePixels(view, again, left, top, width, height);
  if (r < 0) {
    // On failure the kept copies go and the open undo step is aborted. A cancelled resize returns
    // its code without a message.
    SelMovePending = FALSE;
    FreeKept(&SelPendingSize.mask);
    FreeKept(&SelPendingSize.floating);
    if (UndoRec.state != UNDO_DISABLED)
      UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    if (marqueeOnly)
      MarqueeBuild(view, FALSE);
    if (r != EDIT_ERR_CANCELLED)
      ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  SelUpdateHandlePoints();
  RibbonRefreshPage();
  HWND paint = (HWND)ViewGetInfo(view, 7);
  InvalidateImageRect(paint, &old);
  InvalidateImageRect(paint, &PrevSelectionRect);
  if (!marqueeOnly) {
    RECT g = {PrevSelectionRect.left - 1, PrevSelectionRect.top - 1, PrevSelectionRect.right + 2,
              PrevSelectionRect.bottom + 2};
    ViewInvalidateDocRect(view, TRUE, FALSE, &g, FALSE);
  }
  return r;
}
