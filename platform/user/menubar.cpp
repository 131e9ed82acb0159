/* The menu bar in a window's frame: items laid out left to right in the
 * system font, on as many lines as the window's width needs (an item with
 * MF_MENUBREAK or MF_MENUBARBREAK starts a line of its own), an MF_HELP
 * item and those after it pushed to the right end of their line,
 * mnemonics underlined, grayed items in gray text and the highlighted
 * item in the selection colours. */
#include "internal/menu.h"
#include "internal/wnd.h"

#include <windows.h>

namespace lv {
namespace {

constexpr int kPad = 8; /* room either side of a bar item's text */

SIZE BitmapSize(HBITMAP b) {
  BITMAP bm{};
  if (!b || !GetObject(b, sizeof bm, &bm))
    return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

int ItemWidth(HWND owner, HDC hdc, const MenuItem &it) {
  if (it.flags & MF_SEPARATOR)
    return 0;
  if (it.flags & MF_OWNERDRAW)
    return MenuMeasureOwnerItem(owner, it).cx;
  if (it.flags & MF_BITMAP)
    return BitmapSize(it.bitmap).cx + 2 * kPad;
  RECT r{0, 0, 0, 0};
  DrawText(hdc, it.text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
  return r.right - r.left + 2 * kPad;
}

/* Places the items in lines of the bar's width from its top; the number
 * of lines. */
int Layout(Menu *m, HWND owner, HDC hdc, const RECT &bar) {
  int cy = GetSystemMetrics(SM_CYMENU);
  int x = bar.left, y = bar.top, lines = 1;
  size_t lineStart = 0, help = m->items.size();
  auto pushHelp = [&](size_t end, int lineEnd) {
    if (help < end && lineEnd < bar.right)
      for (size_t i = help; i < end; ++i)
        OffsetRect(&m->items[i].rc, bar.right - lineEnd, 0);
    help = m->items.size();
  };
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem &it = m->items[i];
    int w = ItemWidth(owner, hdc, it);
    bool brk = i > lineStart && ((it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) || x + w > bar.right);
    if (brk) {
      pushHelp(i, x);
      x = bar.left;
      y += cy;
      ++lines;
      lineStart = i;
    }
    if ((it.flags & MF_HELP) && help == m->items.size())
      help = i;
    it.rc = RECT{x, y, x + w, y + cy - 1};
    x += w;
  }
  pushHelp(m->items.size(), x);
  return lines;
}

void DrawItem(HDC hdc, const MenuItem &it) {
  if (it.flags & MF_SEPARATOR)
    return;
  bool hilite = it.flags & MF_HILITE;
  HBRUSH bg = CreateSolidBrush(GetSysColor(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
  FillRect(hdc, &it.rc, bg);
  DeleteObject(bg);
  if (it.flags & MF_BITMAP) {
    SIZE s = BitmapSize(it.bitmap);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, it.bitmap);
    BitBlt(hdc, it.rc.left + kPad, (it.rc.top + it.rc.bottom - s.cy) / 2, s.cx, s.cy, mem, 0, 0,
           hilite ? NOTSRCCOPY : SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  COLORREF text = GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (it.flags & MF_GRAYED)
    text = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(hdc, text);
  RECT r = it.rc;
  DrawText(hdc, it.text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

} // namespace

int MenuBarLines(const Wnd *w, int width) {
  Menu *m = MenuGet(MenuOfWindow(w));
  if (!m || m->items.empty())
    return 1;
  HDC hdc = GetDC(0);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  int lines = Layout(m, w->h, hdc, RECT{0, 0, width, GetSystemMetrics(SM_CYMENU)});
  SelectObject(hdc, oldFont);
  ReleaseDC(0, hdc);
  return lines;
}

void MenuBarDraw(const Wnd *w, HDC hdc, const RECT &bar) {
  HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_MENU));
  FillRect(hdc, &bar, bg);
  DeleteObject(bg);
  HBRUSH line = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  RECT bottom{bar.left, bar.bottom - 1, bar.right, bar.bottom};
  FillRect(hdc, &bottom, line);
  DeleteObject(line);
  Menu *m = MenuGet(MenuOfWindow(w));
  if (!m)
    return;
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldText = GetTextColor(hdc);
  m->owner = w->h;
  Layout(m, w->h, hdc, bar);
  for (const MenuItem &it : m->items)
    if (it.rc.left < bar.right) {
      if (it.flags & MF_OWNERDRAW)
        MenuDrawOwnerItem(w->h, MenuOfWindow(w), hdc, it);
      else
        DrawItem(hdc, it);
    }
  SetTextColor(hdc, oldText);
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, oldFont);
}

int MenuBarItemAt(const Wnd *w, POINT pt) {
  Menu *m = MenuGet(MenuOfWindow(w));
  if (!m)
    return -1;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!(m->items[i].flags & MF_SEPARATOR) && PtInRect(&m->items[i].rc, pt))
      return (int)i;
  return -1;
}

} // namespace lv
