/* Window classes and window records: the window tree every other part of
 * the windowing layer works on.
 *
 * Each window keeps its rectangles relative to its parent's client area;
 * the desktop window is the root and covers the screen. A parent's
 * children are kept in z-order, topmost first. Records of destroyed
 * windows go with their handles, so a stale HWND reads as no window. */
#pragma once

#include "internal/region.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lv {

/* A WINDOWPOS flag of our own, set by SetWindowPos when the client area
 * kept its size: WM_WINDOWPOSCHANGED then sends no WM_SIZE once the
 * window has had its first one (a frame change that only redraws the
 * menu bar must not lay the window out again). */
constexpr UINT kSwpClientSizeSame = 0x0800;

struct Task;
struct MsgQueue;

struct WndClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0, wndExtra = 0;
  HINSTANCE inst = 0;
  bool system = false;      /* one of the platform's own classes */
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  LPCSTR menuName = nullptr; /* as registered: a string copy or a resource id */
  std::string menuNameText;
  std::vector<BYTE> extra;
  HDC classDc = 0;          /* CS_CLASSDC */
  int windows = 0;          /* live windows of the class */
};

/* What a scroll bar's last drawing showed, so that a new position redraws
 * only along the old and the new thumb while nothing else changed. */
struct ScrollDrawn {
  bool valid = false;
  RECT bar{}, thumb{}; /* window coordinates */
  int min = 0, max = 0;
  UINT disabled = 0;
};

struct ScrollState {
  int min = 0, max = 100, pos = 0;
  UINT disabled = 0; /* ESB_ flags */
  ScrollDrawn drawn;
};

struct Wnd {
  HWND h = 0;
  WndClass *cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  std::string text;
  HINSTANCE inst = 0;
  WORD id = 0;               /* child id, or the menu handle of a top-level window */
  Wnd *parent = nullptr;     /* the desktop for top-level windows */
  Wnd *owner = nullptr;
  HWND lastPopup = 0; /* the owned popup that was active last (GetLastActivePopup) */
  std::vector<Wnd *> children; /* topmost first */
  RECT rc{};                 /* window rectangle in the parent's client coordinates */
  RECT client{};             /* client rectangle in the same coordinates */
  RECT normal{};             /* restored rectangle while minimised or maximised */
  POINT iconPos{-1, -1};     /* where the window sits as an icon */
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  Task *task = nullptr;      /* the task whose queue gets its messages */
  MsgQueue *queue = nullptr;
  Region update;             /* client coordinates */
  bool erase = false;        /* the update region wants WM_ERASEBKGND */
  bool ncDirty = false;      /* the frame wants WM_NCPAINT */
  bool sizeSent = false;     /* WM_SIZE went out once: later ones only for a new client size */
  bool redraw = true;        /* WM_SETREDRAW */
  bool destroying = false;
  bool ncActive = false;     /* the frame is drawn active (WM_NCACTIVATE) */
  HDC ownDc = 0;             /* CS_OWNDC */
  ScrollState hscroll, vscroll;
  void *mdi = nullptr;       /* MDI client state (the MDI client class) */
};

/* The record of a live window; null for anything else. */
Wnd *WndGet(HWND h);
/* The desktop window, made on first use. */
Wnd *WndDesktop();
/* The class that name reaches from an instance: the instance's own, a
 * global class, then the system's; null when there is none. */
WndClass *ClassFind(LPCSTR name, HINSTANCE inst);
/* Registers one of the system's classes (MDIClient, ...). */
WndClass *ClassRegisterSystem(const WNDCLASS &wc);

/* Top-level: a child of the desktop. */
inline bool WndIsTop(const Wnd *w) { return w->parent && !w->parent->parent; }
inline bool WndIsChild(const Wnd *w) { return (w->style & WS_CHILD) && !WndIsTop(w); }
/* The top-level window w belongs to (w itself when top-level). */
Wnd *WndTopOf(Wnd *w);
/* Where a screen point falls when w lets it through (HTTRANSPARENT): the
 * next window under w at the point among its siblings, else w's parent;
 * nullptr on the desktop. */
Wnd *WndBeneathAt(Wnd *w, POINT pt);
/* The client area's top-left on the screen, and the window's. */
POINT WndClientOrigin(const Wnd *w);
POINT WndOrigin(const Wnd *w);
/* The window and client rectangles in screen coordinates. */
RECT WndScreenRect(const Wnd *w);
RECT WndScreenClient(const Wnd *w);
/* Visible: WS_VISIBLE on it and every ancestor. */
bool WndReallyVisible(const Wnd *w);

/* Calls a window procedure the way every message reaches it (the
 * WH_CALLWNDPROC hook first); 0 for a window that is gone. */
LRESULT WndCall(Wnd *w, UINT msg, WPARAM wp, LPARAM lp);

/* Drops a window and its children without a message, for windows whose
 * task has ended. */
void WndDropTree(Wnd *w);

/* Every live window in tree order (parents before children, topmost
 * first), for walks that may destroy windows as they go. */
std::vector<HWND> WndAll();

/* Tokens that carry a window procedure in a 32-bit window or class long. */
LONG ProcToken(WNDPROC p);
WNDPROC ProcFromToken(LONG token);

} // namespace lv
