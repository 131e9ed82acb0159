/* The STATIC class: text (left, centred, right, simple, left without
 * wrapping), icons, and black, gray and white rectangles and frames.
 * Statics take no input: the mouse passes through them to what lies
 * beneath, and the dialog manager reads their mnemonics. */
#include "internal/dialog.h"

namespace lv {

namespace {

constexpr int kIcon = 0, kFont = 2;

void DrawTextStatic(HWND h, HDC dc, RECT rc, DWORD style) {
  HWND parent = GetParent(h);
  HBRUSH ground = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)dc,
                                               MAKELONG(h, CTLCOLOR_STATIC))
                         : 0;
  UINT kind = style & 0x0F;
  if (kind != SS_SIMPLE || ground)
    FillRect(dc, &rc, ground ? ground : (HBRUSH)GetStockObject(WHITE_BRUSH));
  UINT fmt = DT_EXPANDTABS;
  switch (kind) {
  case SS_CENTER:
    fmt |= DT_CENTER | DT_WORDBREAK;
    break;
  case SS_RIGHT:
    fmt |= DT_RIGHT | DT_WORDBREAK;
    break;
  case SS_SIMPLE:
    fmt = DT_SINGLELINE | DT_NOCLIP;
    break;
  case SS_LEFTNOWORDWRAP:
    break;
  default:
    fmt |= DT_LEFT | DT_WORDBREAK;
  }
  if (style & SS_NOPREFIX)
    fmt |= DT_NOPREFIX;
  char text[1024];
  GetWindowText(h, text, sizeof text);
  if (!IsWindowEnabled(h))
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text, -1, &rc, fmt);
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  HFONT font = (HFONT)GetWindowWord(h, kFont);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  UINT kind = style & 0x0F;
  int colour = kind == SS_BLACKRECT || kind == SS_BLACKFRAME ? COLOR_WINDOWFRAME
               : kind == SS_GRAYRECT || kind == SS_GRAYFRAME ? COLOR_BACKGROUND
                                                               : COLOR_WINDOW;
  switch (kind) {
  case SS_ICON:
    if (HICON icon = (HICON)GetWindowWord(h, kIcon))
      DrawIcon(dc, 0, 0, icon);
    break;
  case SS_BLACKRECT:
  case SS_GRAYRECT:
  case SS_WHITERECT:
  case SS_BLACKFRAME:
  case SS_GRAYFRAME:
  case SS_WHITEFRAME: {
    HBRUSH b = CreateSolidBrush(GetSysColor(colour));
    if (kind <= SS_WHITERECT)
      FillRect(dc, &rc, b);
    else
      FrameRect(dc, &rc, b);
    DeleteObject(b);
    break;
  }
  case SS_USERITEM:
    break;
  default:
    DrawTextStatic(h, dc, rc, style);
  }
  if (old)
    SelectObject(dc, old);
  EndPaint(h, &ps);
}

} // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  UINT kind = (UINT)(GetWindowLong(h, GWL_STYLE) & 0x0F);
  switch (msg) {
  case WM_CREATE:
    if (kind == SS_ICON) {
      const CREATESTRUCT *cs = (const CREATESTRUCT *)lp;
      HICON icon = cs && cs->lpszName && *cs->lpszName ? LoadIcon(cs->hInstance, cs->lpszName) : 0;
      SetWindowWord(h, kIcon, icon);
      if (icon)
        SetWindowPos(h, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case WM_NCHITTEST:
    return HTTRANSPARENT;
  case WM_PAINT:
    Paint(h);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_SETTEXT:
  case WM_ENABLE: {
    LRESULT r = DefWindowProc(h, msg, wp, lp);
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  case WM_SETFONT:
    SetWindowWord(h, kFont, wp);
    if (LOWORD(lp))
      InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return (LRESULT)GetWindowWord(h, kFont);
  case STM_SETICON: {
    if (kind != SS_ICON)
      return 0;
    HICON old = (HICON)GetWindowWord(h, kIcon);
    SetWindowWord(h, kIcon, wp);
    InvalidateRect(h, nullptr, TRUE);
    return (LRESULT)old;
  }
  case STM_GETICON:
    return kind == SS_ICON ? (LRESULT)GetWindowWord(h, kIcon) : 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace lv
