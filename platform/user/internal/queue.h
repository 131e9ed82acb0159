/* Per-task message queues and the rules by which a task's loop picks its
 * next message: sent messages are answered first, then posted messages,
 * then input, then WM_PAINT, then WM_TIMER, as on the old platform.
 *
 * A task with nothing to do sleeps in TaskBlock until a message, input,
 * an invalidation or its next timer wakes it. */
#pragma once

#include <windows.h>

#include <deque>
#include <vector>

namespace lv {

struct Task;
struct Wnd;
struct MsgQueue;

/* A message sent from another task, waiting for its answer. */
struct SentMsg {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  LRESULT result = 0;
  bool replied = false;
  MsgQueue *sender = nullptr;
};

struct MsgQueue {
  Task *task = nullptr;
  HTASK htask = 0;
  std::deque<MSG> posted;
  std::deque<SentMsg *> sent;   /* waiting to be answered */
  std::vector<SentMsg *> inSend; /* being answered now, innermost last; null once replied */
  int size = 8;                 /* SetMessageQueue */
  bool quit = false;
  int quitCode = 0;
  MSG last{};                   /* the message last retrieved */
  int emptyPeeks = 0;           /* PeekMessage calls in a row that found nothing */
};

/* The calling task's queue, made on first use. */
MsgQueue *QueueCurrent();
/* The queue of a task when it has one. */
MsgQueue *QueueOfTask(Task *t);
/* Sleeping and waking (wake.cpp). A task sleeps only in QueueSleep; a
 * wake reaches only sleeping tasks, whose records are alive for as long
 * as they sleep, so any thread may wake them.
 *
 * QueueSleep returns at once when a wake came after QueueWakeSeq() said
 * seq; else it sleeps until a wake or, when timeoutMs >= 0, that many
 * real milliseconds. */
unsigned QueueWakeSeq();
void QueueSleep(MsgQueue *q, unsigned seq, int timeoutMs);
bool QueueIsSleeping(MsgQueue *q);
/* Wakes a queue's task when it sleeps. */
void QueueWake(MsgQueue *q);
/* Wakes every sleeping task (new input, the virtual clock moved). */
void QueueWakeAll();
/* Every queue, for broadcasts and the idle test. */
std::vector<MsgQueue *> QueueAll();

/* Answers every message sent to q's task. */
void QueueAnswerSent(MsgQueue *q);

/* Ends the queues of tasks that have gone: their windows go without
 * messages (their code may be gone too), their timers with them, and
 * whoever waits on an answer from them gets 0. */
void QueueReapEnded();

/* Whether q has anything to do now (the idle test of platform/testing). */
bool QueueBusy(MsgQueue *q);

/* A watcher called on entry to every GetMessage, PeekMessage and
 * WaitMessage of every task, on that task (platform/testing: acting in
 * the middle of a program's loop, as an observer outside the desktop
 * would); 0 for none. */
void QueueSetPeekWatch(void (*watch)());

} // namespace lv
