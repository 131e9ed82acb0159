/* Task records and the calling thread's current task. */
#include "internal/task.h"
#include "internal/dospath.h"
#include "internal/handles.h"

namespace lv {
namespace {

Task *NewImplicitTask() {
  Task *t = new Task;
  t->handle = HandleNew(HandleKind::Task, t);
  InitTaskDirectories(t);
  return t;
}

thread_local Task *tCurrent = nullptr;

} // namespace

Task *CurrentTask() {
  if (!tCurrent)
    tCurrent = NewImplicitTask();
  return tCurrent;
}

} // namespace lv
