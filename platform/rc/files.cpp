/* File look-up for scripts: names are DOS-style in old scripts, so
 * backslashes separate directories. */
#include "files.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace rc {

bool ReadWholeFile(const std::string &path, std::string *out) {
  struct stat st;
  // Directories and devices are refused here, before the open; on failure *out keeps its old
  // value.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream s;
  s << in.rdbuf();
  // An empty file sets the fail bit on s, not on in, so it still reads as success with empty
  // contents.
  if (in.bad())
    return false;
  *out = s.str();
  return true;
}

namespace {

bool IsFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string FindFile(const std::string &name, const std::vector<std::string> &dirs) {
  std::string n = name;
  for (char &c : n)
    if (c == '\\')
      c = '/';
  if (n.empty())
    return "";
  if (n[0] == '/')
    return IsFile(n) ? n : "";
  // The first match wins, so the order of dirs matters. An empty entry tries the name relative to
  // the current directory.
  for (const std::string &d : dirs) {
    std::string p = d.empty() ? n : d + "/" + n;
    if (IsFile(p))
      return p;
  }
  return "";
}

std::string DirOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  // For "/a.rc" the part before the slash is empty, so the root is returned by name.
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace rc
