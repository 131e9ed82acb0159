/* The kept 8.3 table of each directory.
 *
 * Path resolution asks about every component of every path, and a crowded
 * directory (a temporary directory of thousands of files) would otherwise
 * be read and its short forms made again on each question. The table of a
 * directory is kept and read again only when the directory's device,
 * inode or modification time (to the nanosecond) is no longer the one it
 * was read at, so a file created, renamed or removed is seen at the next
 * question while an unchanged directory costs one stat.
 */
#pragma once

#include "internal/shortname.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lv {

struct DirNames {
  std::vector<ShortName> entries; /* byte order of the Linux names */
  /* Indices into entries of the names equal ignoring case, by the name
   * folded to lower case, in byte order. */
  std::unordered_map<std::string, std::vector<size_t>> byFolded;
  std::unordered_map<std::string, size_t> byDos; /* index by 8.3 form */
};

/* The table of dir as it stands; null when dir cannot be read. */
std::shared_ptr<const DirNames> KeptDirNames(const std::string &dir);

} // namespace lv
