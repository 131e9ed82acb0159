/* The native stand-in of the test filter module LVTFILT.8BF: every call
 * of an entry point adds one line to LVTFILT.LOG in the Windows
 * directory (slot, selector, the record's first word for About, the
 * result), so that the tests see what the host called. */
#include "pshost.h"

#include <windows.h>

#include <cstdio>

namespace {

void Log(int slot, int16_t selector, void *record, int16_t result) {
  char path[260];
  UINT n = GetWindowsDirectory(path, sizeof path - 16);
  if (n == 0 || n >= sizeof path - 16)
    return;
  lstrcat(path, path[n - 1] == '\\' ? "LVTFILT.LOG" : "\\LVTFILT.LOG");
  HFILE f = _lopen(path, OF_READWRITE);
  if (f == HFILE_ERROR)
    f = _lcreat(path, 0);
  if (f == HFILE_ERROR)
    return;
  _llseek(f, 0, 2);
  char line[128];
  unsigned window = 0;
  if (selector == PS_SELECTOR_ABOUT && record)
    window = *(HWND *)((PluginAboutRecord *)record)->platformData;
  int len = std::snprintf(line, sizeof line, "slot %d selector %d window %u result %d\n", slot, selector, window,
                          result);
  _lwrite(f, line, (UINT)len);
  _lclose(f);
}

void Entry(int slot, int16_t selector, void *record, int32_t *, int16_t *result) {
  *result = 0;
  Log(slot, selector, record, *result);
}

} // namespace

#define LVT_ENTRY(n)                                                                                               \
  extern "C" void ENTRYPOINT##n(int16_t selector, void *record, int32_t *data, int16_t *result) {                 \
    Entry(n, selector, record, data, result);                                                                      \
  }
LVT_ENTRY(1)
LVT_ENTRY(2)
LVT_ENTRY(3)
LVT_ENTRY(4)
LVT_ENTRY(5)
LVT_ENTRY(6)
LVT_ENTRY(7)
LVT_ENTRY(8)

extern "C" int WEP(int) { return 1; }
