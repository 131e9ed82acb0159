/* The platform's libraries that programs look for in the Windows directory
 * by path (TWAIN.DLL: a program checks that the file is there before it
 * loads it by name). Each is linked there from the platform's directory
 * when the Windows directory is made. */
#include "internal/desktop.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {
namespace {

const char *const kWindowsLibraries[] = {"TWAIN.DLL"};

std::string KernelDir() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(&KernelDir), &info) || !info.dli_fname)
    return "";
  char *real = realpath(info.dli_fname, nullptr);
  std::string path = real ? real : info.dli_fname;
  free(real);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

void LinkWindowsLibraries(const std::string &windowsDir) {
  std::string from = KernelDir();
  struct stat st;
  for (const char *name : kWindowsLibraries) {
    std::string target = from + "/" + name, link = windowsDir + "/" + name;
    /* A file there is kept; a link whose target went (a moved build) is
     * made again. */
    if (stat(target.c_str(), &st) != 0 || stat(link.c_str(), &st) == 0)
      continue;
    unlink(link.c_str());
    symlink(target.c_str(), link.c_str());
  }
}

} // namespace lv
