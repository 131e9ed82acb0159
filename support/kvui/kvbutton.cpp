/* KV_Radio and KV_Check: radio buttons and check boxes drawn with the
 * library's bitmaps and the bold font. They answer the button messages by
 * their old numbers, track the mouse themselves, keep a radio group to one
 * checked member, and post BN_CLICKED to the parent on a click. */
#include "kvint.h"

namespace {

/* Window words. */
enum { kEnabled, kChecked, kPushed, kFocusMark, kStyle, kTracking };

bool IsRadioStyle(WORD style) { return style == BS_RADIOBUTTON || style == BS_AUTORADIOBUTTON; }

/* A KV_Radio or KV_Check of radio style. */
bool IsOurRadio(HWND h) {
  return h && GetWindowProc(h) == BUTTON3DWNDPROC &&
         IsRadioStyle(KvGet(h, kStyle));
}

HBITMAP BoxBitmap(HWND h) {
  WORD style = KvGet(h, kStyle);
  if (IsRadioStyle(style)) {
    if (KvGet(h, kPushed))
      return Kv.bitmaps[KVBM_RADIOUS];
    return Kv.bitmaps[KvGet(h, kChecked) ? KVBM_RADIOU : KVBM_RADIOD];
  }
  if (!KvGet(h, kChecked))
    return Kv.bitmaps[KVBM_CHECKD];
  return Kv.bitmaps[KvGet(h, kEnabled) ? KVBM_CHECKU : KVBM_CHECKU_G];
}

void DrawBox(HWND h, HDC dc) {
  HBITMAP bm = BoxBitmap(h);
  int w, hh;
  KvBitmapSize(bm, &w, &hh);
  KvBlit(dc, 0, 0, w, hh, bm, 0, 0);
}

void RedrawBox(HWND h) {
  HDC dc = GetDC(h);
  DrawBox(h, dc);
  ReleaseDC(h, dc);
}

/* The text's rectangle beside the box. */
RECT TextRect(HWND h, HDC dc, const char *text, int len) {
  RECT c;
  GetClientRect(h, &c);
  int boxW, boxH;
  KvBitmapSize(Kv.bitmaps[KVBM_RADIOD], &boxW, &boxH);
  SIZE ext{0, 0};
  GetTextExtentPoint(dc, text, len, &ext);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT r;
  r.left = boxW + 2;
  r.right = c.right < boxW + ext.cx + 4 ? c.right : boxW + ext.cx + 4;
  r.top = 0;
  r.bottom = c.bottom < tm.tmHeight + 2 ? c.bottom : tm.tmHeight + 2;
  return r;
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  DrawBox(h, dc);
  char text[128];
  int len = KvWindowText(h, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, Kv.boldFont);
  if (len) {
    RECT r = TextRect(h, dc, text, len);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, KvGet(h, kEnabled) ? KV_BLACK : KV_DKGRAY);
    DrawText(dc, text, len, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (KvGet(h, kFocusMark)) {
      r.left -= 2;
      DrawFocusRect(dc, &r);
    }
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

void SetMark(HWND h, WORD on) {
  if (KvGet(h, kFocusMark) != on) {
    KvSet(h, kFocusMark, on);
    InvalidateRect(h, nullptr, FALSE);
  }
}

void SetPushed(HWND h, WORD on) {
  if (KvGet(h, kPushed) != on) {
    KvSet(h, kPushed, on);
    RedrawBox(h);
  }
}

/* Visits the other members of h's dialog group, in previous-item order,
 * until the walk comes back (or goes round without meeting h). */
template <class Visit> void ForGroup(HWND h, bool previous, Visit visit) {
  HWND dlg = GetParent(h);
  if (!dlg)
    return;
  HWND first = 0;
  for (HWND c = GetNextDlgGroupItem(dlg, h, previous); c && c != h && c != first;
       c = GetNextDlgGroupItem(dlg, c, previous)) {
    if (!first)
      first = c;
    if (!visit(c))
      return;
  }
}

/* The checked radio button of h's group, walking forward; h when none. */
HWND CheckedMember(HWND h) {
  if (IsRadioStyle(KvGet(h, kStyle)) && KvGet(h, kChecked))
    return h;
  HWND found = h;
  ForGroup(h, false, [&](HWND c) {
    if (IsOurRadio(c) && KvGet(c, kChecked)) {
      found = c;
      return false;
    }
    return true;
  });
  return found;
}

void SetCheck(HWND h, WORD check) {
  if (KvGet(h, kChecked) == check)
    return;
  KvSet(h, kChecked, check);
  RedrawBox(h);
  if (check && IsRadioStyle(KvGet(h, kStyle)))
    ForGroup(h, true, [](HWND c) {
      if (IsOurRadio(c))
        SendMessage(c, KVBM_SETCHECK, 0, 0);
      return true;
    });
}

void Notify(HWND h) {
  if (HWND parent = GetParent(h))
    PostMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELONG(h, BN_CLICKED));
}

void Click(HWND h) {
  WORD style = KvGet(h, kStyle);
  if (style == BS_AUTOCHECKBOX)
    SetCheck(h, !KvGet(h, kChecked));
  else if (IsRadioStyle(style))
    SetCheck(h, 1);
  Notify(h);
}

void EndTracking(HWND h) {
  if (KvGet(h, kTracking)) {
    KvSet(h, kTracking, 0);
    if (GetCapture() == h)
      ReleaseCapture();
  }
  SetPushed(h, 0);
}

bool Inside(HWND h, LPARAM l) {
  RECT c;
  GetClientRect(h, &c);
  POINT p = MAKEPOINT(l);
  return PtInRect(&c, p);
}

LRESULT DialogCode(HWND h) {
  char name[16];
  GetClassName(h, name, sizeof name);
  LRESULT code = DLGC_BUTTON;
  if (!lstrcmpi(name, KV_RADIO_CLASS))
    code |= DLGC_RADIOBUTTON;
  WORD style = KvGet(h, kStyle);
  if (style == BS_DEFPUSHBUTTON)
    code |= DLGC_DEFPUSHBUTTON;
  else if (style == BS_PUSHBUTTON)
    code |= DLGC_UNDEFPUSHBUTTON;
  return code;
}

/* Arrow key up on a radio button: the focus goes from the checked member
 * to its neighbour in the arrow's direction, which is checked. */
void ArrowUp(HWND h, WPARAM vk) {
  HWND checked = CheckedMember(h);
  if (checked == h || !IsOurRadio(h))
    return;
  SetMark(checked, 0);
  bool previous = vk == VK_LEFT || vk == VK_UP;
  HWND to = GetNextDlgGroupItem(GetParent(h), checked, previous);
  if (to)
    SetFocus(to);
  HWND focus = GetFocus();
  if (focus && GetWindowProc(focus) == BUTTON3DWNDPROC) {
    SendMessage(focus, KVBM_SETCHECK, 1, 0);
    Notify(focus);
  }
}

} // namespace

extern "C" {

LRESULT CALLBACK BUTTON3DWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_CREATE:
    KvSet(h, kStyle, (WORD)(GetWindowLong(h, GWL_STYLE) & 0x0F));
    KvSet(h, kEnabled, IsWindowEnabled(h) ? 1 : 0);
    SetClassWord(h, 0, (WORD)DialogCode(h));
    return 0;
  case WM_PAINT:
    Paint(h);
    return 0;
  case WM_ENABLE:
    KvSet(h, kEnabled, w ? 1 : 0);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_SETTEXT: {
    LRESULT r = DefWindowProc(h, m, w, l);
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  case WM_GETDLGCODE:
    return DialogCode(h);
  case KVBM_GETCHECK:
    return KvGet(h, kChecked);
  case KVBM_SETCHECK:
    SetCheck(h, w ? 1 : 0);
    return 0;
  case KVBM_GETSTATE:
    return KvGet(h, kPushed);
  case KVBM_SETSTATE:
    SetPushed(h, w ? 1 : 0);
    return 0;
  case KVBM_SETSTYLE:
    KvSet(h, kStyle, (WORD)(w & 0x0F));
    if (l)
      InvalidateRect(h, nullptr, TRUE);
    return 0;
  case KVBM_CLICK:
    SendMessage(h, WM_LBUTTONDOWN, 0, 0);
    SendMessage(h, WM_LBUTTONUP, 0, 0);
    return 0;
  case WM_LBUTTONDOWN:
    SetFocus(h);
    KvSet(h, kTracking, 1);
    SetCapture(h);
    SetPushed(h, 1);
    return 0;
  case WM_MOUSEMOVE:
    if (KvGet(h, kTracking))
      SetPushed(h, Inside(h, l) ? 1 : 0);
    return 0;
  case WM_LBUTTONUP: {
    bool click = KvGet(h, kTracking) && Inside(h, l);
    EndTracking(h);
    if (click)
      Click(h);
    return 0;
  }
  case WM_KEYDOWN:
    if (w == VK_SPACE)
      SetPushed(h, 1);
    return 0;
  case WM_KEYUP:
    if (w == VK_SPACE) {
      SetPushed(h, 0);
      Click(h);
    } else if (w == VK_TAB && GetKeyState(VK_SHIFT) >= 0) {
      HWND checked = CheckedMember(h);
      if (checked != h)
        SetFocus(checked);
    } else if (w == VK_LEFT || w == VK_UP || w == VK_RIGHT || w == VK_DOWN) {
      ArrowUp(h, w);
    }
    return 0;
  case WM_SETFOCUS:
    SetMark(GetKeyState(VK_TAB) < 0 ? CheckedMember(h) : h, 1);
    return 0;
  case WM_KILLFOCUS: {
    EndTracking(h);
    SetMark(h, 0);
    HWND checked = CheckedMember(h);
    if (checked != h && checked != (HWND)w)
      SetMark(checked, 0);
    return 0;
  }
  }
  return DefWindowProc(h, m, w, l);
}

} // extern "C"
