/* The exchange with the maker's album programs through kTarn.DLL: an
 * album program offers records of images to open or to tie to open
 * documents, and a saved document hands its record back. Records come
 * from any program, so a count that is not whole records is refused, a
 * path without its end in the record is skipped and at most
 * ALBUM_MAX_RECORDS are taken. */
#include "fsave.h"

#include "album.h"
#include "appinstance.h"
#include "appstate.h"
#include "doc.h"
#include "files.h"
#include "memguard.h"
#include "msgbox.h"
#include "fopen.h"
#include "progress.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"

#include <cstring>

namespace {

const WPARAM kCodeHello = 0, kCodeReply = 1, kCodeRecords = 3;
const int kMaxViews = 256;
const short kErrNoMemory = -1;

HINSTANCE gEngine;

FARPROC Entry(LPCSTR name) {
  if (!gEngine) {
    HINSTANCE h = LoadLibrary("kTarn.DLL");
    gEngine = h >= (HINSTANCE)32 ? h : 0;
  }
  return gEngine ? GetProcAddress(gEngine, name) : nullptr;
}

/* The record's path, or null when it has no end inside the record. */
LPCSTR RecordPath(const BYTE FAR *record) {
  const char *path = (const char *)record + 2;
  return std::memchr(path, 0, ALBUM_BYTES - 2) ? path : nullptr;
}

WORD FirstWord(const BYTE FAR *record) { return (WORD)(record[0] | record[1] << 8); }

/* The view whose document is bound to path (compared with case). */
short DocBoundTo(LPCSTR path) {
  HWND views[kMaxViews];
  int n = ViewListChildren(AppMdiClient, views, kMaxViews);
  for (int i = 0; i < n; i++) {
    short doc = ViewGetDocId(views[i]);
    char bound[DOC_PATH_BYTES];
    if (doc > 0 && DocGetPath(bound, doc) > 0 && lstrcmp(bound, path) == 0)
      return doc;
  }
  return 0;
}

BOOL Busy() { return ModalDepth > 0 || MsgBoxDepth > 0 || ProgressActive || CompanionBusy; }

void TakeRecords(HWND frame, const BYTE FAR *records, short count) {
  for (short i = 0; i < count && AppCheckMemory(TRUE); i++) {
    const BYTE FAR *record = records + (long)i * ALBUM_BYTES;
    LPCSTR path = RecordPath(record);
    if (!path || !*path)
      continue;
    if (FirstWord(record)) {
      if (short doc = DocBoundTo(path))
        FileAttachAlbumRecord(doc, record);
      continue;
    }
    /* The open shows its own failures and answers 0; a window's handle
     * may read negative. */
    if (!FileOpenByName(frame, OPEN_ROAD_WINDOW, path)) {
      FileSaveFailed = TRUE;
      break;
    }
    char lower[ALBUM_BYTES], bound[DOC_PATH_BYTES];
    lstrcpyn(lower, path, sizeof lower);
    AnsiLower(lower);
    short doc = ViewActiveDoc();
    if (doc > 0 && DocGetPath(bound, doc) > 0 && lstrcmpi(bound, lower) == 0)
      FileAttachAlbumRecord(doc, record);
  }
}

void OnRecords(HWND frame, HWND sender) {
  if (IsIconic(frame))
    ShowWindow(frame, SW_RESTORE);
  if (Busy())
    return;
  SetActiveWindow(frame);
  auto length = (KTDGETLENGTHPROC)Entry("ktdGetIacDataLength");
  auto get = (KTDGETDATAPROC)Entry("ktdGetIacData");
  if (!length || !get) {
    IacFreeAlbumLibrary();
    return;
  }
  LONG bytes = length(sender);
  short count = IacRecordCount(bytes);
  if (count > 0) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)bytes);
    BYTE FAR *p = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
    if (!p) {
      ErrShowCode(frame, kErrNoMemory, 0, 0);
    } else if (get(sender, p) == bytes) {
      TakeRecords(frame, p, count);
    }
    if (p)
      GlobalUnlock(h);
    if (h)
      GlobalFree(h);
  }
  IacFreeAlbumLibrary();
}

} // namespace

short IacRecordCount(LONG bytes) {
  if (bytes <= 0 || bytes % ALBUM_BYTES)
    return 0;
  LONG n = bytes / ALBUM_BYTES;
  return (short)(n > ALBUM_MAX_RECORDS ? ALBUM_MAX_RECORDS : n);
}

LRESULT IacOnAlbumMessage(HWND frame, WPARAM code, LPARAM sender) {
  HWND from = (HWND)LOWORD(sender);
  if (code == kCodeHello)
    PostMessage(from, RegisterWindowMessage("KORVA_TARN_IAC"), kCodeReply, MAKELONG(frame, AppInstance));
  else if (code == kCodeRecords)
    OnRecords(frame, from);
  return 0;
}

short FileAttachAlbumRecord(short doc, const BYTE FAR *record) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  HGLOBAL h = (HGLOBAL)d->albumLinked;
  if (!h) {
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ALBUM_BYTES);
    d->albumLinked = (short)h;
  }
  DocUnlock(doc);
  BYTE FAR *p = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
  if (!p)
    return 0;
  std::memcpy(p, record, ALBUM_BYTES);
  char path[DOC_PATH_BYTES] = "";
  DocGetPath(path, doc);
  std::memset(p + 2, 0, DOC_PATH_BYTES);
  lstrcpyn((LPSTR)p + 2, path, DOC_PATH_BYTES);
  GlobalUnlock(h);
  return 1;
}

short FileSaveAlbumInfo(short doc) {
  if (FileSaveFailed)
    return 1;
  HGLOBAL own = 0;
  if (LPDOCRECORD d = DocLock(doc)) {
    own = (HGLOBAL)d->albumLinked;
    DocUnlock(doc);
  }
  if (!own)
    return 1;
  HGLOBAL block = FileCopyAlbumInfo(own);
  if (block == (HGLOBAL)-1 || !block)
    return 0;
  auto save = (KTDSAVEALBUMPROC)Entry("ktdSaveAlbum");
  short r = save ? save(AppInstance, AppFrameWindow, 1, 1, block) : 0;
  GlobalFree(block);
  IacFreeAlbumLibrary();
  return r;
}

HGLOBAL FileCopyAlbumInfo(HGLOBAL record) {
  if (!record)
    return 0;
  const BYTE FAR *from = (const BYTE FAR *)GlobalLock(record);
  if (!from)
    return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, ALBUM_BYTES);
  BYTE FAR *to = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
  if (to) {
    std::memcpy(to, from, ALBUM_BYTES);
    GlobalUnlock(h);
  }
  GlobalUnlock(record);
  if (!to) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)-1;
  }
  return h;
}

void IacFreeAlbumLibrary(void) {
  if (gEngine)
    FreeLibrary(gEngine);
  gEngine = 0;
}
