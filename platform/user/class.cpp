/* Window classes: registration, look-up by name (without regard to case)
 * from an instance, class words and longs, and the class extra bytes.
 *
 * A class belongs to the instance that registered it unless it has
 * CS_GLOBALCLASS; the system's classes belong to no instance and can be
 * registered over by a program (a local class of the same name wins). */
#include "internal/wnd.h"
#include "internal/dialog.h"
#include "internal/mdi.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace lv {
namespace {

struct Classes {
  std::vector<std::unique_ptr<WndClass>> list;
};

Classes &C() {
  static Classes *c = new Classes; /* lives as long as the desktop */
  return *c;
}

bool IsAtomName(LPCSTR name) { return (uintptr_t)name < 0x10000; }

bool NameIs(const WndClass *c, LPCSTR name) {
  if (IsAtomName(name))
    return c->atom == (ATOM)(uintptr_t)name;
  return lstrcmpi(c->name.c_str(), name) == 0;
}

/* A program's own class of that name and instance. */
WndClass *FindLocal(LPCSTR name, HINSTANCE inst) {
  for (auto &c : C().list)
    if (NameIs(c.get(), name) && c->inst == inst && !c->system)
      return c.get();
  return nullptr;
}

WndClass *Add(const WNDCLASS &wc, HINSTANCE inst) {
  auto c = std::make_unique<WndClass>();
  if (IsAtomName(wc.lpszClassName)) {
    char buf[16];
    wsprintf(buf, "#%u", (unsigned)(uintptr_t)wc.lpszClassName);
    c->name = buf;
  } else {
    c->name = wc.lpszClassName;
  }
  c->atom = GlobalAddAtom(c->name.c_str());
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra > 0 ? wc.cbClsExtra : 0;
  c->wndExtra = wc.cbWndExtra > 0 ? wc.cbWndExtra : 0;
  c->inst = inst;
  c->icon = wc.hIcon;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !IsAtomName(wc.lpszMenuName)) {
    c->menuNameText = wc.lpszMenuName;
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuName = wc.lpszMenuName;
  }
  c->extra.assign((size_t)c->clsExtra, 0);
  C().list.push_back(std::move(c));
  return C().list.back().get();
}

} // namespace

WndClass *ClassFind(LPCSTR name, HINSTANCE inst) {
  if (!name)
    return nullptr;
  static bool system = [] {
    ClassRegisterSystem(MdiClientClass());
    DialogRegisterClasses();
    return true;
  }();
  (void)system;
  if (WndClass *c = FindLocal(name, inst))
    return c;
  for (auto &c : C().list)
    if (NameIs(c.get(), name) && (c->style & CS_GLOBALCLASS))
      return c.get();
  for (auto &c : C().list)
    if (NameIs(c.get(), name) && c->system)
      return c.get();
  return nullptr;
}

WndClass *ClassRegisterSystem(const WNDCLASS &wc) {
  for (auto &c : C().list)
    if (c->system && NameIs(c.get(), wc.lpszClassName))
      return c.get();
  WndClass *c = Add(wc, 0);
  c->system = true;
  return c;
}

} // namespace lv

using namespace lv;

namespace {

WndClass *ClassOfWindow(HWND h) {
  Wnd *w = WndGet(h);
  return w ? w->cls : nullptr;
}

/* The extra bytes at a non-negative index, when index + size fits. */
BYTE *ExtraAt(std::vector<BYTE> &extra, int index, int size) {
  if (index < 0 || (size_t)index + (size_t)size > extra.size())
    return nullptr;
  return extra.data() + index;
}

} // namespace

extern "C" {

ATOM RegisterClass(const WNDCLASS *wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
    return 0;
  HINSTANCE inst = wc->hInstance;
  if (FindLocal(wc->lpszClassName, inst))
    return 0;
  if ((wc->style & CS_GLOBALCLASS))
    for (auto &c : C().list)
      if (NameIs(c.get(), wc->lpszClassName) && (c->style & CS_GLOBALCLASS))
        return 0;
  return Add(*wc, inst)->atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) {
  if (!name)
    return FALSE;
  auto &v = C().list;
  for (auto it = v.begin(); it != v.end(); ++it) {
    WndClass *c = it->get();
    if (!NameIs(c, name) || c->inst != inst || c->system)
      continue;
    if (c->windows > 0)
      return FALSE;
    if (c->classDc)
      DeleteDC(c->classDc);
    GlobalDeleteAtom(c->atom);
    v.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASS *wc) {
  WndClass *c = ClassFind(name, inst);
  if (!c || !wc)
    return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->inst;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menuName;
  /* The caller's own name, so that a subclass registers under it. */
  wc->lpszClassName = name;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int max) {
  WndClass *c = ClassOfWindow(hwnd);
  if (!c || !buffer || max <= 0)
    return 0;
  int n = (int)c->name.size() < max - 1 ? (int)c->name.size() : max - 1;
  memcpy(buffer, c->name.data(), (size_t)n);
  buffer[n] = 0;
  return n;
}

WORD GetClassWord(HWND hwnd, int index) {
  WndClass *c = ClassOfWindow(hwnd);
  if (!c)
    return 0;
  switch (index) {
  case GCW_HBRBACKGROUND: return c->background;
  case GCW_HCURSOR: return c->cursor;
  case GCW_HICON: return c->icon;
  case GCW_HMODULE: return c->inst;
  case GCW_CBWNDEXTRA: return (WORD)c->wndExtra;
  case GCW_CBCLSEXTRA: return (WORD)c->clsExtra;
  case GCW_STYLE: return c->style;
  case GCW_ATOM: return c->atom;
  }
  BYTE *p = ExtraAt(c->extra, index, 2);
  return p ? (WORD)(p[0] | p[1] << 8) : 0;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  WndClass *c = ClassOfWindow(hwnd);
  if (!c)
    return 0;
  WORD old = GetClassWord(hwnd, index);
  switch (index) {
  case GCW_HBRBACKGROUND: c->background = value; return old;
  case GCW_HCURSOR: c->cursor = value; return old;
  case GCW_HICON: c->icon = value; return old;
  case GCW_STYLE: c->style = value; return old;
  case GCW_HMODULE:
  case GCW_CBWNDEXTRA:
  case GCW_CBCLSEXTRA:
  case GCW_ATOM:
    return 0;
  }
  BYTE *p = ExtraAt(c->extra, index, 2);
  if (!p)
    return 0;
  p[0] = (BYTE)value;
  p[1] = (BYTE)(value >> 8);
  return old;
}

LONG GetClassLong(HWND hwnd, int index) {
  WndClass *c = ClassOfWindow(hwnd);
  if (!c)
    return 0;
  if (index == GCL_WNDPROC)
    return ProcToken(c->proc);
  if (index == GCL_MENUNAME)
    return 0;
  BYTE *p = ExtraAt(c->extra, index, 4);
  return p ? (LONG)(p[0] | p[1] << 8 | p[2] << 16 | (DWORD)p[3] << 24) : 0;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  WndClass *c = ClassOfWindow(hwnd);
  if (!c)
    return 0;
  LONG old = GetClassLong(hwnd, index);
  if (index == GCL_WNDPROC) {
    WNDPROC p = ProcFromToken(value);
    if (!p)
      return 0;
    c->proc = p;
    return old;
  }
  BYTE *p = ExtraAt(c->extra, index, 4);
  if (!p)
    return 0;
  for (int i = 0; i < 4; ++i)
    p[i] = (BYTE)((DWORD)value >> (8 * i));
  return old;
}

WNDPROC GetClassWndProc(HWND hwnd) {
  WndClass *c = ClassOfWindow(hwnd);
  return c ? c->proc : nullptr;
}

} // extern "C"
