/* The popup menu window: items in columns (MF_MENUBREAK and
 * MF_MENUBARBREAK start a new one), a check-mark margin, texts with their
 * mnemonics underlined and the part after a tab aligned in its own
 * column, separators as a line, grayed items in gray text and the
 * highlighted item in the selection colours. */
#include "internal/menu.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>

namespace lv {
namespace {

constexpr int kMargin = kCheckMark + 4; /* left of an item's text */
constexpr int kTabGap = 16;             /* between the text and its accelerator */
constexpr int kSepHeight = 8;

std::string Before(const std::string &s) { return s.substr(0, s.find('\t')); }
std::string After(const std::string &s) {
  size_t t = s.find('\t');
  return t == std::string::npos ? std::string() : s.substr(t + 1);
}

int TextWidth(HDC hdc, const std::string &s) {
  if (s.empty())
    return 0;
  RECT r{0, 0, 0, 0};
  DrawText(hdc, s.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
  return r.right;
}

SIZE BitmapSize(HBITMAP b) {
  BITMAP bm{};
  if (!b || !GetObject(b, sizeof bm, &bm))
    return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void Fill(HDC hdc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

/* A check mark in the margin, drawn as a thick tick. */
void Check(HDC hdc, const RECT &r, COLORREF c) {
  int x = r.left + 3, y = (r.top + r.bottom) / 2;
  for (int i = 0; i < 3; ++i)
    Fill(hdc, RECT{x + i, y + i - 1, x + i + 1, y + i + 2}, c);
  for (int i = 0; i < 6; ++i)
    Fill(hdc, RECT{x + 3 + i, y + 1 - i, x + 4 + i, y + 4 - i}, c);
}

/* The arrow of an item that opens a popup, in the right margin. */
void SubmenuArrow(HDC hdc, const RECT &r, COLORREF c) {
  int x = r.right - kMargin + 4, y = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i)
    Fill(hdc, RECT{x + i, y - 3 + i, x + i + 1, y + 4 - i}, c);
}

/* The tab column of each column of items, by where the column starts. */
struct Column {
  size_t first, end;
  int textW, accelW;
};

std::vector<Column> Columns(Menu *m, HDC hdc) {
  std::vector<Column> cols;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &it = m->items[i];
    if (cols.empty() || (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))
      cols.push_back(Column{i, i, 0, 0});
    Column &c = cols.back();
    c.end = i + 1;
    if (it.flags & MF_OWNERDRAW)
      c.textW = std::max(c.textW, (int)MenuMeasureOwnerItem(m->owner, it).cx);
    else if (it.flags & MF_BITMAP)
      c.textW = std::max(c.textW, (int)BitmapSize(it.bitmap).cx);
    else if (!(it.flags & MF_SEPARATOR)) {
      c.textW = std::max(c.textW, TextWidth(hdc, Before(it.text)));
      c.accelW = std::max(c.accelW, TextWidth(hdc, After(it.text)));
    }
  }
  return cols;
}

int ItemHeight(const Menu *m, const MenuItem &it) {
  if (it.flags & MF_SEPARATOR)
    return kSepHeight;
  if (it.flags & MF_OWNERDRAW)
    return (int)MenuMeasureOwnerItem(m->owner, it).cy;
  if (it.flags & MF_BITMAP)
    return std::max((int)BitmapSize(it.bitmap).cy, GetSystemMetrics(SM_CYMENU));
  return GetSystemMetrics(SM_CYMENU);
}

void DrawItem(HDC hdc, const MenuItem &it, int tabX) {
  RECT r = it.rc;
  if (it.flags & MF_SEPARATOR) {
    int y = (r.top + r.bottom) / 2;
    Fill(hdc, r, GetSysColor(COLOR_MENU));
    Fill(hdc, RECT{r.left, y, r.right, y + 1}, GetSysColor(COLOR_MENUTEXT));
    return;
  }
  bool hilite = it.flags & MF_HILITE;
  Fill(hdc, r, GetSysColor(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF text = GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (it.flags & MF_GRAYED)
    text = GetSysColor(COLOR_GRAYTEXT);
  HBITMAP mark = (it.flags & MF_CHECKED) ? it.checked : it.unchecked;
  if (mark) {
    SIZE s = BitmapSize(mark);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, mark);
    BitBlt(hdc, r.left + 2, (r.top + r.bottom - s.cy) / 2, s.cx, s.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (it.flags & MF_CHECKED) {
    Check(hdc, RECT{r.left, r.top, r.left + kMargin, r.bottom}, text);
  }
  if (it.flags & MF_BITMAP) {
    SIZE s = BitmapSize(it.bitmap);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, it.bitmap);
    BitBlt(hdc, r.left + kMargin, (r.top + r.bottom - s.cy) / 2, s.cx, s.cy, mem, 0, 0,
           hilite ? NOTSRCCOPY : SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  SetTextColor(hdc, text);
  RECT tr{r.left + kMargin, r.top, r.right, r.bottom};
  DrawText(hdc, Before(it.text).c_str(), -1, &tr, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
  std::string accel = After(it.text);
  if (!accel.empty()) {
    RECT ar{tabX, r.top, r.right, r.bottom};
    DrawText(hdc, accel.c_str(), -1, &ar, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
  }
  if (it.flags & MF_POPUP)
    SubmenuArrow(hdc, r, text);
}

LRESULT CALLBACK PopupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    if (Menu *m = MenuGet((HMENU)GetWindowWord(h, 0))) {
      HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
      SetBkMode(hdc, TRANSPARENT);
      RECT all;
      GetClientRect(h, &all);
      Fill(hdc, all, GetSysColor(COLOR_MENU));
      for (const Column &c : Columns(m, hdc)) {
        int tab = m->items[c.first].rc.left + kMargin + c.textW + kTabGap;
        for (size_t i = c.first; i < c.end; ++i) {
          if (m->items[i].flags & MF_OWNERDRAW)
            MenuDrawOwnerItem(m->owner, (HMENU)GetWindowWord(h, 0), hdc, m->items[i]);
          else
            DrawItem(hdc, m->items[i], tab);
        }
        if (c.first > 0 && (m->items[c.first].flags & MF_MENUBARBREAK)) {
          int x = m->items[c.first].rc.left - 1;
          Fill(hdc, RECT{x, all.top, x + 1, all.bottom}, GetSysColor(COLOR_MENUTEXT));
        }
      }
      SelectObject(hdc, oldFont);
    }
    EndPaint(h, &ps);
    return 0;
  }
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace

SIZE MenuMeasureOwnerItem(HWND owner, const MenuItem &it) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemID = (UINT)it.id;
  mis.itemData = it.data;
  mis.itemHeight = (UINT)GetSystemMetrics(SM_CYMENU);
  if (IsWindow(owner))
    SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
  return SIZE{(int)mis.itemWidth, (int)mis.itemHeight};
}

void MenuDrawOwnerItem(HWND owner, HMENU menu, HDC hdc, const MenuItem &it) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = (UINT)it.id;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = (UINT)(((it.flags & MF_HILITE) ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                         ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0));
  dis.hwndItem = (HWND)menu;
  dis.hDC = hdc;
  dis.rcItem = it.rc;
  dis.itemData = it.data;
  if (IsWindow(owner)) {
    int saved = SaveDC(hdc);
    SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
    RestoreDC(hdc, saved);
  }
}

SIZE MenuPopupLayout(HMENU menu) {
  Menu *m = MenuGet(menu);
  if (!m)
    return SIZE{0, 0};
  HDC hdc = GetDC(0);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  int x = 0, height = 0;
  for (const Column &c : Columns(m, hdc)) {
    int w = kMargin + c.textW + (c.accelW ? kTabGap + c.accelW : 0) + kMargin;
    int y = 0;
    for (size_t i = c.first; i < c.end; ++i) {
      int ih = ItemHeight(m, m->items[i]);
      m->items[i].rc = RECT{x, y, x + w, y + ih};
      y += ih;
    }
    height = std::max(height, y);
    x += w + 1;
  }
  SelectObject(hdc, oldFont);
  ReleaseDC(0, hdc);
  return SIZE{std::max(x - 1, 0), height};
}

HWND MenuPopupOpen(HMENU menu, HWND owner, int x, int y) {
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = PopupProc;
  wc.cbWndExtra = 2;
  wc.hbrBackground = (HBRUSH)(COLOR_MENU + 1);
  wc.lpszClassName = "#32768";
  ClassRegisterSystem(wc);
  if (Menu *m = MenuGet(menu))
    m->owner = owner;
  SIZE s = MenuPopupLayout(menu);
  int border = GetSystemMetrics(SM_CXBORDER);
  int cx = s.cx + 2 * border, cy = s.cy + 2 * border;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  x = std::max(0, std::min(x, sw - cx));
  y = std::max(0, std::min(y, sh - cy));
  HWND h = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_BORDER, x, y, cx, cy, owner, 0,
                          0, nullptr);
  if (!h)
    return 0;
  SetWindowWord(h, 0, menu);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  UpdateWindow(h);
  return h;
}

} // namespace lv
