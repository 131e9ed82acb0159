/* The BUTTON class: push and default push buttons, check boxes (plain,
 * automatic, three-state), radio buttons, group boxes, user and
 * owner-drawn buttons.
 *
 * The window words hold the state (check, pushed, focus as the BST_ bits
 * of BM_GETSTATE) and the font, so that a subclass sees what the old
 * class kept there. */
#include "internal/dialog.h"

namespace lv {

namespace {

constexpr int kState = 0, kFont = 2;
constexpr int kBox = 12; /* check box and radio circle size */

UINT Kind(HWND h) { return (UINT)(GetWindowLong(h, GWL_STYLE) & 0x0F); }
WORD State(HWND h) { return GetWindowWord(h, kState); }

/* Asks the parent of an owner-drawn button to draw it. */
void DrawItem(HWND h, HDC dc, UINT action) {
  HWND parent = GetParent(h);
  if (!parent)
    return;
  WORD s = State(h);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = (UINT)GetDlgCtrlID(h);
  dis.itemAction = action;
  dis.itemState = ((s & BST_PUSHED) ? ODS_SELECTED : 0) | ((s & BST_FOCUS) ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  SendMessage(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
}

void SetState(HWND h, WORD s) {
  WORD old = State(h);
  if (s == old)
    return;
  SetWindowWord(h, kState, s);
  if (Kind(h) != BS_OWNERDRAW) {
    InvalidateRect(h, nullptr, FALSE);
    return;
  }
  /* An owner-drawn button is told at once what changed. */
  if (!IsWindowVisible(h))
    return;
  HDC dc = GetDC(h);
  if ((s ^ old) & BST_PUSHED)
    DrawItem(h, dc, ODA_SELECT);
  if (((s ^ old) & BST_FOCUS) && IsWindow(h))
    DrawItem(h, dc, ODA_FOCUS);
  ReleaseDC(h, dc);
}

bool Checkable(UINT k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_RADIOBUTTON || k == BS_3STATE ||
         k == BS_AUTO3STATE || k == BS_AUTORADIOBUTTON;
}

bool Pushable(UINT k) { return k != BS_GROUPBOX; }

void Notify(HWND h, WORD code) {
  HWND parent = GetParent(h);
  if (parent)
    SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELONG(h, code));
}

void Pushed(HWND h, bool on) {
  WORD s = State(h);
  SetState(h, on ? (WORD)(s | BST_PUSHED) : (WORD)(s & ~BST_PUSHED));
}

void DrawPush(HWND h, HDC dc, RECT rc, WORD state, UINT kind) {
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HBRUSH frame = (HBRUSH)GetStockObject(BLACK_BRUSH);
  FillRect(dc, &rc, face);
  DeleteObject(face);
  FrameRect(dc, &rc, frame);
  if (kind == BS_DEFPUSHBUTTON) {
    InflateRect(&rc, -1, -1);
    FrameRect(dc, &rc, frame);
  }
  RECT in = rc;
  InflateRect(&in, -1, -1);
  bool down = state & BST_PUSHED;
  ButtonBevel(dc, in, down);
  char text[256];
  GetWindowText(h, text, sizeof text);
  RECT tr = in;
  if (down)
    OffsetRect(&tr, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, IsWindowEnabled(h) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (state & BST_FOCUS) {
    RECT fr{0, 0, 0, 0};
    DrawText(dc, text, -1, &fr, DT_CALCRECT | DT_SINGLELINE);
    int w = fr.right, hgt = fr.bottom;
    fr.left = tr.left + (tr.right - tr.left - w) / 2 - 1;
    fr.top = tr.top + (tr.bottom - tr.top - hgt) / 2;
    fr.right = fr.left + w + 2;
    fr.bottom = fr.top + hgt;
    DrawFocusRect(dc, &fr);
  }
}

void DrawCheck(HWND h, HDC dc, RECT rc, WORD state, UINT kind, HBRUSH ground) {
  FillRect(dc, &rc, ground);
  bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  bool leftText = GetWindowLong(h, GWL_STYLE) & BS_LEFTTEXT;
  int top = rc.top + (rc.bottom - rc.top - kBox) / 2;
  int left = leftText ? rc.right - kBox : rc.left;
  RECT box{left, top, left + kBox, top + kBox};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject((state & BST_PUSHED) ? GRAY_BRUSH : WHITE_BRUSH));
  int check = state & 3;
  if (radio) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (check) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
    }
  } else {
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    if (check == BST_INDETERMINATE) {
      RECT in = box;
      InflateRect(&in, -2, -2);
      FillRect(dc, &in, (HBRUSH)GetStockObject(GRAY_BRUSH));
    } else if (check) {
      MoveTo(dc, box.left, box.top);
      LineTo(dc, box.right, box.bottom);
      MoveTo(dc, box.right - 1, box.top);
      LineTo(dc, box.left - 1, box.bottom);
    }
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  char text[256];
  GetWindowText(h, text, sizeof text);
  RECT tr = rc;
  if (leftText)
    tr.right = box.left - 4;
  else
    tr.left = box.right + 4;
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(h))
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (state & BST_FOCUS) {
    RECT fr{0, 0, 0, 0};
    DrawText(dc, text, -1, &fr, DT_CALCRECT | DT_SINGLELINE);
    int hgt = fr.bottom;
    RECT f{tr.left - 1, tr.top + (tr.bottom - tr.top - hgt) / 2, tr.left + fr.right + 1, 0};
    f.bottom = f.top + hgt;
    DrawFocusRect(dc, &f);
  }
}

void DrawGroup(HWND h, HDC dc, RECT rc, HBRUSH ground) {
  char text[256];
  GetWindowText(h, text, sizeof text);
  RECT tr{0, 0, 0, 0};
  DrawText(dc, text, -1, &tr, DT_CALCRECT | DT_SINGLELINE);
  RECT frame = rc;
  frame.top += tr.bottom / 2;
  FrameRect(dc, &frame, (HBRUSH)GetStockObject(BLACK_BRUSH));
  if (text[0]) {
    RECT label{rc.left + 8, rc.top, rc.left + 8 + tr.right + 4, rc.top + tr.bottom};
    FillRect(dc, &label, ground);
    label.left += 2;
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &label, DT_LEFT | DT_SINGLELINE);
  }
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  HFONT font = (HFONT)GetWindowWord(h, kFont);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
  HWND parent = GetParent(h);
  HBRUSH ground = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)dc,
                                               MAKELONG(h, CTLCOLOR_BTN))
                         : 0;
  if (!ground)
    ground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  UINT kind = Kind(h);
  WORD state = State(h);
  switch (kind) {
  case BS_PUSHBUTTON:
  case BS_DEFPUSHBUTTON:
    DrawPush(h, dc, rc, state, kind);
    break;
  case BS_GROUPBOX:
    DrawGroup(h, dc, rc, ground);
    break;
  case BS_USERBUTTON:
    Notify(h, BN_PAINT);
    break;
  case BS_OWNERDRAW:
    DrawItem(h, dc, ODA_DRAWENTIRE);
    break;
  default:
    DrawCheck(h, dc, rc, state, kind, ground);
  }
  if (oldFont)
    SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

LRESULT DlgCode(UINT kind) {
  switch (kind) {
  case BS_PUSHBUTTON:
    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  case BS_DEFPUSHBUTTON:
    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  case BS_RADIOBUTTON:
  case BS_AUTORADIOBUTTON:
    return DLGC_BUTTON | DLGC_RADIOBUTTON;
  case BS_GROUPBOX:
    return DLGC_STATIC;
  default:
    return DLGC_BUTTON;
  }
}

} // namespace

void ButtonBevel(HDC dc, RECT in, bool down) {
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, down ? dark : light);
  MoveTo(dc, in.left, in.bottom - 1);
  LineTo(dc, in.left, in.top);
  LineTo(dc, in.right, in.top);
  if (!down) {
    SelectObject(dc, dark);
    for (int i = 0; i < 2; ++i) {
      MoveTo(dc, in.left + i, in.bottom - 1 - i);
      LineTo(dc, in.right - 1 - i, in.bottom - 1 - i);
      LineTo(dc, in.right - 1 - i, in.top + i - 1);
    }
  }
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void ButtonClick(HWND h) {
  UINT kind = Kind(h);
  WORD s = State(h);
  WORD check = s & 3;
  switch (kind) {
  case BS_AUTOCHECKBOX:
    SendMessage(h, BM_SETCHECK, !check, 0);
    break;
  case BS_AUTO3STATE:
    SendMessage(h, BM_SETCHECK, (WORD)((check + 1) % 3), 0);
    break;
  case BS_AUTORADIOBUTTON: {
    HWND parent = GetParent(h);
    if (parent && DlgIsDialog(parent)) {
      for (HWND c = GetNextDlgGroupItem(parent, h, FALSE); c && c != h;
           c = GetNextDlgGroupItem(parent, c, FALSE)) {
        if (Kind(c) == BS_AUTORADIOBUTTON)
          SendMessage(c, BM_SETCHECK, 0, 0);
      }
    }
    SendMessage(h, BM_SETCHECK, 1, 0);
    break;
  }
  default:
    break;
  }
  Notify(h, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  UINT kind = Kind(h);
  switch (msg) {
  case WM_GETDLGCODE:
    return DlgCode(kind);
  case WM_NCHITTEST:
    if (kind == BS_GROUPBOX)
      return HTTRANSPARENT;
    break;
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
  case WM_SETFOCUS:
    SetState(h, State(h) | BST_FOCUS);
    if (HWND parent = GetParent(h); parent && DlgIsDialog(parent))
      DlgFocusChanged(parent, h);
    return 0;
  case WM_KILLFOCUS:
    SetState(h, State(h) & ~(BST_FOCUS | BST_PUSHED));
    if (GetCapture() == h)
      ReleaseCapture();
    return 0;
  case WM_LBUTTONDBLCLK:
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == BS_USERBUTTON ||
        kind == BS_OWNERDRAW) {
      Notify(h, BN_DOUBLECLICKED);
      return 0;
    }
    [[fallthrough]];
  case WM_LBUTTONDOWN:
    if (!Pushable(kind))
      return 0;
    SetCapture(h);
    if (GetFocus() != h)
      SetFocus(h);
    Pushed(h, true);
    return 0;
  case WM_MOUSEMOVE:
    if (GetCapture() == h) {
      RECT rc;
      GetClientRect(h, &rc);
      Pushed(h, PtInRect(&rc, MAKEPOINT(lp)));
    }
    return 0;
  case WM_LBUTTONUP:
    if (GetCapture() == h) {
      ReleaseCapture();
      RECT rc;
      GetClientRect(h, &rc);
      bool inside = PtInRect(&rc, MAKEPOINT(lp));
      Pushed(h, false);
      if (inside)
        ButtonClick(h);
    }
    return 0;
  case WM_KEYDOWN:
    if (wp == VK_SPACE && Pushable(kind))
      Pushed(h, true);
    return 0;
  case WM_KEYUP:
    if (wp == VK_SPACE && (State(h) & BST_PUSHED)) {
      Pushed(h, false);
      ButtonClick(h);
    }
    return 0;
  case BM_GETCHECK:
    return Checkable(kind) ? (State(h) & 3) : 0;
  case BM_SETCHECK:
    if (Checkable(kind)) {
      WORD v = (WORD)wp;
      if (kind != BS_3STATE && kind != BS_AUTO3STATE)
        v = v ? 1 : 0;
      else if (v > 2)
        v = 2;
      SetState(h, (WORD)((State(h) & ~3) | v));
    }
    return 0;
  case BM_GETSTATE:
    return State(h);
  case BM_SETSTATE:
    Pushed(h, wp != 0);
    if (kind == BS_USERBUTTON)
      Notify(h, wp ? BN_HILITE : BN_UNHILITE);
    return 0;
  case BM_SETSTYLE: {
    DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
    SetWindowLong(h, GWL_STYLE, (LONG)((style & ~0x0FUL) | (wp & 0x0F)));
    if (LOWORD(lp))
      InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace lv
