#include "testlog.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::string gLog;
}

void TestLog(const char *fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  gLog += buf;
  gLog += '\n';
}

std::string TestLogTake() {
  std::string s;
  s.swap(gLog);
  return s;
}
