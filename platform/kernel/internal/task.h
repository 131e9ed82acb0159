/* Tasks: each program running on the desktop is a task, a thread of this
 * process. Only one task runs at a time; the rest wait for the desktop lock,
 * which a task gives up only where the old platform switched tasks. State
 * that the old platform kept per task lives here, never in the process.
 *
 * A thread that the desktop did not start (a test's main thread, say) is
 * given an implicit task on first use. Such a task takes the desktop lock
 * only when it first gives way or starts another task, so that code which
 * never meets a second task never waits for the lock.
 */
#pragma once

#include <windows.h>

#include <string>

namespace lv {

struct Task {
  HTASK handle = 0;
  HINSTANCE instance = 0;       /* the program's instance handle */
  HINSTANCE prevInstance = 0;   /* an earlier instance of the same program */
  HMODULE module = 0;
  std::string cmdLine;          /* what WinMain receives as lpCmdLine */
  int drive = 2;                /* current drive, 0 = A: */
  std::string dirs[26];         /* per-drive current directory, DOS form "\DIR\SUB", "\" at the root */
  void *queue = nullptr;        /* the task's message queue, owned by the windowing layer */
  bool implicit = true;         /* a thread the desktop did not start */
  bool blocked = false;         /* waiting in TaskBlock for TaskWake */
  bool signalled = false;       /* TaskWake came; the next TaskBlock returns at once */
};

/* The calling thread's task. */
Task *CurrentTask();

/* Called as a task ends, on its own thread with the desktop lock held and
 * the task still live, so that the windowing layer can end its windows and
 * its queue at once. One hook; nullptr removes it. */
void SetTaskEndHook(void (*hook)(Task *t));
/* The live task of a handle, else null. */
Task *TaskFromHandle(HTASK h);

/* The task switch the message queue builds on. Each call is made by the
 * running task and returns with the desktop lock held again.
 *
 * TaskYield lets every task that is ready run once before the caller goes
 * on; TaskDirectedYield puts one task first in line. TaskBlock gives up the
 * lock until another task or thread calls TaskWake for the caller; a wake
 * that came before the block makes it return at once. TaskWake may be
 * called from any thread, a task or not. */
void TaskYield();
void TaskDirectedYield(Task *t);
void TaskBlock();
void TaskWake(Task *t);

/* Takes the desktop lock for the calling thread's task when it does not
 * hold it yet, waiting for its turn. */
void DesktopEnter();
/* Whether a task waits in line for the desktop: one started or woken that
 * has not run yet, even before it has a message queue. */
bool DesktopAnyReady();

/* Starts an instance of a program module as a new task and lets it run
 * until it first gives way. Answers its instance, or the loader's error
 * code below 32. */
HINSTANCE StartProgramTask(const std::string &linuxPath, const std::string &cmdLine, int nCmdShow);

/* Runs a program as the calling thread's task, which must not be running
 * one already: its WinMain, then waits until every other task has ended.
 * Answers WinMain's result, or -1 with *err set to the loader's error when
 * the program does not load. */
int RunProgram(const std::string &linuxPath, const std::string &cmdLine, int nCmdShow, int *err);

} // namespace lv
