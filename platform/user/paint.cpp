/* Painting: update regions, visible regions, WM_PAINT and BeginPaint,
 * window DCs, scrolling, and the desktop's own background.
 *
 * A window's update region is in its client coordinates. A window that
 * does not clip its children passes what it gets to them, since what it
 * paints covers theirs. Windows that clip their siblings (every top-level
 * window, children with WS_CLIPSIBLINGS) are clipped by those above. */
#include "internal/paint.h"
#include "internal/caret.h"
#include "internal/queue.h"
#include "internal/screen.h"
#include "internal/wnd.h"

#include <windows.h>

#include <map>
#include <set>

namespace lv {
namespace {

/* DCs handed out by GetDC that ReleaseDC deletes. */
std::set<HDC> &Issued() {
  static auto *s = new std::set<HDC>; /* lives as long as the desktop */
  return *s;
}

/* The window each window DC draws for. */
std::map<HDC, HWND> &Owners() {
  static auto *m = new std::map<HDC, HWND>; /* lives as long as the desktop */
  return *m;
}

Region RectRgn(const RECT &r) { return Region::Rect(r.left, r.top, r.right, r.bottom); }

bool ClipsSiblings(const Wnd *w) { return WndIsTop(w) || (w->style & WS_CLIPSIBLINGS); }

/* The part of a screen area the desktop shows, filled with its colour. */
void PaintDesktop(const Region &area) {
  Region vis = Combine(VisibleRegion(WndDesktop(), false), area, RGN_AND);
  if (vis.Empty())
    return;
  HDC hdc = ScreenDcNew(POINT{0, 0}, &vis);
  HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
  RECT all = WndDesktop()->rc;
  FillRect(hdc, &all, b);
  DeleteObject(b);
  DeleteDC(hdc);
}

HDC MakeDc(Wnd *w, bool whole, const Region &vis) {
  POINT org = whole ? WndOrigin(w) : WndClientOrigin(w);
  HDC shared = whole ? 0 : (w->cls->style & CS_OWNDC) ? w->ownDc
                       : (w->cls->style & CS_CLASSDC) ? w->cls->classDc
                                                      : 0;
  if (shared) {
    ScreenDcSetVisible(shared, org, &vis);
    Owners()[shared] = w->h;
    return shared;
  }
  HDC hdc = ScreenDcNew(org, &vis);
  if (!hdc)
    return 0;
  Owners()[hdc] = w->h;
  if (!whole && (w->cls->style & CS_OWNDC)) {
    w->ownDc = hdc;
  } else if (!whole && (w->cls->style & CS_CLASSDC)) {
    w->cls->classDc = hdc;
  } else {
    Issued().insert(hdc);
  }
  return hdc;
}

void Wake(Wnd *w) {
  if (w->queue)
    QueueWake(w->queue);
}

} // namespace

Region VisibleRegion(const Wnd *w, bool whole) {
  if (!WndReallyVisible(w))
    return Region();
  Region r = RectRgn(whole ? WndScreenRect(w) : WndScreenClient(w));
  for (const Wnd *a = w->parent; a; a = a->parent)
    r = Combine(r, RectRgn(WndScreenClient(a)), RGN_AND);
  for (const Wnd *n = w; n->parent; n = n->parent) {
    if (!ClipsSiblings(n))
      continue;
    for (const Wnd *s : n->parent->children) {
      if (s == n)
        break;
      if (s->style & WS_VISIBLE)
        r = Combine(r, RectRgn(WndScreenRect(s)), RGN_DIFF);
    }
  }
  if (!whole && (w->style & WS_CLIPCHILDREN))
    for (const Wnd *c : w->children)
      if (c->style & WS_VISIBLE)
        r = Combine(r, RectRgn(WndScreenRect(c)), RGN_DIFF);
  return r;
}

void InvalidateClient(Wnd *w, const Region &rgn, bool erase) {
  if (!WndReallyVisible(w))
    return;
  if (w == WndDesktop()) {
    PaintDesktop(rgn);
    return;
  }
  int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  Region part = Combine(rgn, Region::Rect(0, 0, cw, ch), RGN_AND);
  if (part.Empty())
    return;
  w->update = Combine(w->update, part, RGN_OR);
  w->erase = w->erase || erase;
  Wake(w);
  if (w->style & WS_CLIPCHILDREN)
    return;
  for (Wnd *c : w->children) {
    if (!(c->style & WS_VISIBLE))
      continue;
    Region inChild = Combine(part, RectRgn(c->rc), RGN_AND);
    if (inChild.Empty())
      continue;
    if (!(inChild == Combine(inChild, RectRgn(c->client), RGN_AND)))
      c->ncDirty = true;
    inChild.Offset(-c->client.left, -c->client.top);
    InvalidateClient(c, inChild, erase);
  }
}

void InvalidateScreenArea(const Region &area) {
  if (area.Empty())
    return;
  for (HWND h : WndAll()) {
    Wnd *w = WndGet(h);
    if (!w || !WndReallyVisible(w))
      continue;
    Region hit = Combine(VisibleRegion(w, true), area, RGN_AND);
    if (hit.Empty())
      continue;
    RECT cl = WndScreenClient(w);
    Region inClient = Combine(hit, RectRgn(cl), RGN_AND);
    if (!(inClient == hit))
      w->ncDirty = true;
    if (!inClient.Empty()) {
      inClient.Offset(-cl.left, -cl.top);
      w->update = Combine(w->update, inClient, RGN_OR);
      w->erase = true;
    }
    Wake(w);
  }
  PaintDesktop(area);
}

/* A parent that does not clip its children paints over them, so a child
 * waits while such an ancestor of the same queue (that the caller's filter
 * lets paint) still has something to paint. */
bool AncestorPaintsFirst(const Wnd *w, HWND hwnd) {
  for (const Wnd *p = w->parent; p && p != WndDesktop(); p = p->parent) {
    if (p->style & WS_CLIPCHILDREN)
      return false;
    if (p->queue == w->queue && p->redraw && !p->update.Empty() && (!hwnd || p->h == hwnd || IsChild(hwnd, p->h)))
      return true;
  }
  return false;
}

Wnd *PaintNext(MsgQueue *q, HWND hwnd) {
  /* The desktop shows its colour from the first look at the queues on,
   * not only where windows have been. */
  static bool desktopShown = false;
  if (!desktopShown) {
    desktopShown = true;
    PaintDesktop(RectRgn(WndDesktop()->rc));
  }
  for (HWND h : WndAll()) {
    Wnd *w = WndGet(h);
    if (!w || w->queue != q || !w->redraw || !WndReallyVisible(w))
      continue;
    if (hwnd && h != hwnd && !IsChild(hwnd, h))
      continue;
    if (AncestorPaintsFirst(w, hwnd))
      continue;
    if (w->update.Empty()) {
      PaintFrameIfDirty(w);
      continue;
    }
    return w;
  }
  return nullptr;
}

void PaintForget(Wnd *w) {
  w->update = Region();
  w->erase = w->ncDirty = false;
  for (Wnd *c : w->children)
    PaintForget(c);
}

void PaintWindowGone(Wnd *w) {
  CaretWindowGone(w);
  if (w->ownDc) {
    Owners().erase(w->ownDc);
    DeleteDC(w->ownDc);
    w->ownDc = 0;
  }
}

void PaintEraseNow(Wnd *w) {
  HWND h = w->h;
  if (AncestorPaintsFirst(w, 0))
    return; /* after the ancestor, from the loop */
  PaintFrameIfDirty(w);
  if (!(w = WndGet(h)) || !w->erase || w->update.Empty() || !w->redraw)
    return;
  w->erase = false;
  RECT cl = WndScreenClient(w);
  Region scr = w->update;
  scr.Offset(cl.left, cl.top);
  Region vis = Combine(VisibleRegion(w, false), scr, RGN_AND);
  HDC hdc = ScreenDcNew(WndClientOrigin(w), &vis);
  if (!hdc)
    return;
  if (!SendMessage(h, WM_ERASEBKGND, hdc, 0))
    if (Wnd *again = WndGet(h))
      again->erase = true;
  DeleteDC(hdc);
}

HWND PaintWindowOfDc(HDC hdc) {
  auto it = Owners().find(hdc);
  return it != Owners().end() && WndGet(it->second) ? it->second : 0;
}

void PaintFrameIfDirty(Wnd *w) {
  if (!w->ncDirty)
    return;
  w->ncDirty = false;
  SendMessage(w->h, WM_NCPAINT, 1, 0);
}

} // namespace lv

using namespace lv;

extern "C" {

HDC BeginPaint(HWND h, PAINTSTRUCT *ps) {
  Wnd *w = WndGet(h);
  if (!w || !ps)
    return 0;
  CaretHideForPaint(w);
  PaintFrameIfDirty(w);
  if (!(w = WndGet(h)))
    return 0;
  Region upd = w->update;
  bool erase = w->erase;
  w->update = Region();
  w->erase = false;
  Region vis = VisibleRegion(w, false);
  RECT cl = WndScreenClient(w);
  Region scr = upd;
  scr.Offset(cl.left, cl.top);
  vis = Combine(vis, scr, RGN_AND);
  *ps = PAINTSTRUCT{};
  ps->hdc = MakeDc(w, false, vis);
  ps->rcPaint = upd.Box();
  ps->fErase = erase;
  if (erase && ps->hdc && SendMessage(h, WM_ERASEBKGND, ps->hdc, 0))
    ps->fErase = FALSE;
  return ps->hdc;
}

void EndPaint(HWND h, const PAINTSTRUCT *ps) {
  Wnd *w = WndGet(h);
  if (ps)
    ReleaseDC(h, ps->hdc);
  if (w)
    CaretShowAfterPaint(w);
  lv::StartupStampAfterPaint(h);
}

void InvalidateRect(HWND h, const RECT *rc, BOOL erase) {
  Wnd *w = h ? WndGet(h) : WndDesktop();
  if (!w)
    return;
  if (w == WndDesktop() && !rc) {
    InvalidateScreenArea(RectRgn(w->rc));
    return;
  }
  RECT r = rc ? *rc : RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  InvalidateClient(w, RectRgn(r), erase);
}

void InvalidateRgn(HWND h, HRGN hrgn, BOOL erase) {
  Wnd *w = h ? WndGet(h) : WndDesktop();
  if (!w)
    return;
  if (!hrgn) {
    InvalidateRect(h, nullptr, erase);
    return;
  }
  if (Region *r = RegionOf(hrgn))
    InvalidateClient(w, *r, erase);
}

void ValidateRect(HWND h, const RECT *rc) {
  Wnd *w = WndGet(h);
  if (!w)
    return;
  if (!rc) {
    w->update = Region();
    w->erase = false;
    return;
  }
  w->update = Combine(w->update, RectRgn(*rc), RGN_DIFF);
}

void ValidateRgn(HWND h, HRGN hrgn) {
  Wnd *w = WndGet(h);
  if (!w)
    return;
  if (!hrgn) {
    ValidateRect(h, nullptr);
    return;
  }
  if (Region *r = RegionOf(hrgn))
    w->update = Combine(w->update, *r, RGN_DIFF);
}

/* Sends WM_PAINT at once, to the window and then to its children, when
 * they have something to paint. */
void UpdateWindow(HWND h) {
  Wnd *w = WndGet(h);
  if (!w || !WndReallyVisible(w))
    return;
  PaintFrameIfDirty(w);
  if ((w = WndGet(h)) && !w->update.Empty() && w->redraw)
    SendMessage(h, WM_PAINT, 0, 0);
  if (!(w = WndGet(h)))
    return;
  std::vector<HWND> kids;
  for (Wnd *c : w->children)
    kids.push_back(c->h);
  for (HWND k : kids)
    UpdateWindow(k);
}

BOOL GetUpdateRect(HWND h, RECT *rc, BOOL erase) {
  Wnd *w = WndGet(h);
  if (!w)
    return FALSE;
  RECT box = w->update.Box();
  if (rc)
    *rc = box;
  if (erase && !w->update.Empty() && w->erase) {
    HDC hdc = GetDC(h);
    w->erase = false;
    SendMessage(h, WM_ERASEBKGND, hdc, 0);
    ReleaseDC(h, hdc);
  }
  return !IsRectEmpty(&box);
}

int GetUpdateRgn(HWND h, HRGN hrgn, BOOL erase) {
  Wnd *w = WndGet(h);
  Region *r = RegionOf(hrgn);
  if (!w || !r)
    return ERROR;
  *r = w->update;
  GetUpdateRect(h, nullptr, erase);
  return r->Kind();
}

HDC GetDC(HWND h) {
  if (!h) {
    HDC hdc = ScreenDcNew(POINT{0, 0}, nullptr);
    if (hdc)
      Issued().insert(hdc);
    return hdc;
  }
  Wnd *w = WndGet(h);
  return w ? MakeDc(w, false, VisibleRegion(w, false)) : 0;
}

HDC GetWindowDC(HWND h) {
  Wnd *w = h ? WndGet(h) : WndDesktop();
  return w ? MakeDc(w, true, VisibleRegion(w, true)) : 0;
}

HDC GetDCEx(HWND h, HRGN clip, DWORD flags) {
  Wnd *w = h ? WndGet(h) : WndDesktop();
  if (!w)
    return 0;
  bool whole = flags & DCX_WINDOW;
  Region vis = VisibleRegion(w, whole);
  if (flags & DCX_CLIPCHILDREN)
    for (Wnd *c : w->children)
      if (c->style & WS_VISIBLE)
        vis = Combine(vis, RectRgn(WndScreenRect(c)), RGN_DIFF);
  if (Region *r = RegionOf(clip)) {
    if (flags & DCX_INTERSECTRGN)
      vis = Combine(vis, *r, RGN_AND);
    else if (flags & DCX_EXCLUDERGN)
      vis = Combine(vis, *r, RGN_DIFF);
  }
  return MakeDc(w, whole, vis);
}

int ReleaseDC(HWND, HDC hdc) {
  auto &s = Issued();
  auto it = s.find(hdc);
  if (it == s.end())
    return hdc ? 1 : 0;
  s.erase(it);
  Owners().erase(hdc);
  DeleteDC(hdc);
  return 1;
}

/* Moves the client's pixels, marks what they uncovered (and what came in
 * from under other windows) for repaint, and moves the children when the
 * whole client area scrolls. */
void ScrollWindow(HWND h, int dx, int dy, const RECT *scroll, const RECT *clip) {
  Wnd *w = WndGet(h);
  if (!w || (dx == 0 && dy == 0))
    return;
  RECT cl{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT area = scroll ? *scroll : cl;
  if (clip)
    IntersectRect(&area, &area, clip);
  IntersectRect(&area, &area, &cl);
  Region areaRgn = RectRgn(area);
  Region visible = VisibleRegion(w, false);
  RECT sc = WndScreenClient(w);
  visible.Offset(-sc.left, -sc.top);
  HDC hdc = GetDC(h);
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  ScrollDC(hdc, dx, dy, &area, &area, upd, nullptr);
  ReleaseDC(h, hdc);
  Region moved = areaRgn;
  moved.Offset(dx, dy);
  Region exposed = Combine(areaRgn, moved, RGN_DIFF);
  Region hidden = Combine(areaRgn, visible, RGN_DIFF);
  hidden.Offset(dx, dy);
  exposed = Combine(exposed, Combine(hidden, areaRgn, RGN_AND), RGN_OR);
  if (Region *r = RegionOf(upd))
    exposed = Combine(exposed, *r, RGN_OR);
  DeleteObject(upd);
  Region inside = Combine(w->update, areaRgn, RGN_AND);
  if (!inside.Empty()) {
    w->update = Combine(w->update, areaRgn, RGN_DIFF);
    inside.Offset(dx, dy);
    w->update = Combine(w->update, Combine(inside, areaRgn, RGN_AND), RGN_OR);
  }
  if (!scroll) {
    std::vector<HWND> kids;
    for (Wnd *c : w->children)
      kids.push_back(c->h);
    for (HWND k : kids)
      if (Wnd *c = WndGet(k))
        SetWindowPos(k, 0, c->rc.left + dx, c->rc.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  if ((w = WndGet(h)))
    InvalidateClient(w, exposed, true);
}

} // extern "C"
