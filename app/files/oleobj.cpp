/* The OLE server's object callbacks: showing the object's view (the
 * frame too, hidden since an embedded start), verbs, the formats in the
 * library's order and their data, and Native data from the client. */
#include "oleserver.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "clip.h"
#include "doc.h"
#include "docrows.h"
#include "kfio.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

// Answers the OLE library's calls on one object through OleObjectTable and sends notices back to
// the object's client. A data request brings the object's view to the front, merges a floating
// image into the document's and renders the wanted format; the picture and bitmap forms are both
// made from a DIB of a temporary document that shares the pixels. Native data from the client goes
// the other way and replaces the view the records point to.
const UINT kIdsProtocol = 5674;

// The cast holds because the method table is the record's first member; it must stay there.
OLEOBJECTREC FAR *Obj(LPOLEOBJECT o) { return (OLEOBJECTREC FAR *)o; }

void ActivateView(HWND view) {
  if (IsWindow(view) && ViewActiveWindow() != view)
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)view, 0);
}

/* A document over the image's pixels (the object's rectangle for a link)
 * that can be closed without touching the image. */
short ShareDoc(OLEOBJECTREC FAR *obj, short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return -1;
  short image = d->image, type = d->type;
  float xRes = d->xRes, yRes = d->yRes;
  DocUnlock(doc);
  short width = 0, height = 0, bpp = 0;
  BufGetSize(image, &width, &height, &bpp);
  short x = 0, y = 0;
  // Without a positive width and height in the record the whole image is shared from its corner.
  if (obj->width > 0 && obj->height > 0) {
    x = obj->x, y = obj->y, width = obj->width, height = obj->height;
  }
  short shared = BufShareRect(image, 0, x, y, width, height);
  if (shared <= 0)
    return -1;
  short temp = DocCreate(shared, xRes, yRes, 0, type);
  // Until a document holds it, the shared buffer must be freed here.
  if (temp <= 0) {
    BufFree(shared);
    return -1;
  }
  return temp;
}

HGLOBAL RenderDib(OLEOBJECTREC FAR *obj, short doc, HPALETTE palette) {
  short temp = ShareDoc(obj, doc);
  if (temp <= 0)
    return 0;
  if (palette)
    if (LPDOCRECORD t = DocLock(temp)) {
      t->palette = palette;
      DocUnlock(temp);
    }
  HGLOBAL dib = ClipMakeDibHandle(0, temp);
  // The palette was only lent for making the DIB, so it is taken out before DocClose gets the
  // temporary document.
  if (LPDOCRECORD t = DocLock(temp)) {
    t->palette = 0; /* the palette stays the document's */
    DocUnlock(temp);
  }
  DocClose(temp);
  return dib;
}

// Draws the DIB into a metafile whose window is the picture's size in hundredths of a millimetre.
// The DIB stays the caller's; the metafile passes to the returned block and is deleted here if
// that block cannot be made.
HGLOBAL RenderPicture(HGLOBAL dib, short dpi) {
  LPBITMAPINFOHEADER h = dib ? (LPBITMAPINFOHEADER)GlobalLock(dib) : nullptr;
  if (!h)
    return 0;
  int xExt, yExt;
  short width = (short)h->biWidth, height = (short)h->biHeight;
  OleMetafileExtents(width, height, dpi, &xExt, &yExt);
  HDC dc = CreateMetaFile(nullptr);
  HMETAFILE mf = 0;
  if (dc) {
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, xExt, yExt);
    const BYTE FAR *bits = (const BYTE FAR *)h + h->biSize + ClipDibPaletteSize(h);
    StretchDIBits(dc, 0, 0, xExt, yExt, 0, 0, width, height, bits, (LPBITMAPINFO)h, DIB_RGB_COLORS, SRCCOPY);
    mf = CloseMetaFile(dc);
  }
  GlobalUnlock(dib);
  if (!mf)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
  METAFILEPICT FAR *p = block ? (METAFILEPICT FAR *)GlobalLock(block) : nullptr;
  if (!p) {
    if (block)
      GlobalFree(block);
    DeleteMetaFile(mf);
    return 0;
  }
  *p = METAFILEPICT{MM_ANISOTROPIC, xExt, yExt, mf};
  GlobalUnlock(block);
  return block;
}

HGLOBAL Render(OLEOBJECTREC FAR *obj, short doc, OLECLIPFORMAT format) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  HPALETTE palette = d->palette;
  HGLOBAL fileData = d->fileData;
  short image = d->image;
  short dpi = (short)(d->xRes > 32767 ? 32767 : d->xRes);
  DocUnlock(doc);
  if (format == OleFormatNative)
    return OleRenderNative(doc);
  if (format == OleFormatOwnerLink || format == OleFormatObjectLink) {
    short width = 0, height = 0, bpp = 0;
    BufGetSize(image, &width, &height, &bpp);
    return OleMakeLinkData(fileData, 0, 0, MAKELONG(height, width));
  }
  HGLOBAL dib = format == CF_DIB || format == CF_BITMAP || format == CF_METAFILEPICT ? RenderDib(obj, doc, palette)
                                                                                      : (HGLOBAL)0;
  // CF_DIB hands out the DIB itself; a format not in the list above has none and gives 0. For the
  // other two it is only a step and is freed after the conversion.
  if (!dib || format == CF_DIB)
    return dib;
  HGLOBAL out = format == CF_BITMAP ? (HGLOBAL)ClipDibToBitmap(dib, palette) : RenderPicture(dib, dpi);
  GlobalFree(dib);
  return out;
}

void FAR *CALLBACK ObjQueryProtocol(LPOLEOBJECT o, LPCSTR protocol) {
  char name[32];
  LoadString(AppInstance, kIdsProtocol, name, sizeof name);
  return protocol && lstrcmp(protocol, name) == 0 ? o : nullptr;
}

// Only the client is forgotten; the record lives on, and OleNotifyClient then skips it.
OLESTATUS CALLBACK ObjRelease(LPOLEOBJECT o) {
  Obj(o)->client = nullptr;
  return OLE_OK;
}

OLESTATUS CALLBACK ObjShow(LPOLEOBJECT o, BOOL takeFocus) {
  /* Shown for editing, the frame takes commands at once: a link opened
   * from the command line had no server call to end the start-up wait. */
  AppEmbeddedStart = FALSE;
  if (IsIconic(AppFrameWindow))
    ShowWindow(AppFrameWindow, SW_RESTORE);
  else if (!IsWindowVisible(AppFrameWindow))
    ShowWindow(AppFrameWindow, SW_SHOWNORMAL);
  HWND view = Obj(o)->view;
  // While the server is busy the frame still appears, but the view is left as it is.
  if (!OleServerBusy() && IsWindow(view)) {
    ActivateView(view);
    ShowWindow(view, SW_SHOWNORMAL);
    UpdateWindow(ViewActivePaintWindow());
  }
  if (takeFocus)
    SetFocus(AppFrameWindow);
  return OLE_OK;
}

OLESTATUS CALLBACK ObjDoVerb(LPOLEOBJECT o, UINT verb, BOOL show, BOOL takeFocus) {
  if (verb != 0)
    return OLE_ERROR_DOVERB;
  return show ? ObjShow(o, takeFocus) : OLE_OK;
}

OLESTATUS CALLBACK ObjGetData(LPOLEOBJECT o, OLECLIPFORMAT format, HANDLE FAR *out) {
  *out = 0;
  OLEOBJECTREC FAR *obj = Obj(o);
  ActivateView(obj->view);
  if (!ViewActiveWindow())
    return OLE_ERROR_MEMORY;
  // An object without a view of its own falls back on the active one.
  short doc = ViewGetDocId(obj->view ? obj->view : ViewActiveWindow());
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return OLE_ERROR_MEMORY;
  short floating = d->floating;
  DocUnlock(doc);
  // The merge must come first: Render locks the document anew and reads the image as the merge
  // left it.
  if (floating > 0 && DocMergeFloating(doc, 1) < 0)
    return OLE_ERROR_MEMORY;
  *out = Render(obj, doc, format);
  return *out ? OLE_OK : OLE_ERROR_MEMORY;
}

// The data handle is freed here on every path, whatever the format or outcome, since OleReadNative
// leaves the block to its caller. Object and current document must both point to the new view
// afterwards; on failure they keep their old one.
OLESTATUS CALLBACK ObjSetData(LPOLEOBJECT o, OLECLIPFORMAT format, HANDLE data) {
  if (format != OleFormatNative) {
    if (data)
      GlobalFree((HGLOBAL)data);
    return OLE_ERROR_FORMAT;
  }
  HWND view = 0;
  OLESTATUS st = OleReadNative((HGLOBAL)data, &view);
  if (data)
    GlobalFree((HGLOBAL)data);
  if (st == OLE_OK) {
    Obj(o)->view = view;
    if (OleServer && OleServer->current)
      OleServer->current->view = view;
  }
  return st;
}

OLESTATUS CALLBACK ObjSetTargetDevice(LPOLEOBJECT, HGLOBAL device) {
  if (device)
    GlobalFree(device);
  return OLE_OK;
}

OLESTATUS CALLBACK ObjSetBounds(LPOLEOBJECT, const RECT FAR *) { return OLE_OK; }

OLECLIPFORMAT CALLBACK ObjEnumFormats(LPOLEOBJECT, OLECLIPFORMAT previous) {
  // Built on each call because three of the values are known only after registration, which must
  // come first: a 0 among them would end the walk early. CF_DIB is followed by CF_BITMAP, and the
  // last format or an unknown one gives 0.
  const OLECLIPFORMAT order[] = {OleFormatNative, OleFormatOwnerLink, CF_METAFILEPICT, CF_DIB,
                                 CF_BITMAP,       OleFormatObjectLink, 0};
  if (!previous)
    return order[0];
  for (int i = 0; order[i]; i++)
    if (order[i] == previous)
      return order[i + 1];
  return 0;
}

OLESTATUS CALLBACK ObjSetColorScheme(LPOLEOBJECT, const LOGPALETTE FAR *) { return OLE_ERROR_PALETTE; }

} // namespace

OLEOBJECTVTBL OleObjectTable = {ObjQueryProtocol, ObjRelease,         ObjShow,      ObjDoVerb,
                                ObjGetData,       ObjSetData,         ObjSetTargetDevice, ObjSetBounds,
                                ObjEnumFormats,   ObjSetColorScheme,  {}};

// Does nothing when there is no record, object, client or callback, so callers need not check.
void OleNotifyClient(OLEDOCREC FAR *doc, OLE_NOTIFICATION what) {
  OLEOBJECTREC FAR *obj = doc ? doc->object : nullptr;
  if (obj && obj->client && obj->client->lpvtbl && obj->client->lpvtbl->CallBack)
    obj->client->lpvtbl->CallBack(obj->client, what, &obj->object);
}
