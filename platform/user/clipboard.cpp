/* The desktop's clipboard.
 *
 * One window opens it at a time; EmptyClipboard makes that window the
 * owner. Each format holds a handle that belongs to the clipboard, or no
 * handle when the owner promised to render it on demand: GetClipboardData
 * then sends WM_RENDERFORMAT, and the owner answers with SetClipboardData
 * without opening the clipboard. Tasks take turns under the desktop's
 * lock, so the state needs no lock of its own; it is looked up again after
 * every message sent, since the owner may change it meanwhile. */
#include "internal/clipboard.h"
#include "internal/codepage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Format {
  UINT format;
  HANDLE data; /* 0 while rendering is delayed */
};

struct Clipboard {
  bool open = false;
  HWND opener = 0;
  HWND owner = 0;
  UINT rendering = 0;   /* the format asked for by WM_RENDERFORMAT */
  bool renderAll = false; /* inside WM_RENDERALLFORMATS */
  std::vector<Format> formats; /* in the order they were set */
  unsigned textSerial = 0;     /* see ClipboardTextSerial */
};

Clipboard &Clip() {
  static Clipboard c;
  return c;
}

Format *Find(UINT format) {
  for (Format &f : Clip().formats)
    if (f.format == format)
      return &f;
  return nullptr;
}

/* Frees a handle the clipboard holds, by what its format says it is. */
void FreeData(UINT format, HANDLE h) {
  if (!h)
    return;
  switch (format) {
  case CF_BITMAP:
  case CF_DSPBITMAP:
  case CF_PALETTE:
    DeleteObject((HGDIOBJ)h);
    return;
  case CF_METAFILEPICT:
  case CF_DSPMETAFILEPICT:
    if (auto *mfp = (METAFILEPICT *)GlobalLock(h)) {
      if (GlobalSize(h) >= sizeof(METAFILEPICT))
        DeleteMetaFile(mfp->hMF);
      GlobalUnlock(h);
    }
    GlobalFree(h);
    return;
  case CF_OWNERDISPLAY:
    return;
  default:
    break;
  }
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST)
    return; /* the owner frees these on WM_DESTROYCLIPBOARD */
  if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) {
    DeleteObject((HGDIOBJ)h);
    return;
  }
  GlobalFree(h);
}

void DropDelayed() {
  auto &v = Clip().formats;
  v.erase(std::remove_if(v.begin(), v.end(), [](const Format &f) { return !f.data; }), v.end());
}

} // namespace

namespace lv {

void ClipboardWindowDestroyed(HWND hwnd) {
  Clipboard &c = Clip();
  if (!hwnd)
    return;
  if (c.owner == hwnd) {
    bool promised = std::any_of(c.formats.begin(), c.formats.end(),
                                [](const Format &f) { return !f.data; });
    if (promised && !c.renderAll) {
      c.renderAll = true;
      SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
      c.renderAll = false;
    }
    if (c.owner == hwnd) {
      DropDelayed();
      c.owner = 0;
    }
  }
  if (c.open && c.opener == hwnd) {
    c.open = false;
    c.opener = 0;
  }
}

unsigned ClipboardTextSerial() { return Clip().textSerial; }

bool ClipboardTextUtf8(std::string *text) {
  Format *f = Find(CF_TEXT);
  if (!f || !f->data)
    return false;
  const char *p = (const char *)GlobalLock(f->data);
  if (!p)
    return false;
  std::string ansi(p, strnlen(p, GlobalSize(f->data)));
  GlobalUnlock(f->data);
  std::string lf;
  lf.reserve(ansi.size());
  for (size_t i = 0; i < ansi.size(); ++i)
    if (!(ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n'))
      lf += ansi[i];
  *text = AnsiToUtf8(lf);
  return true;
}

bool ClipboardSetOutsideText(const std::string &utf8) {
  Clipboard &c = Clip();
  if (c.open)
    return false;
  std::string ansi = Utf8ToAnsi(utf8), crlf;
  crlf.reserve(ansi.size() + ansi.size() / 8);
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r'))
      crlf += '\r';
    crlf += ansi[i];
  }
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, crlf.size() + 1);
  char *p = h ? (char *)GlobalLock(h) : nullptr;
  if (!p) {
    GlobalFree(h);
    return false;
  }
  std::memcpy(p, crlf.c_str(), crlf.size() + 1);
  GlobalUnlock(h);
  c.open = true;
  c.opener = 0;
  EmptyClipboard();
  SetClipboardData(CF_TEXT, h);
  Clip().open = false;
  return true;
}

} // namespace lv

BOOL OpenClipboard(HWND hwnd) {
  Clipboard &c = Clip();
  if (hwnd && !IsWindow(hwnd))
    return FALSE;
  if (c.open)
    return hwnd && c.opener == hwnd;
  c.open = true;
  c.opener = hwnd;
  return TRUE;
}

BOOL CloseClipboard(void) {
  Clipboard &c = Clip();
  if (!c.open)
    return FALSE;
  c.open = false;
  c.opener = 0;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  Clipboard &c = Clip();
  if (!c.open)
    return FALSE;
  HWND old = c.owner;
  if (old && IsWindow(old))
    SendMessage(old, WM_DESTROYCLIPBOARD, 0, 0);
  std::vector<Format> gone;
  gone.swap(c.formats);
  for (const Format &f : gone)
    FreeData(f.format, f.data);
  c.owner = c.open ? c.opener : 0;
  ++c.textSerial;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE hData) {
  Clipboard &c = Clip();
  if (!format)
    return 0;
  /* The owner renders without opening the clipboard. */
  bool rendering = (c.rendering == format || c.renderAll) && Find(format);
  if (!c.open && !rendering)
    return 0;
  if (Format *f = Find(format)) {
    if (f->data != hData)
      FreeData(format, f->data);
    f->data = hData;
  } else {
    c.formats.push_back(Format{format, hData});
  }
  if (format == CF_TEXT)
    ++c.textSerial;
  return hData;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard &c = Clip();
  if (!c.open)
    return 0;
  Format *f = Find(format);
  if (!f)
    return 0;
  if (!f->data && c.owner && IsWindow(c.owner) && !c.rendering) {
    c.rendering = format;
    SendMessage(c.owner, WM_RENDERFORMAT, (WPARAM)format, 0);
    Clip().rendering = 0;
    f = Find(format);
  }
  return f ? f->data : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) { return format && Find(format) != nullptr; }

UINT EnumClipboardFormats(UINT format) {
  Clipboard &c = Clip();
  if (!c.open || c.formats.empty())
    return 0;
  if (!format)
    return c.formats.front().format;
  for (size_t i = 0; i + 1 < c.formats.size(); ++i)
    if (c.formats[i].format == format)
      return c.formats[i + 1].format;
  return 0;
}

int CountClipboardFormats(void) { return (int)Clip().formats.size(); }

UINT RegisterClipboardFormat(LPCSTR lpszFormat) {
  if (!lpszFormat || !*lpszFormat)
    return 0;
  return GlobalAddAtom(lpszFormat);
}

int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount) {
  if (format < MAXINTATOM || !lpszFormatName || cchMaxCount <= 0)
    return 0;
  return (int)GlobalGetAtomName((ATOM)format, lpszFormatName, cchMaxCount);
}

HWND GetClipboardOwner(void) {
  HWND o = Clip().owner;
  return IsWindow(o) ? o : 0;
}

HWND GetOpenClipboardWindow(void) {
  const Clipboard &c = Clip();
  return c.open ? c.opener : 0;
}
