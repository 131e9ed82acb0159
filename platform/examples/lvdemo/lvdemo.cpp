/* Shows what the platform layer can do so far: the first instance starts
 * a second one with WinExec, and the two tasks take turns printing, each
 * counting in its own copy of the program's globals. */
#include <windows.h>

#include <cstdio>

static int gTurns; /* per instance */

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int) {
  const char *who = hPrevInstance ? "second" : "first";
  char path[260];
  GetModuleFileName(hInstance, path, sizeof path);
  std::printf("%s instance %#x of %s, command line \"%s\", %d tasks\n", who, hInstance, path, lpCmdLine,
              GetNumTasks());
  if (hPrevInstance) {
    GetInstanceData(hPrevInstance, (BYTE *)&gTurns, sizeof gTurns);
    std::printf("second: counts on from the first instance's %d turns\n", gTurns);
  }
  for (int i = 0; i < 3; ++i) {
    ++gTurns;
    std::printf("%s: turn %d\n", who, gTurns);
    std::fflush(stdout);
    if (!hPrevInstance && i == 0)
      std::printf("first: WinExec answered %u\n", WinExec("LVDEMO second", 1));
    else
      Yield();
  }
  std::printf("%s: done\n", who);
  return 0;
}
