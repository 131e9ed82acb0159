/* The stand-ins' log: one line a call, appended to a file of the Windows
 * directory, so that a test reads what the stand-in was asked. */
#pragma once

#include <windows.h>

inline void FakeLog(const char *file, const char *line) {
  char path[260];
  UINT n = GetWindowsDirectory(path, sizeof path - 20);
  if (!n || n >= sizeof path - 20)
    return;
  lstrcat(path, "\\");
  lstrcat(path, file);
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_WRITE);
  if (f == HFILE_ERROR)
    f = OpenFile(path, &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return;
  _llseek(f, 0, 2);
  _lwrite(f, line, (UINT)lstrlen(line));
  _lwrite(f, "\n", 1);
  _lclose(f);
}
