/* Tasks: each program running on the desktop is a task, a thread of this
 * process. Only one task runs at a time; the rest wait for the desktop lock,
 * which a task gives up only where the old platform switched tasks. State
 * that the old platform kept per task lives here, never in the process.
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
};

/* The calling thread's task. A thread that the desktop did not start (a
 * test's main thread, say) is given a task of its own on first use. */
Task *CurrentTask();

} // namespace lv
