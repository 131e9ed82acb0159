/* KBROWSER.DLL: the album browser as far as the editor calls it. Ordinal
 * 3 lists the files of a pattern in the current directory in a dialog of
 * its own and answers the chosen ones as a chain of 130-byte records
 * (album.h). */
#include "album.h"

#include <dos.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int kList = 100;
/* Records per block of the chain: a block stays well under 64 KB. */
const WORD kPerBlock = 200;

HINSTANCE gLibrary;

struct Browse {
  char pattern[128];
  std::vector<std::string> chosen;
};

/* The current directory with its drive and a trailing backslash. */
std::string CurrentDirectory() {
  char dir[64] = "";
  WORD drive = DosGetCurrentDisk();
  DosGetCurrentDir(0, dir);
  std::string out(1, (char)('a' + drive));
  out += ":\\";
  out += dir;
  if (out.back() != '\\')
    out += '\\';
  return out;
}

void Collect(HWND dialog, Browse *b) {
  HWND list = GetDlgItem(dialog, kList);
  std::vector<int> items;
  if (GetWindowLong(list, GWL_STYLE) & LBS_EXTENDEDSEL) {
    int n = (int)SendMessage(list, LB_GETSELCOUNT, 0, 0);
    if (n > 0) {
      items.resize((size_t)n);
      n = (int)SendMessage(list, LB_GETSELITEMS, (WPARAM)n, (LPARAM)(LPINT)items.data());
      items.resize(n > 0 ? (size_t)n : 0);
    }
  } else if (int at = (int)SendMessage(list, LB_GETCURSEL, 0, 0); at >= 0) {
    items.push_back(at);
  }
  std::string dir = CurrentDirectory();
  for (int at : items) {
    char name[128] = "";
    if (SendMessage(list, LB_GETTEXTLEN, (WPARAM)at, 0) >= (LRESULT)sizeof name)
      continue;
    SendMessage(list, LB_GETTEXT, (WPARAM)at, (LPARAM)(LPSTR)name);
    std::string full = dir + name;
    if (full.size() < BROWSE_RECORD_BYTES - 28)
      b->chosen.push_back(full);
  }
}

BOOL CALLBACK BrowseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    Browse *b = reinterpret_cast<Browse *>(lParam);
    SetWindowLong(dialog, DWL_USER, (LONG)lParam);
    DlgDirList(dialog, b->pattern, kList, 0, 0);
    return TRUE;
  }
  case WM_COMMAND:
    if (wParam == IDOK || (wParam == kList && HIWORD(lParam) == LBN_DBLCLK)) {
      Collect(dialog, reinterpret_cast<Browse *>(GetWindowLong(dialog, DWL_USER)));
      EndDialog(dialog, 1);
      return TRUE;
    }
    if (wParam == IDCANCEL) {
      EndDialog(dialog, 0);
      return TRUE;
    }
    return FALSE;
  }
  return FALSE;
}

void PutWord(BYTE FAR *p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}

/* The chain of blocks for the chosen paths, built from the last block
 * back; 0 when out of memory (nothing is left allocated). */
HGLOBAL MakeChain(const std::vector<std::string> &paths) {
  HGLOBAL next = 0;
  size_t total = paths.size();
  size_t blocks = (total + kPerBlock - 1) / kPerBlock;
  for (size_t k = blocks; k-- > 0;) {
    size_t first = k * kPerBlock, n = std::min<size_t>(kPerBlock, total - first);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, (DWORD)(n * BROWSE_RECORD_BYTES));
    BYTE FAR *p = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
    if (!p) {
      if (h)
        GlobalFree(h);
      while (next) {
        BYTE FAR *q = (BYTE FAR *)GlobalLock(next);
        HGLOBAL after = q ? (HGLOBAL)(q[4] | q[5] << 8) : 0;
        if (q)
          GlobalUnlock(next);
        GlobalFree(next);
        next = after;
      }
      return 0;
    }
    for (size_t i = 0; i < n; i++) {
      BYTE FAR *r = p + i * BROWSE_RECORD_BYTES;
      PutWord(r + 26, 1);
      std::memcpy(r + 28, paths[first + i].c_str(), paths[first + i].size() + 1);
    }
    if (k == 0)
      PutWord(p, (WORD)total);
    PutWord(p + 4, next);
    PutWord(p + 6, (WORD)n);
    GlobalUnlock(h);
    next = h;
  }
  return next;
}

} // namespace

extern "C" {

int WINAPI WEP(int) { return 1; }

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  gLibrary = instance;
  return 1;
}

short WINAPI KBBROWSEFILES(HINSTANCE, HWND owner, WORD, LPCSTR pattern, WORD, WORD, WORD mode,
                           HGLOBAL FAR *result) {
  if (result)
    *result = 0;
  Browse b{};
  lstrcpyn(b.pattern, pattern && *pattern ? pattern : "*.*", sizeof b.pattern);
  LPCSTR name = mode == BROWSE_SINGLE ? "KBROWSE1" : "KBROWSE3";
  if (DialogBoxParam(gLibrary, name, owner, BrowseProc, (LPARAM)&b) != 1 || b.chosen.empty() || !result)
    return 0;
  HGLOBAL chain = MakeChain(b.chosen);
  if (!chain)
    return 0;
  *result = chain;
  return (short)b.chosen.size();
}

} // extern "C"
