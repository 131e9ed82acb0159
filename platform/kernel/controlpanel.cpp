/* The desktop's control panel: each applet it knows is a program module
 * of the platform, started as a task of the desktop like any WinExec of
 * such a program. The colour kit's Color Configure applet, "kcfg.cpl"
 * (and "kcfg32.cpl" as Windows NT names it), is KCFGUTIL.EXE. */
#include "internal/controlpanel.h"

#include "internal/module.h"
#include "internal/task.h"

#include <strings.h>

namespace lv {
namespace {

struct Applet {
  const char *name;
  const char *module;
};
const Applet kApplets[] = {{"kcfg.cpl", "KCFGUTIL"}, {"kcfg32.cpl", "KCFGUTIL"}};

bool Same(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

} // namespace

bool ControlPanelExec(const std::string &program, const std::string &tail, UINT show, UINT *result) {
  if (!Same(program, "control") && !Same(program, "control.exe"))
    return false;
  size_t b = tail.find_first_not_of(" \t"), e = tail.find_first_of(" \t", b);
  std::string applet = b == std::string::npos ? "" : tail.substr(b, e == std::string::npos ? e : e - b);
  *result = 2;
  for (const Applet &a : kApplets) {
    if (!Same(applet, a.name))
      continue;
    int err = 2;
    std::string path = SearchModuleFile(a.module, ".EXE", false, &err);
    if (path.empty()) {
      *result = (UINT)err;
      return true;
    }
    *result = StartProgramTask(path, "", (int)show);
    return true;
  }
  return true;
}

} // namespace lv
