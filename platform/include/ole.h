/* OLE 1.0: the server library OLESVR (a program serving object classes,
 * its documents and their objects through tables of callbacks) and the
 * client library OLECLI (a container embedding and linking those
 * objects). The two libraries talk through messages to hidden windows of
 * their own, one on the server's task and one on the client's, so server
 * callbacks run on the server's task and client notifications on the
 * client's. Values are those of the old interface. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The results of the libraries' calls and of the server's callbacks. */
typedef enum {
  OLE_OK = 0,
  OLE_WAIT_FOR_RELEASE = 1, /* started; OLE_RELEASE tells the end */
  OLE_BUSY = 2,
  OLE_ERROR_MEMORY = 4,
  OLE_ERROR_BLANK = 7,      /* no data of that format */
  OLE_ERROR_DRAW = 8,
  OLE_ERROR_CLIPBOARD = 11,
  OLE_ERROR_FORMAT = 12,
  OLE_ERROR_OBJECT = 13,
  OLE_ERROR_PROTOCOL = 15,
  OLE_ERROR_HANDLE = 18,
  OLE_ERROR_GENERIC = 19,
  OLE_ERROR_CLASS = 20,
  OLE_ERROR_PALETTE = 23,
  OLE_ERROR_NOT_LINK = 24,
  OLE_ERROR_NAME = 29,
  OLE_ERROR_TEMPLATE = 30,
  OLE_ERROR_NEW = 31,
  OLE_ERROR_EDIT = 32,
  OLE_ERROR_OPEN = 33,
  OLE_ERROR_NOT_OPEN = 34,
  OLE_ERROR_LAUNCH = 35,
  OLE_ERROR_COMMAND = 38,
  OLE_ERROR_SHOW = 39,
  OLE_ERROR_DOVERB = 40
} OLESTATUS;

/* What a client's callback hears. */
typedef enum {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_QUERY_PAINT = 4,
  OLE_RELEASE = 5,
  OLE_QUERY_RETRY = 6
} OLE_NOTIFICATION;

/* How a client object keeps its picture. */
typedef enum { olerender_none = 0, olerender_draw = 1, olerender_format = 2 } OLEOPT_RENDER;

/* One document per server instance, or several. */
typedef enum { OLE_SERVER_SINGLE = 0, OLE_SERVER_MULTI = 1 } OLE_SERVER_USE;

typedef WORD OLECLIPFORMAT;
/* Handles the libraries issue: small numbers, never pointers. */
typedef LONG LHSERVER;
typedef LONG LHSERVERDOC;
typedef LONG LHCLIENTDOC;

typedef struct _OLESERVER FAR *LPOLESERVER;
typedef struct _OLESERVERDOC FAR *LPOLESERVERDOC;
typedef struct _OLEOBJECT FAR *LPOLEOBJECT;
typedef struct _OLECLIENT FAR *LPOLECLIENT;

/* The server's callbacks, in the library's order. */
typedef struct _OLESERVERVTBL {
  OLESTATUS(CALLBACK *Open)(LPOLESERVER, LHSERVERDOC, LPCSTR document, LPOLESERVERDOC FAR *out);
  OLESTATUS(CALLBACK *Create)(LPOLESERVER, LHSERVERDOC, LPCSTR className, LPCSTR document, LPOLESERVERDOC FAR *out);
  OLESTATUS(CALLBACK *CreateFromTemplate)(LPOLESERVER, LHSERVERDOC, LPCSTR className, LPCSTR document,
                                          LPCSTR templateFile, LPOLESERVERDOC FAR *out);
  OLESTATUS(CALLBACK *Edit)(LPOLESERVER, LHSERVERDOC, LPCSTR className, LPCSTR document, LPOLESERVERDOC FAR *out);
  OLESTATUS(CALLBACK *Exit)(LPOLESERVER);
  OLESTATUS(CALLBACK *Release)(LPOLESERVER);
  OLESTATUS(CALLBACK *Execute)(LPOLESERVER, HGLOBAL commands);
} OLESERVERVTBL, FAR *LPOLESERVERVTBL;

typedef struct _OLESERVER {
  LPOLESERVERVTBL lpvtbl;
} OLESERVER;

/* A document's callbacks. */
typedef struct _OLESERVERDOCVTBL {
  OLESTATUS(CALLBACK *Save)(LPOLESERVERDOC);
  OLESTATUS(CALLBACK *Close)(LPOLESERVERDOC);
  OLESTATUS(CALLBACK *SetHostNames)(LPOLESERVERDOC, LPCSTR client, LPCSTR clientDocument);
  OLESTATUS(CALLBACK *SetDocDimensions)(LPOLESERVERDOC, const RECT FAR *bounds);
  OLESTATUS(CALLBACK *GetObject)(LPOLESERVERDOC, LPCSTR item, LPOLEOBJECT FAR *out, LPOLECLIENT client);
  OLESTATUS(CALLBACK *Release)(LPOLESERVERDOC);
  OLESTATUS(CALLBACK *SetColorScheme)(LPOLESERVERDOC, const LOGPALETTE FAR *palette);
  OLESTATUS(CALLBACK *Execute)(LPOLESERVERDOC, HGLOBAL commands);
} OLESERVERDOCVTBL, FAR *LPOLESERVERDOCVTBL;

typedef struct _OLESERVERDOC {
  LPOLESERVERDOCVTBL lpvtbl;
} OLESERVERDOC;

/* An object's callbacks: a server fills the first ten; the rest of the
 * table belongs to the client library and stays null in a server. */
#define OLE_OBJECT_CLIENT_ENTRIES 29
typedef struct _OLEOBJECTVTBL {
  void FAR *(CALLBACK *QueryProtocol)(LPOLEOBJECT, LPCSTR protocol);
  OLESTATUS(CALLBACK *Release)(LPOLEOBJECT);
  OLESTATUS(CALLBACK *Show)(LPOLEOBJECT, BOOL takeFocus);
  OLESTATUS(CALLBACK *DoVerb)(LPOLEOBJECT, UINT verb, BOOL show, BOOL takeFocus);
  OLESTATUS(CALLBACK *GetData)(LPOLEOBJECT, OLECLIPFORMAT, HANDLE FAR *out);
  OLESTATUS(CALLBACK *SetData)(LPOLEOBJECT, OLECLIPFORMAT, HANDLE data);
  OLESTATUS(CALLBACK *SetTargetDevice)(LPOLEOBJECT, HGLOBAL device);
  OLESTATUS(CALLBACK *SetBounds)(LPOLEOBJECT, const RECT FAR *bounds);
  OLECLIPFORMAT(CALLBACK *EnumFormats)(LPOLEOBJECT, OLECLIPFORMAT previous);
  OLESTATUS(CALLBACK *SetColorScheme)(LPOLEOBJECT, const LOGPALETTE FAR *palette);
  FARPROC clientEntries[OLE_OBJECT_CLIENT_ENTRIES];
} OLEOBJECTVTBL, FAR *LPOLEOBJECTVTBL;

typedef struct _OLEOBJECT {
  LPOLEOBJECTVTBL lpvtbl;
} OLEOBJECT;

/* The one callback of a client: a notification about one of its objects. */
typedef struct _OLECLIENTVTBL {
  int(CALLBACK *CallBack)(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT);
} OLECLIENTVTBL, FAR *LPOLECLIENTVTBL;

typedef struct _OLECLIENT {
  LPOLECLIENTVTBL lpvtbl;
} OLECLIENT;

/* OLESVR. */
OLESTATUS WINAPI OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER FAR *out, HINSTANCE instance,
                                   OLE_SERVER_USE use);
/* Closes every document: OLE_OK with the server's Release callback made
 * when no client is connected, else OLE_WAIT_FOR_RELEASE and the callback
 * follows once every client has let go. */
OLESTATUS WINAPI OleRevokeServer(LHSERVER server);
OLESTATUS WINAPI OleBlockServer(LHSERVER server);
OLESTATUS WINAPI OleUnblockServer(LHSERVER server, BOOL FAR *more);
OLESTATUS WINAPI OleRegisterServerDoc(LHSERVER server, LPCSTR document, LPOLESERVERDOC doc, LHSERVERDOC FAR *out);
/* Tells the document's clients it closed; its Release callback follows
 * once they have let go (OLE_WAIT_FOR_RELEASE), or at once (OLE_OK). */
OLESTATUS WINAPI OleRevokeServerDoc(LHSERVERDOC doc);
OLESTATUS WINAPI OleRenameServerDoc(LHSERVERDOC doc, LPCSTR document);
OLESTATUS WINAPI OleRevertServerDoc(LHSERVERDOC doc);
/* The document's clients hear OLE_SAVED with the object's data. */
OLESTATUS WINAPI OleSavedServerDoc(LHSERVERDOC doc);
OLESTATUS WINAPI OleRevokeObject(LPOLECLIENT client);
DWORD WINAPI OleQueryServerVersion(void);

/* OLECLI. Calls that need the server answer OLE_WAIT_FOR_RELEASE: the
 * client pumps messages until OleQueryReleaseStatus no longer answers
 * OLE_BUSY (its callback hears OLE_RELEASE then), and
 * OleQueryReleaseError gives the outcome. */
OLESTATUS WINAPI OleRegisterClientDoc(LPCSTR className, LPCSTR document, LONG reserved, LHCLIENTDOC FAR *out);
OLESTATUS WINAPI OleRevokeClientDoc(LHCLIENTDOC doc);
/* A new object of the class, shown for editing. */
OLESTATUS WINAPI OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR name,
                           LPOLEOBJECT FAR *out, OLEOPT_RENDER render, OLECLIPFORMAT format);
/* An embedded object from the clipboard's Native and OwnerLink. */
OLESTATUS WINAPI OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR name,
                                   LPOLEOBJECT FAR *out, OLEOPT_RENDER render, OLECLIPFORMAT format);
/* A linked object from the clipboard's ObjectLink. */
OLESTATUS WINAPI OleCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR name,
                                       LPOLEOBJECT FAR *out, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS WINAPI OleQueryCreateFromClip(LPCSTR protocol, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS WINAPI OleQueryLinkFromClip(LPCSTR protocol, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS WINAPI OleSetHostNames(LPOLEOBJECT object, LPCSTR client, LPCSTR clientObject);
OLESTATUS WINAPI OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND window,
                             const RECT FAR *bounds);
OLESTATUS WINAPI OleUpdate(LPOLEOBJECT object);
/* The object's own copy of the format's data: not to be freed. */
OLESTATUS WINAPI OleGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR *out);
/* The data passes to the library. */
OLESTATUS WINAPI OleSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data);
OLECLIPFORMAT WINAPI OleEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT previous);
OLESTATUS WINAPI OleDraw(LPOLEOBJECT object, HDC dc, const RECT FAR *bounds, const RECT FAR *windowBounds,
                         HDC formatDc);
OLESTATUS WINAPI OleClose(LPOLEOBJECT object);
OLESTATUS WINAPI OleDelete(LPOLEOBJECT object);
OLESTATUS WINAPI OleRelease(LPOLEOBJECT object);
OLESTATUS WINAPI OleQueryReleaseStatus(LPOLEOBJECT object);
OLESTATUS WINAPI OleQueryReleaseError(LPOLEOBJECT object);

#ifdef __cplusplus
}
#endif
