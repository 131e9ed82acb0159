/* Task records, the calling thread's task, and starting and ending the
 * tasks that run programs. */
#include "internal/task.h"
#include "internal/atomtable.h"
#include "internal/memblock.h"
#include "internal/desktoplock.h"
#include "internal/dospath.h"
#include "internal/handles.h"
#include "internal/module.h"

#include <unistd.h>
#include <atomic>
#include <sys/syscall.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace lv {
namespace {

struct Tasks {
  std::mutex m;
  std::condition_variable ended;
  std::vector<Task *> live;
  int running = 0; /* tasks that run a program */
};

Tasks &T() {
  static Tasks *t = new Tasks; /* never destroyed: threads may outlive static teardown */
  return *t;
}

Task *NewTask() {
  Task *t = new Task;
  t->handle = HandleNew(HandleKind::Task, t);
  std::lock_guard<std::mutex> g(T().m);
  T().live.push_back(t);
  return t;
}

std::atomic<void (*)(Task *)> gTaskEndHook{nullptr};

void DeleteTask(Task *t) {
  if (auto hook = gTaskEndHook.load())
    hook(t);
  /* What the task owned ends with it, as on the old platform: its memory
   * blocks (shared ones survive) and its local atoms. */
  FreeTaskMemory(t->handle);
  FreeTaskAtoms(t->handle);
  /* Out of the task list before the lock passes on, so that the task that
   * runs next no longer counts it. */
  {
    std::lock_guard<std::mutex> g(T().m);
    auto &v = T().live;
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
  }
  DesktopLeave(t);
  HandleFree(t->handle, HandleKind::Task);
  delete t;
}

thread_local Task *tCurrent = nullptr;

/* Ends the implicit task of a thread other than the main one as the
 * thread ends; the main thread's lives until the process ends. */
struct ThreadEnd {
  ~ThreadEnd() {
    if (tCurrent && tCurrent->implicit)
      DeleteTask(tCurrent);
    tCurrent = nullptr;
  }
};
thread_local ThreadEnd tEnd;

void BeginRunning() {
  std::lock_guard<std::mutex> g(T().m);
  ++T().running;
}

void EndRunning() {
  std::lock_guard<std::mutex> g(T().m);
  --T().running;
  T().ended.notify_all();
}

/* The program part of a task: fills in its record for an instance that is
 * loaded and calls WinMain. */
void Prepare(Task *t, HINSTANCE inst, const std::string &cmdLine) {
  t->implicit = false;
  t->instance = inst;
  t->module = InstanceModule(inst);
  t->prevInstance = PreviousInstance(inst);
  t->cmdLine = cmdLine;
}

int CallWinMain(Task *t, int nCmdShow) {
  auto entry = reinterpret_cast<int (*)(HINSTANCE, HINSTANCE, LPSTR, int)>(InstanceEntry(t->instance));
  if (!entry)
    return 0;
  std::vector<char> cmd(t->cmdLine.begin(), t->cmdLine.end());
  cmd.push_back(0);
  return entry(t->instance, t->prevInstance, cmd.data(), nCmdShow);
}

} // namespace

Task *CurrentTask() {
  if (!tCurrent) {
    tCurrent = NewTask();
    InitTaskDirectories(tCurrent);
    if (syscall(SYS_gettid) != getpid())
      (void)&tEnd;
  }
  return tCurrent;
}

void SetTaskEndHook(void (*hook)(Task *t)) { gTaskEndHook = hook; }

Task *TaskFromHandle(HTASK h) { return HandleAs<Task>(h, HandleKind::Task); }

HINSTANCE StartProgramTask(const std::string &linuxPath, const std::string &cmdLine, int nCmdShow) {
  Task *parent = CurrentTask();
  DesktopEnter();
  HINSTANCE inst = LoadInstance(linuxPath);
  if (inst < 32)
    return inst;
  Task *t = NewTask();
  Prepare(t, inst, cmdLine);
  t->drive = parent->drive;
  std::copy(std::begin(parent->dirs), std::end(parent->dirs), std::begin(t->dirs));
  BeginRunning();
  DesktopQueue(t);
  try {
    std::thread([t, nCmdShow] {
      tCurrent = t;
      DesktopWaitTurn(t);
      CallWinMain(t, nCmdShow);
      FreeInstance(t->instance);
      tCurrent = nullptr;
      DeleteTask(t);
      EndRunning();
    }).detach();
  } catch (const std::system_error &) {
    DeleteTask(t);
    EndRunning();
    FreeInstance(inst);
    return 0;
  }
  /* As on the old platform, the new task runs until it first gives way
   * before the caller goes on. */
  TaskDirectedYield(t);
  return inst;
}

int RunProgram(const std::string &linuxPath, const std::string &cmdLine, int nCmdShow, int *err) {
  Task *t = CurrentTask();
  *err = 0;
  if (t->instance)
    return -1;
  DesktopEnter();
  HINSTANCE inst = LoadInstance(linuxPath);
  if (inst < 32) {
    *err = inst;
    DesktopLeave(t);
    return -1;
  }
  BeginRunning();
  Prepare(t, inst, cmdLine);
  int result = CallWinMain(t, nCmdShow);
  FreeInstance(inst);
  t->instance = t->prevInstance = t->module = 0;
  t->implicit = true;
  DesktopLeave(t);
  EndRunning();
  std::unique_lock<std::mutex> l(T().m);
  T().ended.wait(l, [] { return T().running == 0; });
  return result;
}

} // namespace lv

using namespace lv;

HTASK GetCurrentTask(void) { return CurrentTask()->handle; }

int GetNumTasks(void) {
  CurrentTask(); /* the caller counts */
  std::lock_guard<std::mutex> g(T().m);
  return (int)T().live.size();
}

BOOL IsTask(HTASK hTask) { return TaskFromHandle(hTask) != nullptr; }
