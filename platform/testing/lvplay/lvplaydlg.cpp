/* The lines that work in the active dialog (set, check, uncheck, select,
 * press), the text of a control, and the message boxes: the platform's
 * MessageBox (a dialog of no module whose text is the static 0xFFFF) and
 * KVUI's KV_SHOWMESSAGE box (its template kxErrMsgDlg: the group 9991
 * and the first button 105). KVUI paints its message itself, so of its
 * box the caption and the buttons are read. */
#include "lvplay.h"

#include "internal/dialog.h"
#include "internal/wnd.h"
#include "lvtest/desktop.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace lvp {
namespace {

constexpr int kBoxTextId = 0xFFFF;                /* the platform's box: its message */
constexpr int kKvGroupId = 9991, kKvButtonId = 105; /* KVUI's box */
constexpr int kComboListId = 1000;                /* a combo box's list */

bool IsClass(HWND h, const char *name) { return strcasecmp(ClassOf(h).c_str(), name) == 0; }

/* The system's fields, lists and combo boxes, and the 3-D ones of KVUI
 * over them. */
bool IsEdit(HWND h) { return IsClass(h, "Edit") || IsClass(h, "KV_Edit"); }
bool IsListBox(HWND h) { return IsClass(h, "ListBox") || IsClass(h, "KV_ListBox"); }
bool IsComboBox(HWND h) { return IsClass(h, "ComboBox") || IsClass(h, "KV_ComboBox"); }

std::string TextOf(HWND h) {
  char buf[1024];
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

/* "@ID" as a number; false for anything else. */
bool IdOf(const std::string &ref, int *id) {
  if (ref.size() < 2 || ref[0] != '@')
    return false;
  char *end;
  long v = std::strtol(ref.c_str() + 1, &end, 0);
  if (*end || v < 0 || v > 0xFFFF)
    return false;
  *id = (int)v;
  return true;
}

HWND ActiveDialog() {
  HWND a = ActiveWindow();
  return a && lv::DlgIsDialog(a) ? a : 0;
}

/* The control a reference names in the active dialog, or the reason. */
Reason Control(const std::string &ref, HWND *dlg, HWND *ctl) {
  *dlg = ActiveDialog();
  if (!*dlg)
    return "no dialog is active";
  int id;
  if (!IdOf(ref, &id))
    return "bad control \"" + ref + "\"";
  *ctl = FindChildId(*dlg, id);
  if (!*ctl || !IsWindowVisible(*ctl))
    return "no control " + ref;
  return "";
}

/* Clicks a list box's item, scrolled into view first as a person would;
 * in a multiple selection an item already chosen stays so. */
Reason ClickListItem(HWND list, const std::string &item, const std::string &ref) {
  LRESULT i = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)item.c_str());
  if (i == LB_ERR)
    return "no item \"" + item + "\" in " + ref;
  DWORD style = (DWORD)GetWindowLong(list, GWL_STYLE);
  bool multi = style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
  if (multi && SendMessage(list, LB_GETSEL, (WPARAM)i, 0) > 0)
    return "";
  RECT c, r;
  GetClientRect(list, &c);
  SendMessage(list, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
  if (r.top < c.top || r.bottom > c.bottom) {
    SendMessage(list, LB_SETTOPINDEX, (WPARAM)i, 0);
    lvt::RunUntilIdle();
    SendMessage(list, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
  }
  POINT p{r.left + 4, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  ClickAt(p, MK_LBUTTON, false, false, (style & LBS_EXTENDEDSEL) != 0);
  return "";
}

/* The dropped list of a combo box, or 0. */
HWND DroppedList() {
  for (HWND h : lv::WndAll())
    if (IsClass(h, "ComboLBox") && IsWindowVisible(h))
      return h;
  return 0;
}

Reason SelectInCombo(HWND combo, const std::string &item, const std::string &ref) {
  if ((GetWindowLong(combo, GWL_STYLE) & 3) == CBS_SIMPLE)
    return ClickListItem(FindChildId(combo, kComboListId), item, ref);
  if (SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)item.c_str()) == CB_ERR)
    return "no item \"" + item + "\" in " + ref;
  if (!SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) {
    RECT r;
    GetWindowRect(combo, &r);
    SingleClick(POINT{r.right - 4, (r.top + r.bottom) / 2}, MK_LBUTTON);
  }
  HWND list = DroppedList();
  if (!list)
    return ref + " did not drop its list";
  return ClickListItem(list, item, ref);
}

bool IsPlatformBox(HWND h) {
  lv::Wnd *w = lv::WndGet(h);
  HWND text = FindChildId(h, kBoxTextId);
  return w && w->inst == 0 && lv::DlgIsDialog(h) && text && IsClass(text, "Static");
}

bool IsKvBox(HWND h) {
  lv::Wnd *w = lv::WndGet(h);
  HINSTANCE kv = GetModuleHandle("KVUI");
  return w && kv && w->inst == kv && lv::DlgIsDialog(h) && FindChildId(h, kKvGroupId) &&
         FindChildId(h, kKvButtonId);
}

/* Every text a box shows in its windows: the caption and its children's. */
std::string BoxTexts(HWND box) {
  std::string all = TextOf(box);
  for (lv::Wnd *c : lv::WndGet(box)->children)
    all += "\n" + TextOf(c->h);
  return all;
}

} // namespace

Reason DlgSet(const std::string &ref, const std::string &text) {
  HWND dlg, ctl;
  if (Reason r = Control(ref, &dlg, &ctl); !r.empty())
    return r;
  HWND field = IsComboBox(ctl) ? FindChildId(ctl, 1001) : ctl;
  if (!field || !IsEdit(field))
    return ref + " is no edit field";
  SingleClick(CentreOf(field), MK_LBUTTON);
  SendMessage(field, EM_SETSEL, 0, MAKELONG(0, -1));
  if (text.empty()) {
    lvt::Key(VK_DELETE);
    return "";
  }
  return TypeText(text);
}

Reason DlgCheck(const std::string &ref, bool on) {
  HWND dlg, ctl;
  if (Reason r = Control(ref, &dlg, &ctl); !r.empty())
    return r;
  if (!IsClass(ctl, "Button"))
    return ref + " is no button";
  if ((SendMessage(ctl, BM_GETCHECK, 0, 0) != 0) != on)
    ClickAt(CentreOf(ctl), MK_LBUTTON, false, false, false);
  if (IsWindow(ctl) && (SendMessage(ctl, BM_GETCHECK, 0, 0) != 0) != on)
    return ref + (on ? " stays unchecked" : " stays checked");
  return "";
}

Reason DlgSelect(const std::string &ref, const std::string &item) {
  HWND dlg, ctl;
  if (Reason r = Control(ref, &dlg, &ctl); !r.empty())
    return r;
  if (IsListBox(ctl))
    return ClickListItem(ctl, item, ref);
  if (IsComboBox(ctl))
    return SelectInCombo(ctl, item, ref);
  return ref + " is no list";
}

Reason DlgPress(const std::string &ref) {
  HWND dlg = ActiveDialog(), ctl = 0;
  int id;
  /* A button named by its id may also lie in a page inside the active
   * window. */
  if (IdOf(ref, &id)) {
    HWND in = dlg ? dlg : ActiveWindow();
    if (!in)
      return "no window is active";
    ctl = FindChildId(in, id);
  } else {
    if (!dlg)
      return "no dialog is active";
    for (lv::Wnd *c : lv::WndGet(dlg)->children)
      if (IsClass(c->h, "Button") && VisibleText(c->text) == ref && lv::WndReallyVisible(c))
        ctl = c->h;
  }
  if (!ctl || !IsWindowVisible(ctl))
    return "no button \"" + ref + "\"";
  if (!IsWindowEnabled(ctl))
    return "button \"" + ref + "\" is greyed";
  ClickAt(CentreOf(ctl), MK_LBUTTON, false, false, false);
  return "";
}

Reason ExpectText(const std::string &ref, const std::string &text) {
  HWND active = ActiveWindow();
  int id;
  if (!IdOf(ref, &id))
    return "bad control \"" + ref + "\"";
  HWND ctl = active ? FindChildId(active, id) : 0;
  if (!ctl)
    return "no control " + ref;
  std::string now = TextOf(ctl);
  return now == text ? "" : ref + " says \"" + now + "\"";
}

Reason ExpectMsgBox(const std::string &substring) {
  HWND a = ActiveWindow();
  if (!a || !(IsPlatformBox(a) || IsKvBox(a)))
    return "no message box";
  if (BoxTexts(a).find(substring) == std::string::npos)
    return "the message box does not say \"" + substring + "\"";
  return "";
}

} // namespace lvp
