/* The OLE server's document callbacks: the client's names in the view
 * title, the object for an item (a link's rectangle becomes the
 * selection), save, close and release. Names and items come from another
 * program: names are cut to fit, and an item that is not four numbers or
 * clips to nothing selects nothing. */
#include "oleserver.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "select.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

namespace {

const WORD kCmdSave = 4144;
// The longest name a global atom can hold.
const int kNameChars = 255;

OLEDOCREC FAR *Rec(LPOLESERVERDOC d) { return (OLEDOCREC FAR *)d; }

// Gives up the old atom and returns its replacement, so the caller must store the result over the
// old value. An empty or missing name gives 0, which needs no deletion later.
ATOM KeepName(ATOM old, LPCSTR name) {
  if (old)
    GlobalDeleteAtom(old);
  char cut[kNameChars + 1];
  lstrcpyn(cut, name ? name : "", sizeof cut);
  return cut[0] ? GlobalAddAtom(cut) : (ATOM)0;
}

void ActivateView(HWND view) {
  if (IsWindow(view) && ViewActiveWindow() != view)
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)view, 0);
}

/* The item's rectangle becomes the view's selection. */
OLESTATUS SelectItem(HWND view, LPCSTR item) {
  // A missing document or an item that cannot be parsed counts as success with nothing selected;
  // only a failed merge, mask or lock is reported as an error.
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return OLE_OK;
  // Copied out so that the record is not held locked through the calls that follow.
  short floating = d->floating, image = d->image;
  DocUnlock(doc);
  short width = 0, height = 0, bpp = 0;
  BufGetSize(image, &width, &height, &bpp);
  RECT r;
  if (!OleParseItem(item, width, height, &r))
    return OLE_OK;
  // Floating pixels are merged into the image before the new selection replaces them in the
  // record.
  if (floating > 0) {
    short merged = DocMergeFloating(doc, 1);
    if (merged < 0) {
      ErrShowCode(view, merged, 0, 0);
      return OLE_ERROR_MEMORY;
    }
  }
  short w = (short)(r.right - r.left), h = (short)(r.bottom - r.top);
  // The mask is only as large as the rectangle; selX and selY below place it in the image.
  short mask = BufCreate(8, w, h, 1, 4, 0);
  if (mask <= 0 || MaskCombine(mask, -1, w, h, 0, 0, MASK_NEW) < 0) {
    if (mask > 0)
      BufFree(mask);
    // When the buffer was made but could not be filled the code is -1, otherwise BufCreate's own
    // result.
    ErrShowCode(view, mask > 0 ? (short)-1 : mask, 0, 0);
    return OLE_ERROR_MEMORY;
  }
  HWND paint = ViewActivePaintWindow();
  // Done while the record still describes the old selection, so that its outline is what gets
  // repainted.
  SelInvalidateRect(view, paint);
  d = DocLock(doc);
  if (!d) {
    BufFree(mask);
    return OLE_ERROR_MEMORY;
  }
  // The old buffers are freed only after the record has stopped naming them and is unlocked.
  short oldFloating = d->floating, oldMask = d->mask;
  d->mask = mask;
  d->floating = -1;
  d->selX = (short)r.left;
  d->selY = (short)r.top;
  d->selWidth = w;
  d->selHeight = h;
  d->selKind = 1;
  d->floatingLifted = 0;
  DocUnlock(doc);
  if (oldFloating > 0)
    BufFree(oldFloating);
  if (oldMask > 0 && oldMask != mask)
    BufFree(oldMask);
  // The item's right and bottom lie just outside it, while this rectangle includes its last
  // pixels: 10 to 110 is stored as 10 to 109.
  SelectionRect = RECT{r.left, r.top, r.right - 1, r.bottom - 1};
  MarqueeBuild(view, FALSE);
  MarqueeMarkShown(paint);
  return OLE_OK;
}

OLESTATUS CALLBACK DocSave(LPOLESERVERDOC) {
  // Sent rather than posted, so the command has been handled before the client gets its answer.
  SendMessage(AppFrameWindow, WM_COMMAND, kCmdSave, 0);
  return OLE_OK;
}

OLESTATUS CALLBACK DocClose(LPOLESERVERDOC d) { return OleLibRevokeDoc(Rec(d)->handle); }

OLESTATUS CALLBACK DocSetHostNames(LPOLESERVERDOC d, LPCSTR client, LPCSTR document) {
  OLEDOCREC FAR *rec = Rec(d);
  // The object's view comes first; without an object the active view is used, provided the
  // document has a view.
  HWND view = rec->object ? rec->object->view : rec->view ? ViewActiveWindow() : (HWND)0;
  if (IsWindow(view)) {
    char title[VIEW_TITLE_BYTES];
    OleMakeTitle(client ? client : "", document ? document : "", title, sizeof title);
    SetWindowText(view, title);
    ViewUpdateTitle(view);
  }
  rec->clientName = KeepName(rec->clientName, client);
  rec->clientDoc = KeepName(rec->clientDoc, document);
  return OLE_OK;
}

OLESTATUS CALLBACK DocSetDocDimensions(LPOLESERVERDOC, const RECT FAR *) { return OLE_OK; }

OLESTATUS CALLBACK DocGetObject(LPOLESERVERDOC d, LPCSTR item, LPOLEOBJECT FAR *out, LPOLECLIENT client) {
  OLEDOCREC FAR *rec = Rec(d);
  *out = nullptr;
  // Must come first, since the new object takes whichever view is active afterwards.
  ActivateView(rec->view);
  OLEOBJECTREC FAR *obj = new OLEOBJECTREC{};
  obj->object.lpvtbl = &OleObjectTable;
  obj->client = client;
  obj->view = ViewActiveWindow();
  OLEDOCREC FAR *current = OleServer ? OleServer->current : nullptr;
  // Only a document opened from a file with a named item gets a rectangle; for any other the
  // object's position and size stay zero.
  if (current && current->fromFile && item && *item && obj->view) {
    OLESTATUS st = SelectItem(obj->view, item);
    if (st != OLE_OK) {
      // The document's earlier object has not been touched yet and stays in place.
      delete obj;
      return st;
    }
    RECT r;
    short width = 0, height = 0, bpp = 0;
    // Read after SelectItem, so the item is clipped to the image as it stands once any floating
    // part is merged.
    LPDOCRECORD dr = DocLock(ViewGetDocId(obj->view));
    short image = dr ? dr->image : 0;
    if (dr)
      DocUnlock(ViewGetDocId(obj->view));
    BufGetSize(image, &width, &height, &bpp);
    if (OleParseItem(item, width, height, &r)) {
      obj->x = (short)r.left;
      obj->y = (short)r.top;
      obj->width = (short)(r.right - r.left);
      obj->height = (short)(r.bottom - r.top);
    }
  }
  // A document record owns one object at a time; the earlier one goes only when the new one is
  // complete.
  delete rec->object;
  rec->object = obj;
  *out = &obj->object;
  return OLE_OK;
}

OLESTATUS CALLBACK DocRelease(LPOLESERVERDOC d) {
  OLEDOCREC FAR *rec = Rec(d);
  // Taken before the record is freed, as it cannot be read afterwards.
  HWND view = rec->view ? rec->view : rec->object ? rec->object->view : (HWND)0;
  OleFreeDocRecord(rec);
  if (IsWindow(view) && !OleServerBusy())
    PostMessage(view, WM_CLOSE, 0, 0);
  return OLE_OK;
}

OLESTATUS CALLBACK DocSetColorScheme(LPOLESERVERDOC, const LOGPALETTE FAR *) { return OLE_ERROR_PALETTE; }

OLESTATUS CALLBACK DocExecute(LPOLESERVERDOC, HGLOBAL) { return OLE_ERROR_COMMAND; }

} // namespace

// The library calls through this table by position, so the order must match the structure's
// members.
OLESERVERDOCVTBL OleDocTable = {DocSave,      DocClose,   DocSetHostNames,   DocSetDocDimensions,
                                DocGetObject, DocRelease, DocSetColorScheme, DocExecute};
