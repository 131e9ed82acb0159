/* Timers and the clock they run on. WM_TIMER is made when a loop finds
 * nothing else to do and a timer is due, never queued: however long a
 * task was busy, a timer gives one WM_TIMER, and its next period starts
 * when that message is taken. */
#include "internal/clock.h"
#include "internal/queue.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace lv {
namespace {

struct Timer {
  MsgQueue *q;
  HWND hwnd;
  UINT id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

std::vector<Timer> &Timers() {
  static auto *v = new std::vector<Timer>; /* lives as long as the desktop */
  return *v;
}

std::atomic<DWORD> gVirtualNow{0};
std::atomic<bool> gVirtual{false};

DWORD VirtualTicks() { return gVirtualNow; }

bool Due(DWORD due, DWORD now) { return (int32_t)(due - now) <= 0; }

bool Earlier(DWORD a, DWORD b) { return (int32_t)(a - b) < 0; }

} // namespace

void ClockUseVirtual(DWORD ms) {
  gVirtualNow = ms;
  gVirtual = true;
  SetTickCountHook(VirtualTicks);
  QueueWakeAll();
}

bool ClockIsVirtual() { return gVirtual; }

void ClockUseReal() {
  gVirtual = false;
  SetTickCountHook(nullptr);
  QueueWakeAll();
}

void ClockAdvance(DWORD ms) {
  gVirtualNow += ms;
  QueueWakeAll();
}

bool TimerNextDue(MsgQueue *q, DWORD *when) {
  bool any = false;
  for (const Timer &t : Timers())
    if (t.q == q && (!any || Earlier(t.due, *when))) {
      *when = t.due;
      any = true;
    }
  return any;
}

bool TimerNextDueAny(DWORD *when) {
  bool any = false;
  for (const Timer &t : Timers())
    if (!any || Earlier(t.due, *when)) {
      *when = t.due;
      any = true;
    }
  return any;
}

bool TimerFetch(MsgQueue *q, HWND hwnd, UINT first, UINT last, bool remove, MSG *out) {
  if (!(first == 0 && last == 0) && (WM_TIMER < first || WM_TIMER > last))
    return false;
  DWORD now = GetTickCount();
  Timer *pick = nullptr;
  for (Timer &t : Timers())
    if (t.q == q && Due(t.due, now) && (!hwnd || t.hwnd == hwnd || IsChild(hwnd, t.hwnd)) &&
        (!pick || Earlier(t.due, pick->due)))
      pick = &t;
  if (!pick)
    return false;
  *out = MSG{pick->hwnd, WM_TIMER, (WPARAM)pick->id, (LPARAM)pick->proc, now, {0, 0}};
  GetCursorPos(&out->pt);
  if (remove)
    pick->due = now + pick->elapse;
  return true;
}

void TimerKillWindow(HWND hwnd) {
  auto &v = Timers();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer &t) { return t.hwnd == hwnd; }),
          v.end());
}

void TimerKillQueue(MsgQueue *q) {
  auto &v = Timers();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer &t) { return t.q == q; }), v.end());
}

} // namespace lv

using namespace lv;

extern "C" {

/* A window's timer is named by its id (a second SetTimer with the same
 * id restarts it); a timer without a window gets an id of its own. */
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  Wnd *w = nullptr;
  if (hwnd && !(w = WndGet(hwnd)))
    return 0;
  MsgQueue *q = w && w->queue ? w->queue : QueueCurrent();
  auto &v = Timers();
  if (elapse == 0)
    elapse = 1;
  DWORD due = GetTickCount() + elapse;
  if (hwnd) {
    for (Timer &t : v)
      if (t.hwnd == hwnd && t.id == id) {
        t.elapse = elapse;
        t.proc = proc;
        t.due = due;
        QueueWake(q);
        return id ? id : 1;
      }
  } else {
    id = 1;
    while (std::any_of(v.begin(), v.end(), [&](const Timer &t) { return !t.hwnd && t.id == id; }))
      ++id;
  }
  v.push_back(Timer{q, hwnd, id, elapse, proc, due});
  QueueWake(q);
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto &v = Timers();
  auto it = std::find_if(v.begin(), v.end(),
                         [&](const Timer &t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end())
    return FALSE;
  v.erase(it);
  return TRUE;
}

} // extern "C"
