/* OLETSRV: the smallest server the OLE tests start through the
 * registration database. It serves "OleTestObject" documents whose data
 * is a few bytes of Native; its picture is a metafile filling the extents
 * with red and its DIB a 2 x 2 image. Its frame window (class
 * "OleTestServer", hidden until an object is shown) tells the tests what
 * it saw in its title; WM_USER + 1 changes the data and reports every
 * document saved, WM_USER + 2 revokes the server, WM_USER + 3 fills its
 * queue first. */
#include <ole.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Document;

// base comes first because the callbacks cast LPOLEOBJECT to Item. The item is a member of its
// Document, so doc stays valid as long as the item does.
struct Item {
  OLEOBJECT base;
  Document *doc = nullptr;
  LPOLECLIENT client = nullptr;
};

// base comes first for the cast from LPOLESERVERDOC. native starts as "empty", which is what a
// client reads before anything was set.
struct Document {
  OLESERVERDOC base;
  LHSERVERDOC handle = 0;
  Item item;
  std::string native = "empty";
};

OLESERVER gServer;
// Doubles as a flag: FrameProc zeroes it when it starts a revoke, and SrvRelease and WinMain act
// on that.
LHSERVER gHandle;
HWND gFrame;
// The live documents: NewDoc adds, FreeDoc removes, and WM_USER + 1 walks the list.
std::vector<Document *> gDocs;
std::string gSeen; /* what the title shows */

// Appends and never clears, so the title gives the order of all callbacks that log, separated by
// single spaces.
void Seen(const std::string &s) {
  gSeen += (gSeen.empty() ? "" : " ") + s;
  SetWindowText(gFrame, gSeen.c_str());
}

OLECLIPFORMAT Native() { return (OLECLIPFORMAT)RegisterClipboardFormat("Native"); }

// The caller owns the result, which is null when the allocation fails.
HGLOBAL Block(const void *p, DWORD n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  if (void *q = h ? GlobalLock(h) : nullptr) {
    std::memcpy(q, p, n);
    GlobalUnlock(h);
  }
  return h;
}

HGLOBAL Picture() {
  HDC dc = CreateMetaFile(nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, red);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // With a null pen GDI draws a rectangle one unit smaller each way, so 1001 is what fills the
  // 1000 x 1000 extents.
  Rectangle(dc, 0, 0, 1001, 1001);
  SelectObject(dc, old);
  DeleteObject(red);
  // The extents of a METAFILEPICT count in 0.01 mm, so the picture is 10 mm square.
  METAFILEPICT p{MM_ANISOTROPIC, 1000, 1000, CloseMetaFile(dc)};
  return Block(&p, sizeof p);
}

HGLOBAL Dib() {
  BYTE b[40 + 2 * 4] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  for (int i = 40; i < 48; ++i)
    b[i] = 0x80;
  return Block(b, sizeof b);
}

// Unlists the document before deleting it, so WM_USER + 1 cannot reach freed memory. The item dies
// with it, and so does the object pointer DocGetObject gave out.
void FreeDoc(Document *d) {
  for (auto it = gDocs.begin(); it != gDocs.end(); ++it)
    if (*it == d) {
      gDocs.erase(it);
      break;
    }
  delete d;
}

/* The object. */
void FAR *CALLBACK ObjQueryProtocol(LPOLEOBJECT o, LPCSTR p) { return lstrcmp(p, "StdFileEditing") ? nullptr : o; }
// Just forgets the client; the item's memory belongs to the document and goes in FreeDoc.
OLESTATUS CALLBACK ObjRelease(LPOLEOBJECT o) {
  ((Item *)o)->client = nullptr;
  return OLE_OK;
}
OLESTATUS CALLBACK ObjShow(LPOLEOBJECT, BOOL) {
  ShowWindow(gFrame, SW_SHOWNORMAL);
  Seen("show");
  return OLE_OK;
}
OLESTATUS CALLBACK ObjDoVerb(LPOLEOBJECT o, UINT verb, BOOL show, BOOL focus) {
  if (verb != 0)
    return OLE_ERROR_DOVERB;
  return show ? ObjShow(o, focus) : OLE_OK;
}
// Makes a new block on every call and leaves it to the caller. An unknown format and a failed
// allocation both end as OLE_ERROR_FORMAT.
OLESTATUS CALLBACK ObjGetData(LPOLEOBJECT o, OLECLIPFORMAT f, HANDLE FAR *out) {
  const std::string &n = ((Item *)o)->doc->native;
  *out = f == Native() ? Block(n.data(), (DWORD)n.size()) : f == CF_METAFILEPICT ? Picture() : f == CF_DIB ? Dib() : 0;
  return *out ? OLE_OK : OLE_ERROR_FORMAT;
}
// Consumes h whatever the outcome: the bytes are copied into native first, and the block is freed
// for refused formats too.
OLESTATUS CALLBACK ObjSetData(LPOLEOBJECT o, OLECLIPFORMAT f, HANDLE h) {
  OLESTATUS st = OLE_ERROR_FORMAT;
  if (f == Native()) {
    const char *p = (const char *)GlobalLock((HGLOBAL)h);
    ((Item *)o)->doc->native.assign(p, GlobalSize((HGLOBAL)h));
    GlobalUnlock((HGLOBAL)h);
    Seen("data:" + ((Item *)o)->doc->native);
    st = OLE_OK;
  }
  GlobalFree((HGLOBAL)h);
  return st;
}
OLESTATUS CALLBACK ObjNothing(LPOLEOBJECT, HGLOBAL) { return OLE_OK; }
OLESTATUS CALLBACK ObjBounds(LPOLEOBJECT, const RECT FAR *) { return OLE_OK; }
// Returns the format after f, with 0 both starting and ending the walk: 0 gives Native, then
// CF_METAFILEPICT, then CF_DIB, then 0. An unknown f also gives 0.
OLECLIPFORMAT CALLBACK ObjEnumFormats(LPOLEOBJECT, OLECLIPFORMAT f) {
  const OLECLIPFORMAT order[] = {Native(), CF_METAFILEPICT, CF_DIB, 0};
  if (!f)
    return order[0];
  for (int i = 0; order[i]; ++i)
    if (order[i] == f)
      return order[i + 1];
  return 0;
}
OLESTATUS CALLBACK ObjScheme(LPOLEOBJECT, const LOGPALETTE FAR *) { return OLE_ERROR_PALETTE; }
// Filled by position, so the entries have to follow the member order of OLEOBJECTVTBL.
OLEOBJECTVTBL gObjTable = {ObjQueryProtocol, ObjRelease, ObjShow,        ObjDoVerb, ObjGetData,
                           ObjSetData,       ObjNothing, ObjBounds,      ObjEnumFormats, ObjScheme, {}};

/* The document. */
OLESTATUS CALLBACK DocSave(LPOLESERVERDOC) { return OLE_OK; }
// Nothing may touch d after the revoke, because it leads to DocRelease, which deletes the
// document.
OLESTATUS CALLBACK DocClose(LPOLESERVERDOC d) {
  Seen("close");
  return OleRevokeServerDoc(((Document *)d)->handle);
}
OLESTATUS CALLBACK DocHostNames(LPOLESERVERDOC, LPCSTR client, LPCSTR doc) {
  Seen(std::string("names:") + client + "-" + doc);
  return OLE_OK;
}
OLESTATUS CALLBACK DocDimensions(LPOLESERVERDOC, const RECT FAR *) { return OLE_OK; }
// A document has one item, returned for whatever name is asked, and the latest client replaces the
// one before. An empty name is not logged.
OLESTATUS CALLBACK DocGetObject(LPOLESERVERDOC d, LPCSTR item, LPOLEOBJECT FAR *out, LPOLECLIENT client) {
  Document *doc = (Document *)d;
  doc->item.client = client;
  *out = (LPOLEOBJECT)&doc->item;
  if (*item)
    Seen(std::string("item:") + item);
  return OLE_OK;
}
// d is gone after this call, so the log entry comes first.
OLESTATUS CALLBACK DocRelease(LPOLESERVERDOC d) {
  Seen("docrelease");
  FreeDoc((Document *)d);
  return OLE_OK;
}
OLESTATUS CALLBACK DocScheme(LPOLESERVERDOC, const LOGPALETTE FAR *) { return OLE_ERROR_PALETTE; }
OLESTATUS CALLBACK DocExecute(LPOLESERVERDOC, HGLOBAL) { return OLE_ERROR_COMMAND; }
OLESERVERDOCVTBL gDocTable = {DocSave,    DocClose,   DocHostNames, DocDimensions,
                              DocGetObject, DocRelease, DocScheme,    DocExecute};

// Both tables are set before the pointer is given out, since the library calls through them. h may
// be 0 when the handle is not known yet, as in WinMain.
Document *NewDoc(LHSERVERDOC h) {
  Document *d = new Document;
  d->base.lpvtbl = &gDocTable;
  d->handle = h;
  d->item.base.lpvtbl = &gObjTable;
  d->item.doc = d;
  gDocs.push_back(d);
  return d;
}

/* The server. */
OLESTATUS CALLBACK SrvOpen(LPOLESERVER, LHSERVERDOC h, LPCSTR file, LPOLESERVERDOC FAR *out) {
  Seen(std::string("open:") + file);
  *out = (LPOLESERVERDOC)NewDoc(h);
  return OLE_OK;
}
OLESTATUS CALLBACK SrvCreate(LPOLESERVER, LHSERVERDOC h, LPCSTR cls, LPCSTR, LPOLESERVERDOC FAR *out) {
  Seen(std::string("create:") + cls);
  *out = (LPOLESERVERDOC)NewDoc(h);
  return OLE_OK;
}
// Refused without touching the out pointer, so no document is created.
OLESTATUS CALLBACK SrvTemplate(LPOLESERVER, LHSERVERDOC, LPCSTR, LPCSTR, LPCSTR, LPOLESERVERDOC FAR *) {
  return OLE_ERROR_TEMPLATE;
}
// Starts with the default native data; the embedded object's own bytes come later through
// ObjSetData.
OLESTATUS CALLBACK SrvEdit(LPOLESERVER, LHSERVERDOC h, LPCSTR, LPCSTR, LPOLESERVERDOC FAR *out) {
  Seen("edit");
  *out = (LPOLESERVERDOC)NewDoc(h);
  return OLE_OK;
}
OLESTATUS CALLBACK SrvExit(LPOLESERVER) { return OLE_OK; }
// A visible frame with a live gHandle stays open, so its title can still be read after a client
// closes. Hidden or revoked, it closes, and that ends the message loop.
OLESTATUS CALLBACK SrvRelease(LPOLESERVER) {
  Seen("release");
  if (!gHandle || !IsWindowVisible(gFrame))
    PostMessage(gFrame, WM_CLOSE, 0, 0);
  return OLE_OK;
}
OLESTATUS CALLBACK SrvExecute(LPOLESERVER, HGLOBAL) { return OLE_ERROR_COMMAND; }
OLESERVERVTBL gSrvTable = {SrvOpen, SrvCreate, SrvTemplate, SrvEdit, SrvExit, SrvRelease, SrvExecute};

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
  case WM_USER + 1:
    // Walks a copy of the list, so a document erased by FreeDoc during the call to the library
    // cannot invalidate the loop.
    for (Document *d : std::vector<Document *>(gDocs)) {
      // The data changes before the save is reported, so a client that fetches on the notification
      // gets the new bytes.
      d->native = "changed";
      OleSavedServerDoc(d->handle);
    }
    return 0;
  case WM_USER + 2:
    if (gHandle) {
      LHSERVER h = gHandle;
      // Cleared before the revoke because SrvRelease may run inside that call, and it closes a
      // visible frame only when gHandle is 0.
      gHandle = 0;
      return OleRevokeServer(h);
    }
    return 0;
  case WM_USER + 3: { /* the same with its queue full */
    // PostMessage fails once the queue is full, and that ends the loop.
    while (PostMessage(w, WM_NULL, 0, 0)) {
    }
    // A sent message does not need room in the queue, so the revoke still runs.
    LRESULT r = SendMessage(w, WM_USER + 2, 0, 0);
    MSG m;
    // WM_NULL is 0, and a filter of 0 to 0 means no filter, so this removes every posted message
    // for the window and makes room for the WM_CLOSE.
    while (PeekMessage(&m, w, WM_NULL, WM_NULL, PM_REMOVE)) {
    }
    PostMessage(w, WM_CLOSE, 0, 0); /* the release's own was refused */
    return r;
  }
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

} // namespace

int PASCAL WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmdLine, int show) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = inst;
  wc.lpszClassName = "OleTestServer";
  RegisterClass(&wc);
  // The frame has to exist before the server registers, because the callbacks write to its title
  // through Seen.
  gFrame = CreateWindow("OleTestServer", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, inst, nullptr);
  gServer.lpvtbl = &gSrvTable;
  if (OleRegisterServer("OleTestObject", &gServer, &gHandle, inst, OLE_SERVER_MULTI) != OLE_OK)
    return 1;
  Seen(std::string("cmd:") + cmdLine);
  /* "-Embedding FILE": the file is a document already */
  const char *file = std::strchr(cmdLine, ' ');
  // file points at the space, so "-Embedding C:\A.TIF" gives "C:\A.TIF", and a bare "-Embedding"
  // has no space and registers no document.
  if (file && file[1]) {
    // The handle is 0 only until the registration below writes the real one into the document.
    Document *d = NewDoc(0);
    OleRegisterServerDoc(gHandle, file + 1, (LPOLESERVERDOC)d, &d->handle);
  }
  ShowWindow(gFrame, show);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0))
    DispatchMessage(&msg);
  // Still set when the frame closed without WM_USER + 2, as when SrvRelease closes a hidden one.
  if (gHandle)
    OleRevokeServer(gHandle);
  return 0;
}
