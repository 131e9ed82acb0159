/* Image > Flip > Horizontal, Vertical and Both: the selection (or the
 * whole image) mirrored into a new buffer that replaces the old one, the
 * mask with it. A selection that was not floating is lifted first, its
 * hole filled with the background colour unless Preserve Image is on.
 * Undo and redo re-run the flip (FlipUndoProc); the saved image part
 * under the selection is exchanged on the way, so both are exact. */
#include "edit.h"
#include "editint.h"

#include "docrows.h"
#include "msgbox.h"
#include "progress.h"
#include "rowops.h"
#include "select.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

namespace {

enum : WORD { CMD_FLIPH = 8289, CMD_FLIPV = 8290, CMD_FLIPBOTH = 8307 };
enum : WORD { IDS_FLIPV = 1012, IDS_FLIPH = 1013, IDS_FLIPBOTH = 1024 };
enum : WORD { IDS_UNDO_FLIPH = 5660, IDS_UNDO_FLIPV = 5661, IDS_UNDO_FLIPBOTH = 5662 };

/* What the undo step keeps beside the record. */
struct FlipStateRec {
  short saved;          /* the image part under the lifted selection, 0 none */
  short formerFloating; /* the floating flag before the first flip */
  short channel;        /* the channel the active view showed */
};
FlipStateRec FlipState;

WORD ProgressText(WORD command) {
  return command == CMD_FLIPH ? IDS_FLIPH : command == CMD_FLIPV ? IDS_FLIPV : IDS_FLIPBOTH;
}

void SetLifted(short doc, short lifted) {
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    d->floatingLifted = lifted;
    DocUnlock(doc);
  }
}

/* A lifted selection put back: the saved part into the image, the
 * floating flag cleared, the part freed unless the undo step owns it. */
void PutBack(short doc, const DOCRECORD &d, short saved, bool ownedByUndo) {
  if (saved > 0) {
    BufCopyRect(d.image, d.selX, d.selY, saved, 0, 0, d.selWidth, d.selHeight);
    if (!ownedByUndo)
      BufFree(saved);
  }
  SetLifted(doc, 0);
}

/* Fills the selected area with the background colour through the mask:
 * a background image becomes the floating image for one commit. */
short FillHole(HWND view, short doc, const DOCRECORD &d) {
  short shown = UiSettings.showStatus;
  UiSettings.showStatus = 0;
  short bg = FillMakeColorImage(TRUE, d.image, FALSE, d.selWidth, d.selHeight);
  UiSettings.showStatus = shown;
  if (bg < 0)
    return bg;
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(bg);
    return EDIT_ERR_INVALID;
  }
  short kept = p->floating;
  HGLOBAL settings = p->mergeSettings;
  p->floating = bg;
  p->mergeSettings = 0;
  DocUnlock(doc);
  short r = FloatCommitAndRepaint(view, FLOAT_NOREPAINT);
  if ((p = DocLock(doc)) != nullptr) {
    p->floating = kept;
    p->mergeSettings = settings;
    DocUnlock(doc);
  }
  BufFree(bg);
  return r > 0 ? 1 : EDIT_ERR_INVALID;
}

/* The mirror of one row by pixel size; another size writes nothing. */
void Mirror(LPBYTE dst, const BYTE *src, WORD count, short pixelSize) {
  switch (pixelSize) {
  case 1: RowMirror8(dst, src, count); break;
  case 3: RowMirror24(dst, src, count); break;
  case 4: RowMirror32(dst, src, count); break;
  default: break;
  }
}

/* Streams the rows of source into dest (and of mask into newMask);
 * 1 done, 0 cancelled, or an error. */
short FlipRows(WORD command, short pixelSize, HWND view, short source, short dest, short mask, short newMask,
               short width, short height, WORD rowBytes) {
  bool horizontal = command != CMD_FLIPV, bottomUp = command != CMD_FLIPH;
  ROWCURSOR in, out, min{}, mout{};
  min.id = mout.id = -1;
  short r = EditOpenViewRows(source, 0, BUF_READ, &in, view);
  if (r < 1)
    return r;
  short start = bottomUp ? (short)(height - 1) : 0;
  r = EditOpenViewRows(dest, start, BUF_READWRITE, &out, view);
  if (r < 1) {
    BufCloseRows(&in);
    return r;
  }
  short maskW = 0;
  if (mask > 0) {
    short mh;
    BufGetSize(mask, &maskW, &mh, nullptr);
    r = BufOpenRows(mask, 0, BUF_READ, -1, &min);
    if (r == 1)
      r = BufOpenRows(newMask, bottomUp ? (short)(mh - 1) : 0, BUF_READWRITE, -1, &mout);
  }
  WORD maskBytes = mout.id > 0 ? mout.stride : 0;
  ProgressBegin(MAKEINTRESOURCE(ProgressText(command)), height, !EditFlags.flipRedo);
  short done = r < 1 ? r : 1;
  for (short y = 0; done == 1 && y < height; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE t = bottomUp ? BufPrevRow(&out) : BufNextRow(&out);
    if (!s || !t) {
      done = EDIT_ERR_INVALID;
      break;
    }
    if (horizontal)
      Mirror(t, s, (WORD)width, pixelSize);
    else
      MemCopyFar(t, s, rowBytes);
    if (mout.id > 0) {
      const BYTE *ms = BufNextRow(&min);
      LPBYTE mt = bottomUp ? BufPrevRow(&mout) : BufNextRow(&mout);
      if (ms && mt) {
        if (horizontal)
          RowMirror8(mt, ms, (WORD)maskW);
        else
          MemCopyFar(mt, ms, maskBytes);
      }
    }
    if (ProgressStep(y + 1))
      done = 0;
  }
  BufCloseRows(&in);
  BufCloseRows(&out);
  if (min.id > 0)
    BufCloseRows(&min);
  if (mout.id > 0)
    BufCloseRows(&mout);
  ProgressEnd(TRUE);
  return done;
}

} // namespace

short EditFlip(WORD command, short pixelSize) {
  const bool redo = EditFlags.flipRedo;
  if (!redo)
    DocUndoSetState(UNDO_OP_BEGIN);
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return EDIT_ERR_INVALID;
  const short wasFloating = d.floatingLifted;
  short saved = redo ? FlipState.saved : 0;
  if (redo && saved > 0) {
    short aside = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    short r = aside < 0 ? aside : BufCopyRect(d.image, d.selX, d.selY, saved, 0, 0, d.selWidth, d.selHeight);
    if (r < 0) {
      if (aside > 0)
        BufFree(aside);
      ErrShowCode(AppFrameWindow, r, 0, 0);
    } else {
      BufFree(saved);
      saved = FlipState.saved = aside;
    }
    SetLifted(doc, 0);
  }
  bool lifted = false;
  if (!d.floatingLifted && d.mask > 0 && !EditFlags.preserveImage) {
    if (!redo) {
      saved = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
      if (saved < 0)
        return saved;
    }
    short r = FillHole(view, doc, d);
    if (r < 0) {
      PutBack(doc, d, saved, redo);
      return r;
    }
    lifted = true;
  }
  if (d.mask > 0) {
    if (!d.floatingLifted && (!redo || UndoRec.state == UNDO_AVAILABLE)) {
      SetLifted(doc, 1);
      ViewEnsureChannelMerge(view);
    } else if (redo && UndoRec.state == UNDO_REDO && !FlipState.formerFloating) {
      SetLifted(doc, 0);
    }
  } else if (d.floating > 0) {
    DocDropFloating(doc);
  }
  if (!DocCopyRecord(doc, &d))
    return EDIT_ERR_INVALID;
  short source = d.mask > 0 ? d.floating : d.image;
  short width = d.mask > 0 ? d.selWidth : ViewGetInfo(view, 1);
  short height = d.mask > 0 ? d.selHeight : ViewGetInfo(view, 2);
  bool channel = ViewGetChannel(view) >= 0;
  WORD rowBytes = BufGetInfo(source, 0) == 1 || channel ? (WORD)width : (WORD)BufGetInfo(source, 10);
  /* A single-channel view mirrors only its channel: the others are kept
   * from a full copy. */
  short dest = BufCopy(-1, source, channel ? 0 : -1);
  short newMask = 0;
  if (dest > 0 && d.mask > 0) {
    short mw, mh;
    BufGetSize(d.mask, &mw, &mh, nullptr);
    newMask = BufCreate(8, mw, mh, 1, BufGetInfo(d.mask, 4), 0);
    if (newMask < 0) {
      BufFree(dest);
      dest = newMask;
    }
  }
  if (dest < 0) {
    if (lifted)
      PutBack(doc, d, saved, redo);
    return dest;
  }
  short r = FlipRows(command, pixelSize, view, source, dest, d.mask, newMask, width, height, rowBytes);
  if (r < 1) {
    if (newMask > 0)
      BufFree(newMask);
    BufFree(dest);
    /* Cancelled or failed: a selection lifted here goes back. */
    if (lifted)
      PutBack(doc, d, saved, redo);
    return r;
  }
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(dest);
    if (newMask > 0)
      BufFree(newMask);
    return EDIT_ERR_INVALID;
  }
  if (newMask > 0) {
    BufFree(p->mask);
    p->mask = newMask;
  }
  if (p->floating > 0 && d.mask > 0)
    p->floating = dest;
  else
    p->image = dest;
  DocUnlock(doc);
  BufFree(source);
  if (newMask > 0)
    MarqueeBuild(view, FALSE);
  WORD modified = 1;
  BufTag(dest, 1, &modified);
  if (!redo)
    FlipSetUndo(view, command, saved, wasFloating);
  if (d.mask > 0) {
    RECT area = {d.selX, d.selY, d.selX + d.selWidth - 1, d.selY + d.selHeight - 1};
    EditRepaintDoc(view, &area, TRUE);
  } else {
    EditRepaintDoc(view, nullptr, FALSE);
  }
  return 1;
}

void FlipSetUndo(HWND view, WORD command, short saved, short formerFloating) {
  if (UndoRec.state == UNDO_DISABLED) {
    if (saved > 0)
      BufFree(saved);
    return;
  }
  DocUndoSetState(UNDO_OP_BEGIN);
  FlipState.saved = saved;
  FlipState.formerFloating = formerFloating;
  UndoRec.docId = ViewGetDocId(view);
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.label = (WORD)(UNDO_LABEL_STRING | (command == CMD_FLIPH   ? IDS_UNDO_FLIPH
                                               : command == CMD_FLIPV ? IDS_UNDO_FLIPV
                                                                      : IDS_UNDO_FLIPBOTH));
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = (short)command;
  UndoRec.ownerProc = FlipUndoProc;
  FlipState.channel = ViewGetInfo(view, 19);
  DocUndoUpdateMenu(UndoRec.docId, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
}

short CALLBACK FlipUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (message == UNDO_MSG_DISCARD) {
    if (FlipState.saved > 0)
      BufFree(FlipState.saved);
    FlipState = FlipStateRec{};
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 1;
  HWND view = ViewActiveWindow();
  short shown = ViewGetInfo(view, 19);
  EditFlags.flipRedo = TRUE;
  ViewSetChannel(view, FlipState.channel);
  EditOnCommand(AppFrameWindow, (WORD)record->saved, 0);
  ViewSetChannel(view, shown);
  EditFlags.flipRedo = FALSE;
  return 1;
}
