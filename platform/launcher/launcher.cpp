/* The launcher of a program module: starts the desktop in this process and
 * runs the program (LV_PROGRAM_FILE, beside the launcher) as its first
 * task. The launcher's arguments, joined by blanks with absolute Linux
 * paths in DOS form (internal/cmdline.h), are the program's command line;
 * its exit code is WinMain's result. When a desktop of the same user is
 * already running, the launcher hands the program, its command line and
 * the current directory to it and ends. The screen backend (an SDL
 * window, or none headless) starts before the program and closes after
 * the last task. */
#include "internal/cmdline.h"
#include "internal/desktop.h"
#include "lvdisplay/display.h"
#include "internal/handoff.h"
#include "internal/module.h"
#include "internal/task.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kShowNormal = 1; /* SW_SHOWNORMAL */

std::string ExeDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return ".";
  std::string path(buf, (size_t)n);
  return path.substr(0, path.rfind('/'));
}

} // namespace

int main(int argc, char **argv) {
  std::string cmdLine = lv::ProgramCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!lv::DesktopEnsureIniFiles())
    std::fprintf(stderr, "%s: cannot create the INI files in %s\n", argv[0], lv::WindowsDirLinux().c_str());
  /* A desktop of this user already running starts the program itself. */
  char cwd[PATH_MAX];
  if (lv::HandOffToRunningDesktop(LV_PROGRAM_FILE, cmdLine, getcwd(cwd, sizeof cwd) ? cwd : ""))
    return EXIT_SUCCESS;
  lv::ServeHandOffs(ExeDir());
  std::string program = ExeDir() + "/" LV_PROGRAM_FILE;
  int err = 0;
  lvd::DisplayStart();
  int result = lv::RunProgram(program, cmdLine, kShowNormal, &err);
  lv::ShutdownLibraries();
  lvd::DisplayStop();
  if (err) {
    std::fprintf(stderr, "%s: cannot start %s (error %d)\n", argv[0], program.c_str(), err);
    return EXIT_FAILURE;
  }
  return result;
}
