/* The system input queue and the state input moves: the cursor position,
 * the key-state tables, capture, focus and activation.
 *
 * Backends and platform/testing put raw events in with InputMouse and
 * InputKey (any thread may). A task takes the event at the head when it
 * belongs to one of its windows; turning it into a message (hit test,
 * WM_SETCURSOR, WM_MOUSEACTIVATE, double clicks, key lParam) happens then,
 * as on the old platform, so the window tree it meets is the current one. */
#pragma once

#include <windows.h>

namespace lv {

struct MsgQueue;
struct Wnd;

/* Mouse state: position on the screen and the buttons down (MK_LBUTTON,
 * MK_RBUTTON, MK_MBUTTON). A change of buttons makes the button message;
 * a change of position a WM_MOUSEMOVE, merged with the last one queued. */
void InputMouse(int x, int y, UINT buttons);
/* A key going down or up; scan 0 takes the key's usual scan code. A key
 * held down repeats by further downs. */
void InputKey(UINT vk, bool down, UINT scan);

/* A source of further input, asked for one more event whenever a task's
 * loop has nothing left to do and the system queue is empty, so that a
 * script of input goes on inside modal loops (a drag, a menu) as it
 * would from a person. It answers whether it gave an event. */
void InputSetFeeder(bool (*feed)());
/* Asks the feeder for the next event; false when it gave none. */
bool InputFeed();

/* The next input message for q within the filter; removes it when asked. */
bool InputFetch(MsgQueue *q, HWND hwnd, UINT first, UINT last, bool remove, MSG *out);
/* Whether input waits for q. */
bool InputPendingFor(MsgQueue *q);
/* Whether the system queue holds anything at all. */
bool InputAny();

/* Focus, activation and capture, as records. */
Wnd *FocusWnd();
Wnd *ActiveWnd();
Wnd *CaptureWnd();
/* What the windows of a window being destroyed or hidden give up. */
void FocusWindowGone(Wnd *w);
/* Forgets focus, activation and capture in a window without a message,
 * for windows whose task has ended. */
void FocusForget(Wnd *w);
/* Activates the next top-level window after w went away or hid: the
 * owner w had (given apart, as w may be gone) when it can be active, else
 * the first in the z-order. */
void ActivateNextAfter(Wnd *w, HWND owner = 0);
/* Activation by the windowing layer itself (a click, ShowWindow). */
void ActivateWindow(Wnd *w, int how);

/* The screen point as the last input message had it. */
POINT InputCursorPos();

} // namespace lv
