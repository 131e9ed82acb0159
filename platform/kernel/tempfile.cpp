/* Temporary files: GetTempFileName and GetTempDrive. */
#include "internal/dospath.h"

#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace lv {
namespace {

/* The buffer the old API asks callers for. */
constexpr size_t kTempNameBuffer = 144;

std::string TempDirLinux() {
  const char *t = getenv("TMPDIR");
  return t && t[0] == '/' ? std::string(t) : std::string("/tmp");
}

/* The prefix's first three characters that can stand in a file name; a
 * separator or a dot in a prefix must not move the file elsewhere. */
std::string SafePrefix(const char *prefix) {
  std::string out;
  for (const char *p = prefix; p && *p && out.size() < 3; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c > ' ' && !strchr("\\/:.*?\"<>|+,;=[]", c))
      out += (char)c;
  }
  return out;
}

std::string TempName(const std::string &dir, const std::string &prefix, unsigned n) {
  char num[8];
  snprintf(num, sizeof num, "%04X", n & 0xFFFF);
  return dir + (dir.back() == '\\' ? "" : "\\") + "~" + prefix + num + ".TMP";
}

} // namespace
} // namespace lv

extern "C" {

int GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!tempFileName)
    return 0;
  tempFileName[0] = '\0';
  std::string dir;
  if (driveLetter & TF_FORCEDRIVE) {
    char drive[3] = {(char)(driveLetter & 0x7F), ':', '\0'};
    if (lv::DriveIndex(drive[0]) < 0)
      return 0;
    dir = lv::DosFullPath(drive);
  } else {
    dir = lv::LinuxToDos(lv::TempDirLinux());
  }
  if (dir.empty())
    return 0;
  std::string pre = lv::SafePrefix(prefix);
  unsigned n = unique;
  std::string name = lv::TempName(dir, pre, n);
  if (unique == 0) {
    /* Numbers from the clock, then on until one is free; O_EXCL makes the
     * claim, so two callers never get the same file. */
    unsigned start = ((unsigned)time(nullptr) ^ (unsigned)getpid()) & 0xFFFF;
    bool made = false;
    for (unsigned i = 0; i < 0x10000 && !made; ++i) {
      n = (start + i) & 0xFFFF;
      if (n == 0)
        continue;
      name = lv::TempName(dir, pre, n);
      if (name.size() >= lv::kTempNameBuffer)
        return 0;
      std::string path = lv::DosToLinux(name.c_str());
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
      if (fd >= 0) {
        close(fd);
        made = true;
      } else if (errno != EEXIST) {
        return 0;
      }
    }
    if (!made)
      return 0;
  }
  if (name.size() >= lv::kTempNameBuffer)
    return 0;
  memcpy(tempFileName, name.c_str(), name.size() + 1);
  return (int)n;
}

BYTE GetTempDrive(char) { return (BYTE)lv::LinuxToDos(lv::TempDirLinux())[0]; }

} // extern "C"
