/* The LISTBOX class: its window procedure, one short case per message,
 * over the record of internal/lists.h. The combo box's drop-down list
 * ("ComboLBox") runs on this procedure too. */
#include "internal/dialog.h"
#include "internal/lists.h"

#include <memory>
#include <unordered_map>

namespace lv {

namespace {

std::unordered_map<HWND, std::shared_ptr<ListBox>> &Lists() {
  static std::unordered_map<HWND, std::shared_ptr<ListBox>> m;
  return m;
}

int Index(WPARAM wp) { return (int)(short)wp; }

LRESULT SetCurSel(ListBox *lb, int i) {
  if (ListMultiSel(lb))
    return LB_ERR;
  if (i < 0 || i >= (int)lb->items.size()) {
    if (i == -1 && lb->cur >= 0)
      ListSelectOnly(lb, -1);
    return LB_ERR;
  }
  if (i != lb->cur || lb->caret != i)
    ListSelectOnly(lb, i);
  return i;
}

LRESULT SetSel(ListBox *lb, bool on, int i) {
  if (!ListMultiSel(lb))
    return LB_ERR;
  if (i == -1) {
    for (ListItem &it : lb->items)
      it.sel = on;
  } else if (i < 0 || i >= (int)lb->items.size()) {
    return LB_ERR;
  } else {
    lb->items[(size_t)i].sel = on;
    if (on)
      lb->caret = lb->anchor = i;
  }
  ListInvalidate(lb);
  return 0;
}

LRESULT GetSelItems(const ListBox *lb, int max, int *out) {
  if (!ListMultiSel(lb))
    return LB_ERR;
  int k = 0;
  for (int i = 0; i < (int)lb->items.size() && k < max; ++i)
    if (lb->items[(size_t)i].sel) {
      if (out)
        out[k] = i;
      ++k;
    }
  return k;
}

LRESULT SelCount(const ListBox *lb) {
  if (!ListMultiSel(lb))
    return LB_ERR;
  int k = 0;
  for (const ListItem &it : lb->items)
    k += it.sel;
  return k;
}

LRESULT SetTabStops(ListBox *lb, int count, const int *stops) {
  if (!(lb->style & LBS_USETABSTOPS))
    return FALSE;
  int unit = LOWORD(GetDialogBaseUnits());
  lb->tabs.clear();
  for (int i = 0; i < count && stops; ++i)
    lb->tabs.push_back(stops[i] * unit / 4);
  ListInvalidate(lb);
  return TRUE;
}

LRESULT SetItemHeight(ListBox *lb, int i, int height) {
  if (height <= 0 || height > 255)
    return LB_ERR;
  if (lb->style & LBS_OWNERDRAWVARIABLE) {
    if (i < 0 || i >= (int)lb->items.size())
      return LB_ERR;
    lb->items[(size_t)i].height = height;
  } else {
    lb->itemHeight = height;
    lb->measured = true;
  }
  ListUpdateScroll(lb);
  ListInvalidate(lb);
  return 0;
}

void Create(HWND h, const CREATESTRUCT *cs) {
  auto lb = std::make_shared<ListBox>();
  lb->h = h;
  lb->style = (DWORD)cs->style;
  lb->redraw = !(lb->style & LBS_NOREDRAW);
  Lists()[h] = std::move(lb);
}

void Measure(ListBox *lb) {
  HWND owner, item;
  UINT type, id;
  ListOwnerIds(lb, &owner, &type, &id, &item);
  MEASUREITEMSTRUCT mi{type, id, 0, 0, (UINT)lb->itemHeight, 0};
  if (owner)
    SendMessage(owner, WM_MEASUREITEM, (WPARAM)id, (LPARAM)&mi);
  if (mi.itemHeight) {
    lb->itemHeight = (int)mi.itemHeight;
    lb->measured = true;
  }
}

} // namespace

std::shared_ptr<ListBox> ListHold(HWND h) {
  auto it = Lists().find(h);
  return it == Lists().end() ? nullptr : it->second;
}

ListBox *ListOf(HWND h) { return ListHold(h).get(); }

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE)
    Create(h, (const CREATESTRUCT *)lp);
  std::shared_ptr<ListBox> hold = ListHold(h);
  ListBox *lb = hold.get();
  if (!lb)
    return DefWindowProc(h, msg, wp, lp);
  int n = (int)lb->items.size();
  switch (msg) {
  case WM_CREATE:
    ListSetFont(lb, 0);
    if (lb->style & LBS_OWNERDRAWFIXED)
      Measure(lb);
    ListFitHeight(lb);
    ListUpdateScroll(lb);
    return 0;
  case WM_DESTROY:
    ListMouse(lb, WM_CANCELMODE, 0, POINT{});
    ListReset(lb);
    break;
  case WM_NCDESTROY:
    Lists().erase(h);
    break;
  case WM_SIZE:
    if (!lb->sizing) {
      ListFitHeight(lb);
      ListUpdateScroll(lb);
      ListInvalidate(lb);
    }
    break;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    ListPaint(lb, dc);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_ERASEBKGND:
    return 1;
  case WM_ENABLE:
    ListInvalidate(lb);
    return 0;
  case WM_SETFOCUS:
    lb->focus = true;
    if (lb->caret < 0 && n)
      lb->caret = lb->cur >= 0 ? lb->cur : 0;
    ListInvalidate(lb);
    ListNotify(lb, LBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    lb->focus = false;
    ListMouse(lb, WM_CANCELMODE, 0, POINT{});
    ListInvalidate(lb);
    ListNotify(lb, LBN_KILLFOCUS);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_SETFONT:
    ListSetFont(lb, (HFONT)wp);
    ListFitHeight(lb);
    ListUpdateScroll(lb);
    if (LOWORD(lp))
      ListInvalidate(lb);
    return 0;
  case WM_GETFONT:
    return (LRESULT)lb->font;
  case WM_SETREDRAW:
    DefWindowProc(h, msg, wp, lp);
    lb->redraw = wp != 0;
    if (lb->redraw) {
      ListUpdateScroll(lb);
      ListInvalidate(lb);
    }
    return 0;
  case WM_VSCROLL:
  case WM_HSCROLL:
    ListScrollMsg(lb, msg, wp, (int)(short)LOWORD(lp));
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
  case WM_CANCELMODE:
    return ListMouse(lb, msg, wp, MAKEPOINT(lp));
  case WM_TIMER:
    ListTimer(lb);
    return 0;
  case WM_KEYDOWN:
    return ListKey(lb, wp);
  case WM_CHAR:
    return ListChar(lb, wp);

  case LB_ADDSTRING:
    return ListAdd(lb, -1, lp, (lb->style & LBS_SORT) != 0);
  case LB_INSERTSTRING:
    return ListAdd(lb, Index(wp), lp, false);
  case LB_DELETESTRING:
    return ListDelete(lb, Index(wp));
  case LB_RESETCONTENT:
    ListReset(lb);
    return 0;
  case LB_GETCOUNT:
    return n;
  case LB_GETTEXT:
    return ListGetText(lb, Index(wp), (LPSTR)lp);
  case LB_GETTEXTLEN:
    return ListGetText(lb, Index(wp), nullptr);
  case LB_SETCURSEL:
    return SetCurSel(lb, Index(wp));
  case LB_GETCURSEL:
    if (ListMultiSel(lb))
      return lb->caret >= 0 ? lb->caret : LB_ERR;
    return lb->cur >= 0 ? lb->cur : LB_ERR;
  case LB_SETSEL:
    return SetSel(lb, wp != 0, (int)(short)LOWORD(lp));
  case LB_GETSEL:
    if (Index(wp) < 0 || Index(wp) >= n)
      return LB_ERR;
    return ListMultiSel(lb) ? lb->items[(size_t)Index(wp)].sel : Index(wp) == lb->cur;
  case LB_GETSELCOUNT:
    return SelCount(lb);
  case LB_GETSELITEMS:
    return GetSelItems(lb, (int)wp, (int *)lp);
  case LB_SELITEMRANGE: {
    if (!ListMultiSel(lb))
      return LB_ERR;
    int a = (int)LOWORD(lp), b = (int)HIWORD(lp);
    if (a > b)
      std::swap(a, b);
    for (int i = a; i <= b && i < n; ++i)
      lb->items[(size_t)i].sel = wp != 0;
    ListInvalidate(lb);
    return 0;
  }
  case LB_SELECTSTRING: {
    if (ListMultiSel(lb))
      return LB_ERR;
    LRESULT i = ListFind(lb, Index(wp), lp, false);
    return i == LB_ERR ? LB_ERR : SetCurSel(lb, (int)i);
  }
  case LB_FINDSTRING:
    return ListFind(lb, Index(wp), lp, false);
  case LB_FINDSTRINGEXACT:
    return ListFind(lb, Index(wp), lp, true);
  case LB_SETITEMDATA:
    if (Index(wp) < 0 || Index(wp) >= n)
      return LB_ERR;
    lb->items[(size_t)Index(wp)].data = (DWORD)lp;
    return 0;
  case LB_GETITEMDATA:
    if (Index(wp) < 0 || Index(wp) >= n)
      return LB_ERR;
    return (LRESULT)lb->items[(size_t)Index(wp)].data;
  case LB_SETTOPINDEX:
    if (Index(wp) < 0 || (Index(wp) >= n && n))
      return LB_ERR;
    ListSetTop(lb, Index(wp));
    return 0;
  case LB_GETTOPINDEX:
    return lb->top;
  case LB_SETTABSTOPS:
    return SetTabStops(lb, (int)wp, (const int *)lp);
  case LB_SETHORIZONTALEXTENT:
    lb->extent = (int)wp;
    ListUpdateScroll(lb);
    ListInvalidate(lb);
    return 0;
  case LB_GETHORIZONTALEXTENT:
    return lb->extent;
  case LB_SETCOLUMNWIDTH:
    lb->colWidth = (int)wp;
    ListUpdateScroll(lb);
    ListInvalidate(lb);
    return 0;
  case LB_GETITEMRECT:
    if (!lp || Index(wp) < 0 || (Index(wp) >= n && !(n == 0 && Index(wp) == 0)))
      return LB_ERR;
    *(RECT *)lp = ListItemRect(lb, Index(wp));
    return 0;
  case LB_SETITEMHEIGHT:
    return SetItemHeight(lb, Index(wp), (int)(short)LOWORD(lp));
  case LB_GETITEMHEIGHT:
    if ((lb->style & LBS_OWNERDRAWVARIABLE) && (Index(wp) < 0 || Index(wp) >= n))
      return LB_ERR;
    return ListItemHeight(lb, Index(wp));
  case LB_SETCARETINDEX:
    if (Index(wp) < 0 || Index(wp) >= n)
      return LB_ERR;
    lb->caret = Index(wp);
    ListShow(lb, lb->caret);
    ListInvalidate(lb);
    return 0;
  case LB_GETCARETINDEX:
    return lb->caret >= 0 ? lb->caret : (n ? 0 : LB_ERR);
  case LB_DIR:
    return ListDir(h, (UINT)wp, (LPCSTR)lp);
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace lv
