/* The OLE 1.0 server of class "LumivexImage": the records the server
 * library is handed, the operations the rest of the program calls and
 * the pieces of the callbacks that tests check on their own.
 *   olereg.cpp     the registration database's entries, the formats
 *   olestart.cpp   start and stop, the server callbacks, busy
 *   oledoc.cpp     the document callbacks: names, items, release
 *   oleobj.cpp     the object callbacks: show, verbs, data
 *   olenative.cpp  Native data out and in, link data, items, extents
 *   olesave.cpp    File > Save and Save As, the File menu, the container */
#pragma once

#include <windows.h>
#include <ole.h>

#include "olesave.h"

/* One per program run. */
typedef struct tagOLESERVERREC {
  OLESERVER server;               /* its method table, as the library requires */
  LHSERVER handle;                /* from the library, 0 once revoked */
  BOOL released;                  /* the library released the server */
  struct tagOLEDOCREC FAR *current; /* the current document, null none */
} OLESERVERREC;

typedef struct tagOLEOBJECTREC {
  OLEOBJECT object;               /* its method table */
  LPOLECLIENT client;             /* null once released */
  short x, y, width, height;      /* the linked rectangle */
  HWND view;
} OLEOBJECTREC;

typedef struct tagOLEDOCREC {
  OLESERVERDOC doc;               /* its method table */
  LHSERVERDOC handle;             /* from the library */
  ATOM clientDoc;                 /* the client's document name */
  ATOM clientName;                /* the client's name */
  OLEOBJECTREC FAR *object;       /* null before the library asked */
  BOOL embedded;                  /* 1 embedded, 0 a link */
  BOOL fromFile;                  /* a file opened for a link */
  HWND view;
} OLEDOCREC;

extern OLESERVERREC FAR *OleServer;

/* Library results the program reads. */
#define OLE_NATIVE_HEADER 28

/* Registration: the class keys (olereg.cpp) and the three formats. */
void OleWriteRegistration(HINSTANCE instance);
extern OLECLIPFORMAT OleFormatNative, OleFormatOwnerLink, OleFormatObjectLink;
BOOL OleRegisterFormats(void);

/* Start and stop; the program's busy state as the callbacks see it. */
/* Registers the entries, formats and the server, then reads the command
 * line ("-Embedding" sets *embedded); 0 when the server cannot register. */
short OleServerStart(BOOL FAR *embedded, HINSTANCE instance, LPCSTR cmdLine);
void OleServerStop(void);
/* The bound OleServerStop waits for the library's release. */
extern DWORD OleReleaseWaitMs;
BOOL OleServerBusy(void);
void OleSetCurrentDoc(void);
void OleLinkDocToView(void);
OLESTATUS OleRevokeDoc(HWND view);
/* The method tables, filled once (olestart.cpp, oledoc.cpp, oleobj.cpp). */
extern OLESERVERVTBL OleServerTable;
extern OLESERVERDOCVTBL OleDocTable;
extern OLEOBJECTVTBL OleObjectTable;
OLEDOCREC FAR *OleNewDocRecord(void);
void OleFreeDocRecord(OLEDOCREC FAR *doc);
/* OLESVR's 10, 8 and 7 for a document. */
OLESTATUS OleLibSaved(LHSERVERDOC doc);
OLESTATUS OleLibRename(LHSERVERDOC doc, LPCSTR name);
OLESTATUS OleLibRevokeDoc(LHSERVERDOC doc);

/* File menu texts for the current document; the client's name of a
 * view's embedded document (1), else 0 and "". */
void OleUpdateFileMenu(void);
/* The client's notification to the object's client. */
void OleNotifyClient(OLEDOCREC FAR *doc, OLE_NOTIFICATION what);

/* Data. */
HGLOBAL OleRenderNative(short doc);
/* A new document with a view from a Native block: 0, or 4 when the block
 * does not describe an image the store makes (nothing made then). The
 * block is the caller's. */
OLESTATUS OleReadNative(HGLOBAL block, HWND FAR *view);
HGLOBAL OleMakeLinkData(HGLOBAL fileData, short x, short y, DWORD heightWidth);
/* The item "x y width height", clipped to the image; FALSE for another
 * item or an empty rectangle. */
BOOL OleParseItem(LPCSTR item, short imageWidth, short imageHeight, RECT FAR *rect);
/* The picture's extents in hundredths of a millimetre, each at most 32767. */
void OleMetafileExtents(short width, short height, short dpi, int FAR *xExt, int FAR *yExt);
/* The view title "client-document" with the parentheses dropped, cut to
 * size bytes. */
void OleMakeTitle(LPCSTR client, LPCSTR document, LPSTR out, short size);
