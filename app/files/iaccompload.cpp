/* A companion's answers at the frame (1614 done, 1613 failed, 1623
 * cancelled) and the loading of the image it returns. An answer counts
 * only while a companion runs and only from its window; the result's
 * blocks are read within their sizes, its types and buffers checked (the
 * buffers must be ones the companion made through 4362 and still holds,
 * of the depth and size the type and image give) before a document is
 * made. A companion whose window is gone without an answer ends the
 * session too, so that the frame takes commands again. */
#include "iac.h"
#include "clip.h"
#include "clipint.h"

#include "frame.h"
#include "msgbox.h"

#include "color.h"
#include "edit.h"
#include "select.h"

#include "disp.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

// Values copied out of the exchange block and the description, so that they outlive both blocks.
// An id of 0 or -1 means there is no such buffer; an id below -1 is an error code the companion
// put in its place.
struct Result {
  short image, mask, floating;
  short type;
  short selX, selY, selW, selH;
};

// Ownership is asked anew before each free. An id given twice is therefore freed once, because the
// first free takes it out of the partner's table and the second test fails.
void FreeOwned(const Result &r) {
  const short ids[3] = {r.image, r.mask, r.floating};
  for (short id : ids)
    if (id > 0 && IacPartnerOwnsBuffer(id))
      IacPartnerFreeBuffer(id);
}

short Bits(short id) { return BufGetInfo(id, 0); }
short Width(short id) { return BufGetInfo(id, 1); }
short Height(short id) { return BufGetInfo(id, 2); }

/* 1 when the buffers fit the type and each other, else an error code. */
short CheckBuffers(const Result &r) {
  const short ids[3] = {r.image, r.mask, r.floating};
  // Ownership comes first, so that the depth and size questions below are put only to buffers the
  // companion still holds.
  for (short id : ids)
    if (id > 0 && !IacPartnerOwnsBuffer(id))
      return IAC_ERR_INVALID;
  if (r.image > 0 && Bits(r.image) != DocTypeBits(r.type))
    return IAC_ERR_INVALID;
  if (r.floating > 0 && Bits(r.floating) != DocTypeBits(r.type))
    return IAC_ERR_INVALID;
  // The mask is measured against the image, or against the floating image when there is no image
  // yet, since BackgroundImage later makes one of that same size.
  if (r.mask > 0) {
    short w = r.image > 0 ? Width(r.image) : Width(r.floating), h = r.image > 0 ? Height(r.image) : Height(r.floating);
    if (Bits(r.mask) != 8 || Width(r.mask) != w || Height(r.mask) != h)
      return IAC_ERR_INVALID;
    // The rectangle may touch the far edge but not pass it: with w 100 and selX 60, a selW of 40
    // is accepted and 41 refused.
    if (r.selX < 0 || r.selY < 0 || r.selW <= 0 || r.selH <= 0 || r.selX + r.selW > w || r.selY + r.selH > h)
      return IAC_ERR_INVALID;
  }
  return 1;
}

/* A new image buffer of the floating image's geometry in the background
 * colour of the type. */
short BackgroundImage(const Result &r, HPALETTE palette) {
  short id = BufCreate(Bits(r.floating), Width(r.floating), Height(r.floating), 1, 4, 0);
  if (id <= 0)
    return id < 0 ? id : IAC_ERR_NOMEM;
  BYTE value[4] = {};
  ColorGetForImageType(FALSE, r.type, palette, value);
  BufFillPixel(id, value);
  return id;
}

// The settings are copied into a block of our own, since the companion's block is freed at the end
// of the load. The two madeFor words are overwritten with -2 and the new image's id, whatever the
// companion wrote there. A block that fails its size check gives 0, and the document then has no
// merge settings.
HGLOBAL CopyMerge(HGLOBAL block, short image) {
  const BYTE FAR *from = IacLockBlock(block, IAC_MERGE_BYTES);
  if (!from)
    return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MERGESETTINGS));
  if (BYTE FAR *to = h ? (BYTE FAR *)GlobalLock(h) : nullptr) {
    std::memcpy(to, from, sizeof(MERGESETTINGS));
    IacPutWord(to, offsetof(MERGESETTINGS, madeFor), (WORD)-2);
    IacPutWord(to, offsetof(MERGESETTINGS, madeFor) + 2, (WORD)image);
    GlobalUnlock(h);
  }
  GlobalUnlock(block);
  return h;
}

/* Makes the document and its window; 1, or an error code. */
short MakeDocument(const Result &r, const BYTE FAR *desc, HPALETTE palette, HGLOBAL merge) {
  short doc = DocCreate(r.image, 72.0f, 72.0f, 0, r.type);
  if (doc <= 0)
    return doc < 0 ? doc : IAC_ERR_NOMEM;
  // The image now belongs to the document. Left in the partner's table, it would be freed by
  // IacEndCompanion while the document still used it.
  IacPartnerReleaseBuffer(r.image);
  if (LPDOCRECORD d = DocLock(doc)) {
    // The description is written first and the checked values over it. In the other order the
    // companion's own ids and palette handle would end up in the record.
    IacExchangeToDoc(d, desc);
    d->type = r.type;
    d->palette = 0;
    d->image = r.image;
    d->mask = r.mask > 0 ? r.mask : -1;
    d->floating = r.floating > 0 ? r.floating : -1;
    d->selKind = r.mask > 0 ? (short)IacGetWord(desc, IAC_D_SELKIND) : 0;
    // Without a mask there is no selection, so the rectangle from the description is dropped along
    // with the kind.
    if (r.mask <= 0) {
      d->selX = d->selY = d->selWidth = d->selHeight = 0;
    }
    if (r.floating <= 0)
      d->floatingLifted = 0;
    d->mergeSettings = merge ? CopyMerge(merge, r.image) : 0;
    DocUnlock(doc);
  }
  // Absent buffers need no test here: the release finds no entry for an id of 0 or less and does
  // nothing.
  IacPartnerReleaseBuffer(r.mask);
  IacPartnerReleaseBuffer(r.floating);
  if (palette)
    DocSetPalette(doc, palette);
  HWND view = ClipOpenUntitledView(doc);
  if (!view) {
    DocClose(doc);
    return IAC_ERR_NOMEM;
  }
  // A queued view has no window to work on yet, so the tagging and the marquee are left out and
  // the load still counts as done.
  if (view == VIEW_QUEUED)
    return 1;
  WORD modified = 1;
  BufTag(r.image, 1, &modified);
  if (r.mask > 0) {
    ClipSetSelectionRect(view, r.selX, r.selY, r.selW, r.selH);
    SelShowMarquee(view, TRUE);
  }
  CmdAfterFileOpen();
  return 1;
}

/* The palette of the result: from its palette block, else a copy of the
 * description's palette. */
HPALETTE ResultPalette(const BYTE FAR *desc, HGLOBAL block) {
  HPALETTE p = IacPaletteFromBlock(desc, block);
  HPALETTE named = (HPALETTE)IacGetWord(desc, IAC_D_PALETTE);
  // The companion's palette is only duplicated, never kept, and only if the handle still names a
  // GDI object.
  if (!p && (short)IacGetWord(desc, IAC_D_CLASS) == DOC_INDEXED && named && IsGDIObject(named))
    p = DispDuplicatePalette(named);
  return p;
}

// DOC_BW and DOC_INDEXED16 are accepted only as the exact type under the class DOC_INDEXED. Class
// DOC_INDEXED with type DOC_BW gives DOC_BW, while class DOC_BW by itself gives 0, which the
// caller takes as invalid.
short TypeOf(const BYTE FAR *desc) {
  short cls = IacCheckType((short)IacGetWord(desc, IAC_D_CLASS));
  if (cls != DOC_INDEXED)
    return cls == DOC_BW || cls == DOC_INDEXED16 ? 0 : cls;
  short exact = IacCheckType((short)IacGetWord(desc, IAC_D_TYPE));
  return exact == DOC_INDEXED || exact == DOC_BW || exact == DOC_INDEXED16 ? exact : 0;
}

void FreeIf(HGLOBAL h) {
  if (h && GlobalSize(h))
    GlobalFree(h);
}

} // namespace

short IacLoadImportResult(HGLOBAL block) {
  const BYTE FAR *x = IacLockBlock(block, IAC_EXCHANGE_BYTES);
  if (!x) {
    ErrShowCode(AppFrameWindow, IAC_ERR_INVALID, 0, 0);
    return 0;
  }
  // All handles and ids are read before the exchange block is freed; nothing may use x after that.
  HGLOBAL descBlock = (HGLOBAL)IacGetWord(x, IAC_X_DESCRIPTION);
  HGLOBAL mergeBlock = (HGLOBAL)IacGetWord(x, IAC_X_MERGE);
  HGLOBAL paletteBlock = (HGLOBAL)IacGetWord(x, IAC_X_PALETTE);
  Result r{};
  r.image = (short)IacGetWord(x, IAC_X_IMAGE);
  r.mask = (short)IacGetWord(x, IAC_X_MASK);
  r.floating = (short)IacGetWord(x, IAC_X_FLOATING);
  GlobalUnlock(block);
  GlobalFree(block);
  const BYTE FAR *desc = IacLockBlock(descBlock, IAC_DESCRIPTION_BYTES);
  short code = 1;
  HPALETTE palette = 0;
  if (!desc || !(r.type = TypeOf(desc))) {
    code = IAC_ERR_INVALID;
  } else {
    palette = ResultPalette(desc, paletteBlock);
    r.selX = (short)IacGetWord(desc, IAC_D_SELX);
    r.selY = (short)IacGetWord(desc, IAC_D_SELY);
    r.selW = (short)IacGetWord(desc, IAC_D_SELW);
    r.selH = (short)IacGetWord(desc, IAC_D_SELH);
    // An error code in place of an id becomes the code shown to the user: a mask of -3 ends the
    // load with -3.
    if (r.mask < -1 || r.floating < -1)
      code = r.mask < -1 ? r.mask : r.floating;
    else if ((code = CheckBuffers(r)) > 0 && r.image <= 0) {
      // A missing image is accepted only when both mask and floating image are there. Image 0,
      // mask 5 and floating 6, for example, get a new background image, which is adopted so that
      // it is owned like the others.
      if (r.image < -1 || r.mask <= 0 || r.floating <= 0)
        code = r.image < -1 ? r.image : IAC_ERR_INVALID;
      else if ((r.image = BackgroundImage(r, palette)) <= 0)
        code = r.image;
      else
        IacPartnerAdoptBuffer(r.image);
    }
  }
  if (code > 0)
    code = MakeDocument(r, desc, palette, mergeBlock);
  else
    FreeOwned(r);
  // The description stays locked until here because MakeDocument still reads from it.
  if (desc)
    GlobalUnlock(descBlock);
  FreeIf(descBlock);
  FreeIf(mergeBlock);
  FreeIf(paletteBlock);
  if (code <= 0) {
    if (palette)
      DeleteObject(palette);
    ErrShowCode(AppFrameWindow, code, 0, 0);
    return 0;
  }
  return 1;
}

short IacOnImportResult(HGLOBAL block, BOOL ok) {
  if (!ok) {
    ErrShowCode(AppFrameWindow, IAC_ERR_FAILED, 0, 0);
    return 1;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = IacLoadImportResult(block);
  SetCursor(old);
  return r;
}

// The order matters: IacPartnerFreeBuffers picks the buffers whose session equals
// IacCompanionWindow, so the window may be cleared only afterwards, or the session's buffers would
// stay allocated.
void IacEndCompanion(BOOL vga) {
  AppSetCompanionBusy(FALSE);
  IacPartnerMeterEnd();
  IacPartnerFreeBuffers();
  IacCompanionWindow = 0;
  HWND view = ViewActiveWindow();
  if (vga && view && ViewUsesGrayDac(view))
    DispVgaDacEnter();
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (doc > 0 && DocCopyRecord(doc, &d)) {
    BufClearExternal(d.image);
    if (d.floating > 0)
      BufClearExternal(d.floating);
  }
}

void IacOnCompanionMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND companion = IacCompanionWindow;
  // The companion's window is accepted in either word of lParam; an answer naming neither is
  // ignored and the session goes on.
  if (!CompanionBusy || !companion || ((HWND)LOWORD(lParam) != companion && (HWND)HIWORD(lParam) != companion))
    return;
  // A cancelled answer carries no result, so its wParam is not taken for a block.
  if (message != IAC_MSG_CANCELLED && wParam)
    IacOnImportResult((HGLOBAL)wParam, message == IAC_MSG_DONE);
  PostMessage(companion, WM_CLOSE, 0, 0);
  IacEndCompanion(message != IAC_MSG_CANCELLED);
}

// TRUE only when a session was ended here. The window no longer exists, so unlike the other
// endings no WM_CLOSE is posted.
BOOL IacCheckCompanionGone(void) {
  if (!CompanionBusy || !IacCompanionWindow || IsWindow(IacCompanionWindow))
    return FALSE;
  IacEndCompanion(FALSE);
  return TRUE;
}
