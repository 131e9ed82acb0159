/* SendMessage within a task and between tasks, InSendMessage and
 * ReplyMessage, broadcasts, and the one place every message reaches a
 * window procedure.
 *
 * A message to a window of another task waits in that task's queue; the
 * sender sleeps until the answer comes, answering messages sent to itself
 * meanwhile, so two tasks that send to each other do not lock up. */
#include "internal/queue.h"
#include "internal/task.h"
#include "internal/hook.h"
#include "internal/wnd.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lv {
namespace {

std::vector<std::string> &Registered() {
  static auto *v = new std::vector<std::string>; /* lives as long as the desktop */
  return *v;
}

LRESULT Answer(SentMsg *s) {
  Wnd *w = WndGet(s->hwnd);
  return w ? WndCall(w, s->msg, s->wp, s->lp) : 0;
}

LRESULT SendToTask(Wnd *w, UINT msg, WPARAM wp, LPARAM lp) {
  MsgQueue *self = QueueCurrent();
  MsgQueue *to = w->queue;
  SentMsg s;
  s.hwnd = w->h;
  s.msg = msg;
  s.wp = wp;
  s.lp = lp;
  s.sender = self;
  to->sent.push_back(&s);
  QueueWake(to);
  while (!s.replied) {
    unsigned seq = QueueWakeSeq();
    QueueAnswerSent(self);
    QueueReapEnded();
    if (s.replied)
      break;
    QueueSleep(self, seq, -1);
  }
  return s.result;
}

} // namespace

LRESULT WndCall(Wnd *w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || !w->proc)
    return 0;
  HWND h = w->h;
  if (HookActive(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lp, wp, msg, h};
    HookCall(WH_CALLWNDPROC, HC_ACTION, 0, (LPARAM)&cwp);
    if (!(w = WndGet(h)))
      return 0;
    msg = cwp.message;
    wp = cwp.wParam;
    lp = cwp.lParam;
  }
  try {
    return w->proc(h, msg, wp, lp);
  } catch (...) {
    std::fprintf(stderr, "lumivex: window procedure of %04X failed on message %04X\n", h, msg);
    return 0;
  }
}

void QueueAnswerSent(MsgQueue *q) {
  while (!q->sent.empty()) {
    SentMsg *s = q->sent.front();
    q->sent.pop_front();
    q->inSend.push_back(s);
    LRESULT r = Answer(s);
    /* Null when ReplyMessage answered already: the sender may be gone. */
    s = q->inSend.back();
    q->inSend.pop_back();
    if (s) {
      s->result = r;
      s->replied = true;
      QueueWake(s->sender);
    }
  }
}

} // namespace lv

using namespace lv;

extern "C" {

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : WndAll())
      if (Wnd *w = WndGet(h); w && WndIsTop(w))
        SendMessage(h, msg, wp, lp);
    return 0;
  }
  Wnd *w = WndGet(hwnd);
  if (!w)
    return 0;
  if (!w->queue || w->queue == QueueCurrent())
    return WndCall(w, msg, wp, lp);
  /* A task that has ended answers nothing. */
  if (TaskFromHandle(w->queue->htask) != w->queue->task)
    return 0;
  return SendToTask(w, msg, wp, lp);
}

BOOL InSendMessage(void) {
  MsgQueue *q = QueueCurrent();
  return !q->inSend.empty() && q->inSend.back();
}

void ReplyMessage(LRESULT result) {
  MsgQueue *q = QueueCurrent();
  if (q->inSend.empty() || !q->inSend.back())
    return;
  SentMsg *s = q->inSend.back();
  q->inSend.back() = nullptr;
  s->result = result;
  s->replied = true;
  QueueWake(s->sender);
}

/* Equal names give equal numbers, from 0xC000 up. */
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name)
    return 0;
  auto &v = Registered();
  for (size_t i = 0; i < v.size(); ++i)
    if (lstrcmpi(v[i].c_str(), name) == 0)
      return (UINT)(0xC000 + i);
  if (v.size() >= 0x3FFF)
    return 0;
  v.emplace_back(name);
  return (UINT)(0xC000 + v.size() - 1);
}

} // extern "C"
