/* The desktop's home and Windows directories. */
#include "internal/desktop.h"

#include <sys/stat.h>

#include <cstdlib>

namespace lv {
namespace {

/* Every path of the Windows directory asks for it: one stat when it is
 * there already. Answers whether it was made now. */
bool MakeDirs(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/')
      mkdir(path.substr(0, i).c_str(), 0700);
  }
  return true;
}

/* The home directory's path, whether it is there or not. */
std::string HomePath() {
  std::string home;
  if (const char *v = getenv("LUMIVEX_HOME"); v && *v)
    home = v;
  else if (const char *x = getenv("XDG_DATA_HOME"); x && *x)
    home = std::string(x) + "/lumivex";
  else if (const char *h = getenv("HOME"); h && *h)
    home = std::string(h) + "/.local/share/lumivex";
  else
    home = "/tmp/lumivex";
  while (home.size() > 1 && home.back() == '/')
    home.pop_back();
  return home;
}

} // namespace

std::string HomeDir() {
  std::string home = HomePath();
  MakeDirs(home);
  return home;
}

std::string WindowsDirPath() { return HomePath() + "/windows"; }

std::string WindowsDirLinux() {
  std::string dir = WindowsDirPath();
  if (MakeDirs(dir))
    LinkWindowsLibraries(dir);
  return dir;
}

} // namespace lv
