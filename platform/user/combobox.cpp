/* The COMBOBOX class: a selection field over a list of the LISTBOX kind.
 *
 * CBS_SIMPLE shows an edit field above a list that is always there;
 * CBS_DROPDOWN an edit field, then a gap, then the button with the down
 * arrow; CBS_DROPDOWNLIST a field that shows the selected item, with the
 * button at its right. The drop-down list is a "ComboLBox" popup that
 * holds the mouse while it is open. The edit child is an "EDIT" window
 * with id 1001, the list has id 1000; both report to the combo box,
 * which turns their notifications into its own CBN_ ones.
 *
 * The height given to a drop-down combo box is the height it has with
 * its list open; the window itself keeps the height of its field. The
 * combo box keeps its record in a table by window, like the list box. */
#include "internal/dialog.h"
#include "internal/lists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace lv {

namespace {

constexpr int kListId = 1000, kEditId = 1001;
constexpr int kGap = 3; /* between a drop-down's edit field and its button */

struct Combo {
  HWND h = 0, edit = 0, list = 0;
  DWORD style = 0;
  int fieldHeight = 0;  /* height of the selection field */
  int dropHeight = 0;   /* height with the list open */
  bool dropped = false;
  bool pressed = false; /* the button is held down */
  bool focus = false;
  bool settingText = false; /* our own change of the edit text */
  HFONT font = 0;
  WNDPROC editProc = nullptr;
};

std::unordered_map<HWND, std::shared_ptr<Combo>> &Combos() {
  static std::unordered_map<HWND, std::shared_ptr<Combo>> m;
  return m;
}

std::shared_ptr<Combo> ComboHold(HWND h) {
  auto it = Combos().find(h);
  return it == Combos().end() ? nullptr : it->second;
}

Combo *ComboOf(HWND h) { return ComboHold(h).get(); }

UINT Kind(const Combo *c) {
  UINT k = c->style & 3;
  return k ? k : CBS_SIMPLE;
}

bool OwnerDrawn(const Combo *c) { return c->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }

void Notify(Combo *c, int code) {
  if (HWND parent = GetParent(c->h))
    SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(c->h), MAKELONG(c->h, (WORD)code));
}

int ItemHeight(HFONT font) { return std::max(1, (int)ListFontMetrics(font).tmHeight); }

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT ClientRect(const Combo *c) {
  RECT rc;
  GetClientRect(c->h, &rc);
  return rc;
}

/* The framed field: the whole width, less the button and gap for a
 * drop-down. */
RECT FieldRect(const Combo *c) {
  RECT rc = ClientRect(c);
  RECT f{0, 0, rc.right, c->fieldHeight};
  if (Kind(c) == CBS_DROPDOWN)
    f.right = std::max(0, (int)rc.right - ButtonWidth() - kGap);
  return f;
}

RECT ButtonRect(const Combo *c) {
  RECT rc = ClientRect(c);
  if (Kind(c) == CBS_SIMPLE)
    return RECT{};
  return RECT{std::max(0, (int)rc.right - ButtonWidth()), 0, rc.right, c->fieldHeight};
}

void Layout(Combo *c) {
  RECT f = FieldRect(c), rc = ClientRect(c);
  if (c->edit)
    MoveWindow(c->edit, 1, 1, std::max(0, (int)f.right - 2), std::max(0, c->fieldHeight - 2), TRUE);
  if (Kind(c) == CBS_SIMPLE && c->list)
    MoveWindow(c->list, 0, c->fieldHeight, rc.right, std::max(0, (int)rc.bottom - c->fieldHeight),
               TRUE);
}

/* The screen rectangle of the open list. */
RECT DroppedRect(const Combo *c) {
  RECT wr;
  GetWindowRect(c->h, &wr);
  int width = Kind(c) == CBS_DROPDOWN ? FieldRect(c).right : wr.right - wr.left;
  ListBox *lb = ListOf(c->list);
  int item = lb ? std::max(1, lb->itemHeight) : 1;
  int height = std::max(c->dropHeight - c->fieldHeight, item + 2);
  if (!(c->style & CBS_NOINTEGRALHEIGHT) && !(c->style & CBS_OWNERDRAWVARIABLE))
    height = std::max(1, (height - 2) / item) * item + 2;
  RECT r{wr.left, wr.bottom, wr.left + width, wr.bottom + height};
  if (r.bottom > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0)
    OffsetRect(&r, 0, -(height + (wr.bottom - wr.top)));
  return r;
}

int CurSel(const Combo *c) { return (int)SendMessage(c->list, LB_GETCURSEL, 0, 0); }

std::string ItemText(const Combo *c, int i) {
  LRESULT n = SendMessage(c->list, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n < 0)
    return std::string();
  std::string s((size_t)n + 1, '\0');
  SendMessage(c->list, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
  s.resize((size_t)n);
  return s;
}

std::string EditText(const Combo *c) {
  int len = GetWindowTextLength(c->edit);
  std::string t((size_t)len + 1, '\0');
  GetWindowText(c->edit, t.data(), len + 1);
  t.resize(std::strlen(t.c_str()));
  return t;
}

void SetEditText(Combo *c, const std::string &text) {
  c->settingText = true;
  SetWindowText(c->edit, text.c_str());
  SendMessage(c->edit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  c->settingText = false;
}

/* The field shows the selection again. */
void UpdateField(Combo *c) {
  if (c->edit) {
    int i = CurSel(c);
    if (i >= 0 && ListHasStrings(ListOf(c->list)))
      SetEditText(c, ItemText(c, i));
  }
  InvalidateRect(c->h, nullptr, TRUE);
}

void Drop(Combo *c) {
  if (c->dropped || Kind(c) == CBS_SIMPLE)
    return;
  Notify(c, CBN_DROPDOWN);
  if (!IsWindow(c->h))
    return;
  if (c->edit && GetWindowTextLength(c->edit)) {
    /* The list opens on the item the field names, or the first it starts. */
    std::string t = EditText(c);
    LRESULT i = SendMessage(c->list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)t.c_str());
    if (i == LB_ERR)
      i = SendMessage(c->list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)t.c_str());
    if (i != LB_ERR)
      SendMessage(c->list, LB_SETCURSEL, (WPARAM)(int)i, 0);
  }
  RECT r = DroppedRect(c);
  c->dropped = true;
  SetWindowPos(c->list, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (ListBox *lb = ListOf(c->list))
    ListShow(lb, CurSel(c));
  SetCapture(c->list);
  InvalidateRect(c->h, nullptr, TRUE);
}

void CloseUp(Combo *c, bool ok) {
  if (!c->dropped)
    return;
  c->dropped = false;
  c->pressed = false;
  if (GetCapture() == c->list)
    ReleaseCapture();
  ShowWindow(c->list, SW_HIDE);
  InvalidateRect(c->h, nullptr, TRUE);
  Notify(c, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (ComboOf(c->h) == c)
    Notify(c, CBN_CLOSEUP);
}

/* Keys the combo box acts on, whether it or its edit field has the
 * focus; false for keys left to the edit field. */
bool Key(Combo *c, WPARAM vk, bool alt) {
  bool toggle = (vk == VK_F4 && !alt) || (alt && (vk == VK_UP || vk == VK_DOWN));
  if (toggle) {
    if (c->dropped)
      CloseUp(c, true);
    else
      Drop(c);
    return Kind(c) != CBS_SIMPLE;
  }
  if (alt)
    return false;
  if (c->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    CloseUp(c, vk == VK_RETURN);
    return true;
  }
  bool list = Kind(c) == CBS_DROPDOWNLIST;
  switch (vk) {
  case VK_LEFT:
  case VK_RIGHT:
    if (!list)
      return false;
    SendMessage(c->list, WM_KEYDOWN, vk == VK_LEFT ? VK_UP : VK_DOWN, 0);
    return true;
  case VK_HOME:
  case VK_END:
    if (!list && !c->dropped)
      return false;
    [[fallthrough]];
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  case VK_NEXT:
    SendMessage(c->list, WM_KEYDOWN, vk, 0);
    return true;
  }
  return false;
}

/* Enter and Esc close an open list rather than press the dialog's
 * buttons: DLGC_WANTMESSAGE for them (lp: the MSG IsDialogMessage asks
 * about). */
LRESULT ClosingKey(const Combo *c, LPARAM lp) {
  const MSG *m = (const MSG *)lp;
  bool closing = c->dropped && m && m->message == WM_KEYDOWN &&
                 (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE);
  return closing ? DLGC_WANTMESSAGE : 0;
}

void FocusGained(Combo *c) {
  if (c->focus)
    return;
  c->focus = true;
  if (c->edit)
    SendMessage(c->edit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  InvalidateRect(c->h, nullptr, TRUE);
  Notify(c, CBN_SETFOCUS);
}

void FocusLost(Combo *c, HWND to) {
  if (!c->focus || (to && (to == c->h || IsChild(c->h, to))))
    return;
  c->focus = false;
  CloseUp(c, false);
  if (ComboOf(c->h) != c)
    return;
  if (c->edit)
    SendMessage(c->edit, EM_SETSEL, 0, 0);
  InvalidateRect(c->h, nullptr, TRUE);
  Notify(c, CBN_KILLFOCUS);
}

/* The edit field's procedure inside a combo box: the combo box's keys
 * and focus first, everything else to the edit control. */
LRESULT CALLBACK EditInCombo(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  HWND parent = GetParent(h);
  std::shared_ptr<Combo> hold = ComboHold(parent);
  Combo *c = hold.get();
  if (!c || !c->editProc)
    return DefWindowProc(h, msg, wp, lp);
  WNDPROC next = c->editProc;
  switch (msg) {
  case WM_GETDLGCODE:
    return CallWindowProc(next, h, msg, wp, lp) | DLGC_WANTARROWS | ClosingKey(c, lp);
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (Key(c, wp, msg == WM_SYSKEYDOWN))
      return 0;
    break;
  case WM_CHAR:
    if (c->dropped && (wp == '\r' || wp == 0x1B))
      return 0;
    break;
  case WM_SETFOCUS: {
    LRESULT r = CallWindowProc(next, h, msg, wp, lp);
    if (ComboOf(parent) == c)
      FocusGained(c);
    return r;
  }
  case WM_KILLFOCUS: {
    LRESULT r = CallWindowProc(next, h, msg, wp, lp);
    if (ComboOf(parent) == c)
      FocusLost(c, (HWND)wp);
    return r;
  }
  }
  return CallWindowProc(next, h, msg, wp, lp);
}

void MeasureOwnerDrawn(Combo *c) {
  HWND parent = GetParent(c->h);
  if (!parent)
    return;
  UINT id = (UINT)GetDlgCtrlID(c->h);
  MEASUREITEMSTRUCT mi{ODT_COMBOBOX, id, 0xFFFF, 0, (UINT)(c->fieldHeight - 6), 0};
  SendMessage(parent, WM_MEASUREITEM, (WPARAM)id, (LPARAM)&mi);
  if (mi.itemHeight)
    c->fieldHeight = (int)mi.itemHeight + 6;
}

void Create(HWND h, const CREATESTRUCT *cs) {
  auto owned = std::make_shared<Combo>();
  Combo *c = owned.get();
  Combos()[h] = std::move(owned);
  c->h = h;
  c->style = (DWORD)cs->style;
  c->fieldHeight = ItemHeight(0) + 6;
  c->dropHeight = cs->cy;
  if (OwnerDrawn(c))
    MeasureOwnerDrawn(c);
  DWORD ls = LBS_NOTIFY | (c->style & (WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
  if (c->style & CBS_SORT)
    ls |= LBS_SORT;
  if (c->style & CBS_HASSTRINGS)
    ls |= LBS_HASSTRINGS;
  if (c->style & CBS_DISABLENOSCROLL)
    ls |= LBS_DISABLENOSCROLL;
  if (Kind(c) == CBS_SIMPLE) {
    if (c->style & CBS_NOINTEGRALHEIGHT)
      ls |= LBS_NOINTEGRALHEIGHT;
    c->list = CreateWindow("ComboLBox", "", ls | WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                           c->fieldHeight, cs->cx, std::max(0, cs->cy - c->fieldHeight), h,
                           (HMENU)kListId, cs->hInstance, (void *)(uintptr_t)h);
  } else {
    c->list = CreateWindow("ComboLBox", "", ls | WS_POPUP | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0,
                           cs->cx, std::max(0, cs->cy - c->fieldHeight), h, 0, cs->hInstance,
                           (void *)(uintptr_t)h);
  }
  if (Kind(c) != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE | ((c->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
               ((c->style & CBS_OEMCONVERT) ? ES_OEMCONVERT : 0);
    c->edit = CreateWindow("EDIT", "", es, 1, 1, 10, 10, h, (HMENU)kEditId, cs->hInstance, nullptr);
    if (c->edit) {
      SetWindowPos(c->edit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      c->editProc = SetWindowProc(c->edit, EditInCombo);
    }
  }
  if (Kind(c) != CBS_SIMPLE)
    SetWindowPos(h, 0, 0, 0, cs->cx, c->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout(c);
}

void SetFont(Combo *c, HFONT font, bool redraw) {
  c->font = font;
  if (!OwnerDrawn(c)) {
    c->fieldHeight = ItemHeight(font) + 6;
    RECT wr;
    GetWindowRect(c->h, &wr);
    if (Kind(c) != CBS_SIMPLE)
      SetWindowPos(c->h, 0, 0, 0, wr.right - wr.left, c->fieldHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (c->edit)
    SendMessage(c->edit, WM_SETFONT, (WPARAM)font, redraw);
  SendMessage(c->list, WM_SETFONT, (WPARAM)font, redraw);
  Layout(c);
  if (redraw)
    InvalidateRect(c->h, nullptr, TRUE);
}

/* The button in the era's look: a raised face with a black frame and a
 * down arrow over a bar, sunk while pressed. */
void DrawButton(const Combo *c, HDC dc) {
  RECT b = ButtonRect(c);
  if (IsRectEmpty(&b))
    return;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &b, face);
  DeleteObject(face);
  FrameRect(dc, &b, (HBRUSH)GetStockObject(BLACK_BRUSH));
  RECT in = b;
  InflateRect(&in, -1, -1);
  ButtonBevel(dc, in, c->pressed);
  int shift = c->pressed ? 1 : 0;
  int cx = (b.left + b.right) / 2 + shift, cy = (b.top + b.bottom) / 2 - 2 + shift;
  HBRUSH ink = (HBRUSH)GetStockObject(IsWindowEnabled(c->h) ? BLACK_BRUSH : GRAY_BRUSH);
  for (int i = 0; i < 4; ++i) {
    RECT line{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
    FillRect(dc, &line, ink);
  }
  RECT bar{cx - 3, cy + 5, cx + 4, cy + 6};
  FillRect(dc, &bar, ink);
}

void DrawField(Combo *c, HDC dc, HBRUSH ground) {
  RECT f = FieldRect(c);
  FillRect(dc, &f, ground);
  FrameRect(dc, &f, (HBRUSH)GetStockObject(BLACK_BRUSH));
  if (Kind(c) != CBS_DROPDOWNLIST)
    return;
  RECT in{1, 1, ButtonRect(c).left, c->fieldHeight - 1};
  int i = CurSel(c);
  bool hot = c->focus && !c->dropped;
  if (OwnerDrawn(c)) {
    HWND parent = GetParent(c->h);
    UINT id = (UINT)GetDlgCtrlID(c->h);
    ListBox *lb = ListOf(c->list);
    DWORD data = i >= 0 ? (DWORD)SendMessage(c->list, LB_GETITEMDATA, (WPARAM)i, 0) : 0;
    UINT state = (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(c->h) ? 0 : ODS_DISABLED);
    DRAWITEMSTRUCT di{ODT_COMBOBOX, id, (UINT)(i >= 0 ? i : 0xFFFF), ODA_DRAWENTIRE, state,
                      c->h, dc, in, lb && i >= 0 ? data : 0};
    if (parent)
      SendMessage(parent, WM_DRAWITEM, (WPARAM)id, (LPARAM)&di);
    return;
  }
  RECT sel = in;
  InflateRect(&sel, -1, -1);
  COLORREF ink = GetTextColor(dc);
  if (hot) {
    HBRUSH hi = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    FillRect(dc, &sel, hi);
    DeleteObject(hi);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (!IsWindowEnabled(c->h))
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (i >= 0) {
    std::string t = ItemText(c, i);
    RECT tr = sel;
    tr.left += 2;
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, t.c_str(), (int)t.size(), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SetTextColor(dc, ink);
  if (hot)
    DrawFocusRect(dc, &sel);
}

void Paint(Combo *c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(c->h, &ps);
  HGDIOBJ oldFont = c->font ? SelectObject(dc, c->font) : 0;
  HBRUSH ground = ListGround(GetParent(c->h), dc, c->h);
  RECT rc = ClientRect(c);
  if (Kind(c) == CBS_DROPDOWN) {
    RECT gap{FieldRect(c).right, 0, ButtonRect(c).left, c->fieldHeight};
    FillRect(dc, &gap, ground);
  } else if (Kind(c) == CBS_SIMPLE && rc.bottom > c->fieldHeight) {
    RECT rest{0, c->fieldHeight, rc.right, rc.bottom};
    FillRect(dc, &rest, ground);
  }
  DrawField(c, dc, ground);
  DrawButton(c, dc);
  if (oldFont)
    SelectObject(dc, oldFont);
  EndPaint(c->h, &ps);
}

LRESULT FromList(Combo *c, WORD code) {
  switch (code) {
  case LBN_SELCHANGE:
    UpdateField(c);
    /* A simple combo box's choice is final at once. */
    if (Kind(c) == CBS_SIMPLE)
      Notify(c, CBN_SELENDOK);
    if (ComboOf(c->h) == c)
      Notify(c, CBN_SELCHANGE);
    break;
  case LBN_DBLCLK:
    Notify(c, CBN_DBLCLK);
    break;
  case (WORD)LBN_ERRSPACE:
    Notify(c, CBN_ERRSPACE);
    break;
  }
  return 0;
}

LRESULT FromEdit(Combo *c, WORD code) {
  if (c->settingText)
    return 0;
  switch (code) {
  case EN_CHANGE: {
    std::string t = EditText(c);
    LRESULT i = t.empty() ? LB_ERR : SendMessage(c->list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)t.c_str());
    SendMessage(c->list, LB_SETCURSEL, (WPARAM)(int)i, 0);
    Notify(c, CBN_EDITCHANGE);
    break;
  }
  case EN_UPDATE:
    Notify(c, CBN_EDITUPDATE);
    break;
  case EN_ERRSPACE:
    Notify(c, CBN_ERRSPACE);
    break;
  }
  return 0;
}

LRESULT SetText(Combo *c, LPCSTR text) {
  if (c->edit) {
    SetEditText(c, text ? text : "");
    return TRUE;
  }
  LRESULT i = SendMessage(c->list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(text ? text : ""));
  SendMessage(c->list, LB_SETCURSEL, (WPARAM)(int)i, 0);
  InvalidateRect(c->h, nullptr, TRUE);
  return i == LB_ERR ? CB_ERR : TRUE;
}

LRESULT GetText(Combo *c, int max, LPSTR out) {
  if (c->edit)
    return GetWindowText(c->edit, out, max);
  int i = CurSel(c);
  std::string t = i >= 0 ? ItemText(c, i) : std::string();
  if (!out || max <= 0)
    return 0;
  lstrcpyn(out, t.c_str(), max);
  return lstrlen(out);
}

/* CB_ messages that are the list's own under another number. */
UINT ListMsg(UINT msg) {
  switch (msg) {
  case CB_ADDSTRING: return LB_ADDSTRING;
  case CB_INSERTSTRING: return LB_INSERTSTRING;
  case CB_GETCOUNT: return LB_GETCOUNT;
  case CB_GETCURSEL: return LB_GETCURSEL;
  case CB_GETLBTEXT: return LB_GETTEXT;
  case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
  case CB_FINDSTRING: return LB_FINDSTRING;
  case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
  case CB_GETITEMDATA: return LB_GETITEMDATA;
  case CB_SETITEMDATA: return LB_SETITEMDATA;
  case CB_DIR: return LB_DIR;
  }
  return 0;
}

} // namespace

void ComboCloseUp(HWND combo, bool ok) {
  if (std::shared_ptr<Combo> hold = ComboHold(combo))
    CloseUp(hold.get(), ok);
}

void ComboButtonUp(HWND combo) {
  if (Combo *c = ComboOf(combo); c && c->pressed) {
    c->pressed = false;
    InvalidateRect(combo, nullptr, TRUE);
  }
}

bool ComboDropped(HWND combo) {
  Combo *c = ComboOf(combo);
  return c && c->dropped;
}

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    /* Scroll bar styles are the list's; the field has none. */
    LONG style = GetWindowLong(h, GWL_STYLE);
    SetWindowLong(h, GWL_STYLE, style & ~(LONG)(WS_VSCROLL | WS_HSCROLL));
  }
  if (msg == WM_CREATE) {
    Create(h, (const CREATESTRUCT *)lp);
    return 0;
  }
  std::shared_ptr<Combo> hold = ComboHold(h);
  Combo *c = hold.get();
  if (!c)
    return DefWindowProc(h, msg, wp, lp);
  if (UINT lm = ListMsg(msg))
    return SendMessage(c->list, lm, wp, lp);
  switch (msg) {
  case WM_DESTROY:
    /* Going away: the list closes without telling the parent. */
    if (c->dropped) {
      c->dropped = false;
      if (GetCapture() == c->list)
        ReleaseCapture();
    }
    if (c->edit && c->editProc)
      SetWindowProc(c->edit, c->editProc);
    if (c->list && IsWindow(c->list))
      DestroyWindow(c->list);
    c->list = 0;
    break;
  case WM_NCDESTROY:
    Combos().erase(h);
    break;
  case WM_WINDOWPOSCHANGING: {
    WINDOWPOS *pos = (WINDOWPOS *)lp;
    if (Kind(c) != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE) && pos->cy != c->fieldHeight) {
      c->dropHeight = pos->cy;
      pos->cy = c->fieldHeight;
    }
    break;
  }
  case WM_SIZE:
    Layout(c);
    InvalidateRect(h, nullptr, TRUE);
    break;
  case WM_PAINT:
    Paint(c);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_ENABLE:
    if (c->edit)
      EnableWindow(c->edit, wp != 0);
    EnableWindow(c->list, wp != 0);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_SETFONT:
    SetFont(c, (HFONT)wp, LOWORD(lp) != 0);
    return 0;
  case WM_GETFONT:
    return (LRESULT)c->font;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS | ClosingKey(c, lp);
  case WM_SETFOCUS:
    if (c->edit) {
      SetFocus(c->edit);
      return 0;
    }
    FocusGained(c);
    return 0;
  case WM_KILLFOCUS:
    FocusLost(c, (HWND)wp);
    return 0;
  case WM_SETTEXT:
    return SetText(c, (LPCSTR)lp);
  case WM_GETTEXT:
    return GetText(c, (int)wp, (LPSTR)lp);
  case WM_GETTEXTLENGTH: {
    if (c->edit)
      return GetWindowTextLength(c->edit);
    int i = CurSel(c);
    return i >= 0 ? SendMessage(c->list, LB_GETTEXTLEN, (WPARAM)i, 0) : 0;
  }
  case WM_COMMAND:
    if ((HWND)LOWORD(lp) == c->list)
      return FromList(c, HIWORD(lp));
    if (c->edit && (HWND)LOWORD(lp) == c->edit)
      return FromEdit(c, HIWORD(lp));
    return 0;
  case WM_CTLCOLOR:
    if (HWND parent = GetParent(h))
      return SendMessage(parent, WM_CTLCOLOR, wp, lp);
    break;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    POINT pt = MAKEPOINT(lp);
    RECT b = ButtonRect(c);
    bool onButton = PtInRect(&b, pt);
    if (Kind(c) == CBS_DROPDOWNLIST || onButton) {
      if (GetFocus() != h && !(c->edit && GetFocus() == c->edit))
        SetFocus(h);
      if (!IsWindow(h))
        return 0;
      if (c->dropped) {
        CloseUp(c, true);
      } else {
        c->pressed = onButton;
        Drop(c);
      }
    }
    return 0;
  }
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (Key(c, wp, msg == WM_SYSKEYDOWN))
      return 0;
    break;
  case WM_CHAR:
    if (Kind(c) == CBS_DROPDOWNLIST && wp != '\r' && wp != 0x1B && wp != '\t')
      SendMessage(c->list, WM_CHAR, wp, lp);
    return 0;
  case CB_SETCURSEL: {
    LRESULT r = SendMessage(c->list, LB_SETCURSEL, wp, 0);
    if (c->edit)
      SetEditText(c, r >= 0 ? ItemText(c, (int)r) : std::string());
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  case CB_SELECTSTRING: {
    LRESULT r = SendMessage(c->list, LB_SELECTSTRING, wp, lp);
    if (r >= 0)
      UpdateField(c);
    return r;
  }
  case CB_DELETESTRING: {
    bool was = CurSel(c) == (int)(short)wp;
    LRESULT r = SendMessage(c->list, LB_DELETESTRING, wp, 0);
    if (was && c->edit)
      SetEditText(c, std::string());
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  case CB_RESETCONTENT:
    SendMessage(c->list, LB_RESETCONTENT, 0, 0);
    if (c->edit)
      SetEditText(c, std::string());
    InvalidateRect(h, nullptr, TRUE);
    return CB_OKAY;
  case CB_GETEDITSEL:
    return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
  case CB_SETEDITSEL:
    if (!c->edit)
      return CB_ERR;
    SendMessage(c->edit, EM_SETSEL, 0, lp);
    return TRUE;
  case CB_LIMITTEXT:
    if (!c->edit)
      return CB_ERR;
    SendMessage(c->edit, EM_LIMITTEXT, wp, 0);
    return TRUE;
  case CB_SHOWDROPDOWN:
    if (wp)
      Drop(c);
    else
      CloseUp(c, false);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return c->dropped;
  case CB_GETDROPPEDCONTROLRECT:
    if (!lp)
      return CB_ERR;
    if (Kind(c) == CBS_SIMPLE)
      GetWindowRect(c->list, (RECT *)lp);
    else
      *(RECT *)lp = DroppedRect(c);
    return CB_OKAY;
  case CB_SETITEMHEIGHT: {
    int hgt = (int)(short)LOWORD(lp);
    if (hgt <= 0 || hgt > 255)
      return CB_ERR;
    if ((int)(short)wp == -1) {
      c->fieldHeight = hgt + 6;
      if (Kind(c) != CBS_SIMPLE) {
        RECT wr;
        GetWindowRect(h, &wr);
        SetWindowPos(h, 0, 0, 0, wr.right - wr.left, c->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      Layout(c);
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    }
    return SendMessage(c->list, LB_SETITEMHEIGHT, wp, lp);
  }
  case CB_GETITEMHEIGHT:
    if ((int)(short)wp == -1)
      return c->fieldHeight - 6;
    return SendMessage(c->list, LB_GETITEMHEIGHT, wp, 0);
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace lv
