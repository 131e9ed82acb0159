/* The OLE server's start and stop, the server callbacks and the busy
 * state they answer by. OLESVR is called by ordinal. The program started
 * with "-Embedding" keeps its frame hidden until an object is shown, and
 * closes itself when the library releases it. */
#include "oleserver.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "fopen.h"
#include "fopendlg.h"
#include "kfio.h"
#include "msgbox.h"
#include "selmove.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

const UINT kIdsClass = 5670, kIdsEmbedding = 5672;
const char kLibrary[] = "OLESVR.DLL", kModule[] = "OLESVR";
const DWORD kReleaseWaitMs = 10000;
// OleFreeDocRecord scans the ids 1 to 1023; the limit itself is not tried.
const short kMaxDocs = 1024;

typedef OLESTATUS(WINAPI *RegisterServerProc)(LPCSTR, LPOLESERVER, LHSERVER FAR *, HINSTANCE, OLE_SERVER_USE);
typedef OLESTATUS(WINAPI *HandleProc)(LONG);
typedef OLESTATUS(WINAPI *RegisterDocProc)(LHSERVER, LPCSTR, LPOLESERVERDOC, LHSERVERDOC FAR *);
typedef OLESTATUS(WINAPI *RenameProc)(LHSERVERDOC, LPCSTR);

// The number beside an entry is its ordinal. After LoadServerLibrary returns, either the module
// and all six entries are set or the whole record is zero.
struct Library {
  HINSTANCE module;
  RegisterServerProc registerServer;   /* 2 */
  HandleProc revokeServer;             /* 3 */
  RegisterDocProc registerDoc;         /* 6 */
  HandleProc revokeDoc;                /* 7 */
  RenameProc renameDoc;                /* 8 */
  HandleProc savedDoc;                 /* 10 */
} gLib;

// The library is handed the address of the server member, so the record has to outlive the
// registration; being static, it does.
OLESERVERREC gServer;

FARPROC Entry(WORD ordinal) { return GetProcAddress(gLib.module, MAKEINTRESOURCE(ordinal)); }

BOOL LoadServerLibrary(void) {
  if (gLib.module >= HINSTANCE_ERROR)
    return TRUE;
  /* Linked at load time; by name only where it was not. */
  HINSTANCE m = GetModuleHandle(kModule);
  if (!m)
    m = LoadLibrary(kLibrary);
  // Results below HINSTANCE_ERROR, null among them, mean that the load failed. gLib is still empty
  // then, so a later call tries again.
  if (m < HINSTANCE_ERROR)
    return FALSE;
  gLib.module = m;
  gLib.registerServer = (RegisterServerProc)(void *)Entry(2);
  gLib.revokeServer = (HandleProc)(void *)Entry(3);
  gLib.registerDoc = (RegisterDocProc)(void *)Entry(6);
  gLib.revokeDoc = (HandleProc)(void *)Entry(7);
  gLib.renameDoc = (RenameProc)(void *)Entry(8);
  gLib.savedDoc = (HandleProc)(void *)Entry(10);
  if (gLib.registerServer && gLib.revokeServer && gLib.registerDoc && gLib.revokeDoc && gLib.renameDoc &&
      gLib.savedDoc)
    return TRUE;
  // One missing entry empties the whole table, so the null tests in the OleLib functions never
  // meet a half-filled one.
  gLib = Library{};
  return FALSE;
}

void PostCloseUnlessBusy(HWND w) {
  // The close is posted, not sent, so a callback returns to the library before the frame handles
  // it. While the program is busy nothing is posted.
  if (IsWindow(w) && !OleServerBusy())
    PostMessage(w, WM_CLOSE, 0, 0);
}

/* Opens a file (or, without one, an image chosen in the Open dialog) into
 * a new view for the server: the new document record, or null. */
OLEDOCREC FAR *OpenForServer(LHSERVERDOC handle, LPCSTR file, BOOL embedded) {
  OLEDOCREC FAR *rec = OleNewDocRecord();
  if (!rec)
    return nullptr;
  // Without a file name the user has to choose an image in the dialog, so a minimised frame is
  // restored first.
  if (!file && IsIconic(AppFrameWindow))
    ShowWindow(AppFrameWindow, SW_RESTORE);
  FileOpenForOle = TRUE;
  short opened = FileOpenByName(AppFrameWindow, 0, file);
  FileOpenForOle = FALSE;
  HWND view = IsWindow((HWND)opened) ? (HWND)opened : ViewActiveWindow();
  // A result of 0 is a failure even if an older view is active; otherwise that view would be taken
  // for the new one.
  if (opened == 0 || !IsWindow(view)) {
    OleFreeDocRecord(rec);
    return nullptr;
  }
  rec->view = view;
  rec->embedded = embedded;
  // True for SrvOpen and for a file named at start-up; a template has a file too but counts as
  // embedded.
  rec->fromFile = !embedded && file != nullptr;
  if (handle) {
    // A handle from the library means it already knows the document. Without one, as at start-up,
    // the document is registered here under its file name, and the library fills in the handle.
    rec->handle = handle;
  } else if (!file || gLib.registerDoc(gServer.handle, file, &rec->doc, &rec->handle) != OLE_OK) {
    OleFreeDocRecord(rec);
    return nullptr;
  }
  // The record must be current before OleLinkDocToView runs, because that function copies the
  // current record into the active document.
  gServer.current = rec;
  OleLinkDocToView();
  return rec;
}

/* The new image's document forgets its file: it lives in the client. */
void DropFileBinding(HWND view) {
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return;
  if (d->keptFile) {
    _lclose(d->keptFile);
    d->keptFile = 0;
  }
  // The handle is taken out of the record under the lock and freed afterwards, so the record never
  // holds a freed block.
  HGLOBAL fileData = d->fileData;
  d->fileData = 0;
  short image = d->image;
  DocUnlock(doc);
  if (fileData)
    GlobalFree(fileData);
  WORD changed = 1;
  BufTag(image, 1, &changed);
}

OLESTATUS CALLBACK SrvOpen(LPOLESERVER, LHSERVERDOC handle, LPCSTR file, LPOLESERVERDOC FAR *out) {
  AppEmbeddedStart = FALSE;
  *out = nullptr;
  // Refusing comes before a record exists, so there is nothing to undo, and the caller's pointer
  // is already null.
  if (OleServerBusy() || !file || !*file)
    return OLE_ERROR_OPEN;
  OLEDOCREC FAR *rec = OpenForServer(handle, file, FALSE);
  if (!rec)
    return OLE_ERROR_OPEN;
  *out = &rec->doc;
  return OLE_OK;
}

// The null file name makes OpenForServer show the Open dialog. The chosen image is then cut loose
// from its file.
OLESTATUS CALLBACK SrvCreate(LPOLESERVER, LHSERVERDOC handle, LPCSTR, LPCSTR, LPOLESERVERDOC FAR *out) {
  AppEmbeddedStart = FALSE;
  *out = nullptr;
  if (OleServerBusy())
    return OLE_ERROR_NEW;
  OLEDOCREC FAR *rec = OpenForServer(handle, nullptr, TRUE);
  if (!rec)
    return OLE_ERROR_NEW;
  DropFileBinding(rec->view);
  *out = &rec->doc;
  return OLE_OK;
}

OLESTATUS CALLBACK SrvCreateFromTemplate(LPOLESERVER, LHSERVERDOC handle, LPCSTR, LPCSTR, LPCSTR file,
                                         LPOLESERVERDOC FAR *out) {
  AppEmbeddedStart = FALSE;
  *out = nullptr;
  if (OleServerBusy() || !file || !*file)
    return OLE_ERROR_TEMPLATE;
  OLEDOCREC FAR *rec = OpenForServer(handle, file, TRUE);
  if (!rec)
    return OLE_ERROR_TEMPLATE;
  short doc = ViewGetDocId(rec->view);
  if (LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr) {
    HGLOBAL fileData = d->fileData;
    d->fileData = 0;
    DocUnlock(doc);
    if (fileData)
      GlobalFree(fileData);
  }
  *out = &rec->doc;
  return OLE_OK;
}

// Makes no view: the record gets the library's handle, becomes current and keeps its null view.
OLESTATUS CALLBACK SrvEdit(LPOLESERVER, LHSERVERDOC handle, LPCSTR, LPCSTR, LPOLESERVERDOC FAR *out) {
  AppEmbeddedStart = FALSE;
  *out = nullptr;
  if (OleServerBusy())
    return OLE_ERROR_EDIT;
  OLEDOCREC FAR *rec = OleNewDocRecord();
  if (!rec)
    return OLE_ERROR_EDIT;
  rec->handle = handle;
  rec->embedded = TRUE;
  gServer.current = rec;
  *out = &rec->doc;
  return OLE_OK;
}

OLESTATUS CALLBACK SrvExecute(LPOLESERVER, HGLOBAL) {
  AppEmbeddedStart = FALSE;
  return OLE_ERROR_COMMAND;
}

OLESTATUS CALLBACK SrvExit(LPOLESERVER) {
  AppEmbeddedStart = FALSE;
  ShowWindow(AppFrameWindow, SW_HIDE);
  gServer.released = FALSE;
  if (LHSERVER h = gServer.handle) {
    // The handle is cleared before the revoke, so a SrvRelease that arrives during or after it
    // takes its branch for a revoked server.
    gServer.handle = 0;
    gLib.revokeServer(h);
  }
  PostCloseUnlessBusy(AppFrameWindow);
  return OLE_OK;
}

OLESTATUS CALLBACK SrvRelease(LPOLESERVER) {
  AppEmbeddedStart = FALSE;
  gServer.released = TRUE;
  if (gServer.handle) {
    // Still registered and hidden means no object is on show, so the program closes; a visible
    // frame stays open.
    if (!IsWindowVisible(AppFrameWindow))
      PostCloseUnlessBusy(AppFrameWindow);
  } else if (gServer.current) {
    OleFreeDocRecord(gServer.current);
  }
  return OLE_OK;
}

/* The first word of the command line after blanks, lower case. */
LPCSTR NextWord(LPCSTR s, LPSTR word, int size) {
  while (*s == ' ')
    s++;
  int n = 0;
  while (*s && *s != ' ') {
    // A word too long for the buffer is cut but still read to its end, so the returned pointer
    // rests on a blank or the terminator. Case is kept; the caller lowers the option.
    if (n < size - 1)
      word[n++] = *s;
    s++;
  }
  word[n] = '\0';
  return s;
}

} // namespace

// The entries are matched by position. SrvExit and SrvRelease have the same signature, so swapping
// them would still compile.
OLESERVERVTBL OleServerTable = {SrvOpen, SrvCreate, SrvCreateFromTemplate, SrvEdit, SrvExit, SrvRelease, SrvExecute};
OLESERVERREC FAR *OleServer;
DWORD OleReleaseWaitMs = kReleaseWaitMs;

BOOL OleServerBusy(void) {
  return ModalDepth > 0 || ModalStateFlag1 || MsgBoxDepth > 0 || ToolDragActive || SelDragInProgress ||
         CompanionBusy || ModuleBusy;
}

OLEDOCREC FAR *OleNewDocRecord(void) {
  // Starting from zero lets OleFreeDocRecord take a record at whatever stage its setup stopped.
  OLEDOCREC FAR *rec = new OLEDOCREC{};
  rec->doc.lpvtbl = &OleDocTable;
  return rec;
}

void OleFreeDocRecord(OLEDOCREC FAR *rec) {
  if (!rec)
    return;
  // The current pointer and the documents' links are cleared before the delete, or they would
  // point at freed memory.
  if (OleServer && OleServer->current == rec)
    OleServer->current = nullptr;
  for (short doc = 1; doc < kMaxDocs; doc++)
    if (LPDOCRECORD d = DocCheckId(doc) == 0 ? DocLock(doc) : nullptr) {
      if (d->oleDoc == rec)
        d->oleDoc = nullptr;
      DocUnlock(doc);
    }
  if (rec->clientDoc)
    GlobalDeleteAtom(rec->clientDoc);
  if (rec->clientName)
    GlobalDeleteAtom(rec->clientName);
  delete rec->object;
  delete rec;
}

// Returns 0 when the formats, the library or the registration fail, and 1 once registered, even if
// the file named on the command line does not open.
short OleServerStart(BOOL FAR *embedded, HINSTANCE instance, LPCSTR cmdLine) {
  *embedded = FALSE;
  OleWriteRegistration(instance);
  if (!OleRegisterFormats() || !LoadServerLibrary())
    return 0;
  char cls[32];
  LoadString(instance, kIdsClass, cls, sizeof cls);
  gServer = OLESERVERREC{};
  gServer.server.lpvtbl = &OleServerTable;
  gServer.released = TRUE;
  if (gLib.registerServer(cls, &gServer.server, &gServer.handle, instance, OLE_SERVER_MULTI) != OLE_OK)
    return 0;
  // Must be set before OpenForServer is called below, since OleLinkDocToView does nothing while it
  // is null.
  OleServer = &gServer;
  char word[32], option[32];
  LPCSTR s = cmdLine ? cmdLine : "";
  while (*s == ' ')
    s++;
  if (*s != '-' && *s != '/')
    return 1;
  // With "-Embedding C:\A.PCX" the dash is skipped, word becomes "Embedding", and s stops at the
  // blank before the file name.
  s = NextWord(s + 1, word, sizeof word);
  LoadString(instance, kIdsEmbedding, option, sizeof option);
  AnsiLower(word);
  AnsiLower(option);
  if (lstrcmp(word, option) != 0)
    return 1;
  *embedded = TRUE;
  char file[260];
  NextWord(s, file, sizeof file);
  // With no file named, the document comes later through the server callbacks.
  if (!file[0])
    return 1;
  OLEDOCREC FAR *rec = OpenForServer(0, file, FALSE);
  if (!rec) {
    PostCloseUnlessBusy(AppFrameWindow);
    return 1;
  }
  return 1;
}

void OleServerStop(void) {
  if (!OleServer || !gServer.handle)
    return;
  LHSERVER h = gServer.handle;
  // Clearing the handle first makes a second stop return at once and sends SrvRelease to its
  // branch for a revoked server.
  gServer.handle = 0;
  if (gLib.revokeServer(h) == OLE_WAIT_FOR_RELEASE) {
    /* A client that never lets go must not hold the exit. */
    gServer.released = FALSE;
    DWORD from = GetTickCount();
    MSG msg;
    // The library's release arrives through messages, so they are pumped while waiting. The
    // unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    while (!gServer.released && GetTickCount() - from < OleReleaseWaitMs) {
      if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      } else {
        Yield();
      }
    }
  }
  // If SrvRelease has already freed the record, current is null and this does nothing. That
  // depends on OleServer still being set, so it is cleared last.
  OleFreeDocRecord(gServer.current);
  OleServer = nullptr;
}

// The reverse of OleLinkDocToView: the active document's record becomes current, or null when
// there is no document or no record.
void OleSetCurrentDoc(void) {
  if (!OleServer)
    return;
  short doc = ViewActiveDoc();
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  OleServer->current = d ? (OLEDOCREC FAR *)d->oleDoc : nullptr;
  if (d)
    DocUnlock(doc);
}

void OleLinkDocToView(void) {
  if (!OleServer)
    return;
  short doc = ViewActiveDoc();
  if (LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr) {
    d->oleDoc = OleServer->current;
    DocUnlock(doc);
  }
}

OLESTATUS OleRevokeDoc(HWND view) {
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  OLEDOCREC FAR *rec = d ? (OLEDOCREC FAR *)d->oleDoc : nullptr;
  if (d) {
    // Document and server let go of the record before the library is called, so a callback during
    // the revoke cannot reach it through them. The record itself is not deleted here.
    d->oleDoc = nullptr;
    DocUnlock(doc);
  }
  if (!rec || !gLib.revokeDoc)
    return OLE_OK;
  if (OleServer && OleServer->current == rec)
    OleServer->current = nullptr;
  return gLib.revokeDoc(rec->handle);
}

// The entry is null until the library has loaded; these three wrappers then report a bad handle,
// while OleRevokeDoc reports success.
OLESTATUS OleLibSaved(LHSERVERDOC h) { return gLib.savedDoc ? gLib.savedDoc(h) : OLE_ERROR_HANDLE; }
OLESTATUS OleLibRename(LHSERVERDOC h, LPCSTR name) { return gLib.renameDoc ? gLib.renameDoc(h, name) : OLE_ERROR_HANDLE; }
OLESTATUS OleLibRevokeDoc(LHSERVERDOC h) { return gLib.revokeDoc ? gLib.revokeDoc(h) : OLE_ERROR_HANDLE; }
