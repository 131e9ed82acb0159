/* The hold line: the left button pressed at a point and kept down while
 * the clock moves on, then released there, for controls that repeat
 * while held.
 *
 *   hold [TITLE] X Y MS     on the screen, or in the client area of the
 *                           visible window TITLE */
#include "lvplay.h"

#include "lvtest/desktop.h"

#include <cctype>
#include <cstdlib>

namespace lvp {
namespace {

bool Number(const std::string &s, long *v) {
  if (s.empty())
    return false;
  char *end;
  *v = std::strtol(s.c_str(), &end, 10);
  return !*end;
}

} // namespace

Reason LineHold(const Words &l) {
  size_t at = 1;
  HWND in = 0;
  if (l.w.size() > 1 && !l.w[1].empty() && !std::isdigit((unsigned char)l.w[1][0]) && l.w[1][0] != '-') {
    in = FindTitled(l.w[1]);
    if (!in)
      return "no window \"" + l.w[1] + "\"";
    at = 2;
  }
  long x, y, ms;
  if (l.w.size() != at + 3 || !Number(l.w[at], &x) || !Number(l.w[at + 1], &y) || !Number(l.w[at + 2], &ms) ||
      ms < 0)
    return "hold needs X Y and milliseconds";
  POINT p{(int)x, (int)y};
  if (in)
    ClientToScreen(in, &p);
  lvt::MouseMove(p.x, p.y);
  lvt::MouseDown(MK_LBUTTON);
  lvt::AdvanceClock((DWORD)ms);
  lvt::MouseUp(MK_LBUTTON);
  return "";
}

} // namespace lvp
