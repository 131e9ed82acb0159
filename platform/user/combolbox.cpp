/* "ComboLBox": the list of a combo box. A simple combo box's list is a
 * child that behaves as any list box. A drop-down list is a popup that
 * holds the mouse while it is open: moving with the button down follows
 * the pointer, a release on an item chooses it and closes the list, a
 * press outside closes it without a choice, and a press on its scroll
 * bar scrolls it. It never takes the focus, which stays with the combo
 * box. */
#include "internal/dialog.h"
#include "internal/lists.h"

#include <algorithm>

namespace lv {

namespace {

bool InClient(HWND h, POINT pt) {
  RECT rc;
  GetClientRect(h, &rc);
  return PtInRect(&rc, pt);
}

void Follow(ListBox *lb, POINT pt) {
  bool inside;
  int i = ListHitTest(lb, pt, &inside);
  if (i < 0)
    return;
  RECT rc;
  GetClientRect(lb->h, &rc);
  if (pt.y < 0)
    i = lb->top > 0 ? lb->top - 1 : 0;
  else if (pt.y >= rc.bottom)
    i = std::min((int)lb->items.size() - 1, lb->top + ListPageSize(lb));
  else if (!inside)
    return;
  if (i != lb->cur) {
    ListSelectOnly(lb, i);
    ListNotify(lb, LBN_SELCHANGE);
  }
}

LRESULT Press(ListBox *lb, POINT pt) {
  HWND h = lb->h;
  if (InClient(h, pt)) {
    lb->tracking = true;
    Follow(lb, pt);
    return 0;
  }
  POINT s = pt;
  ClientToScreen(h, &s);
  LPARAM at = MAKELONG(s.x, s.y);
  int ht = (int)SendMessage(h, WM_NCHITTEST, 0, at);
  if (ht == HTVSCROLL || ht == HTHSCROLL) {
    ReleaseCapture();
    DefWindowProc(h, WM_NCLBUTTONDOWN, (WPARAM)ht, at);
    if (IsWindow(h) && ComboDropped(lb->combo))
      SetCapture(h);
    return 0;
  }
  ComboCloseUp(lb->combo, false);
  return 0;
}

} // namespace

LRESULT CALLBACK ComboLBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    LRESULT r = ListBoxProc(h, msg, wp, lp);
    if (ListBox *lb = ListOf(h))
      lb->combo = (HWND)(uintptr_t)((const CREATESTRUCT *)lp)->lpCreateParams;
    return r;
  }
  std::shared_ptr<ListBox> hold = ListHold(h);
  ListBox *lb = hold.get();
  if (!lb || !lb->combo || !(GetWindowLong(h, GWL_STYLE) & WS_POPUP))
    return ListBoxProc(h, msg, wp, lp);
  switch (msg) {
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    return Press(lb, MAKEPOINT(lp));
  case WM_MOUSEMOVE:
    if (wp & MK_LBUTTON)
      Follow(lb, MAKEPOINT(lp));
    return 0;
  case WM_LBUTTONUP: {
    HWND combo = lb->combo;
    POINT pt = MAKEPOINT(lp);
    bool inside;
    ListHitTest(lb, pt, &inside);
    lb->tracking = false;
    ComboButtonUp(combo);
    if (inside && InClient(h, pt))
      ComboCloseUp(combo, true);
    return 0;
  }
  case WM_CANCELMODE:
    ComboCloseUp(lb->combo, false);
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    return 0;
  }
  return ListBoxProc(h, msg, wp, lp);
}

} // namespace lv
