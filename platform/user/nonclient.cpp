/* The frame the platform draws: borders, thick frames, captions with the
 * system-menu, minimise and maximise (or restore) boxes, the menu bar's
 * place, hit testing, and moving and sizing a window with the mouse.
 *
 * Sizes follow the system metrics: a thick frame of SM_CXFRAME, a caption
 * of SM_CYCAPTION whose last line separates it from what follows, boxes
 * of SM_CXSIZE. */
#include "internal/nonclient.h"
#include "internal/input.h"
#include "internal/menu.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>

namespace lv {
namespace {

bool HasCaption(const Wnd *w) { return (w->style & WS_CAPTION) == WS_CAPTION; }
bool HasMenu(const Wnd *w) { return MenuOfWindow(w) != 0; }

/* The frame's width: a thick frame, a dialog frame, a border, or none. */
SIZE FrameSize(const Wnd *w) {
  if (w->style & WS_THICKFRAME)
    return SIZE{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
  if ((w->exStyle & WS_EX_DLGMODALFRAME) || ((w->style & WS_DLGFRAME) && !(w->style & WS_BORDER)))
    return SIZE{GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
  if (w->style & WS_BORDER)
    return SIZE{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
  return SIZE{0, 0};
}

/* Rectangles of the frame's parts, in window coordinates. */
struct Parts {
  RECT caption{}, sysBox{}, minBox{}, maxBox{}, menu{};
};

Parts Layout(const Wnd *w) {
  Parts p;
  int W = w->rc.right - w->rc.left;
  SIZE f = FrameSize(w);
  int y = f.cy;
  if (HasCaption(w)) {
    int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
    p.caption = RECT{f.cx, y, W - f.cx, y + ch - 1};
    int bs = GetSystemMetrics(SM_CXSIZE);
    int right = p.caption.right;
    if (w->style & WS_MAXIMIZEBOX) {
      p.maxBox = RECT{right - bs, p.caption.top, right, p.caption.bottom};
      right -= bs;
    }
    if (w->style & WS_MINIMIZEBOX)
      p.minBox = RECT{right - bs, p.caption.top, right, p.caption.bottom};
    if (w->style & WS_SYSMENU)
      p.sysBox = RECT{p.caption.left, p.caption.top, p.caption.left + bs, p.caption.bottom};
    y += ch;
  }
  if (HasMenu(w))
    p.menu = RECT{f.cx, y, W - f.cx, y + GetSystemMetrics(SM_CYMENU) * MenuBarLines(w, W - 2 * f.cx)};
  return p;
}

bool In(const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Fill(HDC hdc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void Frame(HDC hdc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FrameRect(hdc, &r, b);
  DeleteObject(b);
}

/* A raised box with a sign: 0 bar (system menu), 1 down, 2 up, 3 both. */
void Box(HDC hdc, RECT r, int sign) {
  Fill(hdc, r, GetSysColor(COLOR_BTNFACE));
  if (sign == 0) {
    int cy = (r.top + r.bottom) / 2;
    RECT bar{r.left + 4, cy - 1, r.right - 4, cy + 2};
    Fill(hdc, RECT{bar.left + 1, bar.top + 1, bar.right + 1, bar.bottom + 1}, GetSysColor(COLOR_BTNSHADOW));
    Fill(hdc, bar, RGB(255, 255, 255));
    Frame(hdc, bar, RGB(0, 0, 0));
    Fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, GetSysColor(COLOR_WINDOWFRAME));
    return;
  }
  Fill(hdc, RECT{r.left, r.top, r.right - 1, r.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
  Fill(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
  Fill(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
  Fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
  Fill(hdc, RECT{r.left - 1, r.top, r.left, r.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  int cx = (r.left + r.right) / 2 - 1;
  auto tri = [&](int apexY, int dir) {
    for (int i = 0; i < 4; ++i)
      Fill(hdc, RECT{cx - i, apexY + dir * i, cx + i + 1, apexY + dir * i + 1}, RGB(0, 0, 0));
  };
  int mid = (r.top + r.bottom) / 2;
  if (sign == 1)
    tri(mid + 2, -1);
  else if (sign == 2)
    tri(mid - 2, 1);
  else {
    tri(r.top + 3, 1);
    tri(r.bottom - 4, -1);
  }
}

bool ButtonDown() { return GetKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_LBUTTON) < 0; }

} // namespace

void NcDrawBox(HDC hdc, RECT r, int sign) { Box(hdc, r, sign); }

RECT NcClientFromWindow(const Wnd *w, const RECT &rc) {
  if (w->style & WS_MINIMIZE)
    return rc;
  RECT r = rc;
  SIZE f = FrameSize(w);
  InflateRect(&r, -f.cx, -f.cy);
  if (HasCaption(w))
    r.top += GetSystemMetrics(SM_CYCAPTION) - 1;
  if (HasMenu(w))
    r.top += GetSystemMetrics(SM_CYMENU) * MenuBarLines(w, r.right - r.left);
  if (w->style & WS_VSCROLL)
    r.right -= GetSystemMetrics(SM_CXVSCROLL) - (f.cx ? 1 : 0);
  if (w->style & WS_HSCROLL)
    r.bottom -= GetSystemMetrics(SM_CYHSCROLL) - (f.cy ? 1 : 0);
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

int NcHitTest(Wnd *w, POINT pt) {
  RECT wr = WndScreenRect(w);
  if (!PtInRect(&wr, pt))
    return HTNOWHERE;
  if (w->style & WS_MINIMIZE)
    return HTCAPTION;
  RECT cr = WndScreenClient(w);
  if (PtInRect(&cr, pt))
    return HTCLIENT;
  int x = pt.x - wr.left, y = pt.y - wr.top;
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  SIZE f = FrameSize(w);
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE) &&
      (x < f.cx || y < f.cy || x >= W - f.cx || y >= H - f.cy)) {
    int corner = GetSystemMetrics(SM_CXSIZE);
    bool left = x < corner, right = x >= W - corner, top = y < corner, bottom = y >= H - corner;
    if (y < f.cy)
      return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (y >= H - f.cy)
      return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (x < f.cx)
      return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (x < f.cx || y < f.cy || x >= W - f.cx || y >= H - f.cy)
    return HTBORDER;
  Parts p = Layout(w);
  if (In(p.sysBox, x, y))
    return HTSYSMENU;
  if (In(p.minBox, x, y))
    return HTMINBUTTON;
  if (In(p.maxBox, x, y))
    return HTMAXBUTTON;
  if (HasCaption(w) && y < p.caption.bottom + 1)
    return HTCAPTION;
  if (In(p.menu, x, y))
    return HTMENU;
  RECT v = ScrollBarRect(w, SB_VERT), h = ScrollBarRect(w, SB_HORZ);
  if (In(v, x, y))
    return HTVSCROLL;
  if (In(h, x, y))
    return HTHSCROLL;
  if (!IsRectEmpty(&v) && !IsRectEmpty(&h))
    return HTGROWBOX;
  return HTNOWHERE;
}

void NcPaint(Wnd *w) {
  if ((w->style & WS_MINIMIZE) || !WndReallyVisible(w))
    return;
  HDC hdc = GetDCEx(w->h, 0, DCX_WINDOW);
  if (!hdc)
    return;
  RECT cl = w->client;
  OffsetRect(&cl, -w->rc.left, -w->rc.top);
  ExcludeClipRect(hdc, cl.left, cl.top, cl.right, cl.bottom);
  int W = w->rc.right - w->rc.left, H = w->rc.bottom - w->rc.top;
  RECT all{0, 0, W, H};
  SIZE f = FrameSize(w);
  bool active = w->ncActive;
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  if (f.cx > 0) {
    if (f.cx > 1) {
      Fill(hdc, all, GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
      if (HasCaption(w) || (w->style & WS_THICKFRAME)) {
        RECT in = all;
        InflateRect(&in, -(f.cx - 1), -(f.cy - 1));
        Frame(hdc, in, frame);
      }
    }
    Frame(hdc, all, frame);
  }
  Parts p = Layout(w);
  if (HasCaption(w)) {
    RECT cap = p.caption;
    Fill(hdc, cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    Fill(hdc, RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, frame);
    RECT text = cap;
    if (!IsRectEmpty(&p.sysBox))
      text.left = p.sysBox.right;
    if (!IsRectEmpty(&p.minBox))
      text.right = p.minBox.left;
    else if (!IsRectEmpty(&p.maxBox))
      text.right = p.maxBox.left;
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(hdc, w->text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, oldFont);
    if (!IsRectEmpty(&p.sysBox))
      Box(hdc, p.sysBox, 0);
    if (!IsRectEmpty(&p.minBox))
      Box(hdc, p.minBox, 1);
    if (!IsRectEmpty(&p.maxBox))
      Box(hdc, p.maxBox, (w->style & WS_MAXIMIZE) ? 3 : 2);
  }
  if (!IsRectEmpty(&p.menu))
    MenuBarDraw(w, hdc, p.menu);
  RECT v = ScrollBarRect(w, SB_VERT), h = ScrollBarRect(w, SB_HORZ);
  if (!IsRectEmpty(&v))
    ScrollBarDraw(w, hdc, SB_VERT);
  if (!IsRectEmpty(&h))
    ScrollBarDraw(w, hdc, SB_HORZ);
  if (!IsRectEmpty(&v) && !IsRectEmpty(&h))
    Fill(hdc, RECT{v.left, h.top, v.right, h.bottom}, GetSysColor(COLOR_BTNFACE));
  ReleaseDC(w->h, hdc);
}

/* Moves or sizes live until the mouse button goes up; Esc puts the window
 * back. Started with no button down (from the system menu by keyboard),
 * the arrow keys move the window, or choose the edge to size and then
 * move it, and Enter (or a click) ends. */
void NcTrack(Wnd *w, UINT cmd, int ht, POINT start) {
  constexpr int kKeyStep = 8;
  bool keys = !ButtonDown();
  if (keys && cmd == SC_SIZE)
    ht = 0; /* the first arrow chooses the edge */
  HWND h = w->h;
  RECT orig = w->rc;
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{0x3FFF, 0x3FFF};
  SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  auto apply = [&](int dx, int dy) {
    RECT r = orig;
    if (cmd == SC_MOVE) {
      OffsetRect(&r, dx, dy);
    } else {
      if (ht == HTLEFT || ht == HTTOPLEFT || ht == HTBOTTOMLEFT)
        r.left = std::min(r.left + dx, r.right - mmi.ptMinTrackSize.x);
      if (ht == HTRIGHT || ht == HTTOPRIGHT || ht == HTBOTTOMRIGHT || ht == HTGROWBOX)
        r.right = std::max(r.right + dx, r.left + mmi.ptMinTrackSize.x);
      if (ht == HTTOP || ht == HTTOPLEFT || ht == HTTOPRIGHT)
        r.top = std::min(r.top + dy, r.bottom - mmi.ptMinTrackSize.y);
      if (ht == HTBOTTOM || ht == HTBOTTOMLEFT || ht == HTBOTTOMRIGHT || ht == HTGROWBOX)
        r.bottom = std::max(r.bottom + dy, r.top + mmi.ptMinTrackSize.y);
    }
    SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  POINT moved{0, 0}; /* the keyboard's offset so far */
  SetCapture(h);
  for (;;) {
    MSG m;
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (!(w = WndGet(h)))
      return;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SetWindowPos(h, 0, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    if (keys) {
      if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN)
        break;
      if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP)
        break;
      if (m.message == WM_KEYDOWN && m.wParam >= VK_LEFT && m.wParam <= VK_DOWN) {
        int dx = m.wParam == VK_LEFT ? -kKeyStep : m.wParam == VK_RIGHT ? kKeyStep : 0;
        int dy = m.wParam == VK_UP ? -kKeyStep : m.wParam == VK_DOWN ? kKeyStep : 0;
        if (cmd == SC_SIZE && ht == 0) {
          ht = dx < 0 ? HTLEFT : dx > 0 ? HTRIGHT : dy < 0 ? HTTOP : HTBOTTOM;
          continue;
        }
        moved.x += dx;
        moved.y += dy;
        apply(moved.x, moved.y);
        continue;
      }
      if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)
        DispatchMessage(&m);
      continue;
    }
    if (m.message == WM_LBUTTONUP)
      break;
    if (m.message != WM_MOUSEMOVE) {
      if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)
        DispatchMessage(&m);
      continue;
    }
    apply(m.pt.x - start.x, m.pt.y - start.y);
  }
  if (GetCapture() == h)
    ReleaseCapture();
}

} // namespace lv
