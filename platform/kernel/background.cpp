/* Background work: a count of threads at work beside the desktop, and the
 * tasks that wait for them to end. */
#include "internal/background.h"
#include "internal/task.h"

#include <mutex>
#include <vector>

namespace lv {
namespace {

struct Work {
  std::mutex m;
  int running = 0;
  std::vector<Task *> waiters;
};

Work &W() {
  static Work *w = new Work; /* threads may end after static teardown */
  return *w;
}

} // namespace

void BackgroundBegin() {
  std::lock_guard<std::mutex> g(W().m);
  ++W().running;
}

void BackgroundEnd() {
  std::vector<Task *> wake;
  {
    std::lock_guard<std::mutex> g(W().m);
    if (--W().running == 0)
      wake.swap(W().waiters);
  }
  for (Task *t : wake)
    TaskWake(t);
}

bool BackgroundWait() {
  {
    std::lock_guard<std::mutex> g(W().m);
    if (W().running == 0)
      return false;
    W().waiters.push_back(CurrentTask());
  }
  TaskBlock();
  /* Woken for another reason, the task must not stay on the list. */
  std::lock_guard<std::mutex> g(W().m);
  std::erase(W().waiters, CurrentTask());
  return true;
}

} // namespace lv
