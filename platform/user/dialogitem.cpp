/* The controls of a dialog by id: texts, numbers, checks, messages, and
 * dialog units in pixels. */
#include "internal/dialog.h"

#include <cctype>
#include <string>

HWND GetDlgItem(HWND hDlg, int id) {
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == (WORD)id)
      return c;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  if (!IsWindow(hwnd) || !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
    return 0;
  return GetWindowWord(hwnd, GWW_ID);
}

int GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int max) {
  if (buffer && max > 0)
    buffer[0] = 0;
  return (int)SendDlgItemMessage(hDlg, id, WM_GETTEXT, (WPARAM)max, (LPARAM)buffer);
}

void SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
  SendDlgItemMessage(hDlg, id, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}

/* Leading spaces, a sign when signed, decimal digits and trailing spaces;
 * anything else, or a value out of the 16-bit range, fails. */
UINT GetDlgItemInt(HWND hDlg, int id, BOOL *translated, BOOL isSigned) {
  if (translated)
    *translated = FALSE;
  HWND c = GetDlgItem(hDlg, id);
  if (!c)
    return 0;
  char buf[64];
  GetWindowText(c, buf, sizeof buf);
  const char *p = buf;
  while (*p == ' ')
    ++p;
  bool neg = false;
  if (isSigned && *p == '-') {
    neg = true;
    ++p;
  }
  if (!std::isdigit((unsigned char)*p))
    return 0;
  long long v = 0;
  while (std::isdigit((unsigned char)*p)) {
    v = v * 10 + (*p++ - '0');
    if (v > 65535)
      return 0;
  }
  while (*p == ' ')
    ++p;
  if (*p)
    return 0;
  if (neg)
    v = -v;
  if (isSigned ? (v < -32768 || v > 32767) : v > 65535)
    return 0;
  if (translated)
    *translated = TRUE;
  return (UINT)v;
}

void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string((short)value) : std::to_string(value);
  SetDlgItemText(hDlg, id, s.c_str());
}

void CheckDlgButton(HWND hDlg, int id, UINT check) {
  SendDlgItemMessage(hDlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
  return (UINT)SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0);
}

void CheckRadioButton(HWND hDlg, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    SendDlgItemMessage(hDlg, id, BM_SETCHECK, id == check, 0);
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hDlg, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

DWORD GetDialogBaseUnits(void) {
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  return MAKELONG(tm.tmAveCharWidth, tm.tmHeight);
}

void MapDialogRect(HWND hDlg, RECT *rc) {
  if (!rc)
    return;
  HFONT font = (HFONT)SendMessage(hDlg, WM_GETFONT, 0, 0);
  int cx, cy;
  if (font) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    cx = tm.tmAveCharWidth, cy = tm.tmHeight;
  } else {
    DWORD base = GetDialogBaseUnits();
    cx = LOWORD(base), cy = HIWORD(base);
  }
  rc->left = MulDiv(rc->left, cx, 4);
  rc->right = MulDiv(rc->right, cx, 4);
  rc->top = MulDiv(rc->top, cy, 8);
  rc->bottom = MulDiv(rc->bottom, cy, 8);
}
