/* Reading /proc/meminfo. */
#include "internal/meminfo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lv {

bool ReadMemInfo(MemInfo *mi) {
  FILE *f = std::fopen("/proc/meminfo", "r");
  if (!f)
    return false;
  struct Field {
    const char *name;
    uint64_t *value;
  } fields[] = {
      {"MemTotal:", &mi->total},      {"MemAvailable:", &mi->available},
      {"Mlocked:", &mi->locked},      {"SwapTotal:", &mi->swapTotal},
      {"SwapFree:", &mi->swapFree},
  };
  *mi = MemInfo{};
  bool haveTotal = false, haveAvailable = false;
  char name[64];
  unsigned long long kb;
  while (std::fscanf(f, "%63s %llu%*[^\n]", name, &kb) == 2) {
    for (const Field &fd : fields) {
      if (std::strcmp(name, fd.name) == 0) {
        *fd.value = uint64_t(kb) * 1024;
        haveTotal |= fd.value == &mi->total;
        haveAvailable |= fd.value == &mi->available;
      }
    }
  }
  std::fclose(f);
  return haveTotal && haveAvailable;
}

DWORD FreeMemoryBytes() {
  MemInfo mi;
  uint64_t bytes;
  if (ReadMemInfo(&mi)) {
    bytes = mi.available;
  } else {
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    bytes = pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
  }
  return DWORD(std::min<uint64_t>(bytes, kMaxReportedBytes));
}

} // namespace lv
