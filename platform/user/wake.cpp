/* Sleeping tasks and what wakes them: messages, input, the clock.
 *
 * A task whose loop has nothing to do sleeps in TaskBlock, listed here
 * with the real time at which it must wake, if any. One waker thread
 * wakes tasks whose time has come; any other thread (a backend delivering
 * input) wakes them through the same list, under its lock, so a task is
 * only ever woken while it is known to be alive. */
#include "internal/queue.h"
#include "internal/task.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace lv {
namespace {

using Clock = std::chrono::steady_clock;

struct Sleepers {
  std::mutex m;
  std::condition_variable changed;
  std::map<Task *, std::optional<Clock::time_point>> list;
  unsigned seq = 0; /* bumped by every wake */
  bool waker = false;
};

Sleepers &S() {
  static Sleepers *s = new Sleepers; /* the waker thread outlives static teardown */
  return *s;
}

void WakerLoop() {
  Sleepers &s = S();
  std::unique_lock<std::mutex> l(s.m);
  for (;;) {
    std::optional<Clock::time_point> next;
    for (auto &[t, when] : s.list)
      if (when && (!next || *when < *next))
        next = when;
    if (next)
      s.changed.wait_until(l, *next);
    else
      s.changed.wait(l);
    auto now = Clock::now();
    for (auto &[t, when] : s.list)
      if (when && *when <= now) {
        when.reset();
        TaskWake(t);
      }
  }
}

} // namespace

unsigned QueueWakeSeq() {
  std::lock_guard<std::mutex> g(S().m);
  return S().seq;
}

void QueueSleep(MsgQueue *q, unsigned seq, int timeoutMs) {
  Sleepers &s = S();
  {
    std::lock_guard<std::mutex> g(s.m);
    if (s.seq != seq)
      return;
    std::optional<Clock::time_point> when;
    if (timeoutMs >= 0) {
      when = Clock::now() + std::chrono::milliseconds(timeoutMs);
      if (!s.waker) {
        s.waker = true;
        std::thread(WakerLoop).detach();
      }
    }
    s.list[q->task] = when;
    s.changed.notify_all();
  }
  TaskBlock();
  std::lock_guard<std::mutex> g(s.m);
  s.list.erase(q->task);
}

bool QueueIsSleeping(MsgQueue *q) {
  std::lock_guard<std::mutex> g(S().m);
  return S().list.count(q->task) != 0;
}

void QueueWake(MsgQueue *q) {
  Sleepers &s = S();
  std::lock_guard<std::mutex> g(s.m);
  ++s.seq;
  if (q && s.list.count(q->task))
    TaskWake(q->task);
}

void QueueWakeAll() {
  Sleepers &s = S();
  std::lock_guard<std::mutex> g(s.m);
  ++s.seq;
  for (auto &[t, when] : s.list)
    TaskWake(t);
}

} // namespace lv
