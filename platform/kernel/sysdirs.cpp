/* The Windows, system and program directories. */
#include "internal/sysdirs.h"
#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/modrec.h"
#include "internal/task.h"

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace lv {

std::string SystemDirLinux() {
  std::string dir = WindowsDirLinux() + "/system";
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::string ProgramDirLinux() {
  /* The directory of the current task's program; a thread the desktop did
   * not start has the process's executable as its program. */
  std::string file;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    if (ModuleRec *rec = RecordOf(CurrentTask()->instance))
      file = rec->path;
  }
  if (file.empty()) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
      return "";
    file.assign(buf, (size_t)n);
  }
  size_t slash = file.find_last_of('/');
  return slash == 0 ? "/" : file.substr(0, slash);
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
