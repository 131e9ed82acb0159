/* DefWindowProc: what a window does with a message its procedure passes
 * on: text, painting and erasing, the frame (hit testing, painting,
 * activation look, mouse in the frame), system commands, cursors, and the
 * notifications that follow a change of position. */
#include "internal/cursor.h"
#include "internal/input.h"
#include "internal/nonclient.h"
#include "internal/paint.h"
#include "internal/menu.h"
#include "internal/wnd.h"

#include <windows.h>

#include <cstring>

namespace lv {
namespace {

/* A class brush value of 1 to COLOR_ENDCOLORS + 1 names a system colour. */
HBRUSH BackgroundBrush(HBRUSH b, bool *made) {
  *made = false;
  if (b >= 1 && b <= COLOR_ENDCOLORS + 1) {
    *made = true;
    return CreateSolidBrush(GetSysColor(b - 1));
  }
  return b;
}

LRESULT EraseBackground(Wnd *w, HDC hdc) {
  bool made;
  HBRUSH b = BackgroundBrush(w->cls->background, &made);
  if (!b)
    return 0;
  RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  FillRect(hdc, &r, b);
  if (made)
    DeleteObject(b);
  return 1;
}

/* A minimised window: the class icon over its title, on the ground of
 * what it lies on. */
void PaintIcon(Wnd *w) {
  PAINTSTRUCT ps;
  HWND h = w->h;
  HDC hdc = BeginPaint(h, &ps);
  if (!hdc)
    return;
  if (!(w = WndGet(h)))
    return;
  RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  bool made = false;
  HBRUSH ground = WndIsTop(w) ? CreateSolidBrush(GetSysColor(COLOR_BACKGROUND))
                              : BackgroundBrush(w->parent->cls->background, &made);
  if (WndIsTop(w))
    made = true;
  if (ground)
    FillRect(hdc, &r, ground);
  if (made)
    DeleteObject(ground);
  int ix = (r.right - GetSystemMetrics(SM_CXICON)) / 2;
  HICON icon = w->cls->icon ? w->cls->icon : LoadIcon(0, IDI_APPLICATION);
  DrawIcon(hdc, ix, 2, icon);
  RECT t{0, 4 + GetSystemMetrics(SM_CYICON), r.right, r.bottom};
  bool active = ActiveWnd() == w || w->ncActive;
  SetBkMode(hdc, active ? OPAQUE : TRANSPARENT);
  SetBkColor(hdc, GetSysColor(COLOR_ACTIVECAPTION));
  SetTextColor(hdc, active ? GetSysColor(COLOR_CAPTIONTEXT) : RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
  DrawText(hdc, w->text.c_str(), -1, &t, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, old);
  EndPaint(h, &ps);
}

LPCSTR CursorFor(int ht) {
  switch (ht) {
  case HTLEFT:
  case HTRIGHT: return IDC_SIZEWE;
  case HTTOP:
  case HTBOTTOM: return IDC_SIZENS;
  case HTTOPLEFT:
  case HTBOTTOMRIGHT: return IDC_SIZENWSE;
  case HTTOPRIGHT:
  case HTBOTTOMLEFT: return IDC_SIZENESW;
  }
  return IDC_ARROW;
}

LRESULT SetCursorFor(Wnd *w, WPARAM wp, LPARAM lp) {
  HWND h = w->h;
  if (WndIsChild(w) && SendMessage(w->parent->h, WM_SETCURSOR, wp, lp))
    return TRUE;
  if (!(w = WndGet(h)))
    return FALSE;
  int ht = (short)LOWORD(lp);
  if (ht == HTERROR) {
    UINT m = HIWORD(lp);
    if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN)
      MessageBeep(0);
    return FALSE;
  }
  if (ht == HTCLIENT) {
    if (!w->cls->cursor)
      return FALSE;
    SetCursor(w->cls->cursor);
    return TRUE;
  }
  SetCursor(LoadCursor(0, CursorFor(ht)));
  return TRUE;
}

/* A press in a caption box: the command when the button goes up there. */
void PressBox(Wnd *w, int ht, UINT cmd) {
  HWND h = w->h;
  SetCapture(h);
  bool inside = true;
  for (;;) {
    MSG m;
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      inside = false;
      break;
    }
    if (!(w = WndGet(h)))
      return;
    if (m.message == WM_LBUTTONUP) {
      inside = NcHitTest(w, m.pt) == ht;
      break;
    }
    if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)
      DispatchMessage(&m);
  }
  if (GetCapture() == h)
    ReleaseCapture();
  if (inside && WndGet(h))
    SendMessage(h, WM_SYSCOMMAND, cmd, 0);
}

LRESULT NcButtonDown(Wnd *w, WPARAM ht, LPARAM lp) {
  HWND h = w->h;
  POINT pt = MAKEPOINT((DWORD)lp);
  switch (ht) {
  case HTCAPTION:
    if (Wnd *top = WndTopOf(w); top != ActiveWnd())
      ActivateWindow(top, WA_CLICKACTIVE);
    if (WndGet(h))
      SendMessage(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
    break;
  case HTMINBUTTON:
    PressBox(w, HTMINBUTTON, SC_MINIMIZE);
    break;
  case HTMAXBUTTON:
    PressBox(w, HTMAXBUTTON, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE);
    break;
  case HTHSCROLL:
    ScrollTrack(w, SB_HORZ, pt);
    break;
  case HTVSCROLL:
    ScrollTrack(w, SB_VERT, pt);
    break;
  case HTMENU:
  case HTSYSMENU:
    SendMessage(h, WM_SYSCOMMAND, SC_MOUSEMENU + ht, lp);
    break;
  default:
    if ((ht >= HTSIZEFIRST && ht <= HTSIZELAST) || ht == HTGROWBOX)
      SendMessage(h, WM_SYSCOMMAND, SC_SIZE + (WPARAM)(ht == HTGROWBOX ? 9 : ht - HTSIZEFIRST + 1),
                  lp);
  }
  return 0;
}

/* SC_SIZE carries the edge in its low bits, in the order of the HT codes. */
int EdgeOfSizeCommand(WPARAM wp) {
  int edge = wp & 0x0F;
  return edge == 9 ? HTGROWBOX : edge ? HTSIZEFIRST + edge - 1 : HTBOTTOMRIGHT;
}

LRESULT SysCommand(Wnd *w, WPARAM wp, LPARAM lp) {
  HWND h = w->h;
  switch (wp & 0xFFF0) {
  case SC_MOVE:
    if (!(w->style & WS_MAXIMIZE))
      NcTrack(w, SC_MOVE, HTCAPTION, MAKEPOINT((DWORD)lp));
    break;
  case SC_SIZE:
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
      NcTrack(w, SC_SIZE, EdgeOfSizeCommand(wp), MAKEPOINT((DWORD)lp));
    break;
  case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
  case SC_MAXIMIZE: ShowWindow(h, SW_SHOWMAXIMIZED); break;
  case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
  case SC_CLOSE: SendMessage(h, WM_CLOSE, 0, 0); break;
  case SC_MOUSEMENU: MenuTrackBar(w, (wp & 0x0F) != HTSYSMENU, MAKEPOINT((DWORD)lp), (wp & 0x0F) == HTSYSMENU ? ' ' : 0); break;
  case SC_KEYMENU: MenuTrackBar(w, false, POINT{0, 0}, (UINT)lp); break;
  }
  return 0;
}

} // namespace

} // namespace lv

using namespace lv;

extern "C" {

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Wnd *w = WndGet(h);
  if (!w)
    return 0;
  switch (msg) {
  case WM_NCCREATE:
    return TRUE;
  case WM_NCCALCSIZE: {
    auto *nc = reinterpret_cast<NCCALCSIZE_PARAMS *>(lp);
    if (nc)
      nc->rgrc[0] = NcClientFromWindow(w, nc->rgrc[0]);
    return 0;
  }
  case WM_NCHITTEST:
    return NcHitTest(w, MAKEPOINT((DWORD)lp));
  case WM_NCPAINT:
    NcPaint(w);
    return 0;
  case WM_NCACTIVATE:
    w->ncActive = wp != 0;
    if (w->style & WS_MINIMIZE)
      InvalidateRect(h, nullptr, TRUE);
    else
      NcPaint(w);
    return TRUE;
  case WM_SETTEXT: {
    LPCSTR s = reinterpret_cast<LPCSTR>(lp);
    w->text = s ? s : "";
    if ((w->style & WS_CAPTION) == WS_CAPTION)
      NcPaint(w);
    if (w->style & WS_MINIMIZE)
      InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  case WM_GETTEXT: {
    LPSTR buf = reinterpret_cast<LPSTR>(lp);
    if (!buf || wp == 0)
      return 0;
    size_t n = std::min<size_t>(w->text.size(), (size_t)wp - 1);
    memcpy(buf, w->text.data(), n);
    buf[n] = 0;
    return (LRESULT)n;
  }
  case WM_GETTEXTLENGTH:
    return (LRESULT)w->text.size();
  case WM_PAINT:
  case WM_PAINTICON: {
    if (w->style & WS_MINIMIZE) {
      PaintIcon(w);
      return 0;
    }
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_ERASEBKGND:
  case WM_ICONERASEBKGND:
    return EraseBackground(w, (HDC)wp);
  case WM_WINDOWPOSCHANGED: {
    auto *pos = reinterpret_cast<WINDOWPOS *>(lp);
    if (pos && !(pos->flags & SWP_NOMOVE))
      SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
    if ((w = WndGet(h)) && pos && (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) &&
        (!(pos->flags & kSwpClientSizeSame) || !w->sizeSent)) {
      w->sizeSent = true;
      WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                    : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                               : SIZE_RESTORED;
      SendMessage(h, WM_SIZE, kind,
                  MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    }
    return 0;
  }
  case WM_CLOSE:
    DestroyWindow(h);
    return 0;
  case WM_QUERYENDSESSION:
  case WM_QUERYOPEN:
    return TRUE;
  case WM_MOUSEACTIVATE:
    if (WndIsChild(w)) {
      LRESULT r = SendMessage(w->parent->h, WM_MOUSEACTIVATE, wp, lp);
      if (r)
        return r;
    }
    return MA_ACTIVATE;
  case WM_SETCURSOR:
    return SetCursorFor(w, wp, lp);
  case WM_NCLBUTTONDOWN:
    return NcButtonDown(w, wp, lp);
  case WM_NCLBUTTONDBLCLK:
    if (wp == HTCAPTION && WndIsTop(w) && (w->style & WS_MAXIMIZEBOX))
      SendMessage(h, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lp);
    else if (wp == HTSYSMENU)
      SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
    else if (wp == HTCAPTION && (w->style & WS_MINIMIZE))
      SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, lp);
    return 0;
  case WM_SYSCOMMAND:
    return SysCommand(w, wp, lp);
  case WM_SYSKEYDOWN:
    if (wp == VK_F4 && (lp & (1L << 29)))
      SendMessage(WndTopOf(w)->h, WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (wp == VK_F10)
      SendMessage(WndTopOf(w)->h, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
  case WM_SYSKEYUP:
    if (wp == VK_MENU)
      SendMessage(WndTopOf(w)->h, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
  case WM_SYSCHAR:
    if (lp & (1L << 29))
      SendMessage(WndTopOf(w)->h, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(wp & 0xFF));
    return 0;
  case WM_CTLCOLOR:
    SetTextColor((HDC)wp, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor((HDC)wp, GetSysColor(COLOR_WINDOW));
    return (LRESULT)GetStockObject(WHITE_BRUSH);
  case WM_SETREDRAW:
    w->redraw = wp != 0;
    return 0;
  case WM_CANCELMODE:
    if (GetCapture() == h)
      ReleaseCapture();
    return 0;
  case WM_QUERYDRAGICON:
    return w->cls->icon;
  }
  return 0;
}

} // extern "C"
