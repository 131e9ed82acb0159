/* DOS function 2Ch: the local time of day from the system clock, or the
 * time a test fixed. */
#include "internal/dostime.h"

#include <dos.h>

#include <atomic>
#include <ctime>

namespace {

std::atomic<long> testTime{-1};

} // namespace

namespace lv {

void DosSetTestTime(long seconds) { testTime.store(seconds < 0 ? -1 : seconds % 86400); }

} // namespace lv

void DosGetTime(DOSTIME FAR *t) {
  if (!t)
    return;
  const long fixed = testTime.load();
  if (fixed >= 0) {
    t->hour = (BYTE)(fixed / 3600);
    t->minute = (BYTE)(fixed / 60 % 60);
    t->second = (BYTE)(fixed % 60);
    t->hundredths = 0;
    return;
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  const time_t now = ts.tv_sec;
  localtime_r(&now, &tm);
  t->hour = (BYTE)tm.tm_hour;
  t->minute = (BYTE)tm.tm_min;
  t->second = (BYTE)tm.tm_sec;
  t->hundredths = (BYTE)(ts.tv_nsec / 10000000);
}
