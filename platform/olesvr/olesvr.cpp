/* OLESVR: a program registers the object class it serves with its
 * callbacks; the library makes a hidden window for it on the program's
 * task and answers the clients' requests there by calling the callbacks,
 * so they run on the server's task. A document's clients are its
 * conversations; a document or server that is revoked tells each client
 * and releases itself (its Release callback, posted) once every client
 * has let go. Tasks take turns under the desktop's lock, so the tables
 * need no lock of their own. */
#include "oleproto.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace ole;

struct Doc;

/* The client record a server's object reports to: our callback turns
 * its notifications into messages to the client's window. */
struct Conv {
  OLECLIENT base;     /* first: the server sees an LPOLECLIENT */
  LONG id = 0;
  HWND client = 0;    /* the client object's window */
  LPOLEOBJECT object = nullptr;
  Doc *doc = nullptr;
  bool ending = false; /* told to end, waiting for the client */
};

struct Doc {
  LHSERVERDOC handle = 0;
  LHSERVER server = 0;
  std::string name;
  LPOLESERVERDOC app = nullptr;
  std::vector<Conv *> convs;
  bool revoked = false;
};

struct Server {
  LHSERVER handle = 0;
  std::string className;
  LPOLESERVER app = nullptr;
  HWND wnd = 0;
  bool revoked = false;
};

struct State {
  HINSTANCE instance = 0;
  LONG next = 1;
  std::map<LHSERVER, Server *> servers;
  std::map<LHSERVERDOC, Doc *> docs;
  std::map<LONG, Conv *> convs;
  /* What a server never revoked goes with the library. */
  ~State() {
    for (auto &c : convs)
      delete c.second;
    for (auto &d : docs)
      delete d.second;
    for (auto &s : servers)
      delete s.second;
  }
};

State &S() {
  /* A library's own object: a loose block would be lost when the library
   * is unloaded. */
  static State s;
  return s;
}

Server *FindServer(LHSERVER h) {
  auto it = S().servers.find(h);
  return it == S().servers.end() ? nullptr : it->second;
}

Server *ServerOfWindow(HWND w) {
  for (auto &[h, s] : S().servers)
    if (s->wnd == w)
      return s;
  return nullptr;
}

Doc *FindDoc(LHSERVERDOC h) {
  auto it = S().docs.find(h);
  return it == S().docs.end() ? nullptr : it->second;
}

Conv *FindConv(LONG id) {
  auto it = S().convs.find(id);
  return it == S().convs.end() ? nullptr : it->second;
}

/* The window a document's clients answer to. */
HWND ServerWindow(const Doc *d) {
  Server *s = FindServer(d->server);
  return s ? s->wnd : (HWND)0;
}

OLECLIPFORMAT NextFormat(LPOLEOBJECT o, OLECLIPFORMAT f) {
  return o->lpvtbl->EnumFormats ? o->lpvtbl->EnumFormats(o, f) : (OLECLIPFORMAT)0;
}

/* The object's Native, picture and DIB, as far as it offers them, in
 * shared blocks. What its GetData hands over belongs to the library. */
Data Fetch(LPOLEOBJECT o) {
  Data d;
  if (!o || !o->lpvtbl->GetData)
    return d;
  int guard = 0;
  for (OLECLIPFORMAT f = NextFormat(o, 0); f && guard < 64; f = NextFormat(o, f), ++guard) {
    HGLOBAL *slot = f == NativeFormat() ? &d.native : f == CF_METAFILEPICT ? &d.picture : f == CF_DIB ? &d.dib : nullptr;
    if (!slot || *slot)
      continue;
    HANDLE h = 0;
    if (o->lpvtbl->GetData(o, f, &h) != OLE_OK || !h)
      continue;
    if (f == CF_METAFILEPICT) {
      *slot = CopyPicture(h);
      FreePicture((HGLOBAL)h);
    } else {
      *slot = CopyBlock(h);
      GlobalFree((HGLOBAL)h);
    }
  }
  return d;
}

void Post(HWND to, UINT msg, WPARAM wp, LPARAM lp) {
  if (!IsWindow(to) || !PostMessage(to, msg, wp, lp)) {
    if (msg == kMsgNotify && lp) {
      Data *d = (Data *)lp;
      FreeData(*d);
      delete d;
    }
  }
}

int CALLBACK ClientCallBack(LPOLECLIENT c, OLE_NOTIFICATION n, LPOLEOBJECT) {
  Conv *conv = (Conv *)c;
  if (S().convs.find(conv->id) == S().convs.end() || conv->ending)
    return 0;
  if (n == OLE_CLOSED) {
    conv->ending = true;
    Post(conv->client, kMsgTerminate, (WPARAM)ServerWindow(conv->doc), conv->id);
    return 1;
  }
  Data *d = nullptr;
  if (n == OLE_CHANGED || n == OLE_SAVED)
    d = new Data(Fetch(conv->object));
  Post(conv->client, kMsgNotify, (WPARAM)n, (LPARAM)d);
  return 1;
}

OLECLIENTVTBL gClientTable = {ClientCallBack};

Conv *NewConv(Doc *doc, HWND client) {
  Conv *c = new Conv;
  c->base.lpvtbl = &gClientTable;
  c->id = S().next++;
  c->client = client;
  c->doc = doc;
  doc->convs.push_back(c);
  S().convs[c->id] = c;
  return c;
}

/* The conversation is over: the object forgets its client. */
void DropConv(Conv *c) {
  if (c->object && c->object->lpvtbl->Release)
    c->object->lpvtbl->Release(c->object);
  auto &v = c->doc->convs;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  S().convs.erase(c->id);
  delete c;
}

void Check(Server *s);

/* The check runs from the server's queue, out of the callback that asked
 * for it; when the queue is full it runs at once. */
void ScheduleCheck(Server *s) {
  if (s && IsWindow(s->wnd) && !PostMessage(s->wnd, kMsgCheck, 0, 0))
    Check(s);
}

/* Tells each client of the document that it ends; true when one still
 * has to let go. */
bool EndConversations(Doc *d) {
  for (Conv *c : std::vector<Conv *>(d->convs)) {
    if (c->ending)
      continue;
    c->ending = true;
    if (!IsWindow(c->client) || !PostMessage(c->client, kMsgTerminate, (WPARAM)ServerWindow(d), c->id))
      DropConv(c);
  }
  return !d->convs.empty();
}

void FreeDoc(Doc *d) {
  for (Conv *c : std::vector<Conv *>(d->convs))
    DropConv(c);
  S().docs.erase(d->handle);
  delete d;
}

/* Releases the documents whose clients have all let go, then the server
 * when it was revoked or has nothing left to serve. */
void Check(Server *s) {
  bool hadDocs = false;
  for (auto it = S().docs.begin(); it != S().docs.end();) {
    Doc *d = it->second;
    ++it;
    if (d->server != s->handle)
      continue;
    hadDocs = true;
    if (!d->revoked || !d->convs.empty())
      continue;
    LPOLESERVERDOC app = d->app;
    FreeDoc(d);
    if (app && app->lpvtbl->Release)
      app->lpvtbl->Release(app);
    it = S().docs.begin();
  }
  bool left = false;
  for (auto &[h, d] : S().docs)
    if (d->server == s->handle)
      left = true;
  if (left)
    return;
  if (s->revoked) {
    LPOLESERVER app = s->app;
    HWND wnd = s->wnd;
    S().servers.erase(s->handle);
    delete s;
    DestroyWindow(wnd);
    if (app->lpvtbl->Release)
      app->lpvtbl->Release(app);
  } else if (hadDocs && s->app->lpvtbl->Release) {
    s->app->lpvtbl->Release(s->app);
  }
}

Doc *NewDoc(Server *s, const std::string &name) {
  Doc *d = new Doc;
  d->handle = S().next++;
  d->server = s->handle;
  d->name = name;
  S().docs[d->handle] = d;
  return d;
}

/* Connects the client to the document's object for the item. */
OLESTATUS Connect(Doc *d, Request *r) {
  if (!d->app || !d->app->lpvtbl->GetObject)
    return OLE_ERROR_OBJECT;
  Conv *c = NewConv(d, r->client);
  OLESTATUS st = d->app->lpvtbl->GetObject(d->app, r->item.c_str(), &c->object, (LPOLECLIENT)c);
  if (st != OLE_OK || !c->object) {
    c->object = nullptr;
    DropConv(c);
    return st == OLE_OK ? OLE_ERROR_OBJECT : st;
  }
  r->conv = c->id;
  return OLE_OK;
}

/* A document the server made for the request, or the failure. */
OLESTATUS MakeDoc(Server *s, Request *r, Doc **out) {
  Doc *d = NewDoc(s, r->document);
  LPOLESERVERVTBL t = s->app->lpvtbl;
  OLESTATUS st = OLE_ERROR_GENERIC;
  switch (r->op) {
  case Op::Create:
    st = t->Create ? t->Create(s->app, d->handle, r->className.c_str(), r->document.c_str(), &d->app) : OLE_ERROR_NEW;
    break;
  case Op::Edit:
    st = t->Edit ? t->Edit(s->app, d->handle, r->className.c_str(), r->document.c_str(), &d->app) : OLE_ERROR_EDIT;
    break;
  default:
    st = t->Open ? t->Open(s->app, d->handle, r->document.c_str(), &d->app) : OLE_ERROR_OPEN;
    break;
  }
  if (!FindDoc(d->handle))
    return OLE_ERROR_GENERIC; /* the server revoked it meanwhile */
  if (st != OLE_OK || !d->app) {
    FreeDoc(d);
    return st == OLE_OK ? OLE_ERROR_GENERIC : st;
  }
  *out = d;
  return OLE_OK;
}

Doc *DocNamed(Server *s, const std::string &name) {
  for (auto &[h, d] : S().docs)
    if (d->server == s->handle && !d->revoked && lstrcmpi(d->name.c_str(), name.c_str()) == 0)
      return d;
  return nullptr;
}

void FreeRequestData(Request *r) {
  if (r->data) {
    if (r->format == CF_METAFILEPICT)
      FreePicture((HGLOBAL)r->data);
    else
      GlobalFree((HGLOBAL)r->data);
    r->data = 0;
  }
}

/* New documents: Create and Edit make one, Link finds the file's or has
 * the server open it. */
OLESTATUS Start(Server *s, Request *r) {
  Doc *d = r->op == Op::Link ? DocNamed(s, r->document) : nullptr;
  if (!d) {
    OLESTATUS st = MakeDoc(s, r, &d);
    if (st != OLE_OK)
      return st;
  }
  OLESTATUS st = Connect(d, r);
  if (st != OLE_OK)
    return st;
  Conv *c = FindConv(r->conv);
  LPOLEOBJECT o = c->object;
  if (r->op == Op::Edit && r->data) {
    HANDLE h = r->data;
    r->data = 0;
    if (!o->lpvtbl->SetData || (st = o->lpvtbl->SetData(o, r->format, h)) != OLE_OK)
      return st == OLE_OK ? OLE_ERROR_GENERIC : st;
  }
  if (!FindConv(r->conv))
    return OLE_ERROR_OBJECT;
  /* The names once the object has its data, so that they reach its view. */
  if (!r->hostClient.empty() && d->app->lpvtbl->SetHostNames)
    d->app->lpvtbl->SetHostNames(d->app, r->hostClient.c_str(), r->hostDocument.c_str());
  if (r->op == Op::Link)
    r->got = Fetch(o);
  if (r->op == Op::Create || r->show)
    st = r->op == Op::Create ? (o->lpvtbl->Show ? o->lpvtbl->Show(o, TRUE) : OLE_ERROR_SHOW)
                             : (o->lpvtbl->DoVerb ? o->lpvtbl->DoVerb(o, r->verb, r->show, r->takeFocus) : OLE_ERROR_DOVERB);
  return st;
}

/* Requests on an existing conversation. */
OLESTATUS Continue(Request *r) {
  Conv *c = FindConv(r->conv);
  if (!c || c->ending || c->client != r->client)
    return OLE_ERROR_NOT_OPEN;
  LPOLEOBJECT o = c->object;
  Doc *d = c->doc;
  switch (r->op) {
  case Op::Activate:
    return o->lpvtbl->DoVerb ? o->lpvtbl->DoVerb(o, r->verb, r->show, r->takeFocus) : OLE_ERROR_DOVERB;
  case Op::Update:
    r->got = Fetch(o);
    return OLE_OK;
  case Op::SetData: {
    HANDLE h = r->data;
    r->data = 0;
    return o->lpvtbl->SetData ? o->lpvtbl->SetData(o, r->format, h) : OLE_ERROR_GENERIC;
  }
  case Op::HostNames:
    return d->app->lpvtbl->SetHostNames
               ? d->app->lpvtbl->SetHostNames(d->app, r->hostClient.c_str(), r->hostDocument.c_str())
               : OLE_OK;
  case Op::Close: {
    /* This client lets go at once; the document closes when it was the
     * last one (the server's Close revokes it). */
    Server *s = FindServer(d->server);
    DropConv(c);
    r->conv = 0;
    OLESTATUS st = OLE_OK;
    if (d->convs.empty() && !d->revoked && d->app->lpvtbl->Close)
      st = d->app->lpvtbl->Close(d->app);
    ScheduleCheck(s);
    return st == OLE_WAIT_FOR_RELEASE ? OLE_OK : st;
  }
  default:
    return OLE_ERROR_COMMAND;
  }
}

void Serve(Server *s, Request *r) {
  if (s->revoked)
    r->status = OLE_ERROR_NOT_OPEN;
  else if (r->op == Op::Create || r->op == Op::Edit || r->op == Op::Link)
    r->status = Start(s, r);
  else
    r->status = Continue(r);
  FreeRequestData(r);
  if (!IsWindow(r->client) || !PostMessage(r->client, kMsgDone, 0, (LPARAM)r)) {
    if (Conv *c = FindConv(r->conv))
      DropConv(c);
    FreeData(r->got);
    delete r;
  }
}

LRESULT CALLBACK ServerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Server *s = ServerOfWindow(w);
  switch (m) {
  case kMsgRequest:
    if (s)
      Serve(s, (Request *)lp);
    else
      delete (Request *)lp;
    return 0;
  case kMsgAck:
    if (Conv *c = FindConv((LONG)lp)) {
      DropConv(c);
      ScheduleCheck(s);
    }
    return 0;
  case kMsgCheck:
    if (s)
      Check(s);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

bool RegisterWindowClass() {
  static bool done = false;
  if (!done)
    done = RegisterLibraryClass(kServerClass, ServerProc, S().instance);
  return done;
}

} // namespace

extern "C" {

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  S().instance = hInstance;
  return 1;
}

int WEP(int) { return 1; }

OLESTATUS WINAPI OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER FAR *out, HINSTANCE,
                                   OLE_SERVER_USE) {
  if (!out)
    return OLE_ERROR_HANDLE;
  *out = 0;
  if (!server || !server->lpvtbl)
    return OLE_ERROR_OBJECT;
  if (!className || !*className || lstrlen(className) > 255)
    return OLE_ERROR_CLASS;
  if (!RegisterWindowClass())
    return OLE_ERROR_MEMORY;
  HWND w = CreateWindow(kServerClass, className, WS_POPUP, 0, 0, 0, 0, 0, 0, S().instance, nullptr);
  if (!w)
    return OLE_ERROR_MEMORY;
  Server *s = new Server;
  s->handle = S().next++;
  s->className = className;
  s->app = server;
  s->wnd = w;
  S().servers[s->handle] = s;
  *out = s->handle;
  return OLE_OK;
}

OLESTATUS WINAPI OleRevokeServer(LHSERVER h) {
  Server *s = FindServer(h);
  if (!s || s->revoked)
    return OLE_ERROR_HANDLE;
  s->revoked = true;
  SetWindowText(s->wnd, "");
  bool waiting = false;
  for (auto &[dh, d] : S().docs)
    if (d->server == h) {
      d->revoked = true;
      waiting = EndConversations(d) || waiting;
    }
  if (waiting) {
    ScheduleCheck(s);
    return OLE_WAIT_FOR_RELEASE;
  }
  /* No client to wait for: released now. */
  Check(s);
  return OLE_OK;
}

OLESTATUS WINAPI OleBlockServer(LHSERVER h) { return FindServer(h) ? OLE_OK : OLE_ERROR_HANDLE; }

OLESTATUS WINAPI OleUnblockServer(LHSERVER h, BOOL FAR *more) {
  if (more)
    *more = FALSE;
  return FindServer(h) ? OLE_OK : OLE_ERROR_HANDLE;
}

OLESTATUS WINAPI OleRegisterServerDoc(LHSERVER h, LPCSTR document, LPOLESERVERDOC doc, LHSERVERDOC FAR *out) {
  if (!out)
    return OLE_ERROR_HANDLE;
  *out = 0;
  Server *s = FindServer(h);
  if (!s || s->revoked)
    return OLE_ERROR_HANDLE;
  if (!doc || !doc->lpvtbl)
    return OLE_ERROR_OBJECT;
  if (!document || lstrlen(document) > 1024)
    return OLE_ERROR_NAME;
  Doc *d = NewDoc(s, document);
  d->app = doc;
  *out = d->handle;
  return OLE_OK;
}

OLESTATUS WINAPI OleRevokeServerDoc(LHSERVERDOC h) {
  Doc *d = FindDoc(h);
  if (!d || d->revoked)
    return OLE_ERROR_HANDLE;
  d->revoked = true;
  bool waiting = EndConversations(d);
  ScheduleCheck(FindServer(d->server));
  return waiting ? OLE_WAIT_FOR_RELEASE : OLE_OK;
}

OLESTATUS WINAPI OleRenameServerDoc(LHSERVERDOC h, LPCSTR document) {
  Doc *d = FindDoc(h);
  if (!d)
    return OLE_ERROR_HANDLE;
  if (!document || lstrlen(document) > 1024)
    return OLE_ERROR_NAME;
  d->name = document;
  for (Conv *c : d->convs)
    if (!c->ending)
      Post(c->client, kMsgNotify, OLE_RENAMED, 0);
  return OLE_OK;
}

OLESTATUS WINAPI OleRevertServerDoc(LHSERVERDOC h) { return FindDoc(h) ? OLE_OK : OLE_ERROR_HANDLE; }

OLESTATUS WINAPI OleSavedServerDoc(LHSERVERDOC h) {
  Doc *d = FindDoc(h);
  if (!d)
    return OLE_ERROR_HANDLE;
  for (Conv *c : std::vector<Conv *>(d->convs))
    ClientCallBack((LPOLECLIENT)c, OLE_SAVED, c->object);
  return OLE_OK;
}

OLESTATUS WINAPI OleRevokeObject(LPOLECLIENT client) {
  for (auto &[id, c] : S().convs)
    if ((LPOLECLIENT)c == client) {
      ClientCallBack(client, OLE_CLOSED, c->object);
      return OLE_OK;
    }
  return OLE_ERROR_OBJECT;
}

DWORD WINAPI OleQueryServerVersion(void) { return MAKELONG(0x0001, 0x0001); }

} // extern "C"
