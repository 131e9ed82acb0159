/* Hook chains: SetWindowsHook and DefHookProc in the old form, where each
 * hook keeps the procedure it displaced and passes on to it, and
 * SetWindowsHookEx with CallNextHookEx. A hook set for a task sees that
 * task's messages; one set for no task sees every task's. */
#include "internal/hook.h"
#include "internal/handles.h"
#include "internal/task.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lv {
namespace {

struct Hook {
  HHOOK h = 0;
  int type = 0;
  HOOKPROC proc = nullptr;
  HTASK task = 0; /* 0: every task */
};

std::vector<Hook *> &Chain() {
  static auto *v = new std::vector<Hook *>; /* newest first; lives as long as the desktop */
  return *v;
}

bool Applies(const Hook *k, int type) {
  return k->type == type && (!k->task || k->task == CurrentTask()->handle);
}

bool ValidType(int type) { return type >= WH_MSGFILTER && type <= WH_SHELL; }

LRESULT CallFrom(size_t start, int type, int code, WPARAM wp, LPARAM lp) {
  auto &v = Chain();
  for (size_t i = start; i < v.size(); ++i)
    if (Applies(v[i], type))
      return v[i]->proc(code, wp, lp);
  return 0;
}

HHOOK Add(int type, HOOKPROC proc, HTASK task) {
  if (!ValidType(type) || !proc)
    return 0;
  auto *k = new Hook{0, type, proc, task};
  k->h = HandleNew(HandleKind::Hook, k);
  if (!k->h) {
    delete k;
    return 0;
  }
  Chain().insert(Chain().begin(), k);
  return k->h;
}

void Remove(Hook *k) {
  auto &v = Chain();
  v.erase(std::remove(v.begin(), v.end(), k), v.end());
  HandleFree(k->h, HandleKind::Hook);
  delete k;
}

} // namespace

bool HookActive(int type) {
  for (Hook *k : Chain())
    if (Applies(k, type))
      return true;
  return false;
}

LRESULT HookCall(int type, int code, WPARAM wp, LPARAM lp) { return CallFrom(0, type, code, wp, lp); }

} // namespace lv

using namespace lv;

extern "C" {

/* Answers the procedure the new hook displaces, for its DefHookProc. */
HOOKPROC SetWindowsHook(int type, HOOKPROC proc) {
  HOOKPROC displaced = nullptr;
  for (Hook *k : Chain())
    if (Applies(k, type)) {
      displaced = k->proc;
      break;
    }
  if (!Add(type, proc, CurrentTask()->handle))
    return nullptr;
  return displaced;
}

BOOL UnhookWindowsHook(int type, HOOKPROC proc) {
  for (Hook *k : Chain())
    if (k->type == type && k->proc == proc) {
      Remove(k);
      return TRUE;
    }
  return FALSE;
}

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, HTASK task) {
  if (task && !TaskFromHandle(task))
    return 0;
  return Add(type, proc, task);
}

BOOL UnhookWindowsHookEx(HHOOK h) {
  Hook *k = HandleAs<Hook>(h, HandleKind::Hook);
  if (!k)
    return FALSE;
  Remove(k);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK h, int code, WPARAM wp, LPARAM lp) {
  Hook *k = HandleAs<Hook>(h, HandleKind::Hook);
  if (!k)
    return 0;
  auto &v = Chain();
  auto it = std::find(v.begin(), v.end(), k);
  return CallFrom((size_t)(it - v.begin()) + 1, k->type, code, wp, lp);
}

/* Passes on to the procedure a hook displaced, held in *next. */
LRESULT DefHookProc(int code, WPARAM wp, LPARAM lp, HOOKPROC *next) {
  if (!next || !*next)
    return 0;
  for (Hook *k : Chain())
    if (k->proc == *next && (!k->task || k->task == CurrentTask()->handle))
      return k->proc(code, wp, lp);
  return 0;
}

BOOL CallMsgFilter(MSG *msg, int code) {
  if (!msg)
    return FALSE;
  if (HookCall(WH_SYSMSGFILTER, code, 0, (LPARAM)msg))
    return TRUE;
  return HookCall(WH_MSGFILTER, code, 0, (LPARAM)msg) != 0;
}

} // extern "C"
