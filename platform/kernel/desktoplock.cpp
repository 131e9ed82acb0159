/* The desktop lock: one task runs at a time, and the lock passes on in
 * the order tasks became ready, so that every ready task gets its turn.
 * The owner is the task whose thread may run platform code; the others
 * wait on one condition until they are the owner. */
#include "internal/desktoplock.h"
#include "internal/task.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace lv {
namespace {

struct Desktop {
  std::mutex m;
  std::condition_variable turn;
  Task *owner = nullptr;     /* null only when no task is ready */
  std::deque<Task *> ready;  /* in line for the lock, first served first */
};

Desktop &D() {
  static Desktop *d = new Desktop; /* never destroyed: tasks may outlive static teardown */
  return *d;
}

using Lock = std::unique_lock<std::mutex>;

void PassOn(Desktop &d) {
  if (d.ready.empty()) {
    d.owner = nullptr;
  } else {
    d.owner = d.ready.front();
    d.ready.pop_front();
  }
  d.turn.notify_all();
}

void WaitTurn(Desktop &d, Lock &l, Task *t) {
  d.turn.wait(l, [&] { return d.owner == t; });
}

void Enter(Desktop &d, Lock &l, Task *t) {
  if (d.owner == t)
    return;
  if (!d.owner) {
    d.owner = t;
    return;
  }
  d.ready.push_back(t);
  WaitTurn(d, l, t);
}

/* The caller gets in line behind every ready task and waits its turn. */
void GiveWay(Desktop &d, Lock &l, Task *t) {
  if (d.ready.empty())
    return;
  d.ready.push_back(t);
  PassOn(d);
  WaitTurn(d, l, t);
}

} // namespace

bool DesktopAnyReady() {
  Desktop &d = D();
  Lock l(d.m);
  return !d.ready.empty();
}

void DesktopEnter() {
  Task *t = CurrentTask();
  Desktop &d = D();
  Lock l(d.m);
  Enter(d, l, t);
}

void TaskYield() {
  Task *t = CurrentTask();
  Desktop &d = D();
  Lock l(d.m);
  Enter(d, l, t);
  GiveWay(d, l, t);
}

void TaskDirectedYield(Task *target) {
  Task *t = CurrentTask();
  Desktop &d = D();
  Lock l(d.m);
  Enter(d, l, t);
  auto it = std::find(d.ready.begin(), d.ready.end(), target);
  if (it != d.ready.end()) {
    d.ready.erase(it);
    d.ready.push_front(target);
  }
  GiveWay(d, l, t);
}

void TaskBlock() {
  Task *t = CurrentTask();
  Desktop &d = D();
  Lock l(d.m);
  Enter(d, l, t);
  if (!t->signalled) {
    t->blocked = true;
    PassOn(d);
    WaitTurn(d, l, t);
  }
  t->signalled = false;
}

void TaskWake(Task *t) {
  if (!t)
    return;
  Desktop &d = D();
  Lock l(d.m);
  t->signalled = true;
  if (t->blocked) {
    t->blocked = false;
    d.ready.push_back(t);
    if (!d.owner)
      PassOn(d);
  }
}

void DesktopQueue(Task *t) {
  Desktop &d = D();
  Lock l(d.m);
  if (!d.owner)
    d.owner = t;
  else
    d.ready.push_back(t);
}

void DesktopWaitTurn(Task *t) {
  Desktop &d = D();
  Lock l(d.m);
  WaitTurn(d, l, t);
}

void DesktopLeave(Task *t) {
  Desktop &d = D();
  Lock l(d.m);
  d.ready.erase(std::remove(d.ready.begin(), d.ready.end(), t), d.ready.end());
  t->blocked = false;
  if (d.owner == t)
    PassOn(d);
}

} // namespace lv

using namespace lv;

void Yield(void) { TaskYield(); }

void DirectedYield(HTASK hTask) { TaskDirectedYield(TaskFromHandle(hTask)); }
