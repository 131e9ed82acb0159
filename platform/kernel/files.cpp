/* The file table and the handle-based file functions: _lopen, _lcreat,
 * _lread, _lwrite, _hread, _hwrite, _llseek and _lclose. */
#include "internal/dospath.h"
#include "internal/dosstat.h"
#include "internal/filetable.h"
#include "internal/task.h"

#include <dos.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace lv {
namespace {

// Opens DOS files as Linux descriptors kept in a fixed table, where a handle is the slot index
// plus kFirstHandle. An open checks the requested mode, opens the file, then under gMutex compares
// it with the used slots for share conflicts before it claims a free one. Reads, writes and seeks
// fetch the descriptor under the same lock and do their I/O after releasing it. The C functions at
// the end split the mode bits and turn failures into HFILE_ERROR.
constexpr int kFirstHandle = 5; /* DOS kept 0 to 4 for the standard devices */
constexpr int kHandleCount = 250;

struct OpenFileRec {
  bool used = false;
  int fd = -1;
  int access = READ;
  int share = OF_SHARE_COMPAT;
  // Device and inode identify the file itself, so opens through different paths or hard links
  // still meet in the share check.
  dev_t dev = 0;
  ino_t ino = 0;
  const Task *owner = nullptr;
};

std::mutex gMutex;
OpenFileRec gFiles[kHandleCount];
std::atomic<long long> gWriteBudget{-1}; /* bytes until the disk counts as full; -1 none */

/* How much of count the disk-full test hook lets through. */
long long WriteAllowance(long long count) {
  long long left = gWriteBudget.load();
  // A failed exchange reloads left, so the loop retries with what other threads have left over.
  // With 10 bytes in the budget, a request for 25 gets 10 and the next gets 0.
  while (left >= 0) {
    long long take = count < left ? count : left;
    if (gWriteBudget.compare_exchange_weak(left, left - take))
      return take;
  }
  return count;
}

/* Whether a share mode keeps others from an access. */
bool Denies(int share, int access) {
  switch (share) {
  case OF_SHARE_EXCLUSIVE:
    return true;
  case OF_SHARE_DENY_WRITE:
    return access != READ;
  case OF_SHARE_DENY_READ:
    return access != WRITE;
  default:
    return false;
  }
}

// When either side is a compatibility open, the same task never conflicts with itself, and
// different tasks conflict only if the other side is not a compatibility open. Otherwise both
// directions count: the old share mode against the new access, and the new share mode against the
// old access.
bool Conflicts(const OpenFileRec &old, int access, int share, const Task *owner) {
  bool oldCompat = old.share == OF_SHARE_COMPAT, newCompat = share == OF_SHARE_COMPAT;
  if (oldCompat || newCompat) {
    if (old.owner == owner)
      return false;
    if (oldCompat != newCompat)
      return true;
    return false;
  }
  return Denies(old.share, access) || Denies(share, old.access);
}

// Call with gMutex held, and use the result only while it is held, since a close resets the slot.
// HFILE_ERROR gives a negative index and so finds nothing.
OpenFileRec *Lookup(HFILE file) {
  int i = file - kFirstHandle;
  if (i < 0 || i >= kHandleCount || !gFiles[i].used)
    return nullptr;
  return &gFiles[i];
}

/* Opens without following a FIFO into a blocking open or a terminal into
 * becoming the controlling one. */
int OpenRaw(const std::string &path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

WORD OpenError(const std::string &path, int err) {
  if (err == ENOENT || err == ENOTDIR)
    return DosNotFoundError(path);
  return DosErrorFromErrno(err);
}

} // namespace

HFILE FileTableOpen(const std::string &linuxPath, int access, int share, FileCreate create,
                    mode_t newMode, WORD *err) {
  *err = 0;
  if (linuxPath.empty()) {
    *err = DOSERR_PATH_NOT_FOUND;
    return HFILE_ERROR;
  }
  if (access < READ || access > READ_WRITE ||
      (share != OF_SHARE_COMPAT && share != OF_SHARE_EXCLUSIVE && share != OF_SHARE_DENY_WRITE &&
       share != OF_SHARE_DENY_READ && share != OF_SHARE_DENY_NONE)) {
    *err = DOSERR_INVALID_ACCESS;
    return HFILE_ERROR;
  }
  int accFlags = access == READ ? O_RDONLY : access == WRITE ? O_WRONLY : O_RDWR;
  bool created = false;
  int fd;
  if (create == FileCreate::New) {
    /* O_EXCL never follows a link at the name, so nothing planted there can
     * redirect the file. */
    fd = OpenRaw(linuxPath, accFlags | O_CREAT | O_EXCL | O_NOFOLLOW, newMode);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
      *err = DOSERR_FILE_EXISTS;
      return HFILE_ERROR;
    }
  } else {
    // Opened without O_TRUNC even for Truncate: the contents must survive until the share check
    // has passed.
    fd = OpenRaw(linuxPath, accFlags, 0);
    if (fd < 0 && create == FileCreate::Truncate && errno == ENOENT) {
      fd = OpenRaw(linuxPath, accFlags | O_CREAT | O_EXCL, newMode);
      created = fd >= 0;
    }
  }
  if (fd < 0) {
    *err = OpenError(linuxPath, errno);
    return HFILE_ERROR;
  }
  struct stat st;
  // The owner's write bit is tested here because open lets root past it. A file this call created
  // is exempt, so a read-only file from _lcreat can still be written through its first handle.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (!created && access != READ && !(st.st_mode & S_IWUSR))) {
    close(fd);
    *err = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  // O_NONBLOCK was wanted for the open alone.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  // The lock is held from the share check until the slot is filled; otherwise two conflicting
  // opens could both pass the check.
  std::lock_guard<std::mutex> lock(gMutex);
  const Task *owner = CurrentTask();
  for (const OpenFileRec &r : gFiles) {
    if (r.used && r.dev == st.st_dev && r.ino == st.st_ino && Conflicts(r, access, share, owner)) {
      close(fd);
      *err = DOSERR_SHARING_VIOLATION;
      return HFILE_ERROR;
    }
  }
  for (int i = 0; i < kHandleCount; ++i) {
    OpenFileRec &r = gFiles[i];
    if (r.used)
      continue;
    // Truncation waits until the share check has passed and a slot is free, so an open refused for
    // either reason leaves the old contents alone.
    if (create == FileCreate::Truncate && !created && ftruncate(fd, 0) != 0) {
      *err = DosErrorFromErrno(errno);
      close(fd);
      return HFILE_ERROR;
    }
    r = OpenFileRec{true, fd, access, share, st.st_dev, st.st_ino, owner};
    return kFirstHandle + i;
  }
  close(fd);
  // With the table full, only a file made by this call is removed; one that existed before stays.
  if (created)
    unlink(linuxPath.c_str());
  *err = DOSERR_TOO_MANY_OPEN_FILES;
  return HFILE_ERROR;
}

void FilesFailWritesAfter(long long bytes) { gWriteBudget = bytes < 0 ? -1 : bytes; }

int FileDescriptor(HFILE file) {
  std::lock_guard<std::mutex> lock(gMutex);
  OpenFileRec *r = Lookup(file);
  return r ? r->fd : -1;
}

bool FileTableClose(HFILE file) {
  std::lock_guard<std::mutex> lock(gMutex);
  OpenFileRec *r = Lookup(file);
  if (!r)
    return false;
  close(r->fd);
  *r = OpenFileRec{};
  return true;
}

namespace {

// Repeats short reads until count or end of file. An error after some bytes returns those bytes;
// -1 means that nothing was read.
long long ReadAll(HFILE file, void *buffer, long long count) {
  int fd = FileDescriptor(file);
  if (fd < 0 || count < 0 || (!buffer && count > 0))
    return -1;
  char *p = static_cast<char *>(buffer);
  long long done = 0;
  while (done < count) {
    ssize_t n = read(fd, p + done, (size_t)(count - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return done > 0 ? done : -1;
    if (n == 0)
      break;
    done += n;
  }
  return done;
}

/* A write of 0 bytes truncates at the current position, as DOS function
 * 40h did. A full disk ends the write early with what was written. */
long long WriteAll(HFILE file, const void *buffer, long long count) {
  int fd = FileDescriptor(file);
  if (fd < 0 || count < 0 || (!buffer && count > 0))
    return -1;
  if (count == 0) {
    off_t pos = lseek(fd, 0, SEEK_CUR);
    return pos >= 0 && ftruncate(fd, pos) == 0 ? 0 : -1;
  }
  const char *p = static_cast<const char *>(buffer);
  // The allowance is taken before writing, so a budget of 10 turns a 25-byte write into 10 bytes
  // and fails the next one with ENOSPC.
  long long allowed = WriteAllowance(count);
  if (allowed == 0) {
    errno = ENOSPC;
    return -1;
  }
  count = allowed;
  long long done = 0;
  while (done < count) {
    ssize_t n = write(fd, p + done, (size_t)(count - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return done > 0 ? done : -1;
    done += n;
  }
  return done;
}

} // namespace
} // namespace lv

extern "C" {

// The low four bits carry the access and bits 4 to 6 the share mode: 0x42 splits into access 2 and
// share 0x40. The file mode of 0 is never applied, as FileCreate::No creates nothing.
HFILE _lopen(LPCSTR path, int mode) {
  WORD err;
  return lv::FileTableOpen(lv::DosToLinux(path), mode & 0x0F, mode & 0x70, lv::FileCreate::No, 0,
                           &err);
}

HFILE _lcreat(LPCSTR path, int attribute) {
  WORD err;
  // The attribute matters only for a new file; an existing one is truncated and keeps its
  // permissions.
  mode_t mode = (attribute & DOSATTR_READONLY) ? 0444 : 0666;
  return lv::FileTableOpen(lv::DosToLinux(path), READ_WRITE, OF_SHARE_COMPAT,
                           lv::FileCreate::Truncate, mode, &err);
}

HFILE _lclose(HFILE file) { return lv::FileTableClose(file) ? 0 : HFILE_ERROR; }

UINT _lread(HFILE file, void FAR *buffer, UINT count) {
  long long n = lv::ReadAll(file, buffer, count);
  return n < 0 ? (UINT)HFILE_ERROR : (UINT)n;
}

UINT _lwrite(HFILE file, const void FAR *buffer, UINT count) {
  long long n = lv::WriteAll(file, buffer, count);
  return n < 0 ? (UINT)HFILE_ERROR : (UINT)n;
}

LONG _hread(HFILE file, void FAR *buffer, LONG count) {
  long long n = lv::ReadAll(file, buffer, count);
  return n < 0 ? HFILE_ERROR : (LONG)n;
}

LONG _hwrite(HFILE file, const void FAR *buffer, LONG count) {
  long long n = lv::WriteAll(file, buffer, count);
  return n < 0 ? HFILE_ERROR : (LONG)n;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  int fd = lv::FileDescriptor(file);
  if (fd < 0)
    return HFILE_ERROR;
  long long base;
  if (origin == SEEK_SET) {
    base = 0;
  } else if (origin == SEEK_CUR || origin == SEEK_END) {
    off_t b = lseek(fd, 0, origin);
    if (b < 0)
      return HFILE_ERROR;
    base = b;
  } else {
    return HFILE_ERROR;
  }
  // The sum is made in 64 bits so it cannot wrap, then limited to what a non-negative LONG can
  // return. From position 100, an offset of -100 gives 0 and -101 fails.
  long long target = base + offset;
  if (target < 0 || target > 0x7FFFFFFFLL)
    return HFILE_ERROR;
  return lseek(fd, (off_t)target, SEEK_SET) < 0 ? HFILE_ERROR : (LONG)target;
}

} // extern "C"
