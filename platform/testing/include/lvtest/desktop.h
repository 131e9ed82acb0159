/* The test interface to the desktop: input as a person would give it,
 * running every task until nothing is left to do, a virtual clock that
 * fires timers in a fixed order, and the screen's pixels.
 *
 * Every call is made by a task of the desktop (a test's own thread is
 * one); the calls that run the desktop answer the messages of the
 * caller's own queue as they go, dispatching them. */
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lvt {

/* Runs the clock from ms on, moved only by AdvanceClock. */
void UseVirtualClock(DWORD ms = 0);
/* Moves the virtual clock on by ms, stopping at each timer due on the way
 * and running the desktop until idle there, so that timers fire in order
 * and as often as they would have. */
void AdvanceClock(DWORD ms);

/* Runs every task until each queue is empty, nothing waits to be painted
 * and no timer is due. False when that did not happen within maxRounds
 * rounds of the caller's loop (a window that never stops posting). */
bool RunUntilIdle(int maxRounds = 10000);

/* Mouse, in screen coordinates; buttons are MK_LBUTTON, MK_RBUTTON or
 * MK_MBUTTON. Each call runs the desktop until idle afterwards. */
void MouseMove(int x, int y);
void MouseDown(UINT button);
void MouseUp(UINT button);
void Click(int x, int y, UINT button = MK_LBUTTON);
void DoubleClick(int x, int y, UINT button = MK_LBUTTON);
/* Press at from, move in steps to to, release there. */
void Drag(POINT from, POINT to, int steps = 4, UINT button = MK_LBUTTON);

/* While on, the mouse and keyboard calls below queue their events and
 * return at once; the desktop takes them as its loops ask for input when
 * it next runs (a key that reaches a command in the middle of its work). */
void InputWithoutWaiting(bool on);

/* Arms a watch on the message loops of every task but the caller's: at
 * the count-th time from now that one of them asks for a message, act
 * runs there, on that task, once (a screenshot or a key in the middle of
 * a command that does not yield). Watches armed together count alike. */
void AtPeek(long count, std::function<void()> act);

/* Keyboard, as virtual keys. */
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void Key(UINT vk);
/* A key with modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU), in order. */
void Chord(std::initializer_list<UINT> modifiers, UINT vk);

/* The screen, or one window (its client area, or all of it), as
 * 0x00RRGGBB pixels, rows top-down. */
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[(size_t)y * (size_t)w + (size_t)x]; }
};
Pixels ScreenPixels(bool withCursor = false);
Pixels WindowPixels(HWND hwnd, bool whole = false);
/* A pixel of a window's client area as a COLORREF. */
COLORREF PixelAt(HWND hwnd, int x, int y);

/* Writes pixels as an 8-bit RGB PNG; false when the file cannot be made. */
bool SavePng(const Pixels &p, const std::string &path);
bool SaveScreenPng(const std::string &path, bool withCursor = false);
bool SaveWindowPng(HWND hwnd, const std::string &path, bool whole = true);

/* MessageBeep calls since the last look. */
std::vector<UINT> TakeBeeps();

} // namespace lvt
