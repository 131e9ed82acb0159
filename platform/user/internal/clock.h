/* The desktop's clock and its timers. GetTickCount runs on real time,
 * or on a virtual clock that platform/testing advances by hand so that
 * timers fire in a fixed order. */
#pragma once

#include <windows.h>

namespace lv {

struct MsgQueue;

/* Kernel side: replaces the tick source (null: real time again). */
void SetTickCountHook(DWORD (*hook)());

/* Switches to the virtual clock, starting at ms. */
void ClockUseVirtual(DWORD ms);
bool ClockIsVirtual();
/* Back to real time. */
void ClockUseReal();
/* Moves the virtual clock on by ms. */
void ClockAdvance(DWORD ms);

/* The earliest time a timer of q is due; false when q has no timer. */
bool TimerNextDue(MsgQueue *q, DWORD *when);
/* The earliest time any timer is due. */
bool TimerNextDueAny(DWORD *when);
/* Makes the WM_TIMER of q's first due timer that matches the filter;
 * when remove, the timer's next period starts. */
bool TimerFetch(MsgQueue *q, HWND hwnd, UINT first, UINT last, bool remove, MSG *out);
/* Drops every timer of a window or of a queue. */
void TimerKillWindow(HWND hwnd);
void TimerKillQueue(MsgQueue *q);

} // namespace lv
