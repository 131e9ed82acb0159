/* KV_Static and KV_Group: text on the light grey dialog face in the bold
 * font, and a group frame etched into the face with its caption on the
 * top edge. Both let the mouse through to what lies beneath. Their one
 * window word is the enabled flag. */
#include "kvint.h"

namespace {

enum { kEnabled = 0 };

COLORREF TextColour(HWND h) { return KvGet(h, kEnabled) ? KV_BLACK : KV_DKGRAY; }

void PaintStatic(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  char text[128];
  KvWindowText(h, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, Kv.boldFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColour(h));
  DWORD style = GetWindowLong(h, GWL_STYLE);
  UINT align = (style & KVS_CENTER) ? DT_CENTER : (style & KVS_RIGHT) ? DT_RIGHT : DT_LEFT;
  /* "&" underlines the mnemonic, as on the system's statics, unless the
   * control asks for plain text. */
  UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  DrawText(dc, text, -1, &rc, DT_SINGLELINE | prefix | align);
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

void PaintGroup(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  char text[128];
  int len = KvWindowText(h, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, Kv.boldFont);
  SIZE ext{0, 0};
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (len) {
    RECT m{0, 0, 0, 0};
    DrawText(dc, text, len, &m, DT_SINGLELINE | DT_CALCRECT); /* the "&" of a mnemonic takes no room */
    ext.cx = m.right - m.left;
  }
  int textH = tm.tmHeight, top = textH / 2;
  if (len) {
    RECT cap{12, 0, 12 + ext.cx, textH};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColour(h));
    DrawText(dc, text, len, &cap, DT_SINGLELINE | DT_CENTER);
  }
  SelectObject(dc, old);

  int right = rc.right - 2, bottom = rc.bottom - 2;
  int gapFrom = 11, gapTo = 12 + ext.cx; /* one pixel either side of the caption */
  const struct {
    int dx;
    COLORREF colour;
  } lines[] = {{0, KV_DKGRAY}, {1, KV_WHITE}};
  for (const auto &l : lines) {
    int x0 = l.dx, y0 = top + l.dx, x1 = right + l.dx, y1 = bottom + l.dx;
    if (len) {
      KvHLine(dc, x0, gapFrom - 1, y0, l.colour);
      KvHLine(dc, gapTo + 1, x1, y0, l.colour);
    } else {
      KvHLine(dc, x0, x1, y0, l.colour);
    }
    KvHLine(dc, x0, x1, y1, l.colour);
    KvVLine(dc, x0, y0, y1, l.colour);
    KvVLine(dc, x1, y0, y1, l.colour);
  }
  EndPaint(h, &ps);
}

/* The two classes answer alike but for their paint. */
LRESULT TextProc(HWND h, UINT m, WPARAM w, LPARAM l, void (*paint)(HWND)) {
  switch (m) {
  case WM_CREATE:
    KvSet(h, kEnabled, IsWindowEnabled(h) ? 1 : 0);
    return 0;
  case WM_ENABLE:
    KvSet(h, kEnabled, w ? 1 : 0);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case WM_NCHITTEST:
    return HTTRANSPARENT;
  case WM_PAINT:
    paint(h);
    return 0;
  case WM_SETTEXT: {
    LRESULT r = DefWindowProc(h, m, w, l);
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  }
  return DefWindowProc(h, m, w, l);
}

} // namespace

extern "C" {

LRESULT CALLBACK STATIC3DWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  return TextProc(h, m, w, l, PaintStatic);
}

LRESULT CALLBACK GROUP3DWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  return TextProc(h, m, w, l, PaintGroup);
}

} // extern "C"
