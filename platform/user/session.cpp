/* The end of the desktop session (ExitWindows: WM_QUERYENDSESSION, then
 * WM_ENDSESSION) and WM_COMPACTING when the machine runs low on memory. */
#include "internal/meminfo.h"
#include "internal/queue.h"
#include "internal/session.h"
#include "internal/wnd.h"

#include <windows.h>


namespace lv {
namespace {

DWORD gLastMemCheck = 0;
bool gMemChecked = false;

/* How often the memory figures are read, and below what share of the
 * machine's memory available the windows are told to compact. */
constexpr DWORD kMemCheckMs = 5000;
constexpr uint64_t kLowShare = 16;

std::vector<HWND> TopWindows() {
  std::vector<HWND> v;
  for (Wnd *w : WndDesktop()->children)
    v.push_back(w->h);
  return v;
}

} // namespace

bool SessionEnd() {
  std::vector<HWND> asked;
  bool ok = true;
  for (HWND h : TopWindows()) {
    if (!WndGet(h))
      continue;
    asked.push_back(h);
    if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
      ok = false;
      break;
    }
  }
  if (ok)
    asked = TopWindows();
  for (HWND h : asked)
    if (WndGet(h))
      SendMessage(h, WM_ENDSESSION, ok, 0);
  if (!ok)
    return false;
  for (MsgQueue *q : QueueAll()) {
    q->quit = true;
    QueueWake(q);
  }
  return true;
}

void SessionCheckMemory() {
  DWORD now = GetTickCount();
  if (gMemChecked && now - gLastMemCheck < kMemCheckMs)
    return;
  gMemChecked = true;
  gLastMemCheck = now;
  MemInfo mi;
  if (ReadMemInfo(&mi))
    SessionTellLowMemory(mi);
}

void SessionTellLowMemory(const MemInfo &mi) {
  if (mi.total == 0 || mi.available * kLowShare >= mi.total)
    return;
  /* wParam: the share of time spent compacting, 0x8000 for half. */
  WPARAM share = (WPARAM)(0xFFFF - mi.available * 0xFFFF * kLowShare / mi.total);
  for (HWND h : TopWindows())
    if (WndGet(h))
      SendMessage(h, WM_COMPACTING, share, 0);
}

} // namespace lv

extern "C" {

BOOL ExitWindows(DWORD, UINT) { return lv::SessionEnd(); }

} // extern "C"
