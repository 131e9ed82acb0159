/* The edit control on the screen: its font's metrics, the formatting
 * rectangle, positions to points and back, painting with the colours the
 * parent answers to WM_CTLCOLOR, the caret, scrolling and the control's
 * own scroll bars. */
#include "internal/edit.h"

#include <algorithm>

namespace lv {
namespace {

int Room(const Edit *e) { return std::max(1, (int)(e->fmt.right - e->fmt.left)); }

bool ScrollsSideways(const Edit *e) { return !EditWraps(e); }

/* Draws characters [from, to) of a line whose first character is at x0. */
void DrawRun(const Edit *e, HDC dc, const EditLine &l, int from, int to, int x0, int y,
             bool selected) {
  if (from >= to)
    return;
  int xa = x0 + EditTextWidth(e, l.start, from - l.start);
  int xb = x0 + EditTextWidth(e, l.start, to - l.start);
  COLORREF oldText = 0;
  if (selected) {
    RECT r{xa, y, xb, y + e->lineHeight};
    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    FillRect(dc, &r, b);
    DeleteObject(b);
    oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (e->password) {
    std::string shown((size_t)(to - from), e->password);
    TextOut(dc, xa, y, shown.c_str(), (int)shown.size());
  } else {
    /* Tabs are gaps: draw the runs between them where they fall. */
    int s = from;
    while (s < to) {
      int t = s;
      while (t < to && e->text[(size_t)t] != '\t')
        ++t;
      if (t > s)
        TextOut(dc, x0 + EditTextWidth(e, l.start, s - l.start), y, e->text.c_str() + s, t - s);
      s = t + 1;
    }
  }
  if (selected)
    SetTextColor(dc, oldText);
}

} // namespace

void EditSetFont(Edit *e, HFONT font) {
  e->font = font;
  HDC dc = GetDC(e->h);
  if (!dc)
    return;
  HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  if (GetTextMetrics(dc, &tm)) {
    e->lineHeight = std::max(1, (int)tm.tmHeight);
    e->aveChar = std::max(1, (int)tm.tmAveCharWidth);
  }
  if (!GetCharWidth(dc, 0, 255, e->widths))
    std::fill(std::begin(e->widths), std::end(e->widths), e->aveChar);
  SelectObject(dc, old);
  ReleaseDC(e->h, dc);
  if (!e->fmtSet)
    EditResetRect(e);
  EditLayout(e);
}

void EditResetRect(Edit *e) {
  RECT c;
  GetClientRect(e->h, &c);
  e->fmt = c;
  e->fmt.left = std::min(c.right, c.left + 2);
  e->fmt.right = std::max(e->fmt.left, c.right - 2);
  if (EditMulti(e)) {
    e->fmt.top = std::min(c.bottom, c.top + 1);
  } else {
    /* One line, in the middle of the control. */
    e->fmt.top = c.top + std::max(0, (int)(c.bottom - c.top - e->lineHeight) / 2);
    e->fmt.bottom = e->fmt.top + e->lineHeight;
  }
}

int EditTextWidth(const Edit *e, int from, int count) {
  int x = 0;
  for (int i = 0; i < count && from + i < (int)e->text.size(); ++i)
    x += EditAdvance(e, e->text[(size_t)(from + i)], x);
  return x;
}

int EditVisibleLines(const Edit *e) {
  if (!EditMulti(e))
    return 1;
  return std::max(1, (int)(e->fmt.bottom - e->fmt.top) / e->lineHeight);
}

int EditLineX(const Edit *e, int line) {
  const EditLine &l = e->lines[(size_t)line];
  int w = EditTextWidth(e, l.start, l.len), room = Room(e);
  DWORD style = EditStyle(e);
  if (w >= room)
    return e->fmt.left;
  if (style & ES_CENTER)
    return e->fmt.left + (room - w) / 2;
  if (style & ES_RIGHT)
    return e->fmt.right - w;
  return e->fmt.left;
}

POINT EditPosToPoint(const Edit *e, int pos) {
  int line = EditLineOf(e, pos);
  const EditLine &l = e->lines[(size_t)line];
  int x = EditLineX(e, line) + EditTextWidth(e, l.start, std::min(pos - l.start, l.len)) - e->xoff;
  int y = e->fmt.top + (line - e->top) * e->lineHeight;
  return POINT{x, y};
}

int EditPointToPos(const Edit *e, POINT p) {
  int n = (int)e->lines.size();
  int dy = p.y - e->fmt.top;
  int rows = dy >= 0 ? dy / e->lineHeight : -((-dy + e->lineHeight - 1) / e->lineHeight);
  int line = EditMulti(e) ? std::clamp(e->top + rows, 0, n - 1) : 0;
  const EditLine &l = e->lines[(size_t)line];
  int x = EditLineX(e, line) - e->xoff;
  for (int i = 0; i < l.len; ++i) {
    int w = EditAdvance(e, e->text[(size_t)(l.start + i)], x + e->xoff - EditLineX(e, line));
    if (p.x < x + w / 2)
      return l.start + i;
    x += w;
  }
  return l.start + l.len;
}

void EditPaint(Edit *e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(e->h, &ps);
  RECT client;
  GetClientRect(e->h, &client);
  HGDIOBJ oldFont = SelectObject(dc, e->font ? (HGDIOBJ)e->font : GetStockObject(SYSTEM_FONT));
  HWND parent = GetParent(e->h);
  HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  HBRUSH ground = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)dc,
                                               MAKELONG(e->h, CTLCOLOR_EDIT))
                         : 0;
  if (!ground) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    ground = white;
  }
  bool enabled = IsWindowEnabled(e->h);
  DWORD style = EditStyle(e);
  HBRUSH face = 0;
  /* A read-only field the parent leaves white looks like a face, not a
   * place to type. */
  if ((style & ES_READONLY) && ground == white)
    ground = face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &client, ground);
  if (face)
    DeleteObject(face);
  if (!enabled)
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  IntersectClipRect(dc, e->fmt.left, client.top, e->fmt.right, client.bottom);
  bool showSel = enabled && (e->focus || (style & ES_NOHIDESEL));
  int s0 = EditSelStart(e), s1 = EditSelEnd(e);
  int n = (int)e->lines.size(), vis = EditVisibleLines(e);
  for (int i = e->top; i < n && i <= e->top + vis; ++i) {
    const EditLine &l = e->lines[(size_t)i];
    int y = e->fmt.top + (i - e->top) * e->lineHeight;
    if (y >= client.bottom)
      break;
    int x0 = EditLineX(e, i) - e->xoff, end = l.start + l.len;
    int a = showSel ? std::clamp(s0, l.start, end) : end;
    int b = showSel ? std::clamp(s1, l.start, end) : end;
    DrawRun(e, dc, l, l.start, a, x0, y, false);
    DrawRun(e, dc, l, a, b, x0, y, true);
    DrawRun(e, dc, l, b, end, x0, y, false);
  }
  SelectObject(dc, oldFont);
  EndPaint(e->h, &ps);
}

void EditShowCaret(Edit *e, bool noScroll) {
  int line = EditLineOf(e, e->caret);
  int top = e->top, xoff = e->xoff;
  if (!noScroll) {
    int vis = EditVisibleLines(e);
    if (line < top)
      top = line;
    else if (line >= top + vis)
      top = line - vis + 1;
    if (ScrollsSideways(e)) {
      const EditLine &l = e->lines[(size_t)line];
      int room = Room(e);
      int cx = EditLineX(e, line) - e->fmt.left +
               EditTextWidth(e, l.start, std::min(e->caret - l.start, l.len));
      if (cx < xoff)
        xoff = std::max(0, cx - room / 3);
      else if (cx >= xoff + room)
        xoff = cx - room + room / 3;
    }
  }
  EditScrollTo(e, top, xoff);
  if (e->focus) {
    POINT p = EditPosToPoint(e, e->caret);
    SetCaretPos(p.x, p.y);
  }
}

void EditScrollTo(Edit *e, int top, int xoff) {
  int n = (int)e->lines.size();
  top = std::clamp(top, 0, std::max(0, n - 1));
  xoff = std::max(0, xoff);
  if (top != e->top || xoff != e->xoff) {
    e->top = top;
    e->xoff = xoff;
    InvalidateRect(e->h, nullptr, FALSE);
    if (e->focus) {
      POINT p = EditPosToPoint(e, e->caret);
      SetCaretPos(p.x, p.y);
    }
  }
  EditUpdateBars(e);
}

void EditUpdateBars(Edit *e) {
  DWORD style = (DWORD)GetWindowLong(e->h, GWL_STYLE);
  if (!EditMulti(e) || e->scrolling)
    return;
  e->scrolling = true;
  if (style & WS_VSCROLL) {
    int n = (int)e->lines.size();
    bool some = n > EditVisibleLines(e);
    SetScrollRange(e->h, SB_VERT, 0, std::max(1, n - 1), FALSE);
    SetScrollPos(e->h, SB_VERT, e->top, FALSE);
    EnableScrollBar(e->h, SB_VERT, some ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
  if (style & WS_HSCROLL) {
    int over = EditWidest(e) - Room(e);
    SetScrollRange(e->h, SB_HORZ, 0, std::max(1, std::max(over, e->xoff)), FALSE);
    SetScrollPos(e->h, SB_HORZ, e->xoff, FALSE);
    EnableScrollBar(e->h, SB_HORZ, over > 0 || e->xoff ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
  e->scrolling = false;
}

void EditRedraw(Edit *e) {
  InvalidateRect(e->h, nullptr, FALSE);
  UpdateWindow(e->h);
}

} // namespace lv
