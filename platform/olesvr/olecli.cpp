/* OLECLI: a container's objects. Each object has a hidden window on the
 * container's task; requests go to the server's window as posted
 * messages and come back to the object's, so the container's callback
 * hears OLE_RELEASE, the server's notifications and the end of the
 * conversation on its own task. A server not running is started from the
 * registration database's class\protocol\StdFileEditing\server with
 * "-Embedding" (and the file of a link) and waited for, messages pumped,
 * at most 10 seconds. The object keeps the last Native, picture and DIB
 * it was given. */
#include "oleproto.h"

#include <shellapi.h>

#include <chrono>
#include <cstring>
#include <set>

namespace {

using namespace ole;

// Lets a container create, activate, update, draw and release embedded and linked objects. Calls
// that need the server find its window with FindServer, fill a Request with NewRequest and post it
// with Send, which counts it as pending and answers OLE_WAIT_FOR_RELEASE. The answer reaches
// ObjectProc, where Done takes over status, conversation and data and reports OLE_RELEASE once
// nothing is pending. The set in State decides which handles are valid, so an object must be in it
// from NewObject until Free.
const auto kStartWait = std::chrono::seconds(10);
// Keeps the registry key in FindServer within its 300 bytes: 255 for the class, 31 for the fixed
// part and the terminator make 287.
const size_t kMaxName = 255;

/* An object of the container; the first field makes it an LPOLEOBJECT. */
struct Object {
  OLEOBJECT base;
  // Not owned: Free leaves it alone, so the container must keep it valid for as long as Notify can
  // call it.
  LPOLECLIENT client = nullptr;
  HWND wnd = 0;       /* ours, on the container's task */
  HWND server = 0;    /* the server's window once known */
  LONG conv = 0;      /* the conversation, 0 when not connected */
  bool link = false;
  std::string className, document, item, hostClient, hostDocument;
  Data data;
  int pending = 0;    /* requests not answered yet */
  // Status of the request answered last, which OleQueryReleaseError hands out.
  OLESTATUS error = OLE_OK;
  // Set by OleRelease. From then on requests and notifications are refused or dropped, and Done
  // frees the object when the last answer is in.
  bool deleting = false;
};

OLEOBJECTVTBL gTable{}; /* the client side keeps its calls in the library */

struct State {
  HINSTANCE instance = 0;
  std::set<Object *> objects;
  // Starts at 1 because OleRevokeClientDoc takes only positive handles as valid.
  LONG nextDoc = 1;
  /* Objects a container never deleted go with the library. */
  ~State() {
    for (Object *o : objects)
      delete o;
  }
};

State &S() {
  /* A library's own object: a loose block would be lost when the library
   * is unloaded. */
  static State s;
  return s;
}

// The pointer is only compared with the set's entries and not followed, so null or a handle
// already freed gives nullptr.
Object *Live(LPOLEOBJECT o) {
  Object *obj = (Object *)o;
  return S().objects.count(obj) ? obj : nullptr;
}

// Finds nothing for messages that come while CreateWindow is still running or after Free has taken
// the object out, so ObjectProc has to cope with a null object.
Object *OfWindow(HWND w) {
  for (Object *o : S().objects)
    if (o->wnd == w)
      return o;
  return nullptr;
}

void Notify(Object *o, OLE_NOTIFICATION n) {
  if (o->client && o->client->lpvtbl && o->client->lpvtbl->CallBack)
    o->client->lpvtbl->CallBack(o->client, n, (LPOLEOBJECT)o);
}

void Free(Object *o) {
  // Out of the set first: DestroyWindow sends messages to ObjectProc, which must no longer find
  // this object.
  S().objects.erase(o);
  FreeData(o->data);
  if (IsWindow(o->wnd))
    DestroyWindow(o->wnd);
  delete o;
}

void Done(Object *o, Request *r) {
  o->pending--;
  o->error = r->status;
  // A failure can still carry a conversation, as when the server connects the client and then
  // cannot show the object. It is kept, so that a later Close can end it.
  if (r->status == OLE_OK || r->conv)
    o->conv = r->conv;
  if (r->op == Op::Close)
    o->conv = 0;
  // The fetched blocks now belong to the object and r->got is empty, so deleting the request loses
  // nothing.
  MergeData(o->data, r->got);
  delete r;
  // Only the last answer is reported. OleSetHostNames followed by OleRelease on a connected object
  // can leave two requests pending, and the container hears one OLE_RELEASE.
  if (o->pending > 0)
    return;
  Notify(o, OLE_RELEASE);
  if (o->deleting)
    Free(o);
}

LRESULT CALLBACK ObjectProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Object *o = OfWindow(w);
  switch (m) {
  case kMsgDone:
    if (o)
      Done(o, (Request *)lp);
    else
      delete (Request *)lp;
    return 0;
  case kMsgNotify: {
    Data *d = (Data *)lp;
    if (o && d)
      MergeData(o->data, *d);
    // MergeData has emptied what the object took, so this frees blocks only when there was no
    // object to take them.
    if (d) {
      FreeData(*d);
      delete d;
    }
    if (o && !o->deleting)
      Notify(o, (OLE_NOTIFICATION)wp);
    return 0;
  }
  case kMsgTerminate:
    // Acknowledged even when the object is gone, because the server keeps the conversation, and a
    // revoked document, until this message arrives.
    if (IsWindow((HWND)wp))
      PostMessage((HWND)wp, kMsgAck, 0, lp);
    // The number must match, or a late message about an earlier conversation would cut off the
    // present one.
    if (o && o->conv == (LONG)lp) {
      o->conv = 0;
      if (!o->deleting)
        Notify(o, OLE_CLOSED);
    }
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

bool RegisterWindowClass() {
  static bool done = false;
  // Only success is remembered, so a failed registration is tried again for the next object.
  if (!done)
    done = RegisterLibraryClass(kClientClass, ObjectProc, S().instance);
  return done;
}

// Null and 256 characters fail, while 255 and the empty string pass; OleCreate therefore tests for
// an empty class itself.
bool GoodName(LPCSTR s) { return s && std::strlen(s) <= kMaxName; }

// The object comes back unconnected, with no server looked up. A caller that fails later must pass
// it to Free, since it already has a window and a place in the set.
Object *NewObject(LPOLECLIENT client, LPCSTR name) {
  if (!RegisterWindowClass())
    return nullptr;
  HWND w = CreateWindow(kClientClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, S().instance, nullptr);
  if (!w)
    return nullptr;
  Object *o = new Object;
  o->base.lpvtbl = &gTable;
  o->client = client;
  o->wnd = w;
  o->hostDocument = name ? name : "";
  S().objects.insert(o);
  return o;
}

void PumpOnce() {
  MSG msg;
  if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  } else {
    // With no message waiting, the other tasks get a turn, among them the server that is being
    // started.
    Yield();
  }
}

/* The server's window for the class: running already, or started and
 * waited for. */
OLESTATUS FindServer(Object *o, LPCSTR file) {
  if (IsWindow(o->server))
    return OLE_OK;
  // A server's window has its class name as title. OleRevokeServer blanks the title, so a server
  // on its way out is not found here.
  o->server = FindWindow(kServerClass, o->className.c_str());
  if (o->server)
    return OLE_OK;
  char key[300], path[260];
  LONG size = sizeof path;
  wsprintf(key, "%s\\protocol\\StdFileEditing\\server", (LPSTR)o->className.c_str());
  if (RegQueryValue(HKEY_CLASSES_ROOT, key, path, &size) != ERROR_SUCCESS || !path[0])
    return OLE_ERROR_CLASS;
  // A link to C:\A.DOC served by C:\APP.EXE gives the line "C:\APP.EXE -Embedding C:\A.DOC".
  std::string line = std::string(path) + " -Embedding";
  if (file && *file)
    line += std::string(" ") + file;
  UINT started = WinExec(line.c_str(), SW_HIDE);
  // WinExec reports its errors as values below 32.
  if (started < 32)
    return OLE_ERROR_LAUNCH;
  /* Real time: a desktop on a virtual clock must not wait for ever. */
  auto until = std::chrono::steady_clock::now() + kStartWait;
  // The window appears when the new program calls OleRegisterServer for this class, so a
  // successful WinExec is not enough.
  while (!(o->server = FindWindow(kServerClass, o->className.c_str()))) {
    if (std::chrono::steady_clock::now() >= until)
      return OLE_ERROR_LAUNCH;
    PumpOnce();
  }
  return OLE_OK;
}

// Copies the names as they are now, so later changes to the object do not reach a request already
// posted. Verb, show, format and data are left for the caller to fill in.
Request *NewRequest(Object *o, Op op) {
  Request *r = new Request;
  r->op = op;
  r->client = o->wnd;
  r->conv = o->conv;
  r->className = o->className;
  r->document = o->document;
  r->item = o->item;
  r->hostClient = o->hostClient;
  r->hostDocument = o->hostDocument;
  return r;
}

// Takes over the request and its data block whether or not it succeeds, so the caller must not
// touch them afterwards. A failed post leaves pending unchanged and forgets the conversation.
OLESTATUS Send(Object *o, Request *r) {
  if (!IsWindow(o->server) || !PostMessage(o->server, kMsgRequest, 0, (LPARAM)r)) {
    if (r->data)
      GlobalFree((HGLOBAL)r->data);
    delete r;
    o->conv = 0;
    return OLE_ERROR_NOT_OPEN;
  }
  o->pending++;
  return OLE_WAIT_FOR_RELEASE;
}

/* The first three words of a link block: class, document, item. */
bool ReadLink(HGLOBAL h, std::string parts[3]) {
  DWORD size = h ? GlobalSize(h) : 0;
  const char *p = size ? (const char *)GlobalLock(h) : nullptr;
  if (!p)
    return false;
  DWORD at = 0;
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    DWORD end = at;
    while (end < size && p[end])
      ++end;
    // Each word needs its terminator inside the block. The 12 bytes "Note\0A.TXT\0\0" give Note,
    // A.TXT and an empty item; without the last byte the third word starts at 11, the size, and
    // the block is refused.
    ok = end < size && end - at <= 1024;
    if (ok)
      parts[i].assign(p + at, end - at);
    at = end + 1;
  }
  GlobalUnlock(h);
  // Only the class must be present and short, because it becomes part of a registry key. Document
  // and item may be empty here.
  return ok && !parts[0].empty() && parts[0].size() <= kMaxName;
}

// Clears the result before the other checks, so a refused call leaves a null object behind. The
// protocol name is compared without regard to case.
OLESTATUS CheckCreate(LPCSTR protocol, LPOLECLIENT client, LPOLEOBJECT FAR *out, LPCSTR name) {
  if (!out)
    return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!protocol || lstrcmpi(protocol, kProtocol) != 0)
    return OLE_ERROR_PROTOCOL;
  if (!client || !client->lpvtbl)
    return OLE_ERROR_OBJECT;
  return GoodName(name) ? OLE_OK : OLE_ERROR_NAME;
}

/* What the clipboard offers for an object: its link block (format) and
 * the data an embedded object keeps. */
OLESTATUS FromClipboard(Object *o, OLECLIPFORMAT linkFormat, bool embed) {
  if (!OpenClipboard(o->wnd))
    return OLE_ERROR_CLIPBOARD;
  std::string parts[3];
  OLESTATUS st = OLE_OK;
  if (!ReadLink((HGLOBAL)GetClipboardData(linkFormat), parts)) {
    st = OLE_ERROR_CLIPBOARD;
  } else {
    o->className = parts[0];
    o->document = parts[1];
    o->item = parts[2];
    if (embed && !(o->data.native = CopyBlock(GetClipboardData(NativeFormat()))))
      st = OLE_ERROR_CLIPBOARD;
    // Picture and DIB are optional and stay 0 when the clipboard lacks them. Copies are taken
    // because the clipboard keeps ownership of its handles.
    o->data.picture = CopyPicture(GetClipboardData(CF_METAFILEPICT));
    o->data.dib = CopyBlock(GetClipboardData(CF_DIB));
  }
  CloseClipboard();
  return st;
}

} // namespace

extern "C" {

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  S().instance = hInstance;
  return 1;
}

int WEP(int) { return 1; }

// Nothing is recorded for the document; the handle is just the next number.
OLESTATUS WINAPI OleRegisterClientDoc(LPCSTR className, LPCSTR document, LONG, LHCLIENTDOC FAR *out) {
  if (!out)
    return OLE_ERROR_HANDLE;
  *out = 0;
  if (!GoodName(className) || !GoodName(document))
    return OLE_ERROR_NAME;
  *out = S().nextDoc++;
  return OLE_OK;
}

OLESTATUS WINAPI OleRevokeClientDoc(LHCLIENTDOC doc) { return doc > 0 ? OLE_OK : OLE_ERROR_HANDLE; }

OLESTATUS WINAPI OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC, LPCSTR name,
                           LPOLEOBJECT FAR *out, OLEOPT_RENDER, OLECLIPFORMAT) {
  OLESTATUS st = CheckCreate(protocol, client, out, name);
  if (st != OLE_OK)
    return st;
  if (!className || !*className || !GoodName(className))
    return OLE_ERROR_CLASS;
  Object *o = NewObject(client, name);
  if (!o)
    return OLE_ERROR_MEMORY;
  o->className = className;
  // Until the server is found the caller has no handle, so the object is freed here and the result
  // stays null.
  if ((st = FindServer(o, nullptr)) != OLE_OK) {
    Free(o);
    return st;
  }
  *out = (LPOLEOBJECT)o;
  return Send(o, NewRequest(o, Op::Create));
}

OLESTATUS WINAPI OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC, LPCSTR name,
                                   LPOLEOBJECT FAR *out, OLEOPT_RENDER, OLECLIPFORMAT) {
  OLESTATUS st = CheckCreate(protocol, client, out, name);
  if (st != OLE_OK)
    return st;
  Object *o = NewObject(client, name);
  if (!o)
    return OLE_ERROR_MEMORY;
  if ((st = FromClipboard(o, OwnerLinkFormat(), true)) != OLE_OK) {
    Free(o);
    return st;
  }
  // Only the class is kept from the owner link. The contents are in the Native block, and a later
  // Edit request then names no file or item. No server is needed yet, so the call finishes at
  // once.
  o->document.clear();
  o->item.clear();
  *out = (LPOLEOBJECT)o;
  return OLE_OK;
}

OLESTATUS WINAPI OleCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC, LPCSTR name,
                                       LPOLEOBJECT FAR *out, OLEOPT_RENDER, OLECLIPFORMAT) {
  OLESTATUS st = CheckCreate(protocol, client, out, name);
  if (st != OLE_OK)
    return st;
  Object *o = NewObject(client, name);
  if (!o)
    return OLE_ERROR_MEMORY;
  // A link keeps no Native data but must name a file, since the server is started with it and
  // reconnects by it.
  if ((st = FromClipboard(o, ObjectLinkFormat(), false)) == OLE_OK && o->document.empty())
    st = OLE_ERROR_NOT_LINK;
  if (st == OLE_OK)
    st = FindServer(o, o->document.c_str());
  if (st != OLE_OK) {
    Free(o);
    return st;
  }
  o->link = true;
  *out = (LPOLEOBJECT)o;
  return Send(o, NewRequest(o, Op::Link));
}

OLESTATUS WINAPI OleQueryCreateFromClip(LPCSTR protocol, OLEOPT_RENDER, OLECLIPFORMAT) {
  if (!protocol || lstrcmpi(protocol, kProtocol) != 0)
    return OLE_ERROR_PROTOCOL;
  // Asks for the same two formats that OleCreateFromClip cannot do without.
  return IsClipboardFormatAvailable(NativeFormat()) && IsClipboardFormatAvailable(OwnerLinkFormat())
             ? OLE_OK
             : OLE_ERROR_FORMAT;
}

OLESTATUS WINAPI OleQueryLinkFromClip(LPCSTR protocol, OLEOPT_RENDER, OLECLIPFORMAT) {
  if (!protocol || lstrcmpi(protocol, kProtocol) != 0)
    return OLE_ERROR_PROTOCOL;
  return IsClipboardFormatAvailable(ObjectLinkFormat()) ? OLE_OK : OLE_ERROR_FORMAT;
}

OLESTATUS WINAPI OleSetHostNames(LPOLEOBJECT object, LPCSTR client, LPCSTR clientObject) {
  Object *o = Live(object);
  if (!o || o->deleting)
    return OLE_ERROR_OBJECT;
  if (!GoodName(client) || !GoodName(clientObject))
    return OLE_ERROR_NAME;
  o->hostClient = client;
  o->hostDocument = clientObject;
  // Without a conversation the names wait in the object, and NewRequest puts them into the request
  // that opens one.
  return o->conv ? Send(o, NewRequest(o, Op::HostNames)) : OLE_OK;
}

OLESTATUS WINAPI OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND, const RECT FAR *) {
  Object *o = Live(object);
  if (!o || o->deleting)
    return OLE_ERROR_OBJECT;
  if (o->pending)
    return OLE_BUSY;
  OLESTATUS st;
  if (o->conv) {
    Request *r = NewRequest(o, Op::Activate);
    r->verb = verb;
    r->show = show;
    r->takeFocus = takeFocus;
    return Send(o, r);
  }
  if ((st = FindServer(o, o->link ? o->document.c_str() : nullptr)) != OLE_OK)
    return st;
  Request *r = NewRequest(o, o->link ? Op::Link : Op::Edit);
  r->verb = verb;
  // The server runs the verb of an Edit or Link request only when show is set. OleUpdate leaves it
  // FALSE and so connects and fetches without running one.
  r->show = TRUE;
  r->takeFocus = takeFocus;
  if (!o->link) {
    if (!o->data.native) {
      delete r;
      return OLE_ERROR_BLANK;
    }
    r->format = NativeFormat();
    // The server takes over the block it is sent, so the object keeps its own and sends a copy.
    if (!(r->data = CopyBlock(o->data.native))) {
      delete r;
      return OLE_ERROR_MEMORY;
    }
  }
  return Send(o, r);
}

OLESTATUS WINAPI OleUpdate(LPOLEOBJECT object) {
  Object *o = Live(object);
  if (!o || o->deleting)
    return OLE_ERROR_OBJECT;
  if (o->pending)
    return OLE_BUSY;
  if (o->conv)
    return Send(o, NewRequest(o, Op::Update));
  // An embedded object that is not open has no source newer than the data it keeps.
  if (!o->link)
    return OLE_OK;
  OLESTATUS st = FindServer(o, o->document.c_str());
  return st == OLE_OK ? Send(o, NewRequest(o, Op::Link)) : st;
}

OLESTATUS WINAPI OleGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR *out) {
  Object *o = Live(object);
  if (!out)
    return OLE_ERROR_HANDLE;
  *out = 0;
  if (!o)
    return OLE_ERROR_OBJECT;
  // Hands out the object's own block, not a copy. The caller must not free it, and newer data or
  // Free ends its life.
  HGLOBAL h = format == NativeFormat() ? o->data.native
              : format == CF_METAFILEPICT ? o->data.picture
              : format == CF_DIB ? o->data.dib
                                 : (HGLOBAL)0;
  *out = h;
  return h ? OLE_OK : OLE_ERROR_BLANK;
}

OLESTATUS WINAPI OleSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  Object *o = Live(object);
  if (!o || o->deleting)
    return OLE_ERROR_OBJECT;
  if (!data)
    return OLE_ERROR_HANDLE;
  if (o->pending)
    return OLE_BUSY;
  // CopyBlock copies bytes only, so the copy of a picture would share its metafile with the
  // original.
  if (format == CF_METAFILEPICT)
    return OLE_ERROR_FORMAT;
  HGLOBAL copy = CopyBlock(data);
  if (!copy)
    return OLE_ERROR_MEMORY;
  // From here on the caller's block is used up, even if a later step fails; the errors above leave
  // it with the caller.
  GlobalFree((HGLOBAL)data);
  if (format == NativeFormat()) {
    if (HGLOBAL kept = CopyBlock(copy)) {
      if (o->data.native)
        GlobalFree(o->data.native);
      o->data.native = kept;
    }
  }
  // Unconnected, only Native has a place to stay; data in another format is meant for the server
  // and cannot be delivered.
  if (!o->conv) {
    GlobalFree(copy);
    return format == NativeFormat() ? OLE_OK : OLE_ERROR_NOT_OPEN;
  }
  Request *r = NewRequest(o, Op::SetData);
  r->format = format;
  r->data = copy;
  return Send(o, r);
}

OLECLIPFORMAT WINAPI OleEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT previous) {
  Object *o = Live(object);
  if (!o)
    return 0;
  const OLECLIPFORMAT order[3] = {NativeFormat(), CF_METAFILEPICT, CF_DIB};
  const HGLOBAL held[3] = {o->data.native, o->data.picture, o->data.dib};
  int i = 0;
  if (previous) {
    while (i < 3 && order[i] != previous)
      ++i;
    // Steps past the format given last. With Native and DIB held, 0 gives Native, Native gives
    // CF_DIB and CF_DIB gives 0. An unknown format runs off the end and also gives 0.
    ++i;
  }
  for (; i < 3; ++i)
    if (held[i])
      return order[i];
  return 0;
}

OLESTATUS WINAPI OleDraw(LPOLEOBJECT object, HDC dc, const RECT FAR *bounds, const RECT FAR *, HDC) {
  Object *o = Live(object);
  if (!o)
    return OLE_ERROR_OBJECT;
  if (!dc || !bounds)
    return OLE_ERROR_HANDLE;
  if (!o->data.picture)
    return OLE_ERROR_BLANK;
  const METAFILEPICT *p = (const METAFILEPICT *)GlobalLock(o->data.picture);
  if (!p)
    return OLE_ERROR_MEMORY;
  METAFILEPICT pict = *p;
  GlobalUnlock(o->data.picture);
  int saved = SaveDC(dc);
  // The mode comes first, as the extents have no effect in the fixed mapping modes. An extent of
  // 2000 by 1000 in bounds of 200 by 100 makes ten units a pixel, so point (1000, 500) lands 100
  // right of and 50 below the corner.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, pict.xExt, pict.yExt);
  SetViewportOrg(dc, bounds->left, bounds->top);
  SetViewportExt(dc, bounds->right - bounds->left, bounds->bottom - bounds->top);
  BOOL played = PlayMetaFile(dc, pict.hMF);
  RestoreDC(dc, saved);
  return played ? OLE_OK : OLE_ERROR_DRAW;
}

OLESTATUS WINAPI OleClose(LPOLEOBJECT object) {
  Object *o = Live(object);
  if (!o || o->deleting)
    return OLE_ERROR_OBJECT;
  if (o->pending)
    return OLE_BUSY;
  return o->conv ? Send(o, NewRequest(o, Op::Close)) : OLE_OK;
}

OLESTATUS WINAPI OleRelease(LPOLEOBJECT object) {
  Object *o = Live(object);
  if (!o || o->deleting)
    return OLE_ERROR_OBJECT;
  // Set before sending, so that the answer to Close makes Done free the object.
  o->deleting = true;
  if (o->conv && Send(o, NewRequest(o, Op::Close)) == OLE_WAIT_FOR_RELEASE)
    return OLE_WAIT_FOR_RELEASE;
  // An earlier request is still out, and its answer will free the object. Freeing it now would
  // leave that answer without an owner.
  if (o->pending)
    return OLE_WAIT_FOR_RELEASE;
  Free(o);
  return OLE_OK;
}

OLESTATUS WINAPI OleDelete(LPOLEOBJECT object) { return OleRelease(object); }

OLESTATUS WINAPI OleQueryReleaseStatus(LPOLEOBJECT object) {
  Object *o = Live(object);
  if (!o)
    return OLE_ERROR_OBJECT;
  // No answer can come from a window that is gone, so the wait is ended here with the same report
  // Done would give.
  if (o->pending && !IsWindow(o->server)) {
    /* the server ended without answering */
    o->pending = 0;
    o->conv = 0;
    o->error = OLE_ERROR_NOT_OPEN;
    Notify(o, OLE_RELEASE);
    if (o->deleting) {
      Free(o);
      return OLE_OK;
    }
  }
  return o->pending ? OLE_BUSY : OLE_OK;
}

OLESTATUS WINAPI OleQueryReleaseError(LPOLEOBJECT object) {
  Object *o = Live(object);
  return o ? o->error : OLE_ERROR_OBJECT;
}

} // extern "C"
