/* The desktop lock's own calls for starting and ending tasks; the task
 * switch itself is in task.h. */
#pragma once

namespace lv {

struct Task;

/* Puts a new task in line behind the ones ready to run. */
void DesktopQueue(Task *t);
/* Waits on a task's own thread until the lock is its turn. */
void DesktopWaitTurn(Task *t);
/* Takes a task out of line and passes the lock on when it holds it. */
void DesktopLeave(Task *t);

} // namespace lv
