/* The start-up stamp for benchmarks: when LUMIVEX_STARTUP_STAMP names a
 * file, the end of the first paint of a top-level window writes the
 * monotonic clock's time in microseconds there, once per process, so that
 * a benchmark can time a program from its start to its first picture
 * without looking inside it. */
#include "internal/paint.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace lv {

void StartupStampAfterPaint(HWND h) {
  static std::atomic<bool> done{false};
  if (done.load(std::memory_order_relaxed) || GetParent(h) || h == GetDesktopWindow())
    return;
  const char *path = std::getenv("LUMIVEX_STARTUP_STAMP");
  if (!path || !*path || done.exchange(true))
    return;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char tmp[4096];
  std::snprintf(tmp, sizeof tmp, "%s.part", path);
  if (FILE *f = std::fopen(tmp, "w")) {
    std::fprintf(f, "%lld\n", (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000);
    std::fclose(f);
    std::rename(tmp, path);
  }
}

} // namespace lv
