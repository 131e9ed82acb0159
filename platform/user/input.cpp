/* The system input queue, the key-state tables, capture and the cursor
 * position.
 *
 * Raw events wait in one queue for the whole desktop, in order. The task
 * whose window an event is for takes it when its loop asks for input;
 * the others leave it there. Moves of the mouse merge with a move still
 * waiting at the tail. */
#include "internal/input.h"
#include "internal/hook.h"
#include "internal/queue.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace lv {
namespace {

enum class Ev : BYTE { Move, Button, Key };

struct RawEvent {
  Ev kind;
  UINT msg;       /* WM_LBUTTONDOWN..., WM_KEYDOWN or WM_KEYUP */
  POINT pt;
  UINT buttons;   /* MK_ buttons after the event */
  UINT vk, scan;
  bool repeat;    /* the key was down already */
  bool alt;       /* Alt was down */
  DWORD time;
};

struct Input {
  std::mutex m;   /* the raw queue and the async state: backends write them from their threads */
  std::deque<RawEvent> raw;
  POINT pos{0, 0};
  UINT buttons = 0;
  BYTE async[256] = {};
  RECT clip{};
  bool clipped = false;
  bool altAlone = false; /* Alt is down and no other key went down since */
};

Input &I() {
  static Input *i = new Input; /* backends may deliver input during teardown */
  return *i;
}

/* Desktop-side state, under the desktop lock. */
bool (*gFeeder)() = nullptr;
BYTE gSync[256];
HWND gCapture = 0;
UINT gDblTime = 500;
POINT gLastPos{0, 0};
struct LastClick {
  HWND hwnd = 0;
  UINT msg = 0;
  DWORD time = 0;
  POINT pt{0, 0};
} gClick;

UINT ScanOf(UINT vk) {
  static const BYTE letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (vk >= 'A' && vk <= 'Z')
    return letters[vk - 'A'];
  if (vk >= '1' && vk <= '9')
    return 0x02 + (vk - '1');
  if (vk >= VK_F1 && vk <= VK_F10)
    return 0x3B + (vk - VK_F1);
  switch (vk) {
  case '0': return 0x0B;
  case VK_ESCAPE: return 0x01;
  case VK_BACK: return 0x0E;
  case VK_TAB: return 0x0F;
  case VK_RETURN: return 0x1C;
  case VK_CONTROL: return 0x1D;
  case VK_SHIFT: return 0x2A;
  case VK_MENU: return 0x38;
  case VK_SPACE: return 0x39;
  case VK_F11: return 0x57;
  case VK_F12: return 0x58;
  case VK_HOME: return 0x47;
  case VK_UP: return 0x48;
  case VK_PRIOR: return 0x49;
  case VK_LEFT: return 0x4B;
  case VK_RIGHT: return 0x4D;
  case VK_END: return 0x4F;
  case VK_DOWN: return 0x50;
  case VK_NEXT: return 0x51;
  case VK_INSERT: return 0x52;
  case VK_DELETE: return 0x53;
  }
  return 0;
}

bool Extended(UINT vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE ||
         vk == VK_DIVIDE;
}

UINT Modifiers() {
  UINT mk = 0;
  if (gSync[VK_SHIFT] & 0x80)
    mk |= MK_SHIFT;
  if (gSync[VK_CONTROL] & 0x80)
    mk |= MK_CONTROL;
  return mk;
}

void SetSyncButtons(UINT buttons) {
  gSync[VK_LBUTTON] = (gSync[VK_LBUTTON] & 1) | ((buttons & MK_LBUTTON) ? 0x80 : 0);
  gSync[VK_RBUTTON] = (gSync[VK_RBUTTON] & 1) | ((buttons & MK_RBUTTON) ? 0x80 : 0);
  gSync[VK_MBUTTON] = (gSync[VK_MBUTTON] & 1) | ((buttons & MK_MBUTTON) ? 0x80 : 0);
}

void SetSyncKey(UINT vk, bool down) {
  BYTE &s = gSync[vk & 0xFF];
  if (down && !(s & 0x80))
    s ^= 1;
  s = (BYTE)((s & 1) | (down ? 0x80 : 0));
}

bool InRange(UINT msg, UINT first, UINT last) {
  return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

bool PeekRaw(RawEvent *e) {
  std::lock_guard<std::mutex> g(I().m);
  if (I().raw.empty())
    return false;
  *e = I().raw.front();
  return true;
}

void PopRaw() {
  std::lock_guard<std::mutex> g(I().m);
  if (!I().raw.empty())
    I().raw.pop_front();
}

Wnd *MouseTarget(const RawEvent &e) {
  if (Wnd *c = WndGet(gCapture))
    return c;
  Wnd *w = WndGet(WindowFromPoint(e.pt));
  if (!w || (w->style & WS_DISABLED))
    return nullptr;
  HWND modal = GetSysModalWindow();
  if (modal && w->h != modal && !IsChild(modal, w->h))
    return nullptr;
  return w;
}

Wnd *KeyTarget() {
  if (Wnd *f = FocusWnd())
    return f;
  return ActiveWnd();
}

/* A press on a disabled window (one with a modal dialog over it, say)
 * asks it for the HTERROR cursor, on which DefWindowProc beeps. */
void RefuseClick(const RawEvent &e) {
  if (e.msg != WM_LBUTTONDOWN && e.msg != WM_RBUTTONDOWN && e.msg != WM_MBUTTONDOWN)
    return;
  for (Wnd *top : WndDesktop()->children) {
    RECT r = WndScreenRect(top);
    if (!(top->style & WS_VISIBLE) || !PtInRect(&r, e.pt))
      continue;
    if (top->queue == QueueCurrent() && (top->style & WS_DISABLED))
      SendMessage(top->h, WM_SETCURSOR, top->h, MAKELPARAM((WORD)HTERROR, e.msg));
    return;
  }
}

/* The click kind: a second down of the same button on the same window,
 * soon and near enough, is a double click where the class asks for it
 * (always in the frame). */
UINT ClickMessage(Wnd *w, UINT msg, int ht, const RawEvent &e, bool remove) {
  bool isDown = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  if (!isDown)
    return msg;
  bool wants = ht != HTCLIENT || (w->cls->style & CS_DBLCLKS);
  bool dbl = wants && gClick.hwnd == w->h && gClick.msg == msg &&
             e.time - gClick.time <= gDblTime &&
             std::abs(e.pt.x - gClick.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
             std::abs(e.pt.y - gClick.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  if (remove) {
    if (dbl)
      gClick = LastClick{};
    else
      gClick = LastClick{w->h, msg, e.time, e.pt};
  }
  return dbl ? msg + 2 : msg;
}

/* A mouse event for q as a message; false to leave it waiting. The
 * second result says the event was eaten (activation or a hook). */
bool MouseMessage(MsgQueue *q, const RawEvent &e, HWND hwnd, UINT first, UINT last, bool remove,
                  MSG *out, bool *eaten) {
  Wnd *w = MouseTarget(e);
  if (!w) {
    if (remove)
      RefuseClick(e);
    *eaten = true;
    return false;
  }
  if (w->queue != q) {
    QueueWake(w->queue);
    return false;
  }
  HWND h = w->h;
  LPARAM spt = MAKELPARAM(e.pt.x, e.pt.y);
  int ht = gCapture ? HTCLIENT : (int)(short)SendMessage(h, WM_NCHITTEST, 0, spt);
  /* A window that is transparent to the mouse passes it to what lies
   * beneath, among the windows of this queue. */
  while (ht == HTTRANSPARENT && WndGet(h)) {
    Wnd *b = WndBeneath(WndGet(h), e.pt);
    if (!b || b->queue != q || (b->style & WS_DISABLED))
      break;
    h = b->h;
    ht = (int)(short)SendMessage(h, WM_NCHITTEST, 0, spt);
  }
  if (!(w = WndGet(h))) {
    *eaten = true;
    return false;
  }
  UINT msg = e.msg;
  if (msg != WM_MOUSEMOVE || ht != HTCLIENT)
    msg = ClickMessage(w, msg, ht, e, false);
  UINT nc = ht == HTCLIENT ? msg : msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  if (!InRange(nc, first, last) || (hwnd && hwnd != h && !IsChild(hwnd, h)))
    return false;
  if (remove) {
    msg = ClickMessage(w, e.msg, ht, e, true);
    nc = ht == HTCLIENT ? msg : msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    SetSyncButtons(e.buttons);
    bool down = e.msg == WM_LBUTTONDOWN || e.msg == WM_RBUTTONDOWN || e.msg == WM_MBUTTONDOWN;
    Wnd *top = WndTopOf(w);
    if (down && !gCapture && top && top != ActiveWnd()) {
      LRESULT ma = SendMessage(h, WM_MOUSEACTIVATE, top->h, MAKELPARAM(ht, e.msg));
      if ((top = WndGet(top->h)) && ma != MA_NOACTIVATE)
        ActivateWindow(top, WA_CLICKACTIVE);
      if (ma == MA_ACTIVATEANDEAT) {
        *eaten = true;
        return false;
      }
    }
    if (!gCapture && WndGet(h))
      SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(ht, e.msg));
    if (!WndGet(h)) {
      *eaten = true;
      return false;
    }
  }
  POINT pt = e.pt;
  LPARAM lp = spt;
  WPARAM wp = (WPARAM)ht;
  if (ht == HTCLIENT) {
    ScreenToClient(h, &pt);
    lp = MAKELPARAM(pt.x, pt.y);
    wp = (WPARAM)((e.buttons & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | Modifiers());
  }
  *out = MSG{h, nc, wp, lp, e.time, e.pt};
  return true;
}

bool KeyMessage(MsgQueue *q, const RawEvent &e, HWND hwnd, UINT first, UINT last, bool remove,
                MSG *out, bool *eaten) {
  Wnd *focus = FocusWnd();
  Wnd *w = KeyTarget();
  if (!w) {
    *eaten = true;
    return false;
  }
  if (w->queue != q) {
    QueueWake(w->queue);
    return false;
  }
  bool ctrl = gSync[VK_CONTROL] & 0x80;
  bool sys = (e.alt && !ctrl) || e.vk == VK_F10 || !focus;
  UINT msg = e.msg == WM_KEYDOWN ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                 : (sys ? WM_SYSKEYUP : WM_KEYUP);
  if (!InRange(msg, first, last) || (hwnd && hwnd != w->h && !IsChild(hwnd, w->h)))
    return false;
  DWORD data = 1u | (e.scan & 0xFF) << 16 | (Extended(e.vk) ? 1u << 24 : 0) |
               (e.alt ? 1u << 29 : 0) | (e.repeat || e.msg == WM_KEYUP ? 1u << 30 : 0) |
               (e.msg == WM_KEYUP ? 1u << 31 : 0);
  if (HookActive(WH_KEYBOARD) &&
      HookCall(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, (WPARAM)e.vk, (LPARAM)data)) {
    *eaten = true;
    return false;
  }
  if (remove)
    SetSyncKey(e.vk, e.msg == WM_KEYDOWN);
  *out = MSG{w->h, msg, (WPARAM)e.vk, (LPARAM)data, e.time, gLastPos};
  return true;
}

} // namespace

void InputMouse(int x, int y, UINT buttons) {
  Input &in = I();
  {
    std::lock_guard<std::mutex> g(in.m);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT lim = in.clipped ? in.clip : RECT{0, 0, sw, sh};
    x = std::clamp(x, (int)lim.left, std::max((int)lim.left, (int)lim.right - 1));
    y = std::clamp(y, (int)lim.top, std::max((int)lim.top, (int)lim.bottom - 1));
    DWORD now = GetTickCount();
    if (x != in.pos.x || y != in.pos.y) {
      in.pos = POINT{x, y};
      if (!in.raw.empty() && in.raw.back().kind == Ev::Move) {
        in.raw.back().pt = in.pos;
        in.raw.back().time = now;
      } else {
        in.raw.push_back(RawEvent{Ev::Move, WM_MOUSEMOVE, in.pos, in.buttons, 0, 0, false, false, now});
      }
    }
    static const struct {
      UINT mk, down, vk;
    } kButtons[] = {{MK_LBUTTON, WM_LBUTTONDOWN, VK_LBUTTON},
                    {MK_RBUTTON, WM_RBUTTONDOWN, VK_RBUTTON},
                    {MK_MBUTTON, WM_MBUTTONDOWN, VK_MBUTTON}};
    for (const auto &b : kButtons) {
      bool was = in.buttons & b.mk, now_ = buttons & b.mk;
      if (was == now_)
        continue;
      in.buttons ^= b.mk;
      in.async[b.vk] = now_ ? 0x80 : 0;
      in.raw.push_back(RawEvent{Ev::Button, (UINT)(now_ ? b.down : b.down + 1), in.pos, in.buttons, 0, 0,
                                false, false, now});
    }
  }
  QueueWakeAll();
}

void InputKey(UINT vk, bool down, UINT scan) {
  Input &in = I();
  vk &= 0xFF;
  {
    std::lock_guard<std::mutex> g(in.m);
    bool was = in.async[vk] & 0x80;
    if (!down && !was)
      return;
    in.async[vk] = down ? 0x80 : 0;
    /* Alt let go alone is a system key (it opens the menu); after a chord
     * it is a plain key up. */
    bool alt = in.async[VK_MENU] & 0x80;
    if (vk == VK_MENU) {
      alt = down || in.altAlone;
      in.altAlone = down;
    } else if (down) {
      in.altAlone = false;
    }
    in.raw.push_back(RawEvent{Ev::Key, down ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP, in.pos, in.buttons,
                              vk, scan ? scan : ScanOf(vk), down && was, alt,
                              GetTickCount()});
  }
  QueueWakeAll();
}

bool InputFetch(MsgQueue *q, HWND hwnd, UINT first, UINT last, bool remove, MSG *out) {
  RawEvent e;
  while (PeekRaw(&e)) {
    bool eaten = false;
    bool got = e.kind == Ev::Key ? KeyMessage(q, e, hwnd, first, last, remove, out, &eaten)
                                 : MouseMessage(q, e, hwnd, first, last, remove, out, &eaten);
    if (eaten) {
      if (e.kind != Ev::Key)
        SetSyncButtons(e.buttons);
      PopRaw();
      continue;
    }
    if (got) {
      gLastPos = e.pt;
      if (remove)
        PopRaw();
    }
    return got;
  }
  return false;
}

void InputSetFeeder(bool (*feed)()) { gFeeder = feed; }

bool InputFeed() { return gFeeder && !InputAny() && gFeeder(); }

bool InputPendingFor(MsgQueue *q) {
  RawEvent e;
  if (!PeekRaw(&e))
    return false;
  Wnd *w = e.kind == Ev::Key ? KeyTarget() : MouseTarget(e);
  return !w || w->queue == q;
}

bool InputAny() {
  std::lock_guard<std::mutex> g(I().m);
  return !I().raw.empty();
}

POINT InputCursorPos() { return gLastPos; }

Wnd *CaptureWnd() { return WndGet(gCapture); }

} // namespace lv

using namespace lv;

extern "C" {

int GetKeyState(int vk) {
  BYTE s = gSync[vk & 0xFF];
  return (short)(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

int GetAsyncKeyState(int vk) {
  std::lock_guard<std::mutex> g(I().m);
  return (short)((I().async[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

void GetKeyboardState(BYTE *state) {
  if (state)
    memcpy(state, gSync, sizeof gSync);
}

void SetKeyboardState(BYTE *state) {
  if (state)
    memcpy(gSync, state, sizeof gSync);
}

HWND SetCapture(HWND h) {
  HWND old = WndGet(gCapture) ? gCapture : 0;
  gCapture = WndGet(h) ? h : 0;
  return old;
}

void ReleaseCapture(void) { gCapture = 0; }

HWND GetCapture(void) { return WndGet(gCapture) ? gCapture : 0; }

void ClipCursor(const RECT *rc) {
  {
    std::lock_guard<std::mutex> g(I().m);
    I().clipped = rc && !IsRectEmpty(rc);
    if (I().clipped)
      I().clip = *rc;
  }
  POINT p;
  GetCursorPos(&p);
  SetCursorPos(p.x, p.y);
}

void GetClipCursor(RECT *rc) {
  if (!rc)
    return;
  std::lock_guard<std::mutex> g(I().m);
  *rc = I().clipped ? I().clip
                    : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void GetCursorPos(POINT *pt) {
  if (!pt)
    return;
  std::lock_guard<std::mutex> g(I().m);
  *pt = I().pos;
}

void SetCursorPos(int x, int y) {
  UINT b;
  {
    std::lock_guard<std::mutex> g(I().m);
    b = I().buttons;
  }
  InputMouse(x, y, b);
}

UINT GetDoubleClickTime(void) { return gDblTime; }

void SetDoubleClickTime(UINT ms) { gDblTime = ms ? ms : 500; }

} // extern "C"
