/* OpenFile: open, create, test, delete or parse a file by style, filling
 * the OFSTRUCT with the full DOS path and the DOS error code. */
#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/filetable.h"
#include "internal/sysdirs.h"
#include "internal/task.h"

#include <dos.h>
#include <windows.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace lv {
namespace {

bool IsBareName(const std::string &name) {
  return name.find_first_of(":\\/") == std::string::npos;
}

bool IsRegularFile(const std::string &linuxPath) {
  struct stat st;
  return !linuxPath.empty() && stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/* Where a bare name is looked for after the current directory: the Windows
 * directory, the system directory, the program's directory, then PATH.
 * Relative PATH entries are skipped: they would depend on the process's
 * working directory, which is no task's. */
std::vector<std::string> SearchDirs() {
  std::vector<std::string> dirs = {WindowsDirLinux(), SystemDirLinux(), ProgramDirLinux()};
  if (const char *path = getenv("PATH")) {
    std::string p = path;
    size_t i = 0;
    while (i <= p.size()) {
      size_t j = p.find(':', i);
      if (j == std::string::npos)
        j = p.size();
      if (j > i && p[i] == '/')
        dirs.push_back(p.substr(i, j - i));
      i = j + 1;
    }
  }
  return dirs;
}

/* The full DOS path of name, searched for when it is a bare name that the
 * current directory does not hold; the current directory's path when it is
 * found nowhere. */
std::string FindFile(const std::string &name, bool search) {
  std::string full = DosFullPath(name.c_str());
  if (full.empty() || !search || !IsBareName(name) || IsRegularFile(DosToLinux(full.c_str())))
    return full;
  for (const std::string &dir : SearchDirs()) {
    std::string dos = LinuxToDos(dir);
    dos += (dos.back() == '\\' ? "" : "\\") + name;
    if (IsRegularFile(DosToLinux(dos.c_str())))
      return DosFullPath(dos.c_str());
  }
  return full;
}

} // namespace
} // namespace lv

extern "C" HFILE OpenFile(LPCSTR path, OFSTRUCT FAR *of, UINT style) {
  if (!of)
    return HFILE_ERROR;
  std::string name;
  if (style & OF_REOPEN)
    name.assign(of->szPathName, strnlen(of->szPathName, sizeof of->szPathName));
  else if (path)
    name = path;
  memset(of, 0, sizeof *of);
  of->cBytes = sizeof(OFSTRUCT);
  auto fail = [of](WORD err) {
    of->nErrCode = err;
    return HFILE_ERROR;
  };
  if (name.empty())
    return fail(DOSERR_FILE_NOT_FOUND);

  bool opens = !(style & (OF_PARSE | OF_CREATE | OF_DELETE));
  std::string full = lv::FindFile(name, opens);
  if (full.empty())
    return fail(lv::DosFullPathError(name.c_str()));
  if (full.size() >= sizeof of->szPathName)
    return fail(DOSERR_PATH_NOT_FOUND);
  memcpy(of->szPathName, full.c_str(), full.size() + 1);
  of->fFixedDisk = GetDriveType(lv::DriveIndex(full[0])) != DRIVE_REMOVABLE;
  if (style & OF_PARSE)
    return 0;
  if (style & OF_DELETE) {
    WORD err = DosDeleteFile(full.c_str());
    return err ? fail(err) : 1;
  }

  int access = style & 0x0F;
  lv::FileCreate create = lv::FileCreate::No;
  if (style & OF_CREATE) {
    create = lv::FileCreate::Truncate;
    if (access == OF_READ)
      access = OF_READWRITE; /* a created file is always open for writing */
  }
  WORD err;
  HFILE file = lv::FileTableOpen(lv::DosToLinux(full.c_str()), access, style & 0x70, create, 0666,
                                 &err);
  if (file == HFILE_ERROR)
    return fail(err);
  if (style & OF_EXIST)
    _lclose(file);
  return file;
}
