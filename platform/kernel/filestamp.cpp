/* What tells one version of a file from another. */
#include "internal/filestamp.h"

namespace lv {

// Records a file's identity, size and change times so that two looks at it can be compared, and
// tells when those times are still fresh.
FileStamp::FileStamp(const struct stat &st)
    : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim) {}

bool FileStamp::operator==(const FileStamp &o) const {
  return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
         mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
         ctime.tv_nsec == o.ctime.tv_nsec;
}

bool IsRecentlyChanged(const struct stat &st) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t kQuiet = 2;
  // At second 100 a time of 98 counts as recent and 97 does not.
  return st.st_mtim.tv_sec + kQuiet >= now.tv_sec || st.st_ctim.tv_sec + kQuiet >= now.tv_sec;
}

} // namespace lv
