/* What the test modules share: one line appended to their log file in the
 * Windows directory, and their entry points, each handing its slot on. */
#pragma once

#include <windows.h>

/* The path of a file of that name in the Windows directory (260 bytes);
 * FALSE when the directory is too long for it. */
inline BOOL LvtPath(char *path, const char *file) {
  UINT n = GetWindowsDirectory(path, 244);
  if (n == 0 || n >= 244)
    return FALSE;
  lstrcat(path, path[n - 1] == '\\' ? "" : "\\");
  lstrcat(path, file);
  return TRUE;
}

/* Appends text to the file of that name in the Windows directory. */
inline void LvtLog(const char *file, const char *text) {
  char path[260];
  if (!LvtPath(path, file))
    return;
  HFILE f = _lopen(path, OF_READWRITE);
  if (f == HFILE_ERROR)
    f = _lcreat(path, 0);
  if (f == HFILE_ERROR)
    return;
  _llseek(f, 0, 2);
  _lwrite(f, text, (UINT)lstrlen(text));
  _lclose(f);
}

/* ENTRYPOINTn calls the module's Entry with slot n. */
#define LVT_ENTRY(n)                                                                                               \
  extern "C" void ENTRYPOINT##n(int16_t selector, void *record, int32_t *data, int16_t *result) {                 \
    Entry(n, selector, record, data, result);                                                                      \
  }
