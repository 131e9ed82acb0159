/* Running the desktop until idle, and the virtual clock. */
#include "lvtest/desktop.h"

#include "internal/background.h"
#include "internal/clock.h"
#include "internal/input.h"
#include "internal/queue.h"
#include "internal/task.h"

namespace lvt {
namespace {

/* Answers and dispatches what the caller's own queue holds. */
bool PumpOwn() {
  bool any = false;
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    any = true;
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return any;
}

/* A queue left by a thread whose program has returned (a launcher's first
 * task waiting for the others) runs no loop and counts as idle. */
bool OthersIdle(lv::MsgQueue *self) {
  for (lv::MsgQueue *q : lv::QueueAll())
    if (q != self && !(q->task && q->task->implicit && !q->task->instance) &&
        (!lv::QueueIsSleeping(q) || lv::QueueBusy(q)))
      return false;
  return true;
}

} // namespace

void UseVirtualClock(DWORD ms) { lv::ClockUseVirtual(ms); }

bool RunUntilIdle(int maxRounds) {
  lv::MsgQueue *self = lv::QueueCurrent();
  lv::DesktopEnter();
  for (int i = 0; i < maxRounds; ++i) {
    bool busy = PumpOwn();
    lv::QueueReapEnded();
    if (!busy && !lv::QueueBusy(self) && OthersIdle(self) && !lv::InputAny() && !lv::DesktopAnyReady() &&
        !lv::BackgroundWait())
      return true;
    lv::TaskYield();
  }
  return false;
}

void AdvanceClock(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  for (;;) {
    RunUntilIdle();
    DWORD due, now = GetTickCount();
    /* A timer still due here belongs to a task that does not take it. */
    if (!lv::TimerNextDueAny(&due) || (int32_t)(due - end) > 0 || (int32_t)(due - now) <= 0)
      break;
    lv::ClockAdvance(due - now);
  }
  DWORD now = GetTickCount();
  if ((int32_t)(end - now) > 0)
    lv::ClockAdvance(end - now);
  RunUntilIdle();
}

} // namespace lvt
