/* lvcont: the OLE test container. One object at a time: inserted new,
 * pasted or pasted as a link, opened for editing, updated, closed and
 * deleted through OLECLI; the desktop clipboard filled from a BMP file and
 * read into one. At every changed or saved notification it keeps the
 * object's Native, picture and DIB, and paints the picture; each
 * notification and what it kept goes to lvcont.log in the Windows
 * directory's parent ($LUMIVEX_HOME). */
#include <commdlg.h>
#include <ole.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// OnCommand receives these as the low part of WM_COMMAND and switches on them. Names without a
// value count on from the one before, so kPaste is 101 and kGetDib 121; inserting a name in the
// middle shifts those after it.
enum : WORD {
  kInsertNew = 100, kPaste, kPasteLink, kEdit, kUpdate, kClose, kDelete,
  kSaveNative = 110, kSaveDib, kRun, kExit,
  kPutBmp = 120, kGetDib
};
// The list and the edit field can share 100 because they sit in different dialogs, each with its
// own procedure. Neither clashes with kInsertNew, since dialog controls report to the dialog and
// not to MainProc.
const int kListId = 100, kEditId = 100, kInsertDialog = 1, kRunDialog = 2;
const char kProtocol[] = "StdFileEditing", kName[] = "lvcont", kObjectName[] = "Object 1";

HINSTANCE gInst;
HWND gMain;
LHCLIENTDOC gDoc;
LPOLEOBJECT gObj;
// All three are this program's own copies and are released through Drop. gPicture also owns the
// metafile inside its METAFILEPICT.
HGLOBAL gNative, gPicture, gDib; /* what was kept at the last notification */
std::vector<std::string> gClasses;
char gChosen[80];
char gRunLine[260];

// Appends one line. With the Windows directory C:\WINDOWS the last component is cut off and the
// log is C:\lvcont.log. A failure to open is silent, so logging never stops the caller.
void Log(const char *text) {
  char dir[260];
  GetWindowsDirectory(dir, sizeof dir);
  char *slash = std::strrchr(dir, '\\');
  if (slash && slash[1])
    *slash = '\0';
  lstrcat(dir, "\\lvcont.log");
  OFSTRUCT of;
  // Opening without OF_CREATE keeps the earlier lines; OF_CREATE would empty the file, so it is
  // only the fallback when the open fails.
  HFILE f = OpenFile(dir, &of, OF_WRITE);
  if (f == HFILE_ERROR)
    f = OpenFile(dir, &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return;
  _llseek(f, 0, 2);
  _lwrite(f, text, (UINT)lstrlen(text));
  _lwrite(f, "\r\n", 2);
  _lclose(f);
}

DWORD SizeOf(HGLOBAL h) { return h ? GlobalSize(h) : 0; }

// Zeroing the caller's handle makes a second Drop do nothing, which lets both Keep and WM_DESTROY
// call it freely. The flag must be true for gPicture and false for the flat blocks, whose bytes
// are no METAFILEPICT.
void Drop(HGLOBAL &h, bool picture) {
  if (!h)
    return;
  if (picture)
    if (METAFILEPICT *p = (METAFILEPICT *)GlobalLock(h)) {
      // The metafile goes first, because its handle is stored in the block about to be freed.
      DeleteMetaFile(p->hMF);
      GlobalUnlock(h);
    }
  GlobalFree(h);
  h = 0;
}

// A byte copy, which suits Native and DIB data. A METAFILEPICT copied this way would share its
// metafile with the source, so Keep builds the picture itself. A null or empty source gives 0, and
// the source handle is left to its owner.
HGLOBAL Copy(HANDLE h) {
  DWORD n = h ? GlobalSize((HGLOBAL)h) : 0;
  HGLOBAL c = n ? GlobalAlloc(GMEM_MOVEABLE, n) : 0;
  if (c) {
    std::memcpy(GlobalLock(c), GlobalLock((HGLOBAL)h), n);
    GlobalUnlock(c);
    GlobalUnlock((HGLOBAL)h);
  }
  return c;
}

/* Keeps the object's three formats as they are now and logs their sizes. */
void Keep(const char *why) {
  HANDLE h = 0;
  // The old copies go before anything is fetched, so a format the object no longer offers ends as
  // 0 and is logged with size 0 instead of keeping stale data.
  Drop(gNative, false);
  Drop(gPicture, true);
  Drop(gDib, false);
  if (gObj && OleGetData(gObj, (OLECLIPFORMAT)RegisterClipboardFormat("Native"), &h) == OLE_OK)
    gNative = Copy(h);
  if (gObj && OleGetData(gObj, CF_DIB, &h) == OLE_OK)
    gDib = Copy(h);
  if (gObj && OleGetData(gObj, CF_METAFILEPICT, &h) == OLE_OK && GlobalSize((HGLOBAL)h) >= sizeof(METAFILEPICT)) {
    METAFILEPICT p = *(METAFILEPICT *)GlobalLock((HGLOBAL)h);
    GlobalUnlock((HGLOBAL)h);
    // The structure was copied to a local, and its metafile handle is now replaced by a duplicate
    // in memory. The kept picture thus stays valid when the object changes or is deleted.
    p.hMF = CopyMetaFile(p.hMF, nullptr);
    gPicture = GlobalAlloc(GMEM_MOVEABLE, sizeof p);
    *(METAFILEPICT *)GlobalLock(gPicture) = p;
    GlobalUnlock(gPicture);
  }
  char line[160];
  std::snprintf(line, sizeof line, "%s native %lu picture %lu dib %lu", why, (unsigned long)SizeOf(gNative),
                (unsigned long)SizeOf(gPicture), (unsigned long)SizeOf(gDib));
  Log(line);
  InvalidateRect(gMain, nullptr, TRUE);
}

int CALLBACK Notified(LPOLECLIENT, OLE_NOTIFICATION n, LPOLEOBJECT) {
  // Indexed by the notification's value, so the order must follow OLE_NOTIFICATION. The unsigned
  // comparison below also turns away negative values.
  static const char *names[] = {"changed", "saved", "closed", "renamed", "query paint", "release", "query retry"};
  const char *name = (unsigned)n <= (unsigned)OLE_QUERY_RETRY ? names[n] : "?";
  if (n == OLE_CHANGED || n == OLE_SAVED) {
    Keep(name);
  } else {
    char line[64];
    std::snprintf(line, sizeof line, "%s", name);
    Log(line);
  }
  // Nonzero tells the library to go on, which matters for the query notifications: continue
  // painting, continue retrying a busy server.
  return 1;
}

OLECLIENTVTBL gClientTable = {Notified};
OLECLIENT gClient = {&gClientTable};

/* Pumps until the object is released; logs the outcome. */
OLESTATUS Wait(const char *what, OLESTATUS st) {
  // OLECLI calls may only start the work and return OLE_WAIT_FOR_RELEASE; the real result is then
  // read with OleQueryReleaseError. Callers pass the OLE call as the argument, so it has already
  // run and filled gObj when this test is made.
  if (st == OLE_WAIT_FOR_RELEASE && gObj) {
    MSG m;
    while (OleQueryReleaseStatus(gObj) == OLE_BUSY) {
      // The server's answers arrive as window messages, so the object stays busy unless they are
      // dispatched. WaitMessage sleeps while the queue is empty.
      if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      } else {
        WaitMessage();
      }
    }
    st = OleQueryReleaseError(gObj);
  }
  char line[96];
  std::snprintf(line, sizeof line, "%s %d", what, (int)st);
  Log(line);
  return st;
}

void Forget() {
  if (gObj) {
    OLESTATUS st = OleDelete(gObj);
    if (st == OLE_WAIT_FOR_RELEASE) {
      MSG m;
      while (OleQueryReleaseStatus(gObj) == OLE_BUSY && GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
    }
    // Cleared only after the release wait, which still needs the handle.
    gObj = nullptr;
  }
}

/* The classes that serve StdFileEditing, by their titles. */
void ListClasses(HWND list) {
  gClasses.clear();
  char key[128], value[260];
  for (DWORD i = 0; RegEnumKey(HKEY_CLASSES_ROOT, i, key, sizeof key) == ERROR_SUCCESS; i++) {
    // RegQueryValue overwrites n with the length it found, so n is set to the buffer size again
    // before the second query.
    LONG n = sizeof value;
    std::string server = std::string(key) + "\\protocol\\StdFileEditing\\server";
    if (RegQueryValue(HKEY_CLASSES_ROOT, server.c_str(), value, &n) != ERROR_SUCCESS)
      continue;
    n = sizeof value;
    if (RegQueryValue(HKEY_CLASSES_ROOT, key, value, &n) != ERROR_SUCCESS || !value[0])
      lstrcpy(value, key);
    int at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)(LPCSTR)value);
    // The item carries its index into gClasses, so the class is still found if the list box sorts
    // the titles. It is set before the push: with two classes stored, the new one gets 2, the slot
    // it then takes.
    SendMessage(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)gClasses.size());
    gClasses.push_back(key);
  }
}

BOOL CALLBACK InsertProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
  case WM_INITDIALOG:
    ListClasses(GetDlgItem(d, kListId));
    return TRUE;
  case WM_COMMAND:
    // In this message layout wp is the control's id and the high word of lp its notification code,
    // so a double click in the list acts like OK.
    if (wp == IDOK || (wp == kListId && HIWORD(lp) == LBN_DBLCLK)) {
      int sel = (int)SendDlgItemMessage(d, kListId, LB_GETCURSEL, 0, 0);
      // With nothing selected LB_GETCURSEL is negative, and the dialog stays open.
      if (sel < 0)
        return TRUE;
      size_t at = (size_t)SendDlgItemMessage(d, kListId, LB_GETITEMDATA, (WPARAM)sel, 0);
      lstrcpyn(gChosen, at < gClasses.size() ? gClasses[at].c_str() : "", sizeof gChosen);
      EndDialog(d, 1);
    } else if (wp == IDCANCEL) {
      EndDialog(d, 0);
    }
    return TRUE;
  }
  return FALSE;
}

BOOL CALLBACK RunProc(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG)
    return TRUE;
  if (m == WM_COMMAND && (wp == IDOK || wp == IDCANCEL)) {
    // The text is fetched on Cancel too, but the dialog then returns 0 and OnCommand does not run
    // it.
    GetDlgItemText(d, kEditId, gRunLine, sizeof gRunLine);
    EndDialog(d, wp == IDOK);
    return TRUE;
  }
  return FALSE;
}

// path must hold at least 260 characters, the size given to the dialog. filter is a list of pairs
// ending in an empty string.
bool AskFile(bool save, char *path, const char *filter) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = gMain;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  path[0] = '\0';
  ofn.lpstrFile = path;
  ofn.nMaxFile = 260;
  ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
}

bool WriteFile(const char *path, const void *a, DWORD an, const void *b, DWORD bn) {
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return false;
  // Empty parts are skipped, since _lwrite with a count of 0 cuts the file at the current position
  // instead of writing nothing.
  bool ok = (!an || _lwrite(f, a, an) == an) && (!bn || _lwrite(f, b, bn) == bn);
  _lclose(f);
  return ok;
}

/* A DIB as a BMP file: the 14-byte file header, then the block. */
bool SaveDib(HGLOBAL dib, const char *path) {
  DWORD n = SizeOf(dib);
  const BYTE *p = n >= 40 ? (const BYTE *)GlobalLock(dib) : nullptr;
  if (!p)
    return false;
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)p;
  // A biClrUsed of 0 means the full table for the depth: 16 entries at 4 bits, none at 24. A 4-bit
  // image with a 40-byte header thus has its pixels at 14 + 40 + 64 = 118. Compression 3
  // (BI_BITFIELDS) adds three 4-byte masks.
  DWORD colors = h->biClrUsed ? h->biClrUsed : h->biBitCount <= 8 ? (1u << h->biBitCount) : 0;
  DWORD off = 14 + h->biSize + 4 * colors + (h->biCompression == 3 ? 12 : 0);
  BYTE head[14] = {'B', 'M'};
  DWORD size = 14 + n;
  // Low byte first, file size at 2 and pixel offset at 10; a size of 0x1234 is stored as 34 12 00
  // 00.
  for (int i = 0; i < 4; i++) {
    head[2 + i] = (BYTE)(size >> (8 * i));
    head[10 + i] = (BYTE)(off >> (8 * i));
  }
  bool ok = WriteFile(path, head, 14, p, n);
  GlobalUnlock(dib);
  return ok;
}

/* A BMP file onto the clipboard as CF_DIB and its colours as CF_PALETTE. */
bool PutBmp(const char *path) {
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_READ);
  if (f == HFILE_ERROR)
    return false;
  LONG size = _llseek(f, 0, 2);
  _llseek(f, 14, 0);
  if (size < 14 + 40) {
    _lclose(f);
    return false;
  }
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(size - 14));
  BYTE *p = (BYTE *)GlobalLock(dib);
  bool ok = _lread(f, p, (UINT)(size - 14)) == (UINT)(size - 14);
  _lclose(f);
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)p;
  DWORD colors = h->biClrUsed ? h->biClrUsed : h->biBitCount <= 8 ? (1u << h->biBitCount) : 0;
  HPALETTE pal = 0;
  // The colour table must lie wholly inside the block that was read before its entries are used.
  // Without a table of 1 to 256 colours only CF_DIB is offered.
  if (ok && colors > 0 && colors <= 256 && h->biSize + 4 * colors <= (DWORD)(size - 14)) {
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + colors * sizeof(PALETTEENTRY));
    LOGPALETTE *log = (LOGPALETTE *)buf.data();
    log->palVersion = 0x300;
    log->palNumEntries = (WORD)colors;
    // The file's entries run blue, green, red, while PALETTEENTRY starts with red, hence the
    // indexes 2, 1, 0 below.
    const BYTE *q = p + h->biSize;
    for (DWORD i = 0; i < colors; i++)
      log->palPalEntry[i] = PALETTEENTRY{q[4 * i + 2], q[4 * i + 1], q[4 * i], 0};
    pal = CreatePalette(log);
  }
  GlobalUnlock(dib);
  // Up to here the block and the palette belong to this function, so a failure frees both. After
  // SetClipboardData they belong to the clipboard and must not be freed.
  if (!ok || !OpenClipboard(gMain)) {
    GlobalFree(dib);
    if (pal)
      DeleteObject(pal);
    return false;
  }
  EmptyClipboard();
  SetClipboardData(CF_DIB, dib);
  if (pal)
    SetClipboardData(CF_PALETTE, pal);
  CloseClipboard();
  return true;
}

bool GetDib(const char *path) {
  if (!OpenClipboard(gMain))
    return false;
  // The handle remains the clipboard's, so SaveDib only reads it and finishes before the clipboard
  // is closed.
  HGLOBAL dib = (HGLOBAL)GetClipboardData(CF_DIB);
  bool ok = dib && SaveDib(dib, path);
  CloseClipboard();
  return ok;
}

const char kBmpFilter[] = "Bitmaps (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";

void OnCommand(WORD id) {
  char path[260];
  switch (id) {
  case kInsertNew:
    if (DialogBox(gInst, MAKEINTRESOURCE(kInsertDialog), gMain, (DLGPROC)InsertProc) == 1 && gChosen[0]) {
      // The old object must go first, because OleCreate writes the new one over gObj.
      Forget();
      if (Wait("insert", OleCreate(kProtocol, &gClient, gChosen, gDoc, kObjectName, &gObj, olerender_draw, 0)) ==
          OLE_OK)
        Wait("names", OleSetHostNames(gObj, kName, kObjectName));
    }
    break;
  case kPaste:
  case kPasteLink:
    Forget();
    if (id == kPaste)
      Wait("paste", OleCreateFromClip(kProtocol, &gClient, gDoc, kObjectName, &gObj, olerender_draw, 0));
    else
      Wait("paste link", OleCreateLinkFromClip(kProtocol, &gClient, gDoc, kObjectName, &gObj, olerender_draw, 0));
    if (gObj) {
      OleSetHostNames(gObj, kName, kObjectName);
      // Fills the kept copies directly, without relying on a notification to follow the paste.
      Keep(id == kPaste ? "pasted" : "linked");
    }
    break;
  case kEdit:
    if (gObj)
      Wait("edit", OleActivate(gObj, 0, TRUE, TRUE, gMain, nullptr));
    break;
  case kUpdate:
    if (gObj && Wait("update", OleUpdate(gObj)) == OLE_OK)
      Keep("updated");
    break;
  case kClose:
    if (gObj)
      Wait("close", OleClose(gObj));
    break;
  case kDelete:
    Forget();
    Log("deleted");
    InvalidateRect(gMain, nullptr, TRUE);
    break;
  case kSaveNative:
    if (gNative && AskFile(true, path, "All files (*.*)\0*.*\0")) {
      WriteFile(path, GlobalLock(gNative), GlobalSize(gNative), nullptr, 0);
      GlobalUnlock(gNative);
    }
    break;
  case kSaveDib:
    if (gDib && AskFile(true, path, kBmpFilter))
      SaveDib(gDib, path);
    break;
  case kRun:
    if (DialogBox(gInst, MAKEINTRESOURCE(kRunDialog), gMain, (DLGPROC)RunProc) == 1 && gRunLine[0]) {
      char line[300];
      std::snprintf(line, sizeof line, "run %u %s", WinExec(gRunLine, SW_SHOWNORMAL), gRunLine);
      Log(line);
    }
    break;
  case kExit:
    // Goes through the normal close, so that WM_DESTROY does the cleaning up.
    PostMessage(gMain, WM_CLOSE, 0, 0);
    break;
  case kPutBmp:
    if (AskFile(false, path, kBmpFilter))
      Log(PutBmp(path) ? "put bmp" : "put bmp failed");
    break;
  case kGetDib:
    if (AskFile(true, path, kBmpFilter))
      Log(GetDib(path) ? "got dib" : "get dib failed");
    break;
  }
}

/* The kept picture in a box of its extents at 100 pixels an inch, at most
 * the window, from (10, 10). */
void Paint(HDC dc) {
  if (!gPicture)
    return;
  METAFILEPICT p = *(METAFILEPICT *)GlobalLock(gPicture);
  GlobalUnlock(gPicture);
  RECT c;
  GetClientRect(gMain, &c);
  // Extents are in hundredths of a millimetre, 2540 to the inch: 5080 gives 200 pixels.
  int w = p.xExt * 100 / 2540, h = p.yExt * 100 / 2540;
  int maxW = c.right - 20, maxH = c.bottom - 20;
  // The other side is scaled before this one is overwritten, which keeps the proportions: 400 by
  // 300 in a width of 200 becomes 200 by 150. The height test then works on the reduced box, so
  // both limits hold.
  if (w > maxW && w > 0) {
    h = h * maxW / w;
    w = maxW;
  }
  if (h > maxH && h > 0) {
    w = w * maxH / h;
    h = maxH;
  }
  int saved = SaveDC(dc);
  // The mode comes before the extents, which the fixed mapping modes ignore. The picture's own
  // extents then map onto the w by h box.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, p.xExt, p.yExt);
  SetViewportOrg(dc, 10, 10);
  SetViewportExt(dc, w, h);
  PlayMetaFile(dc, p.hMF);
  RestoreDC(dc, saved);
}

LRESULT CALLBACK MainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
  case WM_COMMAND:
    OnCommand(wp);
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    Paint(dc);
    EndPaint(w, &ps);
    return 0;
  }
  case WM_DESTROY:
    // The object is released while its document is still registered. WM_QUIT is posted last, since
    // Forget may pump messages and would otherwise take it from the queue.
    Forget();
    Drop(gNative, false);
    Drop(gPicture, true);
    Drop(gDib, false);
    OleRevokeClientDoc(gDoc);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

} // namespace

int PASCAL WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  gInst = inst;
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = inst;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "LvContMain";
  wc.lpszMenuName = MAKEINTRESOURCE(1);
  RegisterClass(&wc);
  gMain = CreateWindow("LvContMain", kName, WS_OVERLAPPEDWINDOW, 40, 40, 480, 400, 0, 0, inst, nullptr);
  if (!gMain)
    return 1;
  // Every later create or paste call passes gDoc, so it is registered before the message loop can
  // deliver a command.
  OleRegisterClientDoc("LvCont", "lvcont", 0, &gDoc);
  Log("start");
  ShowWindow(gMain, show);
  UpdateWindow(gMain);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
