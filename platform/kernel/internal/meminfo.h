/* The machine's memory as the Linux kernel reports it in /proc/meminfo. */
#pragma once

#include <windows.h>

#include <cstdint>

namespace lv {

/* Figures in bytes. */
struct MemInfo {
  uint64_t total = 0;      /* MemTotal */
  uint64_t available = 0;  /* MemAvailable: what can be had without swapping */
  uint64_t locked = 0;     /* Mlocked */
  uint64_t swapTotal = 0;
  uint64_t swapFree = 0;
};

/* False when the figures cannot be read. */
bool ReadMemInfo(MemInfo *mi);

/* The most the old API's byte counts report: a LONG's range. */
constexpr DWORD kMaxReportedBytes = 0x7FFFFFFF;

/* Available memory in bytes, at most kMaxReportedBytes; from sysconf when
 * /proc/meminfo cannot be read. */
DWORD FreeMemoryBytes();

} // namespace lv
