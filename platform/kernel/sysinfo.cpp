/* System information, the tick counter, debugging output, the DOS
 * environment block, free system resources and MulDiv. */
#include "internal/handles.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

/* The desktop starts when the kernel is loaded. */
const Clock::time_point gStart = Clock::now();

/* Replaces real time as the tick source: the test interface's virtual clock. */
std::atomic<DWORD (*)()> gTickHook{nullptr};

} // namespace

namespace lv {

void SetTickCountHook(DWORD (*hook)()) { gTickHook = hook; }

} // namespace lv

extern "C" {

DWORD GetWinFlags(void) { return WF_ENHANCED | WF_CPU386 | WF_PMODE | WF_80x87; }

DWORD GetVersion(void) { return MAKELONG(0x0A03, 0x0600); }

DWORD GetTickCount(void) {
  if (DWORD (*hook)() = gTickHook)
    return hook();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart);
  return DWORD(uint64_t(ms.count()));
}

DWORD GetCurrentTime(void) { return GetTickCount(); }

DWORD GetSystemDebugState(void) { return 0; }

void OutputDebugString(LPCSTR lpszOutputString) {
  if (lpszOutputString && std::getenv("LUMIVEX_DEBUG"))
    std::fputs(lpszOutputString, stderr);
}

LPSTR GetDOSEnvironment(void) {
  static std::string *block;
  static std::once_flag once;
  std::call_once(once, [] {
    block = new std::string; /* handed out for the life of the desktop */
    for (char **e = environ; e && *e; ++e) {
      block->append(*e);
      block->push_back('\0');
    }
    block->push_back('\0');
  });
  return block->data();
}

UINT GetFreeSystemResources(UINT) {
  constexpr int kSpace = 0x10000 - 0x20;
  return UINT(100 - (lv::HandleCount() * 100 + kSpace - 1) / kSpace);
}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0)
    return -1;
  int64_t p = int64_t(nNumber) * nNumerator;
  uint64_t num = p < 0 ? uint64_t(-p) : uint64_t(p);
  uint64_t den = nDenominator < 0 ? uint64_t(-int64_t(nDenominator)) : uint64_t(nDenominator);
  uint64_t q = num / den;
  if ((num % den) * 2 >= den)
    ++q;
  bool negative = (p < 0) != (nDenominator < 0);
  if (q > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX)))
    return -1;
  return negative ? int(-int64_t(q)) : int(q);
}

} // extern "C"
