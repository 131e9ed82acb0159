/* Running the desktop until idle, the virtual clock, and the watch that
 * acts in the middle of a program's loop. */
#include "lvtest/desktop.h"

#include "internal/background.h"
#include "internal/clock.h"
#include "internal/input.h"
#include "internal/queue.h"
#include "internal/task.h"

#include <vector>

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

namespace {

struct PeekWatch {
  lv::MsgQueue *observer;
  long left;
  std::function<void()> act;
};
std::vector<PeekWatch> gWatches;

void OnPeek() {
  std::vector<std::function<void()>> due;
  for (size_t i = 0; i < gWatches.size();)
    if (lv::QueueCurrent() != gWatches[i].observer && --gWatches[i].left <= 0) {
      due.push_back(std::move(gWatches[i].act));
      gWatches.erase(gWatches.begin() + (long)i);
    } else {
      i++;
    }
  if (gWatches.empty())
    lv::QueueSetPeekWatch(nullptr);
  for (auto &act : due)
    act();
}

} // namespace

void AtPeek(long count, std::function<void()> act) {
  gWatches.push_back(PeekWatch{lv::QueueCurrent(), count < 1 ? 1 : count, std::move(act)});
  lv::QueueSetPeekWatch(OnPeek);
}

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
