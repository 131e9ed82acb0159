/* The paste commands: As Selection, Inside and Outside Selection from the
 * program's clipboard record (or a record read from the Windows
 * clipboard), Paste As New Document, and the end of a paste-into, which
 * commits the pasted image and, with Preserve Mask, gives the earlier
 * selection back. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "frame.h"
#include "msgbox.h"
#include "select.h"
#include "standins.h"
#include "stroke.h"
#include "undo.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"

namespace {

constexpr short kErrInvalid = -52, kErrCommand = -53;
constexpr UINT IDS_PALETTEDIFFERS = 558;
constexpr short kLimit = 32760;
constexpr short kUndoAsSelection = 17, kUndoInside = 18, kUndoOutside = 19;

bool Indexed(short type) { return type == DOC_INDEXED || type == DOC_INDEXED16; }

// Compares the colours and ignores the entry flags. Two missing palettes are equal, with 0 entries
// each; different entry counts are not.
bool SamePalette(HPALETTE a, HPALETTE b) {
  PALETTEENTRY ea[256], eb[256];
  UINT na = a ? GetPaletteEntries(a, 0, 256, ea) : 0, nb = b ? GetPaletteEntries(b, 0, 256, eb) : 0;
  if (na != nb)
    return false;
  for (UINT i = 0; i < na; i++)
    if (ea[i].peRed != eb[i].peRed || ea[i].peGreen != eb[i].peGreen || ea[i].peBlue != eb[i].peBlue)
      return false;
  return true;
}

/* Keeps a rectangle of the given size at a place whose far edge stays
 * below the coordinate limit. */
short Limit(short at, short extent) { return (long)at + extent > kLimit - 1 ? (short)(kLimit - extent) : at; }

void RepaintDocRect(HWND view, short x, short y, short width, short height) {
  RECT r = {x, y, x + width, y + height};
  ViewInvalidateDocRect(view, TRUE, FALSE, &r, FALSE);
}

void AbortUndo(void) {
  // While undo is disabled the state must stay so, hence the test.
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
}

} // namespace

// Returns 1 when the paste was made, 0 when the user declined or undo could not begin, and a
// negative code on an error. Conversion and mask copy come before the document is touched, so an
// early failure has just those two buffers to free.
short ClipPasteCommand(HWND view, short, WORD command) {
  short kind = command == CMD_CLIP_PASTE         ? kUndoAsSelection
               : command == CMD_CLIP_PASTEINSIDE  ? kUndoInside
               : command == CMD_CLIP_PASTEOUTSIDE ? kUndoOutside
                                                  : 0;
  if (!kind)
    return kErrCommand;
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return kErrInvalid;
  /* Content kept from an earlier run is read before its type is used. */
  short loaded = ClipBoard.image > 0 ? 1 : ClipGetImage(1, &ClipBoard);
  if (loaded < 0)
    return loaded;
  // The question is asked when both images are indexed and their colours differ; declining leaves
  // the document as it was.
  if (Indexed(d.type) && Indexed(ClipBoard.type) && ClipBoard.palette && !SamePalette(d.palette, ClipBoard.palette) &&
      !MsgAskYes(AppFrameWindow, IDS_PALETTEDIFFERS, 0, 0))
    return 0;
  bool hadFloating = d.floating > 0;
  short oldX = d.selX, oldY = d.selY, oldW = d.selWidth, oldH = d.selHeight;

  short image = ClipConvertForPaste(d.type, &ClipBoard);
  if (image <= 0)
    return image < 0 ? image : kErrInvalid;
  // The document gets its own mask buffer, and the clipboard keeps the one it has for another
  // paste.
  short mask = ClipBoard.mask > 0 ? BufCopy(0, ClipBoard.mask, 0) : kErrInvalid;
  if (mask <= 0) {
    BufFree(image);
    return mask < 0 ? mask : kErrInvalid;
  }
  if (UndoRec.state != UNDO_DISABLED && !UndoBeginSelectionEdit(view, kind)) {
    BufFree(image);
    BufFree(mask);
    return 0;
  }
  if (hadFloating)
    FloatCommitAndRepaint(view, 0);
  // Committing the floating image can change the record, so the copy is read again before its
  // selection is used.
  DocCopyRecord(doc, &d);
  short width = ClipBoard.width, height = ClipBoard.height;
  // Limit adds as long, since two shorts can pass 32767. For example, 32700 with a width of 100
  // gives 32800, over 32759, so x becomes 32660.
  short x = Limit(d.selX, width), y = Limit(d.selY, height);

  if (command == CMD_CLIP_PASTE) {
    if (UndoRec.state == UNDO_DISABLED)
      DocDropFloating(doc);
  } else {
    VmCancelPasteInto();
    // Inside and Outside need a selection: without its mask the new buffers are freed and the undo
    // begun above is aborted.
    short kept = d.mask > 0 ? BufCopy(0, d.mask, 0) : kErrInvalid;
    if (kept <= 0) {
      BufFree(image);
      BufFree(mask);
      AbortUndo();
      return kept < 0 ? kept : kErrInvalid;
    }
    VmPasteInto = PASTEINTO{};
    VmPasteInto.state = PASTEINTO_READY;
    VmPasteInto.doc = doc;
    VmPasteInto.image = d.image;
    VmPasteInto.floating = image;
    VmPasteInto.mask = kept;
    // The selection's place and size are kept beside its mask so that ClipEndPasteInto can give it
    // back under Preserve Mask.
    VmPasteInto.x = d.selX;
    VmPasteInto.y = d.selY;
    VmPasteInto.width = d.selWidth;
    VmPasteInto.height = d.selHeight;
    VmPasteInto.outside = command == CMD_CLIP_PASTEOUTSIDE ? 1 : 0;
    VmPasteInto.view = view;
  }
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  if (DocHasSelection(doc))
    SelClear(canvas, FALSE);
  WORD modified = 1;
  BufTag(d.image, 1, &modified);

  // A plain paste is centred in the visible part. If columns 100 to 500 show, an image 200 wide
  // goes to 100 + (400 - 200) / 2 = 200; a wider one than the view starts at its left edge, 100.
  // The other two commands keep the selection's corner.
  if (command == CMD_CLIP_PASTE && canvas) {
    RECT client;
    GetClientRect(canvas, &client);
    POINT corner[2] = {{client.left, client.top}, {client.right, client.bottom}}, at[2];
    ToolClientToImage(view, corner[0], &at[0]);
    ToolClientToImage(view, corner[1], &at[1]);
    long shownW = at[1].x - at[0].x, shownH = at[1].y - at[0].y;
    x = Limit((short)(at[0].x + (width < shownW ? (shownW - width) / 2 : 0)), width);
    y = Limit((short)(at[0].y + (height < shownH ? (shownH - height) / 2 : 0)), height);
  }
  LPDOCRECORD p = DocLock(doc);
  if (p) {
    // The document takes over both buffers here, so the error path below does not free them.
    p->floating = image;
    p->mask = mask;
    p->selX = x;
    p->selY = y;
    p->selWidth = width;
    p->selHeight = height;
    p->selKind = ClipBoard.kind;
    p->floatingLifted = 1;
    DocUnlock(doc);
  }
  ViewEnsureChannelMerge(view);
  ClipSetSelectionRect(view, x, y, width, height);
  MarqueeMarkShown(canvas);
  // An error found here has already been shown, so 1 is returned instead of its code.
  short valid = SelValidateOrClear(view);
  if (valid < 0) {
    ErrShowCode(AppFrameWindow, valid, 0, 0);
    AbortUndo();
    VmCancelPasteInto();
    return 1;
  }
  if (hadFloating)
    RepaintDocRect(view, oldX, oldY, oldW, oldH);
  RepaintDocRect(view, x, y, width, height);
  return 1;
}

BOOL ClipPasteIntoRunning(void) { return VmPasteInto.state != PASTEINTO_NONE; }

// Returns 0 when the paste-into goes on or there is nothing to commit, 1 when it was committed,
// and a negative code when the selection could not be rebuilt.
short ClipEndPasteInto(UINT message, WORD command) {
  HWND active = ViewActiveWindow();
  if (VmPasteInto.state == PASTEINTO_NONE || !active)
    return 0;
  short doc = VmPasteInto.doc;
  // With another document active, a new Inside or Outside paste is what ends this one. It is
  // committed where it lies, with no selection given back.
  if (ViewGetDocId(active) != doc) {
    if (message != WM_COMMAND || (command != CMD_CLIP_PASTEINSIDE && command != CMD_CLIP_PASTEOUTSIDE))
      return 0;
    FloatCommitAndRepaint(VmPasteInto.view, FLOAT_NOREPAINT);
    VmCancelPasteInto();
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      if (p->mergeSettings)
        GlobalFree(p->mergeSettings);
      p->mergeSettings = 0;
      DocUnlock(doc);
    }
    return 1;
  }
  if (message != WM_COMMAND || CmdKeepsToolState(message, command))
    return 0;
  switch (command) {
  // These commands leave the paste-into running too.
  case 8209: case 8228: case 8259: case 8272: case 8278: case 12393:
    return 0;
  default:
    break;
  }
  AbortUndo();
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d) || d.floating <= 0) {
    VmCancelPasteInto();
    return 0;
  }
  short imageW = BufGetInfo(d.image, 1), imageH = BufGetInfo(d.image, 2);
  short x0 = d.selX > 0 ? d.selX : 0, y0 = d.selY > 0 ? d.selY : 0;
  // Clips the pasted rectangle to the image. With selX -20 and a width of 100, x0 is 0 and w is
  // 80; with selX 250 in an image 300 wide, w is 50.
  short w = (short)((d.selX + d.selWidth < imageW ? d.selX + d.selWidth : imageW) - x0);
  short h = (short)((d.selY + d.selHeight < imageH ? d.selY + d.selHeight : imageH) - y0);
  HWND view = VmPasteInto.view;
  /* The merge reads the kept mask: the operation runs until it is done. */
  FloatCommitAndRepaint(view, FLOAT_NOREPAINT);
  short pastedMask = d.mask;
  short r = 1, floating = 0, mask = 0;
  short selX, selY, selW, selH, kind;
  if (EditFlags.preserveMask) {
    mask = VmPasteInto.mask;
    // Zeroing the field hands the mask to this function, so VmCancelPasteInto does not find it.
    VmPasteInto.mask = 0;
    selX = VmPasteInto.x;
    selY = VmPasteInto.y;
    selW = VmPasteInto.width;
    selH = VmPasteInto.height;
    kind = 5;
  } else {
    selX = x0;
    selY = y0;
    selW = w;
    selH = h;
    kind = d.selKind;
    // The offset is counted inside the pasted mask: with selX -20 the cut starts at its column 20.
    // Nothing left inside the image is an error.
    mask = w > 0 && h > 0 ? BufShareRect(pastedMask, 0, (short)(x0 - d.selX), (short)(y0 - d.selY), w, h) : kErrInvalid;
  }
  VmCancelPasteInto();
  if (mask > 0 && selW > 0 && selH > 0)
    floating = BufShareRect(d.image, 0, selX, selY, selW, selH);
  else
    r = mask < 0 ? mask : kErrInvalid;
  if (floating < 0)
    r = floating;
  LPDOCRECORD p = DocLock(doc);
  if (p) {
    if (p->floating > 0)
      BufFree(p->floating);
    // The test keeps the mask about to be stored from being freed first.
    if (p->mask > 0 && p->mask != mask)
      BufFree(p->mask);
    if (p->mergeSettings)
      GlobalFree(p->mergeSettings);
    p->mergeSettings = 0;
    // After a failure the record is left with no floating image, no mask and kind 0.
    p->floating = floating > 0 ? floating : -1;
    p->mask = r == 1 ? mask : -1;
    p->selX = selX;
    p->selY = selY;
    p->selWidth = selW;
    p->selHeight = selH;
    p->selKind = r == 1 ? kind : 0;
    p->floatingLifted = 0;
    DocUnlock(doc);
  }
  if (r != 1) {
    // The record did not take the mask in this case, so it is freed here.
    if (mask > 0)
      BufFree(mask);
    return r;
  }
  ClipSetSelectionRect(view, selX, selY, selW, selH);
  // The commit ran without repainting, so both the pasted area and the new selection are drawn
  // now.
  RepaintDocRect(view, d.selX, d.selY, d.selWidth, d.selHeight);
  RepaintDocRect(view, selX, selY, selW, selH);
  return 1;
}

short ClipPasteFromWindows(HWND view, WORD command) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // The program's own record is set aside while the Windows contents stand in its place, because
  // ClipPasteCommand reads from ClipBoard. The temporary record has to be freed before the saved
  // one is put back, or its buffers would be lost.
  CLIPRECORD saved = ClipBoard;
  ClipBoard = CLIPRECORD{};
  ClipPastingFromWindows = TRUE;
  short r = ClipReadWindowsClipboard(&ClipBoard);
  ClipPastingFromWindows = FALSE;
  if (r == 1)
    r = ClipPasteCommand(view, -1, command);
  ClipRecordFree(&ClipBoard, FALSE);
  ClipBoard = saved;
  SetCursor(old);
  return r;
}

short ClipPasteAsNewDocument(void) {
  short doc = ClipMakeDocument(&ClipBoard, TRUE, FALSE);
  if (doc <= 0)
    return doc;
  HWND view = ClipOpenUntitledView(doc);
  if (!view) {
    // Without a view nothing would show or close the new document, so it is closed here.
    DocClose(doc);
    return 0;
  }
  ClipSelectionFromDoc(view);
  MarqueeMarkShown((HWND)ViewGetInfo(view, 7));
  CmdAfterFileOpen();
  return 1;
}
