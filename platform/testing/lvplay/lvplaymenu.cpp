/* The menu bar of the active top-level window, clicked through as a
 * person does: the bar item, then each popup's item at its place on the
 * screen, so that the program hears WM_INITMENU, WM_INITMENUPOPUP and
 * WM_COMMAND as from a person. Items match by their visible text. A state
 * is read once the popup that holds the item is open, as the person would
 * see it, and the menu is closed again with Esc. */
#include "lvplay.h"

#include "internal/menu.h"
#include "internal/wnd.h"
#include "lvtest/desktop.h"

namespace lvp {
namespace {

std::vector<std::string> SplitPath(const std::string &path) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = path.find(" > ", from);
    std::string p = path.substr(from, at == std::string::npos ? std::string::npos : at - from);
    while (!p.empty() && p.front() == ' ')
      p.erase(p.begin());
    while (!p.empty() && p.back() == ' ')
      p.pop_back();
    parts.push_back(p);
    if (at == std::string::npos)
      return parts;
    from = at + 3;
  }
}

std::string Joined(const std::vector<std::string> &parts, size_t upTo) {
  std::string s;
  for (size_t i = 0; i <= upTo && i < parts.size(); ++i)
    s += (i ? " > " : "") + parts[i];
  return s;
}

int ItemOf(HMENU menu, const std::string &text) {
  lv::Menu *m = lv::MenuGet(menu);
  for (size_t i = 0; m && i < m->items.size(); ++i) {
    const lv::MenuItem &it = m->items[i];
    if (!(it.flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && VisibleText(it.text) == text)
      return (int)i;
  }
  return -1;
}

/* The open popup window of a menu, or 0. */
HWND PopupOf(HMENU menu) {
  for (HWND h : lv::WndAll()) {
    lv::Wnd *w = lv::WndGet(h);
    if (w && w->cls && w->cls->name == "#32768" && lv::WndReallyVisible(w) && GetWindowWord(h, 0) == menu)
      return h;
  }
  return 0;
}

struct Walk {
  HWND top = 0;
  bool tracking = false; /* the menu loop runs */
  int popups = 0;        /* popups opened on the way */
  HMENU menu = 0;        /* the menu that holds the last item reached */
  int item = -1;
};

/* Leaves the menu loop: one Esc for each open popup and one for the bar. */
void Close(Walk &w) {
  if (!w.tracking)
    return;
  for (int i = 0; i <= w.popups; ++i)
    lvt::Key(VK_ESCAPE);
  w.tracking = false;
}

RECT ScreenRectOf(HWND top, HMENU menu, int item, bool bar) {
  RECT r = lv::MenuGet(menu)->items[(size_t)item].rc;
  POINT o{0, 0};
  if (bar)
    o = lv::WndOrigin(lv::WndGet(top));
  else
    ClientToScreen(PopupOf(menu), &o);
  OffsetRect(&r, o.x, o.y);
  return r;
}

/* Opens the path up to its last item, which it finds but does not click
 * when choose is false. */
Reason Follow(Walk &w, const std::vector<std::string> &parts, bool choose) {
  w.top = ActiveWindow();
  w.menu = w.top ? GetMenu(w.top) : 0;
  if (!w.menu || !lv::MenuGet(w.menu))
    return "no active window with a menu bar";
  for (size_t i = 0; i < parts.size(); ++i) {
    w.item = ItemOf(w.menu, parts[i]);
    if (w.item < 0) {
      Close(w);
      return "no menu item \"" + Joined(parts, i) + "\"";
    }
    const lv::MenuItem it = lv::MenuGet(w.menu)->items[(size_t)w.item];
    bool last = i + 1 == parts.size();
    if (last && !choose)
      return "";
    if (it.flags & (MF_GRAYED | MF_DISABLED)) {
      Close(w);
      return "menu item \"" + Joined(parts, i) + "\" is greyed";
    }
    RECT r = ScreenRectOf(w.top, w.menu, w.item, i == 0);
    SingleClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, MK_LBUTTON);
    w.tracking = true;
    if (!(it.flags & MF_POPUP)) {
      w.tracking = false;
      return "";
    }
    if (!PopupOf(it.sub)) {
      Close(w);
      return "menu \"" + Joined(parts, i) + "\" did not open";
    }
    ++w.popups;
    w.menu = it.sub;
  }
  return "";
}

} // namespace

Reason MenuChoose(const std::string &path) {
  Walk w;
  return Follow(w, SplitPath(path), true);
}

Reason MenuExpect(const std::string &pathAndState) {
  size_t blank = pathAndState.find_last_of(' ');
  if (blank == std::string::npos)
    return "expect menu needs a path and a state";
  std::string state = pathAndState.substr(blank + 1);
  if (state != "greyed" && state != "enabled" && state != "checked" && state != "unchecked")
    return "unknown menu state \"" + state + "\"";
  std::vector<std::string> parts = SplitPath(pathAndState.substr(0, blank));
  Walk w;
  if (Reason r = Follow(w, parts, false); !r.empty())
    return r;
  UINT flags = lv::MenuGet(w.menu)->items[(size_t)w.item].flags;
  Close(w);
  bool greyed = flags & (MF_GRAYED | MF_DISABLED), checked = flags & MF_CHECKED;
  std::string name = "menu item \"" + Joined(parts, parts.size()) + "\"";
  if (state == "greyed" && !greyed)
    return name + " is enabled";
  if (state == "enabled" && greyed)
    return name + " is greyed";
  if (state == "checked" && !checked)
    return name + " is unchecked";
  if (state == "unchecked" && checked)
    return name + " is checked";
  return "";
}

} // namespace lvp
