/* Drag and drop of files from outside.
 *
 * A drop is a shared global block: a header (WORD offset of the names,
 * the mouse point in the receiving window's client coordinates as two
 * shorts, and a WORD that is non-zero when the point was outside the
 * client area), then the names, each ending in a zero, and one zero more.
 * The receiving window reads it with DragQueryFile and DragQueryPoint and
 * frees it with DragFinish. */
#include <shellapi.h>

#include "internal/dospath.h"
#include "lvshell/drop.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kHeader = 8;

struct Drop {
  HDROP h;
  const BYTE *p = nullptr;
  DWORD size = 0;
  explicit Drop(HDROP hd) : h(hd) {
    p = (const BYTE *)GlobalLock(h);
    size = p ? GlobalSize(h) : 0;
    if (size < kHeader || (p[0] | p[1] << 8) != kHeader) {
      if (p)
        GlobalUnlock(h);
      p = nullptr;
    }
  }
  ~Drop() {
    if (p)
      GlobalUnlock(h);
  }
  short Word(int at) const { return (short)(p[at] | p[at + 1] << 8); }
};

void PutWord(BYTE *p, int v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL fAccept) {
  if (!IsWindow(hwnd))
    return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  SetWindowLong(hwnd, GWL_EXSTYLE, fAccept ? ex | WS_EX_ACCEPTFILES : ex & ~WS_EX_ACCEPTFILES);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb) {
  Drop d(hDrop);
  if (!d.p)
    return 0;
  UINT index = 0;
  for (DWORD at = kHeader; at < d.size && d.p[at];) {
    const char *name = (const char *)d.p + at;
    size_t len = strnlen(name, d.size - at);
    if (at + len >= d.size)
      break; /* a name without its end: the block is damaged */
    if (iFile == index) {
      if (!lpszFile)
        return (UINT)len;
      if (!cb)
        return 0;
      size_t n = std::min(len, (size_t)cb - 1);
      std::memcpy(lpszFile, name, n);
      lpszFile[n] = 0;
      return (UINT)n;
    }
    ++index;
    at += (DWORD)len + 1;
  }
  return iFile == 0xFFFF ? index : 0;
}

BOOL DragQueryPoint(HDROP hDrop, POINT *lppt) {
  Drop d(hDrop);
  if (!d.p || !lppt)
    return FALSE;
  lppt->x = d.Word(2);
  lppt->y = d.Word(4);
  return d.Word(6) == 0;
}

void DragFinish(HDROP hDrop) { GlobalFree(hDrop); }

namespace lv {

bool ShellDropFiles(POINT screen, const std::vector<std::string> &paths) {
  HWND h = WindowFromPoint(screen);
  while (h && !(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
    h = GetParent(h);
  if (!h)
    return false;
  std::string names;
  for (const std::string &p : paths) {
    std::string dos = LinuxToDos(p);
    if (!dos.empty())
      names += dos + '\0';
  }
  if (names.empty())
    return false;
  HDROP drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT,
                           kHeader + names.size() + 1);
  BYTE *p = drop ? (BYTE *)GlobalLock(drop) : nullptr;
  if (!p) {
    GlobalFree(drop);
    return false;
  }
  POINT pt = screen;
  ScreenToClient(h, &pt);
  RECT rc;
  GetClientRect(h, &rc);
  PutWord(p, kHeader);
  PutWord(p + 2, pt.x);
  PutWord(p + 4, pt.y);
  PutWord(p + 6, PtInRect(&rc, pt) ? 0 : 1);
  std::memcpy(p + kHeader, names.data(), names.size());
  GlobalUnlock(drop);
  if (!PostMessage(h, WM_DROPFILES, (WPARAM)drop, 0)) {
    GlobalFree(drop);
    return false;
  }
  return true;
}

} // namespace lv
