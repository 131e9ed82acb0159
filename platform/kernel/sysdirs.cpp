/* The Windows, system and program directories. */
#include "internal/sysdirs.h"
#include "internal/desktop.h"
#include "internal/dospath.h"

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace lv {

std::string SystemDirLinux() {
  std::string dir = WindowsDirLinux() + "/system";
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::string ProgramDirLinux() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return "";
  std::string exe(buf, (size_t)n);
  size_t slash = exe.find_last_of('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

unsigned CopyPathOut(const std::string &s, char *buffer, unsigned size) {
  if (s.size() + 1 > size || !buffer)
    return (unsigned)s.size() + 1;
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (unsigned)s.size();
}

} // namespace lv

extern "C" {

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
  return (UINT)lv::CopyPathOut(lv::LinuxToDos(lv::WindowsDirLinux()), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
  return (UINT)lv::CopyPathOut(lv::LinuxToDos(lv::SystemDirLinux()), buffer, size);
}

} // extern "C"
