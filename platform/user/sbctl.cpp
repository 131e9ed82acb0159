/* The SCROLLBAR class: horizontal and vertical scroll-bar controls and
 * the size box. The bar itself, its range, position and mouse tracking
 * are the window scroll bars' own (scrollbar.cpp, with SB_CTL); this
 * file sizes the control by its alignment style, paints it, and takes the
 * keyboard while it has the focus. A size box sizes its parent. */
#include "internal/dialog.h"
#include "internal/nonclient.h"
#include "internal/wnd.h"

namespace lv {
namespace {

bool Vert(HWND h) { return GetWindowLong(h, GWL_STYLE) & SBS_VERT; }

/* Fits the control to the standard thickness along the edge its
 * alignment style names; without one it keeps the size it was given. */
void Align(HWND h, const CREATESTRUCT *cs) {
  DWORD style = (DWORD)cs->style;
  int x = cs->x, y = cs->y, cx = cs->cx, cy = cs->cy;
  int thickV = GetSystemMetrics(SM_CXVSCROLL), thickH = GetSystemMetrics(SM_CYHSCROLL);
  bool first = style & SBS_TOPALIGN, last = style & SBS_BOTTOMALIGN;
  if (!first && !last)
    return;
  if (style & SBS_SIZEBOX) {
    if (last) {
      x += cx - thickV;
      y += cy - thickH;
    }
    cx = thickV;
    cy = thickH;
  } else if (style & SBS_VERT) {
    if (last)
      x += cx - thickV;
    cx = thickV;
  } else {
    if (last)
      y += cy - thickH;
    cy = thickH;
  }
  MoveWindow(h, x, y, cx, cy, FALSE);
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  if (Wnd *w = WndGet(h)) {
    HDC dc = GetDCEx(h, 0, DCX_WINDOW);
    ScrollBarDraw(w, dc, SB_CTL);
    ReleaseDC(h, dc);
  }
  EndPaint(h, &ps);
}

/* The scroll code of a key, or -1. */
int CodeOfKey(WPARAM vk) {
  switch (vk) {
  case VK_LEFT:
  case VK_UP: return SB_LINEUP;
  case VK_RIGHT:
  case VK_DOWN: return SB_LINEDOWN;
  case VK_PRIOR: return SB_PAGEUP;
  case VK_NEXT: return SB_PAGEDOWN;
  case VK_HOME: return SB_TOP;
  case VK_END: return SB_BOTTOM;
  default: return -1;
  }
}

void Tell(HWND h, WPARAM code) {
  if (HWND parent = GetParent(h))
    SendMessage(parent, Vert(h) ? WM_VSCROLL : WM_HSCROLL, code, MAKELONG(0, h));
}

} // namespace

LRESULT CALLBACK ScrollBarCtlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  bool sizeBox = style & SBS_SIZEBOX;
  switch (msg) {
  case WM_CREATE:
    /* A control starts with an empty range, and so without a thumb. */
    SetScrollRange(h, SB_CTL, 0, 0, FALSE);
    Align(h, (const CREATESTRUCT *)lp);
    return 0;
  case WM_PAINT:
    Paint(h);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS;
  case WM_ENABLE:
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    POINT p = MAKEPOINT(lp);
    ClientToScreen(h, &p);
    if (sizeBox) {
      if (HWND parent = GetParent(h))
        SendMessage(parent, WM_SYSCOMMAND, SC_SIZE + 9, MAKELONG(p.x, p.y));
      return 0;
    }
    if ((style & WS_TABSTOP) && GetFocus() != h)
      SetFocus(h);
    if (Wnd *w = WndGet(h))
      ScrollTrack(w, SB_CTL, p);
    return 0;
  }
  case WM_KEYDOWN: {
    int code = CodeOfKey(wp);
    if (code >= 0 && !sizeBox)
      Tell(h, (WPARAM)code);
    return 0;
  }
  case WM_KEYUP:
    if (CodeOfKey(wp) >= 0 && !sizeBox)
      Tell(h, SB_ENDSCROLL);
    return 0;
  case WM_SETFOCUS:
    if (!sizeBox) {
      /* The thumb blinks while the control has the focus. */
      Wnd *w = WndGet(h);
      RECT th = ScrollThumbRect(w, SB_CTL);
      POINT o = WndOrigin(w), c = WndClientOrigin(w);
      CreateCaret(h, (HBITMAP)1, th.right - th.left, th.bottom - th.top);
      SetCaretPos(th.left + o.x - c.x, th.top + o.y - c.y);
      ShowCaret(h);
    }
    return 0;
  case WM_KILLFOCUS:
    if (!sizeBox)
      DestroyCaret();
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace lv
