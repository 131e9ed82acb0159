/* Mouse and keyboard input as a person gives it. Each call adds its
 * events to a script that the desktop takes one event at a time, whenever
 * its loops have nothing else to do, so input goes on inside the modal
 * loops it starts (a drag, a menu); the call returns when the script is
 * done and the desktop idle, or at once while InputWithoutWaiting is on. */
#include "lvtest/desktop.h"

#include "internal/input.h"

#include <deque>

namespace lvt {
namespace {

struct Step {
  bool key;
  int x, y;
  UINT buttons; /* mouse: the buttons after the step */
  UINT vk;
  bool down;
};

std::deque<Step> &Script() {
  static std::deque<Step> s;
  return s;
}

UINT gButtons = 0;
POINT gAt{0, 0};

bool Feed() {
  if (Script().empty())
    return false;
  Step s = Script().front();
  Script().pop_front();
  if (s.key)
    lv::InputKey(s.vk, s.down, 0);
  else
    lv::InputMouse(s.x, s.y, s.buttons);
  return true;
}

void Mouse() { Script().push_back(Step{false, gAt.x, gAt.y, gButtons, 0, false}); }

bool gNoWait = false;

void Run() {
  lv::InputSetFeeder(Feed);
  if (gNoWait)
    return;
  do
    RunUntilIdle();
  while (Feed());
}

} // namespace

void InputWithoutWaiting(bool on) { gNoWait = on; }

void MouseMove(int x, int y) {
  gAt = POINT{x, y};
  Mouse();
  Run();
}

void MouseDown(UINT button) {
  gButtons |= button;
  Mouse();
  Run();
}

void MouseUp(UINT button) {
  gButtons &= ~button;
  Mouse();
  Run();
}

void Click(int x, int y, UINT button) {
  gAt = POINT{x, y};
  Mouse();
  gButtons |= button;
  Mouse();
  gButtons &= ~button;
  Mouse();
  Run();
}

void DoubleClick(int x, int y, UINT button) {
  Click(x, y, button);
  Click(x, y, button);
}

void Drag(POINT from, POINT to, int steps, UINT button) {
  gAt = from;
  Mouse();
  gButtons |= button;
  Mouse();
  if (steps < 1)
    steps = 1;
  for (int i = 1; i <= steps; ++i) {
    gAt = POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    Mouse();
  }
  gButtons &= ~button;
  Mouse();
  Run();
}

void KeyDown(UINT vk) {
  Script().push_back(Step{true, 0, 0, 0, vk, true});
  Run();
}

void KeyUp(UINT vk) {
  Script().push_back(Step{true, 0, 0, 0, vk, false});
  Run();
}

void Key(UINT vk) {
  Script().push_back(Step{true, 0, 0, 0, vk, true});
  Script().push_back(Step{true, 0, 0, 0, vk, false});
  Run();
}

void Chord(std::initializer_list<UINT> modifiers, UINT vk) {
  for (UINT m : modifiers)
    Script().push_back(Step{true, 0, 0, 0, m, true});
  Script().push_back(Step{true, 0, 0, 0, vk, true});
  Script().push_back(Step{true, 0, 0, 0, vk, false});
  for (auto it = modifiers.end(); it != modifiers.begin();)
    Script().push_back(Step{true, 0, 0, 0, *--it, false});
  Run();
}

} // namespace lvt
