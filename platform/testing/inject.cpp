/* Mouse and keyboard input as a person gives it, each step followed by a
 * run of the desktop until idle. */
#include "lvtest/desktop.h"

#include "internal/input.h"

namespace lvt {
namespace {

UINT gButtons = 0;

void Settle() { RunUntilIdle(); }

} // namespace

void MouseMove(int x, int y) {
  lv::InputMouse(x, y, gButtons);
  Settle();
}

void MouseDown(UINT button) {
  POINT p;
  GetCursorPos(&p);
  gButtons |= button;
  lv::InputMouse(p.x, p.y, gButtons);
  Settle();
}

void MouseUp(UINT button) {
  POINT p;
  GetCursorPos(&p);
  gButtons &= ~button;
  lv::InputMouse(p.x, p.y, gButtons);
  Settle();
}

void Click(int x, int y, UINT button) {
  MouseMove(x, y);
  MouseDown(button);
  MouseUp(button);
}

void DoubleClick(int x, int y, UINT button) {
  Click(x, y, button);
  Click(x, y, button);
}

void Drag(POINT from, POINT to, int steps, UINT button) {
  MouseMove(from.x, from.y);
  MouseDown(button);
  if (steps < 1)
    steps = 1;
  for (int i = 1; i <= steps; ++i)
    MouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  MouseUp(button);
}

void KeyDown(UINT vk) {
  lv::InputKey(vk, true, 0);
  Settle();
}

void KeyUp(UINT vk) {
  lv::InputKey(vk, false, 0);
  Settle();
}

void Key(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void Chord(std::initializer_list<UINT> modifiers, UINT vk) {
  for (UINT m : modifiers)
    KeyDown(m);
  Key(vk);
  for (auto it = modifiers.end(); it != modifiers.begin();)
    KeyUp(*--it);
}

} // namespace lvt
