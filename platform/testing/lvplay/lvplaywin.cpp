/* Windows as the script names them: by title among the visible top-level,
 * owned and MDI child windows, the active window, controls by id, and
 * clicks at screen points; and the end of the session the driver gives
 * the tasks still running. */
#include "lvplay.h"

#include "internal/input.h"
#include "internal/queue.h"
#include "internal/wnd.h"
#include "lvtest/desktop.h"

#include <strings.h>

namespace lvp {

HWND FindTitled(const std::string &title) {
  for (HWND h : lv::WndAll()) {
    lv::Wnd *w = lv::WndGet(h);
    if (!w || !lv::WndReallyVisible(w) || w->text != title)
      continue;
    bool mdiChild = w->parent && w->parent->cls && strcasecmp(w->parent->cls->name.c_str(), "MDIClient") == 0;
    if (lv::WndIsTop(w) || mdiChild)
      return h;
  }
  return 0;
}

HWND ActiveWindow() {
  lv::Wnd *w = lv::ActiveWnd();
  return w && lv::WndReallyVisible(w) ? w->h : 0;
}

std::string ClassOf(HWND h) {
  lv::Wnd *w = lv::WndGet(h);
  return w && w->cls ? w->cls->name : "";
}

std::string VisibleText(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    if (text[i] == '&' && i + 1 < text.size())
      ++i;
    else if (text[i] == '&')
      continue;
    out += text[i];
  }
  return out;
}

HWND FindChildId(HWND parent, int id) {
  lv::Wnd *p = lv::WndGet(parent);
  if (!p)
    return 0;
  for (lv::Wnd *c : p->children) {
    if ((c->style & WS_CHILD) && c->id == (WORD)id)
      return c->h;
  }
  for (lv::Wnd *c : p->children)
    if (HWND h = FindChildId(c->h, id))
      return h;
  return 0;
}

POINT CentreOf(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

namespace {

DWORD gLastClick;       /* the clock at the driver's last click */
bool gClicked = false;

} // namespace

void SingleClick(POINT p, UINT button) {
  /* On a standing clock two clicks would make a double click: a person
   * pauses between them. */
  DWORD pause = GetDoubleClickTime() + 1;
  if (gClicked && GetTickCount() - gLastClick < pause)
    lvt::AdvanceClock(pause - (GetTickCount() - gLastClick));
  lvt::Click(p.x, p.y, button);
  gLastClick = GetTickCount();
  gClicked = true;
}

void ClickAt(POINT p, UINT button, bool twice, bool shift, bool ctrl) {
  if (shift)
    lvt::KeyDown(VK_SHIFT);
  if (ctrl)
    lvt::KeyDown(VK_CONTROL);
  SingleClick(p, button);
  if (twice)
    lvt::Click(p.x, p.y, button);
  if (ctrl)
    lvt::KeyUp(VK_CONTROL);
  if (shift)
    lvt::KeyUp(VK_SHIFT);
}

void EndSession() {
  lv::MsgQueue *self = lv::QueueCurrent();
  for (HWND h : lv::WndAll()) {
    lv::Wnd *w = lv::WndGet(h);
    if (w && lv::WndIsTop(w) && w->queue != self)
      SendMessage(h, WM_ENDSESSION, TRUE, 0);
  }
  for (lv::MsgQueue *q : lv::QueueAll())
    if (q != self) {
      q->quit = true;
      lv::QueueWake(q);
    }
}

} // namespace lvp
