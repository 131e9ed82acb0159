/* The message loop's calls: PostMessage and PostAppMessage, GetMessage,
 * PeekMessage and WaitMessage, DispatchMessage, and the queue records of
 * the tasks.
 *
 * Each pass answers sent messages, then takes the first posted message in
 * the filter, then input, then WM_PAINT, then WM_TIMER. Nothing found,
 * GetMessage and WaitMessage sleep until a wake or the next timer.
 * PeekMessage yields to other tasks (unless PM_NOYIELD); polled again and
 * again with nothing to find, it sleeps too, up to a short bound, so an
 * idle poll loop does not keep a core busy. */
#include "internal/queue.h"
#include "internal/backend.h"
#include "internal/clock.h"
#include "internal/hook.h"
#include "internal/input.h"
#include "internal/paint.h"
#include "internal/session.h"
#include "internal/task.h"
#include "internal/wnd.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace lv {
namespace {

/* A poll loop that found nothing this many times in a row sleeps. */
constexpr int kPollsBeforeSleep = 3;
/* ...for at most this long, so that idle work the program does between
 * polls goes on. */
constexpr int kPollSleepMs = 20;

struct Registry {
  std::vector<MsgQueue *> queues;
};

Registry &R() {
  static Registry *r = new Registry; /* queues live as long as their tasks */
  return *r;
}

bool InRange(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0)
    return true;
  return msg >= first && msg <= last;
}

bool Matches(const MSG &m, HWND hwnd, UINT first, UINT last) {
  if (!InRange(m.message, first, last))
    return false;
  return !hwnd || m.hwnd == hwnd || IsChild(hwnd, m.hwnd);
}

/* Real milliseconds until the next timer of q, or -1 for none (and for
 * the virtual clock, which wakes sleepers itself as it moves). */
int MsToNextTimer(MsgQueue *q) {
  DWORD when;
  if (ClockIsVirtual() || !TimerNextDue(q, &when))
    return -1;
  long long d = (long long)(int32_t)(when - GetTickCount());
  return d < 0 ? 0 : (int)std::min<long long>(d, 0x7FFFFFFF);
}

void (*gPeekWatch)() = nullptr;

bool Fetch(MSG *out, HWND hwnd, UINT first, UINT last, UINT flags, bool wait) {
  if (gPeekWatch)
    gPeekWatch();
  MsgQueue *q = QueueCurrent();
  bool remove = flags & PM_REMOVE;
  for (;;) {
    unsigned seq = QueueWakeSeq();
    QueueReapEnded();
    QueueAnswerSent(q);
    MSG m{};
    bool found = false;
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it)
      if (Matches(*it, hwnd, first, last)) {
        m = *it;
        if (remove)
          q->posted.erase(it);
        found = true;
        break;
      }
    if (!found && q->quit && InRange(WM_QUIT, first, last)) {
      m = MSG{0, WM_QUIT, (WPARAM)q->quitCode, 0, GetTickCount(), InputCursorPos()};
      if (remove)
        q->quit = false;
      found = true;
    }
    if (!found)
      found = InputFetch(q, hwnd, first, last, remove, &m);
    if (!found && (InRange(WM_PAINT, first, last) || InRange(WM_PAINTICON, first, last)))
      if (Wnd *w = PaintNext(q, hwnd)) {
        /* An icon with a class icon is the system's to draw. */
        UINT paint = (w->style & WS_MINIMIZE) && w->cls->icon ? WM_PAINTICON : WM_PAINT;
        m = MSG{w->h, paint, 0, 0, GetTickCount(), InputCursorPos()};
        found = true;
      }
    if (!found)
      found = TimerFetch(q, hwnd, first, last, remove, &m);
    BackendService(!found);
    if (found) {
      q->emptyPeeks = 0;
      if (HookActive(WH_GETMESSAGE))
        HookCall(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, (LPARAM)&m);
      q->last = m;
      if (out)
        *out = m;
      return true;
    }
    SessionCheckMemory();
    if (InputFeed())
      continue;
    if (wait) {
      /* A wake during the scan (one for another task's input among them)
       * first lets the other tasks run: sleeping would return at once and
       * the desktop would never pass to the task that has the input. */
      if (QueueWakeSeq() != seq)
        TaskYield();
      else
        QueueSleep(q, seq, MsToNextTimer(q));
      continue;
    }
    if (flags & PM_NOYIELD)
      return false;
    TaskYield();
    if (++q->emptyPeeks >= kPollsBeforeSleep) {
      int ms = MsToNextTimer(q);
      QueueSleep(q, seq, ms < 0 || ms > kPollSleepMs ? kPollSleepMs : ms);
    }
    return false;
  }
}

} // namespace

namespace {
void QueueTaskEnded(Task *t);
} // namespace

MsgQueue *QueueCurrent() {
  Task *t = CurrentTask();
  if (!t->queue) {
    SetTaskEndHook(QueueTaskEnded);
    auto *q = new MsgQueue;
    q->task = t;
    q->htask = t->handle;
    t->queue = q;
    R().queues.push_back(q);
  }
  return static_cast<MsgQueue *>(t->queue);
}

MsgQueue *QueueOfTask(Task *t) { return t ? static_cast<MsgQueue *>(t->queue) : nullptr; }

std::vector<MsgQueue *> QueueAll() { return R().queues; }

namespace {

/* Ends the queue at index i: its windows go without messages, its timers
 * stop, and every task waiting on a send to it gets 0. */
void DropQueueAt(size_t i) {
  auto &v = R().queues;
  MsgQueue *q = v[i];
  v.erase(v.begin() + (long)i);
  for (HWND h : WndAll())
    if (Wnd *w = WndGet(h); w && w->queue == q)
      WndDropTree(w);
  TimerKillQueue(q);
  for (SentMsg *s : q->sent) {
    s->result = 0;
    s->replied = true;
    QueueWake(s->sender);
  }
  for (SentMsg *s : q->inSend)
    if (s) {
      s->replied = true;
      QueueWake(s->sender);
    }
  delete q;
}

/* A task's windows and queue end with the task. */
void QueueTaskEnded(Task *t) {
  auto &v = R().queues;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i]->task == t) {
      t->queue = nullptr;
      DropQueueAt(i);
      return;
    }
}

} // namespace

void QueueReapEnded() {
  auto &v = R().queues;
  for (size_t i = 0; i < v.size();) {
    MsgQueue *q = v[i];
    if (TaskFromHandle(q->htask) == q->task)
      ++i;
    else
      DropQueueAt(i);
  }
}

bool QueueBusy(MsgQueue *q) {
  DWORD when;
  return !q->posted.empty() || !q->sent.empty() || q->quit || InputPendingFor(q) ||
         PaintNext(q, 0) ||
         (TimerNextDue(q, &when) && (int32_t)(when - GetTickCount()) <= 0);
}

void QueueSetPeekWatch(void (*watch)()) { gPeekWatch = watch; }

} // namespace lv

using namespace lv;

extern "C" {

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : WndAll())
      if (Wnd *w = WndGet(h); w && WndIsTop(w))
        PostMessage(h, msg, wp, lp);
    return TRUE;
  }
  Wnd *w = WndGet(hwnd);
  if (!w || !w->queue)
    return FALSE;
  MsgQueue *q = w->queue;
  if (q->posted.size() >= (size_t)q->size)
    return FALSE;
  q->posted.push_back(MSG{hwnd, msg, wp, lp, GetTickCount(), InputCursorPos()});
  QueueWake(q);
  return TRUE;
}

BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wp, LPARAM lp) {
  MsgQueue *q = QueueOfTask(TaskFromHandle(task));
  if (!q || q->posted.size() >= (size_t)q->size)
    return FALSE;
  q->posted.push_back(MSG{0, msg, wp, lp, GetTickCount(), InputCursorPos()});
  QueueWake(q);
  return TRUE;
}

void PostQuitMessage(int code) {
  MsgQueue *q = QueueCurrent();
  q->quit = true;
  q->quitCode = code;
}

BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last) {
  MSG m{};
  Fetch(&m, hwnd, first, last, PM_REMOVE, true);
  if (msg)
    *msg = m;
  return m.message != WM_QUIT;
}

BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  return Fetch(msg, hwnd, first, last, flags, false);
}

void WaitMessage(void) { Fetch(nullptr, 0, 0, 0, PM_NOREMOVE, true); }

LRESULT DispatchMessage(const MSG *msg) {
  if (!msg)
    return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  Wnd *w = WndGet(msg->hwnd);
  if (!w)
    return 0;
  return WndCall(w, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos(void) {
  const MSG &m = QueueCurrent()->last;
  return MAKELONG(m.pt.x, m.pt.y);
}

LONG GetMessageTime(void) { return (LONG)QueueCurrent()->last.time; }

LPARAM GetMessageExtraInfo(void) { return 0; }

/* The most messages that may wait posted; PostMessage fails beyond. */
BOOL SetMessageQueue(int size) {
  if (size <= 0 || size > 120)
    return FALSE;
  QueueCurrent()->size = size;
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  MsgQueue *q = QueueCurrent();
  UINT now = 0;
  if (!q->posted.empty())
    now |= QS_POSTMESSAGE;
  if (!q->sent.empty())
    now |= QS_SENDMESSAGE;
  if (InputPendingFor(q))
    now |= QS_INPUT;
  if (PaintNext(q, 0))
    now |= QS_PAINT;
  DWORD when;
  if (TimerNextDue(q, &when) && (int32_t)(when - GetTickCount()) <= 0)
    now |= QS_TIMER;
  return MAKELONG(now & flags, now & flags);
}

BOOL GetInputState(void) { return InputPendingFor(QueueCurrent()); }

} // extern "C"
