/* The end of every Convert To command: the result opens in a new window,
 * or takes the place of the source image. In place, the source's whole
 * record is first copied into the result's slot, which becomes the holder
 * of the old state; Undo and Redo exchange the two records, and the
 * discard closes the holder. Without undo the holder is closed at once. */
#include "convert.h"

#include "appinstance.h"
#include "doc.h"
#include "clone.h"
#include "docstandins.h"
#include "files.h"
#include "select.h"
#include "slottable.h"
#include "tune.h"
#include "uisettings.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include <cstring>

namespace {

const UINT kIdsDash = 334;
const WORD kLabel = 5926;
const int kTitleChars = 120;

/* ConvUndoData, with the holder of the other state. */
struct ConvUndoData {
  short holder;
  short sizeChanged;
  short links;
  short views;
  char title[kTitleChars];
  BYTE spare[8];
};
// Four shorts, the title of 120 and 8 spare bytes make 136. ConvSaveUndo and ConvUndoProc use that
// number as the offset of the overlay links, with the view entries behind them.
static_assert(sizeof(ConvUndoData) == 136);

// The block of the one pending conversion, 0 when there is none. ConvSaveUndo allocates it and the
// discard message frees it.
HGLOBAL gUndoBlock;

/* The record's copy, or false. */
bool Read(short doc, DOCRECORD &out) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  out = *d;
  DocUnlock(doc);
  return true;
}

// The whole record is overwritten, so any change made to the slot since its copy was read is lost.
void Write(short doc, const DOCRECORD &in) {
  if (LPDOCRECORD d = DocLock(doc)) {
    *d = in;
    DocUnlock(doc);
  }
}

/* The base of a result's title: the document's name, or the active view's
 * text cut before the first "-" or "(" and one blank before it. */
void BaseTitle(short doc, LPSTR out) {
  if (DocGetBaseName(out, doc) > 0)
    return;
  char text[kTitleChars + 1] = "";
  if (HWND view = ViewActiveWindow())
    GetWindowText(view, text, sizeof text);
  char *cut = std::strpbrk(text, "-(");
  if (cut) {
    // The first test keeps a title that begins with "-" or "(" from being read before its start.
    if (cut > text && cut[-1] == ' ')
      cut--;
    *cut = 0;
  }
  lstrcpy(out, text);
}

void MakeTitle(short doc, LPSTR out) {
  char base[DOC_PATH_BYTES + kTitleChars] = "", dash[8] = " - ";
  BaseTitle(doc, base);
  LoadString(AppInstance, kIdsDash, dash, sizeof dash);
  // The number is only previewed here; ConvFinish advances the counter once the result has its
  // window or its place.
  wsprintf(out, "%s%s%d", (LPSTR)base, (LPSTR)dash, (int)(FileTitleCounter + 1));
}

/* What the holder shares with the document it was copied from, let go
 * before the holder is closed. */
void Unshare(DOCRECORD &h, bool sharedMask) {
  // These fields were carried over into the live record, so the holder must not take them along
  // when it closes. The image, attachedBuffer2 and floating stay, because ConvFinish gave the live
  // record other values for them.
  h.attachedBuffer1 = h.attachedBuffer3 = h.attachedBuffer4 = h.attachedBuffer5 = 0;
  h.attachedBuffer6 = h.attachedBuffer7 = h.attachedBuffer8 = 0;
  h.owner = 0;
  h.oleDoc = nullptr;
  h.keptFile = 0;
  // With an unchanged size both records name the same mask and selection. After a size change
  // ConvFinish gave the live record none, so the mask belongs to the old state alone.
  if (sharedMask) {
    h.selKind = 0;
    h.selX = h.selY = h.selWidth = h.selHeight = 0;
    h.marqueeState = 0;
    h.mask = -1;
  }
}

void CloseHolder(short holder, bool sharedMask) {
  DOCRECORD h;
  if (!Read(holder, h))
    return;
  Unshare(h, sharedMask);
  // DocClose gets only the id, so the cleared fields have to be back in the slot before the call.
  Write(holder, h);
  DocClose(holder);
}

void RealisePalette(short doc) {
  DOCRECORD d;
  if (Read(doc, d) && d.palette && (d.type == DOC_INDEXED || d.type == DOC_INDEXED16))
    TuneSetDocPalette(d.palette);
}

} // namespace

// The channels in use before are overwritten, so ConvSaveUndo has to record them first.
void ConvSetViewChannels(short doc, short type) {
  short channel = type == DOC_RGB ? 1 : type == DOC_CMYK ? 10 : 0;
  HWND view = 0;
  for (short slot = ViewEnumNext(0, &view, VIEW_IMAGE); slot > 0; slot = ViewEnumNext(slot, &view, VIEW_IMAGE))
    if (view && ViewGetDocId(view) == doc)
      ViewSetChannel(view, channel);
}

void ConvSetDocTitle(HWND window, LPCSTR title) {
  if (!window)
    return;
  short doc = ViewGetDocId(window);
  HWND views[64];
  // The call with a null list only counts. Beyond the 64 places of the array, just the given
  // window is retitled.
  short n = ViewListForDoc(window, nullptr) > 64 ? 0 : ViewListForDoc(window, views);
  SetWindowText(window, title);
  ViewUpdateTitle(window);
  for (short i = 0; i < n; i++)
    if (views[i] != window && ViewGetDocId(views[i]) == doc) {
      SetWindowText(views[i], title);
      ViewUpdateTitle(views[i]);
    }
}

short ConvSaveUndo(short source, short result, short sourceType, short targetType) {
  short views = 0;
  HWND list[64];
  HWND active = ViewActiveWindow();
  // Channels are kept only for RGB and CMYK sources, and for at most 64 views; with more, none are
  // saved.
  if ((sourceType == DOC_RGB || sourceType == DOC_CMYK) && active) {
    short n = ViewListForDoc(active, nullptr);
    views = n > 0 && n <= 64 ? ViewListForDoc(active, list) : 0;
  }
  short links = targetType == DOC_BW ? DocSaveOverlayLinks(source, nullptr) : 0;
  if (links < 0)
    links = 0;
  DWORD bytes = 140 + 10UL * links + 4UL * views;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes + sizeof(HWND) * views);
  // UndoRec is still untouched here, so on failure ConvFinish can carry on as if undo were off.
  if (!h)
    return -1;
  LPBYTE p = static_cast<LPBYTE>(GlobalLock(h));
  ConvUndoData u{};
  u.holder = result;
  u.links = links;
  u.views = views;
  if (sourceType == DOC_BW || targetType == DOC_BW)
    u.sizeChanged = (short)ConvSizeChanged;
  if (active)
    GetWindowText(active, u.title, sizeof u.title);
  std::memcpy(p, &u, sizeof u);
  if (links)
    DocSaveOverlayLinks(source, reinterpret_cast<DOCOVERLAYLINK FAR *>(p + 136));
  /* Per view its channel, then its window. */
  LPBYTE v = p + 136 + sizeof(DOCOVERLAYLINK) * links;
  for (short i = 0; i < views; i++) {
    short channel = ViewGetInfo(list[i], 19);
    // Entries are 2 + sizeof(HWND) bytes apart, so the handles may be unaligned; they are copied
    // bytewise, not through a pointer.
    std::memcpy(v + i * (2 + sizeof(HWND)), &channel, 2);
    std::memcpy(v + i * (2 + sizeof(HWND)) + 2, &list[i], sizeof(HWND));
  }
  GlobalUnlock(h);
  gUndoBlock = h;
  UndoRec.docId = source;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = 1;
  UndoRec.ownerProc = ConvUndoProc;
  UndoRec.label = (WORD)(UNDO_LABEL_STRING | kLabel);
  DOCRECORD d;
  // From here on the result's slot holds the old state. The result's own record survives only in
  // the copy ConvFinish read beforehand.
  if (Read(source, d))
    Write(result, d);
  return 1;
}

LRESULT ConvFinish(short source, BOOL replace) {
  // The caller must have left the new document in DocCurrent.
  short result = DocCurrent;
  char title[DOC_PATH_BYTES + kTitleChars + 16];
  MakeTitle(source, title);
  DOCRECORD r, s;
  if (!Read(result, r) || !Read(source, s))
    return 0;
  if (!replace || UiSettings.convertNew) {
    DocCurrent = result;
    HWND view = ViewCreateForDoc(title);
    if (!view) {
      // Without a window the result would have no owner, so it is closed; the source has not been
      // touched.
      DocClose(result);
      return 0;
    }
    FileTitleCounter++;
    return (LRESULT)view;
  }
  CloneStopForImage(source);
  if (r.xRes != s.xRes)
    ViewResolutionChanged(s.xRes, r.xRes);
  bool sizeChanged = ConvSizeChanged;
  // Both records were copied before this call, which overwrites the result's slot.
  bool undo = UndoRec.state != UNDO_DISABLED && ConvSaveUndo(source, result, s.type, r.type) > 0;
  if (!undo) {
    /* The old state goes at once: the result's slot holds it and closes. */
    Write(result, s);
    if (s.keptFile > 0)
      _lclose(s.keptFile);
    s.keptFile = 0;
    Write(result, s);
    CloseHolder(result, !sizeChanged);
  } else if (s.keptFile > 0) {
    // The new state keeps no file open. Undo opens it again by its path.
    _lclose(s.keptFile);
    DOCRECORD h;
    if (Read(result, h)) {
      h.keptFile = 0;
      Write(result, h);
    }
  }
  // Starting from the old record, whatever is not replaced below is shared by the live document
  // and the holder. A new field that owns something must be replaced here or cleared in Unshare,
  // or closing the holder may take it from the live document.
  DOCRECORD n = s;
  n.image = r.image;
  n.partialWhole = 0;
  n.attachedBuffer2 = -1;
  n.keptFile = 0;
  n.fileData = 0;
  n.palette = r.palette;
  n.lutPalette = r.lutPalette;
  n.lutSource = r.lutSource;
  // The selection and mask are measured in the old pixels and no longer fit.
  if (sizeChanged) {
    n.selKind = 0;
    n.selX = n.selY = n.selWidth = n.selHeight = 0;
    n.mask = -1;
    n.marqueeState = 0;
  }
  n.floating = -1;
  n.floatingLifted = 0;
  n.mergeSettings = 0;
  n.selBlockA = n.selBlockB = 0;
  n.xRes = r.xRes;
  n.yRes = r.yRes;
  // Only the live record loses the overlay; the holder keeps these values, so Undo brings them
  // back.
  if (s.type == DOC_GRAY && s.overlaidDoc) {
    n.overlayView = 0;
    n.overlaidDoc = 0;
    n.overlayX = n.overlayY = n.overlayWidth = n.overlayHeight = 0;
    n.tintMode = 0;
  }
  n.type = r.type;
  // The new type must be in the slot before the views' channels and the palette are set from it.
  Write(source, n);
  ConvSetViewChannels(source, n.type);
  RealisePalette(source);
  HWND active = ViewActiveWindow();
  ConvSetDocTitle(active, title);
  FileTitleCounter++;
  if (n.type == DOC_BW && ConvMaskLinked) {
    DocUnlinkViews(source);
    // The source has already been replaced at this point, unlike at the earlier returns of 0.
    return 0;
  }
  if (sizeChanged)
    return ViewResetForDoc(active);
  return 1;
}

short CALLBACK ConvUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (!record->saved || !gUndoBlock)
    return 0;
  ConvUndoData u;
  LPBYTE p = static_cast<LPBYTE>(GlobalLock(gUndoBlock));
  std::memcpy(&u, p, sizeof u);
  short doc = record->docId;
  // u is a copy, so the holder's id stays usable after the block is unlocked and freed.
  if (message == UNDO_MSG_DISCARD) {
    GlobalUnlock(gUndoBlock);
    CloseHolder(u.holder, !u.sizeChanged);
    GlobalFree(gUndoBlock);
    gUndoBlock = 0;
    record->saved = 0;
    return 1;
  }
  DOCRECORD a, b;
  if (!Read(doc, a) || !Read(u.holder, b)) {
    GlobalUnlock(gUndoBlock);
    return 1;
  }
  // The ids stay put and only the records change places, so the same exchange serves Undo and
  // Redo.
  Write(doc, b);
  Write(u.holder, a);
  if (a.xRes != b.xRes)
    ViewResolutionChanged(a.xRes, b.xRes);
  HWND active = ViewActiveWindow();
  // The state already names the next step: UNDO_REDO means the old state has just come back, so
  // its marquee and its file are restored. The other branch closes that file again, as the old
  // state returns to the holder.
  if (record->state == UNDO_REDO) {
    if (b.selKind && !a.selKind && active)
      MarqueeBuild(active, FALSE);
    char path[DOC_PATH_BYTES];
    if (b.fileData && DocGetPath(path, doc) > 0) {
      HFILE f = _lopen(path, OF_READWRITE | OF_SHARE_DENY_NONE);
      if (LPDOCRECORD d = DocLock(doc)) {
        // A failed open gives a negative handle, stored as 0 for no file.
        d->keptFile = f > 0 ? f : 0;
        DocUnlock(doc);
      }
    }
  } else if (a.fileData && a.keptFile > 0) {
    _lclose(a.keptFile);
    if (LPDOCRECORD d = DocLock(u.holder)) {
      d->keptFile = 0;
      DocUnlock(u.holder);
    }
  }
  if (u.links)
    DocRestoreOverlayLinks(reinterpret_cast<const DOCOVERLAYLINK FAR *>(p + 136), u.links, record->state);
  LPBYTE v = p + 136 + sizeof(DOCOVERLAYLINK) * u.links;
  for (short i = 0; i < u.views; i++) {
    short channel;
    HWND view;
    std::memcpy(&channel, v + i * (2 + sizeof(HWND)), 2);
    std::memcpy(&view, v + i * (2 + sizeof(HWND)) + 2, sizeof(HWND));
    // The current channel is read before it is replaced and then stored in its place. With 1
    // stored and 3 showing, the view goes to 1 and the block keeps 3 for the next exchange.
    short now = ViewGetInfo(view, 19);
    ViewSetChannel(view, channel);
    channel = now;
    std::memcpy(v + i * (2 + sizeof(HWND)), &channel, 2);
  }
  RealisePalette(doc);
  if (u.sizeChanged && active)
    ViewResetForDoc(active);
  // The title is swapped the same way: the shown one must be fetched before ConvSetDocTitle
  // replaces it.
  char now[kTitleChars] = "";
  if (active)
    GetWindowText(active, now, sizeof now);
  ConvSetDocTitle(active, u.title);
  lstrcpyn(u.title, now, sizeof u.title);
  // The new title is only in the local copy until it is written back to the block, which must
  // still be locked.
  std::memcpy(p, &u, sizeof u);
  GlobalUnlock(gUndoBlock);
  return 1;
}
