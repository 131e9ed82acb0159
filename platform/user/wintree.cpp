/* The window tree: walking it, finding windows by name or by point, and
 * the coordinate conversions between windows and the screen. */
#include "internal/wnd.h"
#include "internal/handles.h"
#include "internal/task.h"

#include <windows.h>

#include <algorithm>

namespace lv {
namespace {

void CollectTree(Wnd *w, std::vector<HWND> &out) {
  for (Wnd *c : w->children) {
    out.push_back(c->h);
    CollectTree(c, out);
  }
}

std::vector<HWND> Handles(const std::vector<Wnd *> &v) {
  std::vector<HWND> out;
  for (Wnd *w : v)
    out.push_back(w->h);
  return out;
}

/* The deepest visible, enabled child of w under a screen point. */
Wnd *ChildAt(Wnd *w, POINT pt) {
  for (Wnd *c : w->children) {
    if (!(c->style & WS_VISIBLE))
      continue;
    RECT r = WndScreenRect(c);
    if (!PtInRect(&r, pt))
      continue;
    if (c->style & WS_DISABLED)
      return w;
    if (c->style & WS_MINIMIZE)
      return c;
    RECT cl = WndScreenClient(c);
    return PtInRect(&cl, pt) ? ChildAt(c, pt) : c;
  }
  return w;
}

} // namespace

Wnd *WndBeneath(Wnd *w, POINT pt) {
  Wnd *p = w ? w->parent : nullptr;
  if (!p)
    return nullptr;
  bool below = false;
  for (Wnd *c : p->children) {
    if (c == w) {
      below = true;
      continue;
    }
    if (!below || !(c->style & WS_VISIBLE))
      continue;
    RECT r = WndScreenRect(c);
    if (!PtInRect(&r, pt))
      continue;
    if (c->style & WS_DISABLED)
      break;
    if (c->style & WS_MINIMIZE)
      return c;
    RECT cl = WndScreenClient(c);
    return PtInRect(&cl, pt) ? ChildAt(c, pt) : c;
  }
  return p->parent ? p : nullptr;
}

Wnd *WndGet(HWND h) { return h ? HandleAs<Wnd>(h, HandleKind::Window) : nullptr; }

Wnd *WndTopOf(Wnd *w) {
  while (w && w->parent && w->parent->parent)
    w = w->parent;
  return w;
}

POINT WndClientOrigin(const Wnd *w) {
  POINT p{0, 0};
  for (; w; w = w->parent) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

POINT WndOrigin(const Wnd *w) {
  POINT p = w->parent ? WndClientOrigin(w->parent) : POINT{0, 0};
  return POINT{p.x + w->rc.left, p.y + w->rc.top};
}

RECT WndScreenRect(const Wnd *w) {
  RECT r = w->rc;
  if (w->parent) {
    POINT p = WndClientOrigin(w->parent);
    OffsetRect(&r, p.x, p.y);
  }
  return r;
}

RECT WndScreenClient(const Wnd *w) {
  POINT p = WndClientOrigin(w);
  return RECT{p.x, p.y, p.x + (w->client.right - w->client.left),
              p.y + (w->client.bottom - w->client.top)};
}

bool WndReallyVisible(const Wnd *w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE))
      return false;
  return true;
}

std::vector<HWND> WndAll() {
  std::vector<HWND> out;
  CollectTree(WndDesktop(), out);
  return out;
}

} // namespace lv

using namespace lv;

extern "C" {

HWND GetDesktopWindow(void) { return WndDesktop()->h; }

BOOL IsWindow(HWND h) { return WndGet(h) != nullptr; }

BOOL IsWindowVisible(HWND h) {
  Wnd *w = WndGet(h);
  return w && WndReallyVisible(w);
}

BOOL IsWindowEnabled(HWND h) {
  Wnd *w = WndGet(h);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND h) {
  Wnd *w = WndGet(h);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND h) {
  Wnd *w = WndGet(h);
  return w && (w->style & WS_MAXIMIZE);
}

BOOL IsChild(HWND hp, HWND h) {
  Wnd *p = WndGet(hp), *w = WndGet(h);
  if (!p || !w)
    return FALSE;
  for (; w && WndIsChild(w); w = w->parent)
    if (w->parent == p)
      return TRUE;
  return FALSE;
}

/* The parent of a child; the owner of a top-level window. */
HWND GetParent(HWND h) {
  Wnd *w = WndGet(h);
  if (!w || !w->parent)
    return 0;
  if (WndIsChild(w))
    return w->parent->h;
  return w->owner ? w->owner->h : 0;
}

HWND SetParent(HWND hc, HWND hp) {
  Wnd *w = WndGet(hc);
  Wnd *p = hp ? WndGet(hp) : WndDesktop();
  if (!w || !p || w == WndDesktop())
    return 0;
  for (Wnd *a = p; a; a = a->parent)
    if (a == w)
      return 0;
  Wnd *old = w->parent;
  bool shown = w->style & WS_VISIBLE;
  if (shown)
    ShowWindow(hc, SW_HIDE);
  if (!(w = WndGet(hc)) || !(p = hp ? WndGet(hp) : WndDesktop()))
    return 0;
  auto &v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = p;
  p->children.insert(p->children.begin(), w);
  if (shown)
    ShowWindow(hc, SW_SHOWNA);
  return old ? old->h : 0;
}

HWND GetWindow(HWND h, UINT cmd) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  if (cmd == GW_CHILD)
    return w->children.empty() ? 0 : w->children.front()->h;
  if (cmd == GW_OWNER)
    return w->owner ? w->owner->h : 0;
  if (!w->parent)
    return 0;
  auto &v = w->parent->children;
  auto it = std::find(v.begin(), v.end(), w);
  switch (cmd) {
  case GW_HWNDFIRST: return v.front()->h;
  case GW_HWNDLAST: return v.back()->h;
  case GW_HWNDNEXT: return it + 1 != v.end() ? (*(it + 1))->h : 0;
  case GW_HWNDPREV: return it != v.begin() ? (*(it - 1))->h : 0;
  }
  return 0;
}

HWND GetTopWindow(HWND h) { return GetWindow(h ? h : GetDesktopWindow(), GW_CHILD); }

HWND GetNextWindow(HWND h, UINT cmd) {
  return cmd == GW_HWNDNEXT || cmd == GW_HWNDPREV ? GetWindow(h, cmd) : 0;
}

/* Enumerations walk a copy, so that a call-back may destroy windows. */
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc)
    return FALSE;
  for (HWND h : Handles(WndDesktop()->children))
    if (WndGet(h) && !proc(h, lp))
      return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND hp, WNDENUMPROC proc, LPARAM lp) {
  Wnd *p = WndGet(hp);
  if (!p || !proc)
    return FALSE;
  std::vector<HWND> all;
  CollectTree(p, all);
  for (HWND h : all)
    if (WndGet(h) && !proc(h, lp))
      return FALSE;
  return TRUE;
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lp) {
  if (!proc)
    return FALSE;
  for (HWND h : Handles(WndDesktop()->children)) {
    Wnd *w = WndGet(h);
    if (w && w->task && w->task->handle == task && !proc(h, lp))
      return FALSE;
  }
  return TRUE;
}

HTASK GetWindowTask(HWND h) {
  Wnd *w = WndGet(h);
  return w && w->task ? w->task->handle : 0;
}

HWND FindWindow(LPCSTR cls, LPCSTR title) {
  for (Wnd *w : WndDesktop()->children) {
    if (cls && ((uintptr_t)cls < 0x10000 ? w->cls->atom != (ATOM)(uintptr_t)cls
                                         : lstrcmpi(w->cls->name.c_str(), cls) != 0))
      continue;
    if (title && lstrcmp(w->text.c_str(), title) != 0)
      continue;
    return w->h;
  }
  return 0;
}

HWND WindowFromPoint(POINT pt) {
  Wnd *w = ChildAt(WndDesktop(), pt);
  return w == WndDesktop() ? 0 : w->h;
}

/* The child (of any state) containing a client point of the parent, else
 * the parent itself when the point is inside it. */
HWND ChildWindowFromPoint(HWND hp, POINT pt) {
  Wnd *p = WndGet(hp);
  if (!p)
    return 0;
  RECT cl{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&cl, pt))
    return 0;
  for (Wnd *c : p->children)
    if (PtInRect(&c->rc, pt))
      return c->h;
  return hp;
}

void GetWindowRect(HWND h, RECT *rc) {
  Wnd *w = WndGet(h);
  if (w && rc)
    *rc = WndScreenRect(w);
}

void GetClientRect(HWND h, RECT *rc) {
  Wnd *w = WndGet(h);
  if (w && rc)
    *rc = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

void ClientToScreen(HWND h, POINT *pt) {
  Wnd *w = WndGet(h);
  if (!w || !pt)
    return;
  POINT o = WndClientOrigin(w);
  pt->x += o.x;
  pt->y += o.y;
}

void ScreenToClient(HWND h, POINT *pt) {
  Wnd *w = WndGet(h);
  if (!w || !pt)
    return;
  POINT o = WndClientOrigin(w);
  pt->x -= o.x;
  pt->y -= o.y;
}

void MapWindowPoints(HWND from, HWND to, POINT *pts, UINT count) {
  Wnd *a = from ? WndGet(from) : WndDesktop();
  Wnd *b = to ? WndGet(to) : WndDesktop();
  if (!a || !b || !pts)
    return;
  POINT oa = WndClientOrigin(a), ob = WndClientOrigin(b);
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += oa.x - ob.x;
    pts[i].y += oa.y - ob.y;
  }
}

} // extern "C"
