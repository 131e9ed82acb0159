/* The Edit menu's clipboard rows: Cut and Copy into the program's own or
 * the Windows clipboard, the Paste commands, Paste As New Document, the
 * pasted DIB of another program, Define Pattern, the content dialogs,
 * Load and Save, and Clear Clipboard. The clipboards do the work. */
#include "edit.h"
#include "editint.h"

#include "clip.h"
#include "docrows.h"
#include "memguard.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"
#include "filesettings.h"

namespace {

// Moves pixels between the active document and one of two clipboards: FileSettings.clipTarget zero
// means the Windows clipboard, nonzero the program's own. EditCutCopy and EditPaste work on a
// given view, while EditClipboardRow serves the rows that need no image. The clipboard calls
// answer a short whose negative values are error codes; these are shown with ErrShowCode and the
// command then answers 0. Cut clears the selection only after the copy reported success, so its
// steps must stay in that order.
enum : WORD {
  CMD_CUT = 8224, CMD_PASTEDIB = 8255, CMD_PASTE = 8256, CMD_CLIPCONTENT = 8260, CMD_PATTERNCONTENT = 8262,
  CMD_PASTENEW = 8263, CMD_DEFINEPATTERN = 8264, CMD_CLEARCLIP = 8275, CMD_CLIPLOAD = 8280, CMD_CLIPSAVE = 8281,
};

/* A new document from a clipboard: errors shown, the new image tagged
 * modified. */
LRESULT NewDocumentResult(HWND frame, short r) {
  if (r < 0) {
    ErrShowCode(frame, r, 0, 0);
    return 0;
  }
  // Asked only after the paste, because the tag goes to the image of whichever view is active now.
  // A result of 0 shows no error and tags nothing.
  HWND view = ViewActiveWindow();
  if (r > 0 && view) {
    WORD modified = 1;
    BufTag(ViewGetInfo(view, 4), 1, &modified);
  }
  return 0;
}

/* The composite of the selection handed to the Windows clipboard. */
short CopyToWindows(short doc, HWND view, WORD id) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return EDIT_ERR_INVALID;
  short channel = ViewGetChannel(view);
  WORKCOPY work{};
  short copy = 0;
  short r = DocGetSelectionCopy(&work, doc, channel, FALSE, &copy);
  if (r < 0)
    return r;
  short iw = (short)BufGetInfo(d.image, 1), ih = (short)BufGetInfo(d.image, 2);
  // The selection may overhang the image, so it is clipped to it. With selX -10 and selWidth 50,
  // left becomes 0 and right 40, which gives a width of 40 and not 50. The sums are made in long
  // because two shorts can add up to more than 32,767.
  long left = d.selX > 0 ? d.selX : 0, top = d.selY > 0 ? d.selY : 0;
  long right = (long)d.selX + d.selWidth, bottom = (long)d.selY + d.selHeight;
  if (right > iw)
    right = iw;
  if (bottom > ih)
    bottom = ih;
  // A positive result is a new buffer that takes the place of the plain copy, which must be freed
  // first. Any other result keeps the plain copy and reports nothing.
  short masked = DocCopyFloatMaskedOnBg(doc, copy, -1);
  if (masked > 0) {
    BufFree(copy);
    copy = masked;
  }
  r = ClipCopyToWindows(doc, copy, id, (short)left, (short)top, (short)(right - left), (short)(bottom - top), channel);
  // Only a failed hand-over leaves the buffer to be freed here; after success this function no
  // longer touches it.
  if (r < 0)
    BufFree(copy);
  return r;
}

} // namespace

LRESULT EditCutCopy(HWND frame, HWND view, WORD id, short pixelSize) {
  DocUndoSetState(UNDO_OP_BEGIN);
  short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  // True only for a floating image that was there before the command and is not lifted. The copy
  // made just below must not count, as it holds the same pixels as the image.
  bool kept = d.floating > 0 && !d.floatingLifted;
  if (d.mask > 0 && d.floating <= 0) {
    short r = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (r < 0) {
      ErrShowCode(frame, r, 0, 0);
      return 0;
    }
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      p->floating = r;
      DocUnlock(doc);
    }
    EditFlags.madeByCommand = TRUE;
  }
  short r;
  if (FileSettings.clipTarget == 0) {
    r = CopyToWindows(doc, view, id);
  } else {
    // Only the program's own clipboard needs the merge first; CopyToWindows builds its composite
    // separately. FLOAT_STAMP keeps the selection floating afterwards.
    if (kept)
      FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    r = ClipCopySelection(view);
    SetCursor(old);
  }
  if (r < 0) {
    ErrShowCode(frame, r, 0, 0);
    return 0;
  }
  // A copy that failed or answered 0 never reaches the clear, so Cut cannot lose pixels that were
  // not stored.
  if (r > 0 && id == CMD_CUT)
    FillClear(id, pixelSize);
  return 0;
}

LRESULT EditPaste(HWND frame, HWND view, WORD id) {
  // Only plain Paste is tested here; Paste Inside and Paste Outside go straight on to the
  // clipboard call.
  if (id == CMD_PASTE && (IsIconic(view) || ClipAvailable(-1) <= 0)) {
    MessageBeep(0);
    return 0;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = FileSettings.clipTarget ? ClipPasteCommand(view, -1, id) : ClipPasteFromWindows(view, id);
  SetCursor(old);
  if (r < 0) {
    ErrShowCode(frame, r, 0, 0);
    return 0;
  }
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    d->selChanged = 1;
    DocUnlock(doc);
  }
  return 0;
}

LRESULT EditClipboardRow(HWND frame, HWND, WORD id, LPARAM lParam) {
  switch (id) {
  case CMD_PASTENEW: {
    if (AppCheckMemoryFor(TRUE, FALSE, 0) < 0)
      return 0;
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    short r = FileSettings.clipTarget ? ClipPasteAsNewDocument() : ClipNewDocumentFromWindows();
    SetCursor(old);
    return NewDocumentResult(frame, r);
  }
  case CMD_PASTEDIB:
    // lParam packs two 16-bit values. A low word of 1 marks the high word as a global memory
    // handle: 0x12340001 passes block 0x1234. Otherwise the low word is a palette and the high
    // word a bitmap: 0x12345678 passes palette 0x5678 and bitmap 0x1234. A zero high word means
    // there is nothing to paste.
    if (HIWORD(lParam) == 0)
      return 0;
    if (LOWORD(lParam) == 1)
      return NewDocumentResult(frame, ClipPasteDib((HGLOBAL)HIWORD(lParam), 0, 0));
    return NewDocumentResult(frame, ClipPasteDib(0, (HPALETTE)LOWORD(lParam), (HBITMAP)HIWORD(lParam)));
  case CMD_DEFINEPATTERN: {
    short r = ClipDefinePattern();
    if (r < 0)
      ErrShowCode(frame, r, 0, 0);
    return 0;
  }
  case CMD_CLIPCONTENT:
  case CMD_PATTERNCONTENT:
    return ClipShowContentCommand(id);
  case CMD_CLIPLOAD:
  case CMD_CLIPSAVE:
    return ClipLoadSaveCommand(id);
  case CMD_CLEARCLIP:
    if (FileSettings.clipTarget) {
      ClipRecordFree(&ClipBoard, TRUE);
    } else if (OpenClipboard(frame)) {
      EmptyClipboard();
      CloseClipboard();
    }
    return 0;
  default:
    return 0;
  }
}
