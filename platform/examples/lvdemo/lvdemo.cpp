/* Shows what the platform layer can do so far. */
#include "internal/dospath.h"
#include "internal/desktop.h"

#include <cstdio>

int main() {
  std::printf("Lumivex platform demo\n");
  std::printf("  Windows directory: %s\n", lv::LinuxToDos(lv::WindowsDirLinux()).c_str());
  std::printf("  current directory: %s\n", lv::DosFullPath(".").c_str());
  return 0;
}
