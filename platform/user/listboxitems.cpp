/* The items of a list box: adding in place or in sorted order, deleting,
 * finding by prefix or whole text, and the owner-draw messages that go
 * with items (WM_MEASUREITEM, WM_COMPAREITEM, WM_DELETEITEM).
 *
 * Sorting and finding compare without regard to case, as lstrcmpi does.
 * An owner-drawn list without LBS_HASSTRINGS keeps no text: the lParam
 * of LB_ADDSTRING is the item's data, sorted by asking the owner and
 * found by equal data. Indices are 16-bit, so a list holds at most
 * 32,767 items; more answers LB_ERRSPACE. */
#include "internal/lists.h"

#include <cstring>

namespace lv {

namespace {

constexpr size_t kMaxItems = 0x7FFF;

/* The owner's order of new against an existing item: below 0 when new
 * comes first. */
int Compare(ListBox *lb, LPARAM newItem, int i) {
  if (ListHasStrings(lb))
    return lstrcmpi((LPCSTR)newItem, lb->items[(size_t)i].text.c_str());
  HWND owner, item;
  UINT type, id;
  ListOwnerIds(lb, &owner, &type, &id, &item);
  COMPAREITEMSTRUCT ci{type, id, item, (UINT)0xFFFF, (DWORD)newItem, (UINT)i,
                       lb->items[(size_t)i].data};
  return owner ? (int)(short)SendMessage(owner, WM_COMPAREITEM, (WPARAM)id, (LPARAM)&ci) : 0;
}

bool PrefixMatch(const std::string &text, LPCSTR want, bool exact) {
  size_t n = std::strlen(want);
  if (exact)
    return lstrcmpi(text.c_str(), want) == 0;
  if (text.size() < n)
    return false;
  std::string head = text.substr(0, n);
  return lstrcmpi(head.c_str(), want) == 0;
}

void Measure(ListBox *lb, int i) {
  HWND owner, item;
  UINT type, id;
  ListOwnerIds(lb, &owner, &type, &id, &item);
  ListItem &it = lb->items[(size_t)i];
  MEASUREITEMSTRUCT mi{type, id, (UINT)i, 0, (UINT)lb->itemHeight, it.data};
  if (owner)
    SendMessage(owner, WM_MEASUREITEM, (WPARAM)id, (LPARAM)&mi);
  it.height = (int)(mi.itemHeight ? mi.itemHeight : 1);
}

void SendDelete(ListBox *lb, int i) {
  if (!ListOwnerDraw(lb))
    return;
  HWND owner, item;
  UINT type, id;
  ListOwnerIds(lb, &owner, &type, &id, &item);
  DELETEITEMSTRUCT di{type, id, (UINT)i, item, lb->items[(size_t)i].data};
  if (owner)
    SendMessage(owner, WM_DELETEITEM, (WPARAM)id, (LPARAM)&di);
}

} // namespace

bool ListOwnerDraw(const ListBox *lb) {
  return lb->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

bool ListHasStrings(const ListBox *lb) { return !ListOwnerDraw(lb) || (lb->style & LBS_HASSTRINGS); }

bool ListMultiSel(const ListBox *lb) { return lb->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

void ListOwnerIds(const ListBox *lb, HWND *owner, UINT *type, UINT *id, HWND *item) {
  if (lb->combo) {
    *owner = GetParent(lb->combo);
    *type = ODT_COMBOBOX;
    *id = (UINT)GetDlgCtrlID(lb->combo);
    *item = lb->combo;
  } else {
    *owner = GetParent(lb->h);
    *type = ODT_LISTBOX;
    *id = (UINT)GetDlgCtrlID(lb->h);
    *item = lb->h;
  }
}

LRESULT ListAdd(ListBox *lb, int at, LPARAM lp, bool sorted) {
  bool strings = ListHasStrings(lb);
  if (strings && !lp)
    lp = (LPARAM) "";
  int n = (int)lb->items.size();
  if (at < -1 || at > n)
    return LB_ERR;
  if ((size_t)n >= kMaxItems) {
    ListNotify(lb, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  if (at == -1)
    at = n;
  if (sorted) {
    int lo = 0, hi = n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (Compare(lb, lp, mid) < 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    at = lo;
  }
  ListItem it;
  if (strings)
    it.text = (LPCSTR)lp;
  else
    it.data = (DWORD)lp;
  lb->items.insert(lb->items.begin() + at, std::move(it));
  auto shift = [at](int &v) {
    if (v >= at)
      ++v;
  };
  if (lb->cur >= 0)
    shift(lb->cur);
  if (lb->caret >= 0)
    shift(lb->caret);
  if (lb->anchor >= 0)
    shift(lb->anchor);
  if (lb->style & LBS_OWNERDRAWVARIABLE)
    Measure(lb, at);
  ListUpdateScroll(lb);
  ListInvalidate(lb);
  return at;
}

LRESULT ListDelete(ListBox *lb, int i) {
  int n = (int)lb->items.size();
  if (i < 0 || i >= n)
    return LB_ERR;
  SendDelete(lb, i);
  lb->items.erase(lb->items.begin() + i);
  auto drop = [i](int &v) {
    if (v == i)
      v = -1;
    else if (v > i)
      --v;
  };
  drop(lb->cur);
  drop(lb->anchor);
  int left = n - 1;
  if (lb->caret > i)
    --lb->caret;
  if (lb->caret >= left)
    lb->caret = left - 1;
  ListUpdateScroll(lb);
  ListInvalidate(lb);
  return left;
}

void ListReset(ListBox *lb) {
  for (int i = 0; i < (int)lb->items.size(); ++i)
    SendDelete(lb, i);
  lb->items.clear();
  lb->top = 0;
  lb->cur = lb->caret = lb->anchor = -1;
  lb->xoff = 0;
  ListUpdateScroll(lb);
  ListInvalidate(lb);
}

LRESULT ListFind(ListBox *lb, int start, LPARAM lp, bool exact) {
  int n = (int)lb->items.size();
  if (!n)
    return LB_ERR;
  bool strings = ListHasStrings(lb);
  if (strings && !lp)
    return LB_ERR;
  if (start < -1 || start >= n)
    start = -1;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const ListItem &it = lb->items[(size_t)i];
    bool hit;
    if (strings)
      hit = PrefixMatch(it.text, (LPCSTR)lp, exact);
    else if (lb->style & LBS_SORT)
      hit = Compare(lb, lp, i) == 0;
    else
      hit = it.data == (DWORD)lp;
    if (hit)
      return i;
  }
  return LB_ERR;
}

LRESULT ListGetText(const ListBox *lb, int i, LPSTR out) {
  if (i < 0 || i >= (int)lb->items.size())
    return LB_ERR;
  const ListItem &it = lb->items[(size_t)i];
  if (!ListHasStrings(lb)) {
    if (out)
      std::memcpy(out, &it.data, sizeof it.data);
    return (LRESULT)sizeof it.data;
  }
  if (out)
    std::memcpy(out, it.text.c_str(), it.text.size() + 1);
  return (LRESULT)it.text.size();
}

} // namespace lv
