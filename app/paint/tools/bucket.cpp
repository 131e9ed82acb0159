/* The bucket fill (tool 39, slot 12): a click fills the connected region
 * of similar colour around the pixel with the foreground colour. The
 * magic wand's region growing gives the region as a mask; a floating
 * image of the foreground colour with that mask is merged into the image
 * by the fill mode. Inside a selection the fill works on a copy of the
 * selection's rectangle, which stays lifted as the floating selection.
 *
 * For the fill's duration the document's selection words describe the
 * fill; only the words the fill changes are saved, after a lifted
 * floating image was committed, and written back on every path. */
#include "bucket.h"

#include "appstate.h"
#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "msgbox.h"
#include "paint.h"
#include "ribbon.h"
#include "select.h"
#include "selmask.h"
#include "status.h"
#include "stroke.h"
#include "toolopts.h"
#include "view.h"
#include "wandtool.h"

#include <initializer_list>

namespace {

// Turns a click into one merge of a colour image through a mask. BucketFill refuses unsuitable
// clicks, then Fill writes the grown region and the colour image into the document record as its
// mask and floating image and lets the floating commit do the blending. The record holds borrowed
// ids while Fill runs, so BucketFill must call Restore before it frees what Made gathered. On
// success the pixels taken before the merge pass to the undo record, and BucketUndoProc later
// swaps them with the current ones.
enum : WORD { IDS_PAINTING = 78 };
enum { FLAG_IMAGE = 1, FLAG_FLOATING = 2 };

/* The document words a fill changes. */
struct SavedWords {
  // These are ids, not pixels: freeing one of the buffers before Restore would put a dead id back
  // into the record.
  short image, mask, selX, selY, selWidth, selHeight, selKind, floating, floatingLifted;
  HGLOBAL mergeSettings;
};

/* The undo data of the last fill: the saved part, its rectangle (in the
 * image, or in the floating image with FLAG_FLOATING). */
struct BucketUndo {
  short flag;
} Undo;

// A live reference, not a copy: when BucketFill sets softEdge to 0 for an indexed image, the
// stored option itself changes.
BucketOptions &Options(void) { return ToolOptions[OPT_SLOT_BUCKET]->bucket; }

// The casts to short keep the sign, so a word of 0xFFFF becomes -1 and not 65535.
POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

SavedWords Save(const DOCRECORD &d) {
  return SavedWords{d.image, d.mask, d.selX, d.selY, d.selWidth, d.selHeight, d.selKind, d.floating,
                    d.floatingLifted, d.mergeSettings};
}

void Restore(short doc, const SavedWords &s) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  d->image = s.image, d->mask = s.mask;
  d->selX = s.selX, d->selY = s.selY, d->selWidth = s.selWidth, d->selHeight = s.selHeight;
  d->selKind = s.selKind, d->floating = s.floating, d->floatingLifted = s.floatingLifted;
  d->mergeSettings = s.mergeSettings;
  DocUnlock(doc);
}

/* The region growing; Similarity and Soft Edge both 0 still compare
 * exactly, which the wand's own settings would not. */
short Grow(HWND view, short doc, POINT at, short similarity, short softEdge, short rect[4]) {
  // The row goes before the column here, the reverse of the usual x, y order.
  if (similarity > 0 || softEdge > 0)
    return WandGrowRegion(view, doc, -1, 0, (short)at.y, (short)at.x, rect, similarity, softEdge, 0, FALSE);
  // The exact comparison is set up by overwriting the wand's global settings for one call, so each
  // global touched here has to be put back before returning, whatever the result.
  const WANDSETTINGS keptSettings = WandSettings;
  const RECT keptRect = SelectionRect, keptPrev = PrevSelectionRect;
  const BOOL keptRerun = WandRerunning;
  WANDSETTINGS &w = WandSettings;
  w.areaMode = 0, w.grayComparedBy = 0, w.grayTolerance = 0, w.colorComparedBy = WAND_CMP_RGB;
  w.rgbTolerance = 0, w.cmykComparedBy = 0, w.cmykTolerance = 0;
  WandRerunning = FALSE;
  short r = WandGrowRegion(view, doc, -1, 0, (short)at.y, (short)at.x, rect, 0, 0, 0, FALSE);
  WandSettings = keptSettings;
  SelectionRect = keptRect, PrevSelectionRect = keptPrev;
  WandRerunning = keptRerun;
  return r;
}

// Works in place on the region mask, so the opacity reaches the image through the mask alone.
short ScaleMask(short mask, short opacity) {
  ROWCURSOR c;
  short w = 0, h = 0;
  BufGetSize(mask, &w, &h, nullptr);
  short r = BufOpenRows(mask, 0, BUF_READWRITE, -1, &c);
  if (r < 0)
    return r;
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row) {
      // Leaves the loop instead of returning, so that the rows opened above are still closed.
      r = DOC_ERR_NOMEM;
      break;
    }
    RowScalePercent(row, opacity, (WORD)w);
  }
  BufCloseRows(&c);
  return r < 0 ? r : (short)1;
}

short AttachMergeSettings(short doc, short mode, short image, HGLOBAL *made) {
  *made = 0;
  // Mode 2 merges without a settings block; the record keeps the 0 that Fill stored there.
  if (mode == 2)
    return 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MERGESETTINGS));
  LPMERGESETTINGS m = block ? (LPMERGESETTINGS)GlobalLock(block) : nullptr;
  if (!m) {
    if (block)
      GlobalFree(block);
    return DOC_ERR_NOMEM;
  }
  MergeSettingsInit(m);
  m->mode = (WORD)mode;
  // The opacity is already in the mask; giving it here as well would apply it twice, 50 percent
  // ending as 25.
  m->opacity = 100;
  m->madeFor[0] = -2;
  m->madeFor[1] = image;
  GlobalUnlock(block);
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    // The record only borrows the block. Made frees it, after Restore has put the former handle
    // back.
    d->mergeSettings = block;
    DocUnlock(doc);
  }
  *made = block;
  return 1;
}

/* A lifted floating image is committed, the part under it kept aside
 * when it was lifted from the image, and forgotten with its settings. */
short CommitFloating(HWND view, short doc, short *part) {
  *part = 0;
  DOCRECORD d;
  // No floating image means nothing to commit, which counts as success.
  if (!DocCopyRecord(doc, &d) || d.floating <= 0)
    return 1;
  if (d.floatingLifted) {
    *part = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (*part < 0)
      return *part;
  }
  if (FloatCommitAndRepaint(view, FLOAT_NOREPAINT) <= 0)
    return DOC_ERR_INVALID;
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return DOC_ERR_INVALID;
  BufFree(p->floating);
  if (p->mergeSettings)
    GlobalFree(p->mergeSettings);
  // The buffer and the settings are gone now, so the record must forget them before Fill calls
  // Save; otherwise Restore would bring freed handles back.
  p->floating = -1, p->floatingLifted = 0, p->mergeSettings = 0;
  DocUnlock(doc);
  return 1;
}

// Takes over the saved buffer, which BucketUndoProc frees on discard. The right and bottom edges
// of the rectangle lie outside it: left 10 and right 15 give a width of 5.
void SetUndo(HWND view, short saved, const RECT &r, short flag) {
  UNDORECORD &u = UndoRec;
  u.docId = ViewGetDocId(view);
  u.state = UNDO_AVAILABLE;
  u.label = UNDO_LABEL_STRING | IDS_PAINTING;
  u.kind = UNDO_KIND_OWNER;
  u.saved = 1;
  u.ownerBuffer = saved;
  u.areaX = (short)r.left, u.areaY = (short)r.top;
  u.areaWidth = (short)(r.right - r.left), u.areaHeight = (short)(r.bottom - r.top);
  u.ownerProc = BucketUndoProc;
  Undo.flag = flag;
}

/* The clicks made while the fill ran are dropped; an empty queue is not a
 * reason to yield (after many empty peeks the queue would sleep). */
void DropMouseMessages(void) {
  MSG m;
  while (PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD))
    ;
}

/* What a fill made, freed on every path. */
struct Made {
  // Free leaves selCopy alone, because after a successful fill it becomes the document's floating
  // image; BucketFill frees it itself on failure.
  short selCopy = 0, part = 0, region = 0, colour = 0, undo = 0;
  HGLOBAL settings = 0;
  void Free(bool keepUndo) {
    for (short *b : {&part, &region, &colour})
      if (*b > 0)
        BufFree(*b);
    // With keepUndo the buffer already has a new owner to come, the undo record, and is only
    // forgotten here.
    if (!keepUndo && undo > 0)
      BufFree(undo);
    if (settings)
      GlobalFree(settings);
    part = region = colour = undo = 0, settings = 0;
  }
};

// Can return at any step with the record altered and some buffers made. The caller has to run
// Restore and then release what is in Made, for success and failure alike.
short Fill(HWND view, short doc, POINT at, const BucketOptions &o, short type, Made &m, SavedWords &saved,
           RECT &filled) {
  short r = CommitFloating(view, doc, &m.part);
  if (r < 0)
    return r;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  // Taken again because the commit above may have changed the record since BucketFill made its
  // first copy.
  saved = Save(d);
  const BOOL selection = d.mask > 0;
  if (selection) {
    m.selCopy = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (m.selCopy <= 0)
      return m.selCopy < 0 ? m.selCopy : (short)DOC_ERR_NOMEM;
    LPDOCRECORD p = DocLock(doc);
    if (!p)
      return DOC_ERR_INVALID;
    // From here the document's image is the copy of the selection's rectangle, so growing,
    // colouring and merging all use coordinates that start at that rectangle's corner.
    p->mask = -1, p->image = m.selCopy;
    DocUnlock(doc);
    // With the selection at (100, 50), a click at (120, 80) becomes (20, 30) in the copy.
    at.x -= d.selX, at.y -= d.selY;
  }
  short rect[4] = {0, 0, 0, 0};
  m.region = Grow(view, doc, at, o.similarity, o.softEdge, rect);
  if (m.region <= 0)
    return m.region < 0 ? m.region : (short)DOC_ERR_NOMEM;
  if (o.opacity < 100 && (r = ScaleMask(m.region, o.opacity)) < 0)
    return r;
  // The grown rectangle includes its last column and row, hence the + 1: columns 3 to 7 are 5
  // wide.
  const short x = rect[0], y = rect[1], w = (short)(rect[2] - rect[0] + 1), h = (short)(rect[3] - rect[1] + 1);
  m.colour = BucketMakeColorImage(doc, view, type, x, y, w, h);
  if (m.colour <= 0)
    return m.colour < 0 ? m.colour : (short)DOC_ERR_NOMEM;
  const short target = selection ? m.selCopy : d.image;
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return DOC_ERR_INVALID;
  // The region and the colour image now pose as a selection with a floating image, which is the
  // form the commit below merges.
  p->mask = m.region, p->selX = x, p->selY = y, p->selWidth = w, p->selHeight = h;
  p->selKind = SEL_KIND_MASK, p->floating = m.colour, p->floatingLifted = 0, p->mergeSettings = 0;
  DocUnlock(doc);
  if (UndoRec.state != UNDO_DISABLED) {
    // Must precede the merge, which overwrites these pixels. With undo disabled m.undo stays 0 and
    // BucketFill records no step.
    m.undo = BufShareRect(target, 0, x, y, w, h);
    if (m.undo <= 0)
      return m.undo < 0 ? m.undo : (short)DOC_ERR_NOMEM;
  }
  if ((r = AttachMergeSettings(doc, o.mode, target, &m.settings)) < 0)
    return r;
  if (FloatCommitAndRepaint(view, FLOAT_NOREPAINT) <= 0)
    return EDIT_ERR_CANCELLED;
  SetRect(&filled, x, y, x + w, y + h);
  return 1;
}

} // namespace

short BucketMakeColorImage(short doc, HWND view, short type, short x, short y, short width, short height) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  // Without a view the layout equals the type, so the test below fails and a uniform buffer is
  // made.
  short display = type;
  if (view)
    ViewGetPixelLayout(view, nullptr, &display, nullptr, nullptr);
  if (display == DOC_GRAY && (type == DOC_RGB || type == DOC_CMYK)) {
    // Reads the image id from the record, which during a fill inside a selection is already the
    // selection's copy, so x and y fit it. Starting from the existing pixels leaves the channels
    // that are not shown as they were.
    short copy = BufShareRect(d.image, 0, x, y, width, height);
    if (copy <= 0)
      return copy < 0 ? copy : (short)DOC_ERR_NOMEM;
    BYTE gray = 0;
    ColorGetForImageType(TRUE, DOC_GRAY, 0, &gray);
    short r = FillChannelRows(copy, view, gray);
    if (r < 0) {
      BufFree(copy);
      return r;
    }
    return copy;
  }
  short image = BufCreate(DocTypeBits(type), width, height, 1, 4, BUF_CREATE_UNIFORM);
  if (image <= 0)
    return image < 0 ? image : (short)DOC_ERR_NOMEM;
  BYTE value[4] = {0, 0, 0, 0};
  ColorGetForImageType(TRUE, type, d.palette, value);
  short r = BufFill(image, value);
  if (r < 0) {
    BufFree(image);
    return r;
  }
  return image;
}

short BucketFill(HWND paint, POINT at) {
  static const RibbonFieldRange kFields[] = {{71, 1, 100}, {72, 0, 255}, {73, 0, 64}};
  if (!RibbonStrokeFieldsValid(kFields, 3))
    return 0;
  BucketOptions &o = Options();
  if (o.opacity < 1)
    return 0;
  HWND view = GetParent(paint);
  const short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return 0;
  // Both indexed types take the same path from here on; the record's own type is not changed.
  const short type = d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  if (type == DOC_BW) {
    MsgToolNotForType(doc);
    return 0;
  }
  if (type == DOC_INDEXED)
    o.softEdge = 0;
  // Only a click inside the selection goes on, since Fill moves the point into a copy of the
  // selection's rectangle.
  if (d.mask > 0 && !SelHitTest(view, at)) {
    MessageBeep(0);
    return 0;
  }
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  Made m;
  // Gives Restore valid words even when Fill returns before it has taken its own copy.
  SavedWords saved = Save(d);
  RECT filled = {0, 0, 0, 0};
  const HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  /* The fill's own selection words are never shown as a marquee. */
  const BOOL marquee = ShowMarquee;
  ShowMarquee = FALSE;
  short r = Fill(view, doc, at, o, type, m, saved, filled);
  // Has to come before the buffers are freed, on success too: the record still names the region,
  // the colour image and perhaps the selection's copy.
  Restore(doc, saved);
  ShowMarquee = marquee;
  SetCursor(cursor);
  const BOOL selection = saved.mask > 0;
  if (r < 0) {
    if (m.selCopy > 0)
      BufFree(m.selCopy);
    m.Free(false);
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, TRUE);
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  if (selection) {
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      // The filled copy becomes the floating image of the restored selection, and the document now
      // owns it.
      p->floating = m.selCopy;
      DocUnlock(doc);
    }
    if (saved.floatingLifted && m.part > 0)
      BufCopyRect(saved.image, saved.selX, saved.selY, m.part, 0, 0, saved.selWidth, saved.selHeight);
  }
  // Read first, because Free sets m.undo to 0 even when it keeps the buffer.
  const short undoCopy = m.undo;
  m.Free(true);
  if (undoCopy > 0)
    SetUndo(view, undoCopy, filled, selection ? FLAG_FLOATING : FLAG_IMAGE);
  RECT shown = filled;
  // Inside a selection the filled rectangle counts from the copy's corner; repainting needs image
  // coordinates.
  if (selection)
    OffsetRect(&shown, saved.selX, saved.selY);
  // The repaint takes the last column and row as included, so a right edge of 15 becomes 14.
  shown.right--, shown.bottom--;
  ViewInvalidateDocRect(view, TRUE, FALSE, &shown, TRUE);
  WORD modified = 1;
  BufTag(saved.image, 1, &modified);
  if (selection)
    BufTag(m.selCopy, 1, &modified);
  StatusRefresh();
  DropMouseMessages();
  return 1;
}

short CALLBACK BucketUndoProc(WORD message, UNDORECORD FAR *u, WORD, LONG) {
  if (message == UNDO_MSG_DISCARD) {
    if (u->ownerBuffer > 0)
      BufFree(u->ownerBuffer);
    // Clearing the id keeps a second discard from freeing the buffer again.
    u->ownerBuffer = 0, u->saved = 0;
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 0;
  DOCRECORD d;
  if (!DocCopyRecord(u->docId, &d))
    return 0;
  const BOOL floating = Undo.flag == FLAG_FLOATING && d.floating > 0;
  const short target = floating ? d.floating : d.image;
  // The current pixels are kept before the saved ones overwrite them, then take their place in the
  // record. The next swap thus reverses this one, giving undo and redo by the same code. If the
  // copy fails, no pixel has changed yet.
  const short copy = BufShareRect(target, 0, u->areaX, u->areaY, u->areaWidth, u->areaHeight);
  if (copy <= 0) {
    ErrShowCode(AppFrameWindow, copy < 0 ? copy : (short)DOC_ERR_NOMEM, 0, 0);
    DocUndoSetState(UNDO_OP_BEGIN);
    return 0;
  }
  BufCopyRect(target, u->areaX, u->areaY, u->ownerBuffer, 0, 0, u->areaWidth, u->areaHeight);
  BufFree(u->ownerBuffer);
  u->ownerBuffer = copy;
  RECT r = {u->areaX, u->areaY, u->areaX + u->areaWidth - 1, u->areaY + u->areaHeight - 1};
  // Uses the selection's present position, so the repaint follows a floating image that was moved
  // after the fill.
  if (floating)
    OffsetRect(&r, d.selX, d.selY);
  HWND view = DocUndoTargetView();
  if (view)
    ViewInvalidateDocRect(view, TRUE, FALSE, &r, TRUE);
  return 1;
}

short CALLBACK BucketToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  const POINT at = ImagePoint(image);
  switch (message) {
  case WM_LBUTTONDOWN: BucketFill(paint, at); return 1;
  case WM_MOUSEMOVE:
    if (!ToolDragActive)
      StrokeShowPointer(paint, at);
    return 1;
  // Swallowed without a fill, so the second press of a double click does not fill again.
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN: return 1;
  default: return 0;
  }
}
