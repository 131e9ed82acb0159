/* Selection in a list box and the input that changes it.
 *
 * A single-selection list has one selected item that follows the caret.
 * LBS_MULTIPLESEL toggles items by click and space bar, the arrows
 * moving only the caret. LBS_EXTENDEDSEL selects one item by a plain
 * click or arrow, a range from the anchor with Shift, and toggles with
 * Ctrl. A press held in the list drags the selection and scrolls on a
 * timer while the pointer is above or below the list.
 *
 * LBN_SELCHANGE and LBN_DBLCLK go out only for what a person did, and
 * only with LBS_NOTIFY; focus and space notifications always. */
#include "internal/lists.h"

#include <algorithm>

namespace lv {

namespace {

constexpr UINT kScrollTimer = 1, kScrollMs = 100;

struct Snapshot {
  int cur;
  std::vector<bool> sel;
};

Snapshot Take(const ListBox *lb) {
  Snapshot s{lb->cur, {}};
  if (ListMultiSel(lb))
    for (const ListItem &it : lb->items)
      s.sel.push_back(it.sel);
  return s;
}

bool Changed(const ListBox *lb, const Snapshot &s) {
  if (!ListMultiSel(lb))
    return lb->cur != s.cur;
  for (size_t i = 0; i < lb->items.size(); ++i)
    if (i >= s.sel.size() || lb->items[i].sel != s.sel[i])
      return true;
  return false;
}

void SelectRange(ListBox *lb, int a, int b, bool clearOthers) {
  if (a > b)
    std::swap(a, b);
  for (int i = 0; i < (int)lb->items.size(); ++i) {
    bool in = i >= a && i <= b;
    if (in)
      lb->items[(size_t)i].sel = true;
    else if (clearOthers)
      lb->items[(size_t)i].sel = false;
  }
}

void MoveCaret(ListBox *lb, int i) {
  lb->caret = i;
  ListShow(lb, i);
  ListInvalidate(lb);
}

/* Keyboard or drag move to item i with the modifier keys as given. */
void GoTo(ListBox *lb, int i, bool shift, bool ctrl) {
  if (lb->style & LBS_EXTENDEDSEL) {
    if (shift) {
      if (lb->anchor < 0)
        lb->anchor = lb->caret >= 0 ? lb->caret : i;
      SelectRange(lb, lb->anchor, i, !ctrl);
    } else if (!ctrl) {
      ListSelectOnly(lb, i);
      return;
    }
    MoveCaret(lb, i);
  } else if (lb->style & LBS_MULTIPLESEL) {
    MoveCaret(lb, i);
  } else {
    ListSelectOnly(lb, i);
  }
}

void StopTracking(ListBox *lb) {
  if (!lb->tracking)
    return;
  lb->tracking = false;
  lb->scrollDir = 0;
  if (lb->timer)
    KillTimer(lb->h, kScrollTimer);
  lb->timer = 0;
  if (GetCapture() == lb->h)
    ReleaseCapture();
}

HWND KeyOwner(const ListBox *lb) { return GetParent(lb->h); }

/* WM_VKEYTOITEM and WM_CHARTOITEM: -2 done, -1 go on, else the item to
 * act on. */
int AskOwner(ListBox *lb, UINT msg, WPARAM key) {
  HWND owner = KeyOwner(lb);
  if (!owner)
    return -1;
  return (int)(short)SendMessage(owner, msg, key, MAKELONG(lb->h, (WORD)lb->caret));
}

} // namespace

void ListNotify(ListBox *lb, int code) {
  if ((code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL) &&
      !(lb->style & LBS_NOTIFY))
    return;
  HWND to = lb->combo ? lb->combo : GetParent(lb->h);
  if (to)
    SendMessage(to, WM_COMMAND, (WPARAM)GetDlgCtrlID(lb->h), MAKELONG(lb->h, (WORD)code));
}

void ListSelectOnly(ListBox *lb, int i) {
  if (ListMultiSel(lb)) {
    for (ListItem &it : lb->items)
      it.sel = false;
    if (i >= 0)
      lb->items[(size_t)i].sel = true;
    lb->anchor = i;
  } else {
    lb->cur = i;
  }
  if (i >= 0)
    MoveCaret(lb, i);
  else
    ListInvalidate(lb);
}

LRESULT ListMouse(ListBox *lb, UINT msg, WPARAM wp, POINT pt) {
  bool inside;
  int i = ListHitTest(lb, pt, &inside);
  switch (msg) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    HWND focusTo = lb->combo ? lb->combo : lb->h;
    HWND f = GetFocus();
    if (f != focusTo && !(f && IsChild(focusTo, f)))
      SetFocus(focusTo);
    if (!IsWindow(lb->h) || ListOf(lb->h) != lb)
      return 0;
    Snapshot before = Take(lb);
    if (inside) {
      if (lb->style & LBS_EXTENDEDSEL) {
        bool shift = wp & MK_SHIFT, ctrl = wp & MK_CONTROL;
        if (shift) {
          GoTo(lb, i, true, ctrl);
        } else if (ctrl) {
          lb->items[(size_t)i].sel = !lb->items[(size_t)i].sel;
          lb->anchor = i;
          MoveCaret(lb, i);
        } else {
          ListSelectOnly(lb, i);
        }
      } else if (lb->style & LBS_MULTIPLESEL) {
        lb->items[(size_t)i].sel = !lb->items[(size_t)i].sel;
        MoveCaret(lb, i);
      } else {
        ListSelectOnly(lb, i);
      }
    }
    lb->tracking = true;
    SetCapture(lb->h);
    lb->timer = SetTimer(lb->h, kScrollTimer, kScrollMs, nullptr);
    if (Changed(lb, before))
      ListNotify(lb, LBN_SELCHANGE);
    if (msg == WM_LBUTTONDBLCLK && inside)
      ListNotify(lb, LBN_DBLCLK);
    return 0;
  }
  case WM_MOUSEMOVE: {
    if (!lb->tracking || i < 0)
      return 0;
    RECT rc;
    GetClientRect(lb->h, &rc);
    lb->scrollDir = pt.y < 0 ? -1 : pt.y >= rc.bottom ? 1 : 0;
    if (lb->style & LBS_MULTIPLESEL) {
      if (i != lb->caret)
        MoveCaret(lb, i);
      return 0;
    }
    Snapshot before = Take(lb);
    if (lb->style & LBS_EXTENDEDSEL)
      GoTo(lb, i, true, (wp & MK_CONTROL) != 0);
    else if (i != lb->cur)
      ListSelectOnly(lb, i);
    if (Changed(lb, before))
      ListNotify(lb, LBN_SELCHANGE);
    return 0;
  }
  case WM_LBUTTONUP:
    StopTracking(lb);
    return 0;
  case WM_CANCELMODE:
    StopTracking(lb);
    return 0;
  }
  return 0;
}

void ListTimer(ListBox *lb) {
  if (!lb->tracking || !lb->scrollDir || lb->items.empty())
    return;
  int edge = lb->scrollDir < 0 ? lb->top - 1 : lb->top + ListPageSize(lb);
  edge = std::clamp(edge, 0, (int)lb->items.size() - 1);
  Snapshot before = Take(lb);
  if (lb->style & LBS_MULTIPLESEL)
    MoveCaret(lb, edge);
  else
    GoTo(lb, edge, (lb->style & LBS_EXTENDEDSEL) != 0, false);
  if (Changed(lb, before))
    ListNotify(lb, LBN_SELCHANGE);
}

LRESULT ListKey(ListBox *lb, WPARAM vk) {
  int n = (int)lb->items.size();
  int target = -1;
  if (lb->style & LBS_WANTKEYBOARDINPUT) {
    int r = AskOwner(lb, WM_VKEYTOITEM, vk);
    if (r == -2 || !IsWindow(lb->h))
      return 0;
    if (r >= 0)
      target = std::min(r, n - 1);
  }
  if (!n)
    return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  /* A single selection moves from the selected item, from the top when
   * there is none. */
  int at = ListMultiSel(lb) ? lb->caret : lb->cur;
  int page = std::max(1, ListPageSize(lb) - 1);
  bool columns = (lb->style & LBS_MULTICOLUMN) && !(lb->style & LBS_OWNERDRAWVARIABLE);
  int across = 1;
  if (columns) {
    RECT rc;
    GetClientRect(lb->h, &rc);
    across = std::max(1, (int)rc.bottom / std::max(1, lb->itemHeight));
  }
  Snapshot before = Take(lb);
  if (target < 0) {
    switch (vk) {
    case VK_UP: target = at - 1; break;
    case VK_DOWN: target = at + 1; break;
    case VK_LEFT: target = at - across; break;
    case VK_RIGHT: target = at + across; break;
    case VK_PRIOR: target = at - page; break;
    case VK_NEXT: target = at + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
      if (ListMultiSel(lb) && at >= 0 && ((lb->style & LBS_MULTIPLESEL) || ctrl)) {
        lb->items[(size_t)at].sel = !lb->items[(size_t)at].sel;
        lb->anchor = at;
        ListInvalidate(lb);
        ListNotify(lb, LBN_SELCHANGE);
      }
      return 0;
    default:
      return 0;
    }
    if (at < 0)
      target = 0;
  }
  GoTo(lb, std::clamp(target, 0, n - 1), shift, ctrl);
  if (Changed(lb, before))
    ListNotify(lb, LBN_SELCHANGE);
  return 0;
}

LRESULT ListChar(ListBox *lb, WPARAM ch) {
  int n = (int)lb->items.size();
  if ((lb->style & LBS_WANTKEYBOARDINPUT) && !ListHasStrings(lb)) {
    int r = AskOwner(lb, WM_CHARTOITEM, ch);
    if (r < 0 || !IsWindow(lb->h) || !n)
      return 0;
    Snapshot before = Take(lb);
    GoTo(lb, std::min(r, n - 1), false, false);
    if (Changed(lb, before))
      ListNotify(lb, LBN_SELCHANGE);
    return 0;
  }
  if (!ListHasStrings(lb) || !n || (BYTE)ch < 0x20 || (ch == ' ' && ListMultiSel(lb)))
    return 0;
  char want[2] = {(char)ch, 0};
  int from = lb->caret >= 0 ? lb->caret : -1;
  for (int k = 1; k <= n; ++k) {
    int i = (from + k) % n;
    const std::string &t = lb->items[(size_t)i].text;
    char first[2] = {t.empty() ? (char)0 : t[0], 0};
    if (first[0] && lstrcmpi(first, want) == 0) {
      Snapshot before = Take(lb);
      GoTo(lb, i, false, false);
      if (Changed(lb, before))
        ListNotify(lb, LBN_SELCHANGE);
      return 0;
    }
  }
  return 0;
}

} // namespace lv
