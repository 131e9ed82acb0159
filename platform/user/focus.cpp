/* Focus and activation.
 *
 * One top-level window is active; the focus is it or one of its
 * children. Activating sends, to the window losing it, WM_NCACTIVATE
 * (FALSE) and WM_ACTIVATE (WA_INACTIVE); WM_ACTIVATEAPP to the top-level
 * windows of both tasks when the task changes; then WM_NCACTIVATE (TRUE)
 * and WM_ACTIVATE to the new one, which takes the focus. */
#include "internal/input.h"
#include "internal/palette.h"
#include "internal/queue.h"
#include "internal/task.h"
#include "internal/wnd.h"

#include <windows.h>

namespace lv {
namespace {

HWND gFocus = 0;
HWND gActive = 0;

bool InTree(Wnd *root, Wnd *w) {
  for (; w; w = w->parent)
    if (w == root)
      return true;
  return false;
}

void TellTask(Task *t, bool active, HTASK other) {
  if (!t)
    return;
  for (HWND h : WndAll())
    if (Wnd *w = WndGet(h); w && WndIsTop(w) && w->task == t)
      SendMessage(h, WM_ACTIVATEAPP, active, MAKELPARAM(other, 0));
}

bool Activatable(Wnd *w) {
  return w && WndIsTop(w) && WndReallyVisible(w) && !(w->style & WS_DISABLED) && !w->destroying;
}

} // namespace

Wnd *FocusWnd() { return WndGet(gFocus); }
Wnd *ActiveWnd() { return WndGet(gActive); }

void ActivateWindow(Wnd *w, int how) {
  w = WndTopOf(w);
  if (!w || w == WndDesktop() || w->h == gActive)
    return;
  HWND h = w->h;
  Wnd *old = ActiveWnd();
  HWND hold = old ? old->h : 0;
  Task *oldTask = old ? old->task : nullptr;
  if (old) {
    SendMessage(hold, WM_NCACTIVATE, FALSE, 0);
    SendMessage(hold, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(h, IsIconic(hold)));
  }
  if (!(w = WndGet(h)))
    return;
  if (oldTask != w->task) {
    TellTask(oldTask, false, w->task ? w->task->handle : 0);
    if (!(w = WndGet(h)))
      return;
    TellTask(w->task, true, oldTask ? oldTask->handle : 0);
  }
  if (!(w = WndGet(h)))
    return;
  gActive = h;
  for (Wnd *o = w->owner; o && o != WndDesktop(); o = o->owner)
    o->lastPopup = h;
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(h, WM_NCACTIVATE, TRUE, 0);
  SendMessage(h, WM_ACTIVATE, (WPARAM)how, MAKELPARAM(WndGet(hold) ? hold : 0, IsIconic(h)));
  if (WndGet(h) && gActive == h)
    PaletteOnActivate(h);
  if ((w = WndGet(h)) && gActive == h && !InTree(w, FocusWnd()))
    SetFocus(IsIconic(h) ? 0 : h);
}

void ActivateNextAfter(Wnd *gone, HWND owner) {
  /* An owned window gives the activation back to its owner, as long as
   * the owner can take it; otherwise the top of the z-order takes it. */
  if (Wnd *o = WndGet(owner); o && o != gone && Activatable(o)) {
    ActivateWindow(o, WA_ACTIVE);
    return;
  }
  for (Wnd *c : WndDesktop()->children)
    if (c != gone && Activatable(c) && !(c->owner && c->owner == gone)) {
      ActivateWindow(c, WA_ACTIVE);
      return;
    }
  if (Wnd *a = ActiveWnd(); !a || a == gone) {
    gActive = 0;
    SetFocus(0);
  }
}

void FocusForget(Wnd *w) {
  if (Wnd *f = FocusWnd(); f && InTree(w, f))
    gFocus = 0;
  if (gActive == w->h)
    gActive = 0;
  if (Wnd *c = CaptureWnd(); c && InTree(w, c))
    ReleaseCapture();
}

void FocusWindowGone(Wnd *w) {
  if (Wnd *f = FocusWnd(); f && InTree(w, f)) {
    Wnd *top = WndTopOf(w);
    if (top != w && top && top->h == gActive && !top->destroying)
      SetFocus(top->h);
    else
      SetFocus(0);
  }
  if (Wnd *c = CaptureWnd(); c && InTree(w, c))
    ReleaseCapture();
  if (gActive == w->h)
    gActive = 0;
}

} // namespace lv

using namespace lv;

extern "C" {

HWND SetFocus(HWND h) {
  Wnd *w = nullptr;
  if (h && (!(w = WndGet(h)) || (w->style & WS_DISABLED)))
    return 0;
  HWND old = WndGet(gFocus) ? gFocus : 0;
  if (old == h)
    return old;
  if (w) {
    Wnd *top = WndTopOf(w);
    if (top->h != gActive) {
      ActivateWindow(top, WA_ACTIVE);
      if (!WndGet(h) || gFocus == h)
        return old;
    }
  }
  HWND now = WndGet(gFocus) ? gFocus : 0;
  if (now)
    SendMessage(now, WM_KILLFOCUS, h, 0);
  if (h && !WndGet(h))
    return old;
  gFocus = h;
  if (h)
    SendMessage(h, WM_SETFOCUS, now && WndGet(now) ? now : 0, 0);
  return old;
}

HWND GetFocus(void) { return WndGet(gFocus) ? gFocus : 0; }

HWND SetActiveWindow(HWND h) {
  HWND old = WndGet(gActive) ? gActive : 0;
  Wnd *w = WndGet(h);
  if (!w || !WndIsTop(w))
    return old;
  ActivateWindow(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow(void) { return WndGet(gActive) ? gActive : 0; }

HWND GetLastActivePopup(HWND h) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  Wnd *p = WndGet(w->lastPopup);
  for (Wnd *o = p ? p->owner : nullptr; o; o = o->owner)
    if (o == w)
      return (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED) ? p->h : h;
  return h;
}

} // extern "C"
