/* What a list box shows: item rectangles (fixed, variable and column
 * layouts), the top item and scrolling, the scroll bars, integral
 * height, and painting of plain and owner-drawn items.
 *
 * The window's scroll bars are the list's: the vertical one is hidden
 * while every item fits, or shown disabled with LBS_DISABLENOSCROLL. */
#include "internal/lists.h"

#include <algorithm>

namespace lv {

namespace {

bool MultiColumn(const ListBox *lb) {
  return (lb->style & LBS_MULTICOLUMN) && !(lb->style & LBS_OWNERDRAWVARIABLE);
}

bool Variable(const ListBox *lb) { return lb->style & LBS_OWNERDRAWVARIABLE; }

SIZE Client(const ListBox *lb) {
  RECT rc;
  GetClientRect(lb->h, &rc);
  return SIZE{rc.right, rc.bottom};
}

int Rows(const ListBox *lb) { return std::max(1, (int)Client(lb).cy / std::max(1, lb->itemHeight)); }

int ColWidth(const ListBox *lb) { return lb->colWidth > 0 ? lb->colWidth : std::max(1, (int)Client(lb).cx); }

int FullColumns(const ListBox *lb) { return std::max(1, (int)Client(lb).cx / ColWidth(lb)); }

int Count(const ListBox *lb) { return (int)lb->items.size(); }

/* The last top item that still fills the view. */
int MaxTop(const ListBox *lb) {
  int n = Count(lb);
  if (!n)
    return 0;
  if (MultiColumn(lb)) {
    int rows = Rows(lb);
    int cols = (n + rows - 1) / rows;
    return std::max(0, cols - FullColumns(lb)) * rows;
  }
  if (!Variable(lb))
    return std::max(0, n - Rows(lb));
  int room = Client(lb).cy, t = n;
  while (t > 0 && room - ListItemHeight(lb, t - 1) >= 0) {
    room -= ListItemHeight(lb, t - 1);
    --t;
  }
  return std::min(t, n - 1);
}

void SetBar(ListBox *lb, int bar, int max, int pos) {
  if (max > 0) {
    SetScrollRange(lb->h, bar, 0, max, FALSE);
    SetScrollPos(lb->h, bar, pos, TRUE);
    EnableScrollBar(lb->h, bar, ESB_ENABLE_BOTH);
  } else if (lb->style & LBS_DISABLENOSCROLL) {
    SetScrollRange(lb->h, bar, 0, 1, FALSE);
    SetScrollPos(lb->h, bar, 0, FALSE);
    EnableScrollBar(lb->h, bar, ESB_DISABLE_BOTH);
  } else {
    SetScrollRange(lb->h, bar, 0, 0, TRUE);
  }
}

/* Draws text with tabs expanded to the list's stops (LBS_USETABSTOPS). */
void DrawItemText(const ListBox *lb, HDC dc, int x, int y, const std::string &text) {
  if (!(lb->style & LBS_USETABSTOPS)) {
    TextOut(dc, x, y, text.c_str(), (int)text.size());
    return;
  }
  int unit = LOWORD(GetDialogBaseUnits());
  int every = std::max(1, 32 * unit / 4);
  std::vector<int> stops = lb->tabs;
  if (stops.size() == 1) {
    every = std::max(1, stops[0]);
    stops.clear();
  }
  size_t start = 0;
  int pen = 0;
  for (;;) {
    size_t tab = text.find('\t', start);
    std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    TextOut(dc, x + pen, y, part.c_str(), (int)part.size());
    pen += LOWORD(GetTextExtent(dc, part.c_str(), (int)part.size()));
    if (tab == std::string::npos)
      break;
    auto next = std::upper_bound(stops.begin(), stops.end(), pen);
    pen = next != stops.end() ? *next : (pen / every + 1) * every;
    start = tab + 1;
  }
}

bool Selected(const ListBox *lb, int i) {
  return ListMultiSel(lb) ? lb->items[(size_t)i].sel : i == lb->cur;
}

void DrawOwner(const ListBox *lb, HDC dc, int i, RECT rc, UINT action, UINT state) {
  HWND owner, item;
  UINT type, id;
  ListOwnerIds(lb, &owner, &type, &id, &item);
  DRAWITEMSTRUCT di{type, id, (UINT)i, action, state, item, dc, rc,
                    i >= 0 ? lb->items[(size_t)i].data : 0};
  if (owner)
    SendMessage(owner, WM_DRAWITEM, (WPARAM)id, (LPARAM)&di);
}

} // namespace

int ListItemHeight(const ListBox *lb, int i) {
  if (Variable(lb) && i >= 0 && i < Count(lb))
    return lb->items[(size_t)i].height;
  return std::max(1, lb->itemHeight);
}

int ListPageSize(const ListBox *lb) {
  if (MultiColumn(lb))
    return Rows(lb) * FullColumns(lb);
  if (!Variable(lb))
    return Rows(lb);
  int room = Client(lb).cy, k = 0;
  for (int i = lb->top; i < Count(lb) && room >= ListItemHeight(lb, i); ++i, ++k)
    room -= ListItemHeight(lb, i);
  return std::max(1, k);
}

RECT ListItemRect(const ListBox *lb, int i) {
  SIZE c = Client(lb);
  int h = ListItemHeight(lb, i);
  if (MultiColumn(lb)) {
    int rows = Rows(lb), w = ColWidth(lb);
    int rel = i - lb->top;
    int col = rel >= 0 ? rel / rows : -((-rel + rows - 1) / rows);
    int row = rel - col * rows;
    return RECT{col * w, row * h, col * w + w, row * h + h};
  }
  int y = 0;
  if (Variable(lb)) {
    for (int k = lb->top; k < i; ++k)
      y += ListItemHeight(lb, k);
    for (int k = i; k < lb->top; ++k)
      y -= ListItemHeight(lb, k);
  } else {
    y = (i - lb->top) * h;
  }
  int right = std::max((int)c.cx, lb->extent) - lb->xoff;
  return RECT{-lb->xoff, y, right, y + h};
}

int ListHitTest(const ListBox *lb, POINT pt, bool *inside) {
  int n = Count(lb);
  SIZE c = Client(lb);
  bool in = pt.x >= 0 && pt.y >= 0 && pt.x < c.cx && pt.y < c.cy;
  if (!n) {
    *inside = false;
    return -1;
  }
  int i;
  if (MultiColumn(lb)) {
    int rows = Rows(lb);
    int col = std::max(0, (int)pt.x) / ColWidth(lb);
    int row = std::clamp((int)pt.y / std::max(1, lb->itemHeight), 0, rows - 1);
    i = lb->top + col * rows + row;
  } else if (Variable(lb)) {
    i = lb->top;
    int y = 0;
    if (pt.y < 0) {
      i = lb->top - 1;
    } else {
      while (i < n && y + ListItemHeight(lb, i) <= pt.y)
        y += ListItemHeight(lb, i++);
    }
  } else {
    int h = std::max(1, lb->itemHeight);
    i = lb->top + (pt.y >= 0 ? (int)pt.y / h : -1 - (-(int)pt.y - 1) / h);
  }
  *inside = in && i >= 0 && i < n;
  return std::clamp(i, 0, n - 1);
}

void ListSetTop(ListBox *lb, int top) {
  top = std::clamp(top, 0, MaxTop(lb));
  if (MultiColumn(lb))
    top -= top % Rows(lb);
  if (top == lb->top)
    return;
  lb->top = top;
  ListUpdateScroll(lb);
  ListInvalidate(lb);
}

void ListShow(ListBox *lb, int i) {
  if (i < 0 || i >= Count(lb))
    return;
  if (i < lb->top) {
    ListSetTop(lb, i);
    return;
  }
  if (MultiColumn(lb)) {
    int rows = Rows(lb), cols = FullColumns(lb);
    if ((i - lb->top) / rows >= cols)
      ListSetTop(lb, (i / rows - cols + 1) * rows);
    return;
  }
  int room = Client(lb).cy, t = i;
  room -= ListItemHeight(lb, i);
  while (t > lb->top && room - ListItemHeight(lb, t - 1) >= 0)
    room -= ListItemHeight(lb, --t);
  if (t > lb->top)
    ListSetTop(lb, t);
}

void ListUpdateScroll(ListBox *lb) {
  if (lb->inScroll || !lb->redraw)
    return;
  lb->inScroll = true;
  int maxTop = MaxTop(lb);
  if (lb->top > maxTop)
    lb->top = maxTop;
  if (MultiColumn(lb)) {
    if (lb->style & WS_HSCROLL)
      SetBar(lb, SB_HORZ, maxTop / Rows(lb), lb->top / Rows(lb));
  } else {
    if (lb->style & WS_HSCROLL) {
      int over = lb->extent - (int)Client(lb).cx;
      lb->xoff = std::clamp(lb->xoff, 0, std::max(0, over));
      SetBar(lb, SB_HORZ, over, lb->xoff);
    }
    if (lb->style & WS_VSCROLL)
      SetBar(lb, SB_VERT, MaxTop(lb), lb->top);
  }
  lb->inScroll = false;
}

void ListInvalidate(ListBox *lb) {
  if (lb->redraw)
    InvalidateRect(lb->h, nullptr, TRUE);
}

void ListScrollMsg(ListBox *lb, UINT msg, WPARAM code, int pos) {
  bool columns = MultiColumn(lb) && msg == WM_HSCROLL;
  if (msg == WM_HSCROLL && !columns) {
    int step = std::max(1, (int)ListFontMetrics(lb->font).tmAveCharWidth), page = (int)Client(lb).cx;
    int x = lb->xoff;
    switch (code) {
    case SB_LINEUP: x -= step; break;
    case SB_LINEDOWN: x += step; break;
    case SB_PAGEUP: x -= page; break;
    case SB_PAGEDOWN: x += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = pos; break;
    case SB_TOP: x = 0; break;
    case SB_BOTTOM: x = lb->extent; break;
    default: return;
    }
    x = std::clamp(x, 0, std::max(0, lb->extent - (int)Client(lb).cx));
    if (x != lb->xoff) {
      lb->xoff = x;
      ListUpdateScroll(lb);
      ListInvalidate(lb);
    }
    return;
  }
  int line = columns ? Rows(lb) : 1;
  int page = columns ? Rows(lb) * FullColumns(lb) : std::max(1, ListPageSize(lb) - 1);
  int t = lb->top;
  switch (code) {
  case SB_LINEUP: t -= line; break;
  case SB_LINEDOWN: t += line; break;
  case SB_PAGEUP: t -= page; break;
  case SB_PAGEDOWN: t += page; break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION: t = columns ? pos * Rows(lb) : pos; break;
  case SB_TOP: t = 0; break;
  case SB_BOTTOM: t = Count(lb); break;
  default: return;
  }
  ListSetTop(lb, t);
}

void ListFitHeight(ListBox *lb) {
  if ((lb->style & LBS_NOINTEGRALHEIGHT) || Variable(lb) || lb->sizing)
    return;
  int h = std::max(1, lb->itemHeight);
  int over = (int)Client(lb).cy % h;
  if (!over || Client(lb).cy < h)
    return;
  RECT wr;
  GetWindowRect(lb->h, &wr);
  lb->sizing = true;
  SetWindowPos(lb->h, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top - over,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  lb->sizing = false;
}

void ListSetFont(ListBox *lb, HFONT font) {
  lb->font = font;
  if (ListOwnerDraw(lb) && lb->measured)
    return;
  lb->itemHeight = std::max(1, (int)ListFontMetrics(font).tmHeight);
}

HBRUSH ListGround(HWND owner, HDC dc, HWND ctl) {
  HBRUSH b = owner ? (HBRUSH)SendMessage(owner, WM_CTLCOLOR, (WPARAM)dc, MAKELONG(ctl, CTLCOLOR_LISTBOX)) : 0;
  return b ? b : (HBRUSH)GetStockObject(WHITE_BRUSH);
}

TEXTMETRIC ListFontMetrics(HFONT font) {
  HDC dc = GetDC(0);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (old)
    SelectObject(dc, old);
  ReleaseDC(0, dc);
  return tm;
}

void ListPaint(ListBox *lb, HDC dc) {
  HWND owner, item;
  UINT type, id;
  ListOwnerIds(lb, &owner, &type, &id, &item);
  HGDIOBJ oldFont = lb->font ? SelectObject(dc, lb->font) : 0;
  HBRUSH ground = ListGround(owner, dc, lb->h);
  COLORREF ink = GetTextColor(dc);
  SIZE c = Client(lb);
  RECT all{0, 0, c.cx, c.cy};
  FillRect(dc, &all, ground);
  bool enabled = IsWindowEnabled(lb->combo ? lb->combo : lb->h);
  bool owned = ListOwnerDraw(lb);
  int n = Count(lb);
  if (!n && owned && lb->focus) {
    RECT rc = ListItemRect(lb, 0);
    DrawOwner(lb, dc, -1, rc, ODA_FOCUS, ODS_FOCUS);
  }
  HBRUSH hilite = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  for (int i = lb->top; i < n; ++i) {
    RECT rc = ListItemRect(lb, i);
    if (rc.top >= c.cy && !MultiColumn(lb))
      break;
    if (rc.left >= c.cx)
      break;
    bool sel = Selected(lb, i);
    bool caret = lb->focus && i == lb->caret;
    if (owned) {
      UINT state = (sel ? ODS_SELECTED : 0) | (caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      DrawOwner(lb, dc, i, rc, ODA_DRAWENTIRE, state);
      continue;
    }
    if (sel)
      FillRect(dc, &rc, hilite);
    SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                     : sel    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : ink);
    DrawItemText(lb, dc, rc.left + 2, rc.top, lb->items[(size_t)i].text);
    if (caret)
      DrawFocusRect(dc, &rc);
  }
  DeleteObject(hilite);
  if (oldFont)
    SelectObject(dc, oldFont);
}

} // namespace lv
