/* DOS file services by name and by handle: make and remove directories,
 * delete, rename and replace files, file attributes, file date and time. */
#include "internal/dospath.h"
#include "internal/dosstat.h"
#include "internal/filetable.h"
#include "internal/task.h"

#include <dos.h>
#include <windows.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lv {
namespace {

/* The Linux path of a DOS path, or a DOS error. */
struct Resolved {
  std::string full;  /* DOS form */
  std::string host; /* Linux form */
  WORD err = 0;
};

// A refused path leaves host empty and err set, so callers test err before they touch the disk. In
// a path that passes, full starts with an upper-case drive letter and a colon, which DosRemoveDir
// and DosRenameFile rely on.
Resolved Resolve(LPCSTR dos) {
  Resolved r;
  r.full = DosFullPath(dos);
  if (r.full.empty()) {
    r.err = DosFullPathError(dos);
    return r;
  }
  r.host = DosToLinux(r.full.c_str());
  return r;
}

// ENOENT from lstat or stat covers both a missing file and a missing directory above it;
// DosNotFoundError looks at the parent to tell the two DOS errors apart.
WORD MissingError(const std::string &linuxPath, int err) {
  return err == ENOENT || err == ENOTDIR ? DosNotFoundError(linuxPath) : DosErrorFromErrno(err);
}

std::string BaseName(const std::string &linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  return slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
}

/* The file a path ends in when its symbolic links are followed: the path
 * itself when it is no link; the last link's target when that is missing.
 * Empty for a loop of links. */
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    // readlink fails with EINVAL on something that is no link and with ENOENT on a missing name;
    // either way the chain ends here and path is the answer.
    if (n < 0)
      return path;
    target[n] = 0;
    if (target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.find_last_of('/');
      // A relative target counts from the link's own directory: /a/b/link pointing to ../c becomes
      // /a/b/../c.
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
  }
  return "";
}

std::string DirName(const std::string &linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : linuxPath.substr(0, slash);
}

/* fsync of a file or directory by name; 0 or errno. */
int SyncPath(const std::string &linuxPath, int flags) {
  int fd = open(linuxPath.c_str(), flags | O_CLOEXEC);
  if (fd < 0)
    return errno;
  int err = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return err;
}

mode_t NewFileMode() {
  // umask gives the mask only in exchange for a new one, so the old value is put back at once. A
  // mask of 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

} // namespace
} // namespace lv

extern "C" {

WORD DosMakeDir(LPCSTR path) {
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  if (mkdir(r.host.c_str(), 0777) == 0)
    return 0;
  // Tested ahead of DosErrorFromErrno, which would answer DOSERR_FILE_EXISTS. ENOENT below is
  // likewise taken aside: for mkdir it means a missing parent, hence a path error.
  if (errno == EEXIST)
    return DOSERR_ACCESS_DENIED;
  return errno == ENOENT || errno == ENOTDIR ? DOSERR_PATH_NOT_FOUND : lv::DosErrorFromErrno(errno);
}

WORD DosMakePrivateDir(LPCSTR path) {
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  if (mkdir(r.host.c_str(), 0700) == 0)
    return 0;
  // Unlike in DosMakeDir, a name already taken has its own answer, so a caller can tell it from a
  // refusal.
  if (errno == EEXIST)
    return DOSERR_FILE_EXISTS;
  return errno == ENOENT || errno == ENOTDIR ? DOSERR_PATH_NOT_FOUND : lv::DosErrorFromErrno(errno);
}

WORD DosRemoveDir(LPCSTR path) {
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  struct stat st;
  if (lstat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DOSERR_PATH_NOT_FOUND;
  // The calling task's directory on the path's own drive, which need not be the current drive.
  // Both sides are compared as Linux paths, so case and 8.3 spellings of one directory come out
  // equal.
  std::string cur = r.full.substr(0, 2) + lv::CurrentTask()->dirs[lv::DriveIndex(r.full[0])];
  if (lv::DosToLinux(cur.c_str()) == r.host)
    return DOSERR_CURRENT_DIRECTORY;
  if (rmdir(r.host.c_str()) == 0)
    return 0;
  return errno == ENOTEMPTY || errno == EEXIST ? DOSERR_ACCESS_DENIED
                                               : lv::DosErrorFromErrno(errno);
}

WORD DosDeleteFile(LPCSTR path) {
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  struct stat st;
  // lstat, so a symbolic link is judged and unlinked itself and its target stays.
  if (lstat(r.host.c_str(), &st) != 0)
    return lv::MissingError(r.host, errno);
  /* Only files: never a directory or a device node. */
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return DOSERR_ACCESS_DENIED;
  // unlink asks for write permission on the directory and not on the file, so the read-only
  // attribute has to be enforced here.
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
    return DOSERR_ACCESS_DENIED;
  return unlink(r.host.c_str()) == 0 ? 0 : lv::DosErrorFromErrno(errno);
}

WORD DosCreateNewFile(LPCSTR path, HFILE FAR *file) {
  if (!file)
    return DOSERR_INVALID_PARAMETER;
  *file = HFILE_ERROR;
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  WORD err = 0;
  HFILE f = lv::FileTableOpen(r.host, READ_WRITE, OF_SHARE_COMPAT, lv::FileCreate::New, 0600, &err);
  if (f == HFILE_ERROR)
    return err;
  *file = f;
  return 0;
}

WORD DosReserveFileSpace(HFILE file, DWORD bytes) {
  int fd = lv::FileDescriptor(file);
  if (fd < 0)
    return DOSERR_INVALID_HANDLE;
  if (bytes == 0)
    return 0;
  // Returns the error instead of setting errno, and rejects a length of zero, hence the early
  // return above. A file already longer than bytes keeps its length.
  int e = posix_fallocate(fd, 0, (off_t)bytes);
  if (e == 0)
    return 0;
  return e == ENOSPC || e == EFBIG ? DOSERR_DISK_FULL : lv::DosErrorFromErrno(e);
}

BOOL DosIsOwnFile(LPCSTR path) {
  lv::Resolved r = lv::Resolve(path);
  struct stat st;
  return !r.err && lstat(r.host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

WORD DosRenameFile(LPCSTR from, LPCSTR to) {
  lv::Resolved a = lv::Resolve(from), b = lv::Resolve(to);
  if (a.err)
    return a.err;
  if (b.err)
    return b.err == DOSERR_INVALID_DRIVE ? DOSERR_NOT_SAME_DEVICE : b.err;
  // Drive letters decide, even where two drives lie on one Linux file system.
  if (a.full[0] != b.full[0])
    return DOSERR_NOT_SAME_DEVICE;
  struct stat st;
  if (lstat(a.host.c_str(), &st) != 0)
    return lv::MissingError(a.host, errno);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
    return DOSERR_ACCESS_DENIED;
  // The kernel checks for an existing target and renames in one step, so a file created there at
  // the last moment is not overwritten.
  if (renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno == EEXIST)
    return DOSERR_ACCESS_DENIED;
  return errno == ENOENT || errno == ENOTDIR ? DOSERR_PATH_NOT_FOUND : lv::DosErrorFromErrno(errno);
}

WORD DosReplaceFile(LPCSTR from, LPCSTR to) {
  lv::Resolved a = lv::Resolve(from), b = lv::Resolve(to);
  if (a.err)
    return a.err;
  if (b.err)
    return b.err == DOSERR_INVALID_DRIVE ? DOSERR_NOT_SAME_DEVICE : b.err;
  struct stat st;
  if (lstat(a.host.c_str(), &st) != 0)
    return lv::MissingError(a.host, errno);
  if (!S_ISREG(st.st_mode))
    return DOSERR_ACCESS_DENIED;
  // rename replaces a link and does not follow it; resolving the target first keeps the link and
  // replaces the file it leads to.
  std::string target = lv::FollowLinks(b.host);
  if (target.empty())
    return DOSERR_PATH_NOT_FOUND;
  mode_t mode;
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      return DOSERR_ACCESS_DENIED;
    mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = lv::NewFileMode();
  } else {
    return lv::DosErrorFromErrno(errno);
  }
  // Contents are synced before the name moves, so that a crash after the rename does not leave the
  // target name on unwritten data. The mode is likewise set before the rename, so the target does
  // not appear with the source's permissions.
  if (int e = lv::SyncPath(a.host, O_RDONLY))
    return e == ENOSPC ? DOSERR_DISK_FULL : lv::DosErrorFromErrno(e);
  if (chmod(a.host.c_str(), mode) != 0)
    return lv::DosErrorFromErrno(errno);
  if (rename(a.host.c_str(), target.c_str()) != 0) {
    int e = errno;
    return e == EXDEV ? DOSERR_NOT_SAME_DEVICE
           : e == ENOENT || e == ENOTDIR ? DOSERR_PATH_NOT_FOUND
                                         : lv::DosErrorFromErrno(e);
  }
  /* The new name is in place; a directory that cannot be synced leaves
   * it there, to reach the disk with the directory's next write. */
  lv::SyncPath(lv::DirName(target), O_RDONLY | O_DIRECTORY);
  return 0;
}

WORD DosGetFileAttributes(LPCSTR path, WORD FAR *attrib) {
  if (!attrib)
    return DOSERR_INVALID_PARAMETER;
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  struct stat st;
  // Follows links, so type and write permission are the target's, while the hidden bit comes from
  // the name in the path.
  if (stat(r.host.c_str(), &st) != 0)
    return lv::MissingError(r.host, errno);
  *attrib = lv::DosAttributes(lv::BaseName(r.host), st);
  return 0;
}

WORD DosSetFileAttributes(LPCSTR path, WORD attrib) {
  if (attrib & (DOSATTR_DIRECTORY | DOSATTR_VOLUME))
    return DOSERR_ACCESS_DENIED;
  lv::Resolved r = lv::Resolve(path);
  if (r.err)
    return r.err;
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0)
    return lv::MissingError(r.host, errno);
  mode_t mode = st.st_mode & 07777;
  // Setting read-only takes write permission from everyone; clearing it gives it back to the owner
  // alone: 0664 becomes 0444, then 0644. Other attribute bits that pass the test above change
  // nothing.
  if (attrib & DOSATTR_READONLY)
    mode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(r.host.c_str(), mode) == 0 ? 0 : lv::DosErrorFromErrno(errno);
}

WORD DosGetFileTime(HFILE file, WORD FAR *date, WORD FAR *time) {
  int fd = lv::FileDescriptor(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0)
    return DOSERR_INVALID_HANDLE;
  if (!date || !time)
    return DOSERR_INVALID_PARAMETER;
  lv::DosDateTimeFromUnix(st.st_mtime, date, time);
  return 0;
}

WORD DosSetFileTime(HFILE file, WORD date, WORD time) {
  int fd = lv::FileDescriptor(file);
  if (fd < 0)
    return DOSERR_INVALID_HANDLE;
  time_t t = lv::UnixFromDosDateTime(date, time);
  if (t == (time_t)-1)
    return DOSERR_INVALID_PARAMETER;
  // The access time stays as it is; the modification time gets whole seconds.
  struct timespec ts[2] = {{0, UTIME_OMIT}, {t, 0}};
  return futimens(fd, ts) == 0 ? 0 : lv::DosErrorFromErrno(errno);
}

} // extern "C"
