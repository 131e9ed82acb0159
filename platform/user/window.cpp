/* Creating and destroying windows, and the desktop window at the root.
 *
 * CreateWindow sends, in order: WM_GETMINMAXINFO (windows with a frame
 * that sizes), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then WM_SIZE and
 * WM_MOVE, WM_PARENTNOTIFY to the parent of a child, and shows the window
 * when it has WS_VISIBLE. DestroyWindow hides the window, sends
 * WM_DESTROY to it and then to its children, and WM_NCDESTROY to the
 * children first; owned windows go before their owner. */
#include "internal/clipboard.h"
#include "internal/wnd.h"
#include "internal/clock.h"
#include "internal/handles.h"
#include "internal/menu.h"
#include "internal/input.h"
#include "internal/nonclient.h"
#include "internal/paint.h"
#include "internal/palette.h"
#include "internal/queue.h"
#include "internal/task.h"

#include <windows.h>

#include <algorithm>

namespace lv {
namespace {

LRESULT CALLBACK DesktopProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProc(h, msg, wp, lp);
}

/* Where the next overlapped window with CW_USEDEFAULT goes: cascading
 * from the top-left by a caption's height. */
int gCascade = 0;

void DefaultPlacement(const Wnd *w, int &x, int &y, int &cx, int &cy) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  bool overlapped = !(w->style & (WS_CHILD | WS_POPUP));
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  if (x == CW_USEDEFAULT) {
    if (overlapped) {
      x = y = gCascade * step;
      gCascade = (gCascade + 1) % 8;
    } else {
      x = y = 0;
    }
  }
  if (cx == CW_USEDEFAULT) {
    if (overlapped) {
      cx = sw * 3 / 4 - x / 2;
      cy = sh * 3 / 4 - y / 2;
    } else {
      cx = cy = 0;
    }
  }
}

void Unlink(Wnd *w) {
  if (w->parent) {
    auto &v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
  }
}

/* Inserts w among its siblings: topmost windows stay above the rest. */
void LinkTop(Wnd *w) {
  auto &v = w->parent->children;
  auto it = v.begin();
  if (WndIsTop(w) && !(w->exStyle & WS_EX_TOPMOST))
    while (it != v.end() && ((*it)->exStyle & WS_EX_TOPMOST))
      ++it;
  v.insert(it, w);
}

void Free(Wnd *w) {
  Unlink(w);
  for (Wnd *c : WndDesktop()->children)
    if (c->owner == w)
      c->owner = nullptr;
  TimerKillWindow(w->h);
  PaintWindowGone(w);
  MenuWindowGone(w);
  if (w->cls)
    --w->cls->windows;
  HandleFree(w->h, HandleKind::Window);
  delete w;
}

/* WM_DESTROY top-down, then WM_NCDESTROY and the records bottom-up. */
void SendDestroy(HWND h) {
  Wnd *w = WndGet(h);
  if (!w)
    return;
  /* An owner that still promises formats renders them before it goes. */
  ClipboardWindowDestroyed(h);
  WndCall(w, WM_DESTROY, 0, 0);
  w = WndGet(h);
  if (!w)
    return;
  std::vector<HWND> kids;
  for (Wnd *c : w->children)
    kids.push_back(c->h);
  for (HWND k : kids)
    if (Wnd *c = WndGet(k); c && !c->destroying) {
      c->destroying = true;
      FocusWindowGone(c);
      SendDestroy(k);
    }
}

void SendNcDestroy(HWND h) {
  Wnd *w = WndGet(h);
  if (!w)
    return;
  std::vector<HWND> kids;
  for (Wnd *c : w->children)
    kids.push_back(c->h);
  for (HWND k : kids)
    SendNcDestroy(k);
  w = WndGet(h);
  if (!w)
    return;
  WndCall(w, WM_NCDESTROY, 0, 0);
  if ((w = WndGet(h)))
    Free(w);
}

} // namespace

void WndDropTree(Wnd *w) {
  while (!w->children.empty())
    WndDropTree(w->children.front());
  FocusForget(w);
  Free(w);
}

Wnd *WndDesktop() {
  static Wnd *d = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DesktopProc;
    wc.lpszClassName = "#32769";
    wc.hbrBackground = (HBRUSH)(COLOR_BACKGROUND + 1);
    Wnd *w = new Wnd;
    w->cls = ClassRegisterSystem(wc);
    w->proc = DesktopProc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    w->h = HandleNew(HandleKind::Window, w);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    w->rc = w->client = w->normal = RECT{0, 0, sw, sh};
    return w;
  }();
  return d;
}

} // namespace lv

using namespace lv;

extern "C" {

HWND CreateWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent,
                  HMENU menu, HINSTANCE inst, void *param) {
  return CreateWindowEx(0, cls, title, style, x, y, cx, cy, parent, menu, inst, param);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR clsName, LPCSTR title, DWORD style, int x, int y, int cx,
                    int cy, HWND hparent, HMENU menu, HINSTANCE inst, void *param) {
  WndClass *cls = ClassFind(clsName, inst);
  if (!cls)
    return 0;
  PaletteWatch();
  Wnd *parent = hparent ? WndGet(hparent) : nullptr;
  if (hparent && !parent)
    return 0;
  if ((style & WS_CHILD) && !parent)
    return 0;

  Wnd *w = new Wnd;
  w->h = HandleNew(HandleKind::Window, w);
  if (!w->h) {
    delete w;
    return 0;
  }
  w->cls = cls;
  ++cls->windows;
  w->proc = cls->proc;
  w->exStyle = exStyle;
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  if (!(style & (WS_CHILD | WS_POPUP)))
    w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
  w->text = title && (uintptr_t)title >= 0x10000 ? title : "";
  w->inst = inst;
  w->extra.assign((size_t)cls->wndExtra, 0);
  w->task = CurrentTask();
  w->queue = QueueCurrent();
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = (WORD)menu;
  } else {
    w->parent = WndDesktop();
    w->owner = parent ? WndTopOf(parent) : nullptr;
    /* A top-level window without a menu of its own gets its class's. */
    if (!menu && cls->menuName)
      menu = LoadMenu(inst, cls->menuName);
    w->id = (WORD)menu;
  }
  DefaultPlacement(w, x, y, cx, cy);
  w->rc = RECT{x, y, x + cx, y + cy};
  w->normal = w->rc;
  LinkTop(w);
  HWND h = w->h;

  if ((w->style & WS_THICKFRAME) || !(w->style & (WS_CHILD | WS_POPUP))) {
    MINMAXINFO mmi{};
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    mmi.ptMaxSize = POINT{sw + 2 * fx, sh + 2 * fy};
    mmi.ptMaxPosition = POINT{-fx, -fy};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    WndCall(w, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    if (!(w = WndGet(h)))
      return 0;
  }

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = hparent;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.style = (LONG)style;
  cs.lpszName = title;
  cs.lpszClass = clsName;
  cs.dwExStyle = exStyle;
  if (!WndCall(w, WM_NCCREATE, 0, (LPARAM)&cs)) {
    if ((w = WndGet(h)))
      w->destroying = true;
    SendNcDestroy(h);
    return 0;
  }
  if (!(w = WndGet(h)))
    return 0;
  NCCALCSIZE_PARAMS nc{};
  nc.rgrc[0] = w->rc;
  WndCall(w, WM_NCCALCSIZE, 0, (LPARAM)&nc);
  if (!(w = WndGet(h)))
    return 0;
  w->client = nc.rgrc[0];
  if (WndCall(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!(w = WndGet(h)))
    return 0;
  w->sizeSent = true;
  WndCall(w, WM_SIZE, SIZE_RESTORED,
          MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!(w = WndGet(h)))
    return 0;
  WndCall(w, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
  if (!(w = WndGet(h)))
    return 0;
  if (WndIsChild(w) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(w->parent->h, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, w->id));
  if (!(w = WndGet(h)))
    return 0;
  if (style & WS_VISIBLE) {
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
              : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                      : SW_SHOW;
    ShowWindow(h, cmd);
  } else if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
    ShowWindow(h, (style & WS_MAXIMIZE) ? SW_MAXIMIZE : SW_MINIMIZE);
    if (Wnd *again = WndGet(h))
      again->style &= ~WS_VISIBLE;
  }
  return WndGet(h) ? h : 0;
}

BOOL DestroyWindow(HWND h) {
  Wnd *w = WndGet(h);
  if (!w || w == WndDesktop() || w->destroying)
    return FALSE;
  w->destroying = true;
  /* Read before the hide below, which already gives up the activation. */
  const bool wasActive = ActiveWnd() == w;
  const HWND owner = w->owner ? w->owner->h : 0;
  if (w->style & WS_VISIBLE)
    SetWindowPos(h, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!(w = WndGet(h)))
    return TRUE;
  if (WndIsChild(w) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(w->parent->h, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(h, w->id));
  /* Owned windows go first. */
  std::vector<HWND> owned;
  for (Wnd *c : WndDesktop()->children)
    if (c->owner == w)
      owned.push_back(c->h);
  for (HWND o : owned)
    DestroyWindow(o);
  if (!(w = WndGet(h)))
    return TRUE;
  FocusWindowGone(w);
  SendDestroy(h);
  SendNcDestroy(h);
  if (wasActive)
    ActivateNextAfter(nullptr, owner);
  return TRUE;
}

} // extern "C"
