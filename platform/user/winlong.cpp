/* Window words and longs, window text, properties, enabling, and the
 * tokens that carry window procedures in 32-bit longs.
 *
 * GetWindowLong(GWL_WNDPROC) cannot answer a native procedure address in
 * 32 bits; it answers a token that SetWindowLong(GWL_WNDPROC) and
 * CallWindowProc take back, so that subclassing through the longs works. */
#include "internal/wnd.h"
#include "internal/input.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace lv {
namespace {

constexpr LONG kTokenBase = 0x7FFE0000;

std::vector<WNDPROC> &Procs() {
  static auto *v = new std::vector<WNDPROC>; /* lives as long as the desktop */
  return *v;
}

BYTE *ExtraAt(Wnd *w, int index, int size) {
  if (index < 0 || (size_t)index + (size_t)size > w->extra.size())
    return nullptr;
  return w->extra.data() + index;
}

HWND gSysModal = 0;

} // namespace

LONG ProcToken(WNDPROC p) {
  if (!p)
    return 0;
  auto &v = Procs();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == p)
      return kTokenBase + (LONG)i;
  if (v.size() >= 0xFFFF)
    return 0;
  v.push_back(p);
  return kTokenBase + (LONG)(v.size() - 1);
}

WNDPROC ProcFromToken(LONG token) {
  auto &v = Procs();
  if (token < kTokenBase || (size_t)(token - kTokenBase) >= v.size())
    return nullptr;
  return v[(size_t)(token - kTokenBase)];
}

} // namespace lv

using namespace lv;

extern "C" {

WORD GetWindowWord(HWND h, int index) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  switch (index) {
  case GWW_HINSTANCE: return w->inst;
  case GWW_ID: return w->id;
  case GWW_HWNDPARENT: return GetParent(h);
  }
  BYTE *p = ExtraAt(w, index, 2);
  return p ? (WORD)(p[0] | p[1] << 8) : 0;
}

WORD SetWindowWord(HWND h, int index, WORD value) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  WORD old = GetWindowWord(h, index);
  switch (index) {
  case GWW_HINSTANCE: w->inst = value; return old;
  case GWW_ID: w->id = value; return old;
  case GWW_HWNDPARENT:
    if (WndIsChild(w))
      return 0;
    w->owner = value ? WndTopOf(WndGet(value)) : nullptr;
    return old;
  }
  BYTE *p = ExtraAt(w, index, 2);
  if (!p)
    return 0;
  p[0] = (BYTE)value;
  p[1] = (BYTE)(value >> 8);
  return old;
}

LONG GetWindowLong(HWND h, int index) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  switch (index) {
  case GWL_STYLE: return (LONG)w->style;
  case GWL_EXSTYLE: return (LONG)w->exStyle;
  case GWL_WNDPROC: return ProcToken(w->proc);
  }
  BYTE *p = ExtraAt(w, index, 4);
  return p ? (LONG)(p[0] | p[1] << 8 | p[2] << 16 | (DWORD)p[3] << 24) : 0;
}

LONG SetWindowLong(HWND h, int index, LONG value) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  LONG old = GetWindowLong(h, index);
  switch (index) {
  case GWL_STYLE: w->style = (DWORD)value; return old;
  case GWL_EXSTYLE: w->exStyle = (DWORD)value; return old;
  case GWL_WNDPROC: {
    WNDPROC p = ProcFromToken(value);
    if (!p)
      return 0;
    w->proc = p;
    return old;
  }
  }
  BYTE *p = ExtraAt(w, index, 4);
  if (!p)
    return 0;
  for (int i = 0; i < 4; ++i)
    p[i] = (BYTE)((DWORD)value >> (8 * i));
  return old;
}

WNDPROC GetWindowProc(HWND h) {
  Wnd *w = WndGet(h);
  return w ? w->proc : nullptr;
}

WNDPROC SetWindowProc(HWND h, WNDPROC proc) {
  Wnd *w = WndGet(h);
  if (!w || !proc)
    return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc)
    return 0;
  if (WNDPROC p = ProcFromToken((LONG)(intptr_t)proc))
    proc = p;
  return proc(h, msg, wp, lp);
}

int GetWindowText(HWND h, LPSTR buf, int max) {
  if (!WndGet(h) || !buf || max <= 0)
    return 0;
  buf[0] = 0;
  return (int)SendMessage(h, WM_GETTEXT, (WPARAM)max, (LPARAM)buf);
}

BOOL SetWindowText(HWND h, LPCSTR text) {
  if (!WndGet(h))
    return FALSE;
  return SendMessage(h, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) != 0;
}

int GetWindowTextLength(HWND h) {
  if (!WndGet(h))
    return 0;
  return (int)SendMessage(h, WM_GETTEXTLENGTH, 0, 0);
}

BOOL SetProp(HWND h, LPCSTR name, HANDLE data) {
  Wnd *w = WndGet(h);
  if (!w || !name)
    return FALSE;
  std::string key = (uintptr_t)name < 0x10000 ? "#" + std::to_string((uintptr_t)name) : name;
  for (auto &p : w->props)
    if (lstrcmpi(p.first.c_str(), key.c_str()) == 0) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetProp(HWND h, LPCSTR name) {
  Wnd *w = WndGet(h);
  if (!w || !name)
    return 0;
  std::string key = (uintptr_t)name < 0x10000 ? "#" + std::to_string((uintptr_t)name) : name;
  for (auto &p : w->props)
    if (lstrcmpi(p.first.c_str(), key.c_str()) == 0)
      return p.second;
  return 0;
}

HANDLE RemoveProp(HWND h, LPCSTR name) {
  Wnd *w = WndGet(h);
  if (!w || !name)
    return 0;
  std::string key = (uintptr_t)name < 0x10000 ? "#" + std::to_string((uintptr_t)name) : name;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (lstrcmpi(it->first.c_str(), key.c_str()) == 0) {
      HANDLE d = it->second;
      w->props.erase(it);
      return d;
    }
  return 0;
}

/* Answers whether the window was disabled before. */
BOOL EnableWindow(HWND h, BOOL enable) {
  Wnd *w = WndGet(h);
  if (!w)
    return FALSE;
  bool was = w->style & WS_DISABLED;
  if (was == !enable)
    return was;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    if (FocusWnd() && (FocusWnd() == w || IsChild(h, FocusWnd()->h)))
      SetFocus(0);
    if (CaptureWnd() == w)
      ReleaseCapture();
  }
  SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was;
}

HWND SetSysModalWindow(HWND h) {
  HWND old = GetSysModalWindow();
  Wnd *w = WndGet(h);
  gSysModal = w ? h : 0;
  if (w)
    ActivateWindow(w, WA_ACTIVE);
  return old;
}

HWND GetSysModalWindow(void) { return WndGet(gSysModal) ? gSysModal : 0; }

} // extern "C"
