/* What tells one version of a file from another.
 *
 * Files read once and kept (the parsed INI files, the drive letters of
 * WIN.INI) are read again when their stamp changes. File times tick
 * coarsely, so a file rewritten in place within one tick can keep its
 * stamp; a file changed within the last seconds is therefore not trusted
 * to its stamp until it has been quiet for a while.
 */
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

namespace lv {

struct FileStamp {
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime, ctime;

  explicit FileStamp(const struct stat &st);
  bool operator==(const FileStamp &o) const;
};

/* Whether the file was changed too lately to trust its stamp. */
bool IsRecentlyChanged(const struct stat &st);

} // namespace lv
