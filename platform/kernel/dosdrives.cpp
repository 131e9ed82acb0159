/* DOS drive services: current drive, per-drive current directory, free
 * space, and GetDriveType. The current drive and directories belong to the
 * calling task; the Linux process's working directory is never changed. */
#include "internal/dospath.h"
#include "internal/task.h"

#include <dos.h>
#include <windows.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>

namespace lv {
namespace {

constexpr WORD kLogicalDrives = 26;

/* Drive of a DOS drive number: 0 the current drive, 1 A:, ... */
int DriveOfNumber(BYTE number) { return number == 0 ? CurrentTask()->drive : number - 1; }

/* The DOS directory of an existing Linux directory below a drive's root,
 * spelt as Linux spells it ("\PHOTOS\Cats"). */
std::string DirOnDrive(const std::string &root, const std::string &linuxPath) {
  std::string rest = root == "/" ? linuxPath : linuxPath.substr(root.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return rest.empty() ? "\\" : rest;
}

} // namespace
} // namespace lv

extern "C" {

WORD DosSelectDisk(WORD drive) {
  if (drive < 26 && !lv::DriveRoot(drive).empty())
    lv::CurrentTask()->drive = drive;
  return lv::kLogicalDrives;
}

WORD DosGetCurrentDisk(void) { return (WORD)lv::CurrentTask()->drive; }

WORD DosChangeDir(LPCSTR path) {
  if (!path || !*path)
    return DOSERR_PATH_NOT_FOUND;
  std::string full = lv::DosFullPath(path);
  if (full.empty())
    return lv::DosFullPathError(path);
  int drive = lv::DriveIndex(full[0]);
  std::string linuxPath = lv::DosToLinux(full.c_str());
  struct stat st;
  if (stat(linuxPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DOSERR_PATH_NOT_FOUND;
  lv::CurrentTask()->dirs[drive] = lv::DirOnDrive(lv::DriveRoot(drive), linuxPath);
  return 0;
}

WORD DosGetCurrentDir(BYTE drive, LPSTR dir) {
  if (!dir)
    return DOSERR_INVALID_PARAMETER;
  dir[0] = '\0';
  int d = lv::DriveOfNumber(drive);
  if (d < 0 || d >= 26 || lv::DriveRoot(d).empty())
    return DOSERR_INVALID_DRIVE;
  const std::string &cur = lv::CurrentTask()->dirs[d];
  std::string rest = cur.empty() || cur[0] != '\\' ? cur : cur.substr(1);
  if (rest.size() >= 64)
    return DOSERR_PATH_NOT_FOUND;
  memcpy(dir, rest.c_str(), rest.size() + 1);
  return 0;
}

WORD DosGetDiskFree(BYTE drive, DOSDISKFREE FAR *out) {
  if (!out)
    return DOSERR_INVALID_PARAMETER;
  int d = lv::DriveOfNumber(drive);
  std::string root = lv::DriveRoot(d);
  struct statvfs vs;
  if (root.empty() || statvfs(root.c_str(), &vs) != 0)
    return DOSERR_INVALID_DRIVE;
  unsigned long long total = (unsigned long long)vs.f_blocks * vs.f_frsize;
  unsigned long long avail = (unsigned long long)vs.f_bavail * vs.f_frsize;
  /* The smallest cluster that counts the disk in 16 bits, at most 32 KB;
   * a larger disk is clamped at 65,535 clusters as DOS clamped it. */
  unsigned long long spc = 1;
  while (spc < 64 && total / (spc * 512) > 0xFFFF)
    spc *= 2;
  unsigned long long cluster = spc * 512;
  out->bytesPerSector = 512;
  out->sectorsPerCluster = (WORD)spc;
  out->totalClusters = (WORD)std::min<unsigned long long>(total / cluster, 0xFFFF);
  out->availClusters = (WORD)std::min<unsigned long long>(avail / cluster, 0xFFFF);
  return 0;
}

UINT GetDriveType(int drive) {
  if (drive < 0 || drive >= 26 || lv::DriveRoot(drive).empty())
    return 0;
  return drive < 2 ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

} // extern "C"

