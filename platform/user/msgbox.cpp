/* MessageBox: a dialog made on the fly from a template in memory, with
 * the text word-wrapped in the system font, an icon, the button set of
 * the type and its default button, owner-, task- or system-modal. The
 * owner chooses the box's colours when it paints (CTLCOLOR_MSGBOX). */
#include "internal/dialog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Button {
  int id;
  const char *text;
};

struct Box {
  std::vector<Button> buttons;
  UINT type = 0;
  bool hasCancel = false;
};

std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
  case MB_ABORTRETRYIGNORE:
    return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
  case MB_YESNOCANCEL:
    return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
  case MB_YESNO:
    return {{IDYES, "&Yes"}, {IDNO, "&No"}};
  case MB_RETRYCANCEL:
    return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
  default:
    return {{IDOK, "OK"}};
  }
}

LPCSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
  case MB_ICONHAND:
    return IDI_HAND;
  case MB_ICONQUESTION:
    return IDI_QUESTION;
  case MB_ICONEXCLAMATION:
    return IDI_EXCLAMATION;
  case MB_ICONASTERISK:
    return IDI_ASTERISK;
  default:
    return nullptr;
  }
}

constexpr int kIconId = 0xFFF0, kTextId = 0xFFFF;

class Writer {
public:
  void Byte(int v) { b.push_back((BYTE)v); }
  void Word(int v) {
    Byte(v & 0xFF);
    Byte((v >> 8) & 0xFF);
  }
  void Dword(DWORD v) {
    Word((int)(v & 0xFFFF));
    Word((int)(v >> 16));
  }
  void Sz(const std::string &s) {
    for (char c : s)
      Byte(c);
    Byte(0);
  }
  void Item(int x, int y, int cx, int cy, int id, DWORD style, int cls, const std::string &text) {
    Word(x), Word(y), Word(cx), Word(cy), Word(id);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Byte(cls);
    Sz(text);
    Byte(0);
  }
  std::vector<BYTE> b;
};

BOOL CALLBACK BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_INITDIALOG: {
    const Box *box = (const Box *)lp;
    if (LPCSTR icon = IconOf(box->type))
      SendDlgItemMessage(h, kIconId, STM_SETICON, (WPARAM)LoadIcon(0, icon), 0);
    UINT def = (box->type & MB_DEFMASK) >> 8;
    if (def >= box->buttons.size())
      def = 0;
    lv::DlgFocusControl(h, GetDlgItem(h, box->buttons[def].id));
    return FALSE;
  }
  case WM_CTLCOLOR:
    /* The owner colours the box and its text as one: CTLCOLOR_MSGBOX. */
    if (HIWORD(lp) == CTLCOLOR_DLG || HIWORD(lp) == CTLCOLOR_STATIC)
      if (HWND owner = GetWindow(h, GW_OWNER))
        return (BOOL)SendMessage(owner, WM_CTLCOLOR, wp, MAKELONG(h, CTLCOLOR_MSGBOX));
    return FALSE;
  case WM_COMMAND: {
    int id = (int)wp;
    HWND c = GetDlgItem(h, id);
    if (id == IDCANCEL && !c) {
      /* Esc without a Cancel button closes only a box of OK alone. */
      if (HWND ok = GetDlgItem(h, IDOK); ok && !GetDlgItem(h, IDNO) && !GetDlgItem(h, IDABORT))
        EndDialog(h, IDOK);
      return TRUE;
    }
    if (c && id >= IDOK && id <= IDNO)
      EndDialog(h, id);
    return TRUE;
  }
  }
  return FALSE;
}

struct Disabled {
  std::vector<HWND> list;
};

BOOL CALLBACK DisableTop(HWND h, LPARAM lp) {
  if (IsWindowEnabled(h) && IsWindowVisible(h)) {
    EnableWindow(h, FALSE);
    ((Disabled *)lp)->list.push_back(h);
  }
  return TRUE;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Box box;
  box.type = type;
  box.buttons = ButtonsOf(type);
  DWORD base = GetDialogBaseUnits();
  int cxChar = LOWORD(base) ? LOWORD(base) : 8, cyChar = HIWORD(base) ? HIWORD(base) : 16;
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);

  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  RECT tr{0, 0, screenW * 5 / 8, 0};
  DrawText(dc, text ? text : "", -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(0, dc);

  /* Sizes in dialog units. */
  bool icon = IconOf(type) != nullptr;
  int iconW = icon ? MulDiv(GetSystemMetrics(SM_CXICON), 4, cxChar) : 0;
  int iconH = icon ? MulDiv(GetSystemMetrics(SM_CYICON), 8, cyChar) : 0;
  int textW = MulDiv(tr.right, 4, cxChar) + 2, textH = MulDiv(tr.bottom, 8, cyChar) + 1;
  const int margin = 8, btnW = 40, btnH = 14, gap = 6;
  int n = (int)box.buttons.size();
  int buttonsW = n * btnW + (n - 1) * gap;
  int bodyW = (icon ? iconW + margin : 0) + textW;
  int w = std::max(bodyW, buttonsW) + 2 * margin;
  int bodyH = std::max(textH, iconH);
  int h = margin + bodyH + margin + btnH + margin;

  RECT frame{0, 0, MulDiv(w, cxChar, 4), MulDiv(h, cyChar, 8)};
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_ABSALIGN;
  if ((type & MB_MODEMASK) == MB_SYSTEMMODAL)
    style |= DS_SYSMODAL;
  AdjustWindowRect(&frame, (LONG)style, FALSE);
  int x = MulDiv((screenW - (frame.right - frame.left)) / 2, 4, cxChar);
  int y = MulDiv((screenH - (frame.bottom - frame.top)) / 2, 8, cyChar);

  Writer t;
  t.Dword(style);
  t.Byte(n + 1 + (icon ? 1 : 0));
  t.Word(x), t.Word(y), t.Word(w), t.Word(h);
  t.Byte(0);
  t.Byte(0);
  t.Sz(caption ? caption : "Error");
  int textX = margin + (icon ? iconW + margin : 0);
  if (icon)
    t.Item(margin, margin, iconW, iconH, kIconId, SS_ICON, 0x82, "");
  t.Item(textX, margin + (bodyH - textH) / 2, textW, textH, kTextId, SS_LEFT | SS_NOPREFIX, 0x82,
         text ? text : "");
  int bx = (w - buttonsW) / 2, by = margin + bodyH + margin;
  UINT def = (type & MB_DEFMASK) >> 8;
  for (int i = 0; i < n; ++i) {
    DWORD bs = WS_TABSTOP | ((int)def == i || (def >= (UINT)n && i == 0) ? BS_DEFPUSHBUTTON
                                                                          : BS_PUSHBUTTON);
    if (i == 0)
      bs |= WS_GROUP;
    t.Item(bx + i * (btnW + gap), by, btnW, btnH, box.buttons[(size_t)i].id, bs, 0x80,
           box.buttons[(size_t)i].text);
  }

  Disabled disabled;
  if ((type & MB_MODEMASK) == MB_TASKMODAL && !owner)
    EnumTaskWindows(GetCurrentTask(), DisableTop, (LPARAM)&disabled);
  MessageBeep(type & MB_ICONMASK);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, t.b.size());
  int result = 0;
  if (BYTE *p = g ? (BYTE *)GlobalLock(g) : nullptr) {
    std::copy(t.b.begin(), t.b.end(), p);
    GlobalUnlock(g);
    result = DialogBoxIndirectParam(0, g, owner, BoxProc, (LPARAM)&box);
  }
  if (g)
    GlobalFree(g);
  for (HWND d : disabled.list)
    if (IsWindow(d))
      EnableWindow(d, TRUE);
  return result < 0 ? 0 : result;
}
