/* Keyboard navigation in dialogs: IsDialogMessage with Tab, the arrows
 * inside groups, mnemonics, Enter and Esc, each asked of the control
 * first through WM_GETDLGCODE; and the tab and group orders. */
#include "internal/dialog.h"

#include <cctype>
#include <vector>

using namespace lv;

namespace {

std::vector<HWND> Children(HWND hDlg) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    v.push_back(c);
  return v;
}

DWORD Style(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

/* The direct child of hDlg that holds h. */
HWND ChildOf(HWND hDlg, HWND h) {
  while (h && GetParent(h) != hDlg)
    h = GetParent(h);
  return h;
}

/* The mnemonic of a control's text: the letter after a single '&'. */
int Mnemonic(HWND h) {
  char buf[256];
  GetWindowText(h, buf, sizeof buf);
  for (const char *p = buf; *p; ++p)
    if (*p == '&') {
      if (p[1] == '&') {
        ++p;
        continue;
      }
      return p[1] ? std::toupper((unsigned char)p[1]) : 0;
    }
  return 0;
}

void Command(HWND hDlg, int id) {
  HWND c = GetDlgItem(hDlg, id);
  if (c && !IsWindowEnabled(c)) {
    MessageBeep(0);
    return;
  }
  SendMessage(hDlg, WM_COMMAND, (WPARAM)id, MAKELONG(c, BN_CLICKED));
}

/* Alt+letter, or a letter a control does not take: the control whose
 * text names it acts, a static's next tab stop takes the focus. */
bool DoMnemonic(HWND hDlg, int ch) {
  int want = std::toupper(ch);
  std::vector<HWND> kids = Children(hDlg);
  size_t n = kids.size();
  for (size_t i = 0; i < n; ++i) {
    HWND c = kids[i];
    if (!Usable(c) || Mnemonic(c) != want)
      continue;
    LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      if (Style(c) & SS_NOPREFIX)
        continue;
      for (size_t k = i + 1; k < n; ++k)
        if (Usable(kids[k]) && !(SendMessage(kids[k], WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
          DlgFocusControl(hDlg, kids[k]);
          return true;
        }
      continue;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      Command(hDlg, GetDlgCtrlID(c));
      return true;
    }
    DlgFocusControl(hDlg, c);
    if (code & DLGC_BUTTON)
      ButtonClick(c);
    return true;
  }
  return false;
}

} // namespace

HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(hDlg);
  int n = (int)kids.size();
  if (!n)
    return 0;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[i] == ctl)
      at = i;
  if (at < 0)
    at = previous ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    HWND c = kids[(size_t)((at + (previous ? -step : step)) % n + n) % n];
    if ((Style(c) & WS_TABSTOP) && Usable(c))
      return c;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(hDlg);
  int n = (int)kids.size(), at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[i] == ctl)
      at = i;
  if (at < 0)
    return n ? kids[0] : 0;
  int first = at;
  while (first > 0 && !(Style(kids[(size_t)first]) & WS_GROUP))
    --first;
  int last = at + 1;
  while (last < n && !(Style(kids[(size_t)last]) & WS_GROUP))
    ++last;
  int size = last - first;
  for (int step = 1; step < size; ++step) {
    int off = ((at - first + (previous ? -step : step)) % size + size) % size;
    HWND c = kids[(size_t)(first + off)];
    if (Usable(c))
      return c;
  }
  return ctl;
}

BOOL IsDialogMessage(HWND hDlg, MSG *msg) {
  if (!msg || !IsWindow(hDlg) || (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd)))
    return FALSE;
  UINT m = msg->message;
  if (m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR) {
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
    if (!(code & DLGC_WANTMESSAGE)) {
      HWND focus = ChildOf(hDlg, GetFocus());
      if (m == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB)
            break;
          DlgFocusControl(hDlg, GetNextDlgTabItem(hDlg, focus, GetKeyState(VK_SHIFT) < 0));
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS)
            break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND to = GetNextDlgGroupItem(hDlg, focus, back);
          if (to && to != focus) {
            DlgFocusControl(hDlg, to);
            if ((SendMessage(to, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                (Style(to) & 0x0F) == BS_AUTORADIOBUTTON)
              ButtonClick(to);
          }
          return TRUE;
        }
        case VK_RETURN: {
          LRESULT f = focus ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
          if (f & DLGC_DEFPUSHBUTTON) {
            Command(hDlg, GetDlgCtrlID(focus));
          } else {
            LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
            Command(hDlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          }
          return TRUE;
        }
        case VK_ESCAPE:
          Command(hDlg, IDCANCEL);
          return TRUE;
        }
      } else if (m == WM_SYSCHAR || !(code & DLGC_WANTCHARS)) {
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B)
          return TRUE;
        if (DoMnemonic(hDlg, (int)msg->wParam))
          return TRUE;
        if (m == WM_SYSCHAR) {
          MessageBeep(0);
          return TRUE;
        }
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}
