/* A log the test modules write and the tests read: a plain shared library
 * linked by both, so it outlives every module the tests unload. */
#pragma once

#include <string>

void TestLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* The lines logged since the last call, each ended by "\n". */
std::string TestLogTake();
