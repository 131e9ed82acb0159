/* lvrun: starts a program module given by its Linux path as the first task
 * of a desktop in this process, the further arguments its command line
 * (absolute Linux paths in DOS form, as the launchers give them). The
 * desktop entries PROGMAN writes for program items start their modules
 * through it. Its exit code is WinMain's result, 2 when the module does not
 * load. */
#include "internal/cmdline.h"
#include "internal/desktop.h"
#include "internal/module.h"
#include "internal/task.h"
#include "lvdisplay/display.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kShowNormal = 1; /* SW_SHOWNORMAL */

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MODULE [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  char full[PATH_MAX];
  if (!realpath(argv[1], full)) {
    std::fprintf(stderr, "%s: %s: no such file\n", argv[0], argv[1]);
    return 2;
  }
  if (lv::ModuleFileKindOf(full) != lv::ModuleFileKind::Program) {
    std::fprintf(stderr, "%s: %s is no program module\n", argv[0], full);
    return 2;
  }
  std::string cmdLine = lv::ProgramCommandLine(std::vector<std::string>(argv + 2, argv + argc));
  if (!lv::DesktopEnsureIniFiles())
    std::fprintf(stderr, "%s: cannot create the INI files in %s\n", argv[0], lv::WindowsDirLinux().c_str());
  int err = 0;
  lvd::DisplayStart();
  int result = lv::RunProgram(full, cmdLine, kShowNormal, &err);
  lv::ShutdownLibraries();
  lvd::DisplayStop();
  if (err) {
    std::fprintf(stderr, "%s: cannot start %s (error %d)\n", argv[0], full, err);
    return 2;
  }
  return result;
}
