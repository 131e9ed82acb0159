/* The kept 8.3 table of each directory. */
#include "internal/dirnames.h"

#include <sys/stat.h>

#include <list>
#include <mutex>

namespace lv {
namespace {

/* Directories kept at once; the one used longest ago gives way. */
constexpr size_t kKeptDirs = 64;

struct Kept {
  std::string dir;
  dev_t dev;
  ino_t ino;
  struct timespec mtime;
  std::shared_ptr<const DirNames> names;
};

bool SameState(const Kept &k, const struct stat &st) {
  return k.dev == st.st_dev && k.ino == st.st_ino && k.mtime.tv_sec == st.st_mtim.tv_sec &&
         k.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

std::shared_ptr<const DirNames> ReadDirNames(const std::string &dir) {
  auto t = std::make_shared<DirNames>();
  if (!ListShortNames(dir, t->entries))
    return nullptr;
  t->byFolded.reserve(t->entries.size());
  t->byDos.reserve(t->entries.size());
  for (size_t i = 0; i < t->entries.size(); ++i) {
    t->byFolded[FoldedName(t->entries[i].linuxName)].push_back(i);
    t->byDos.emplace(t->entries[i].dosName, i);
  }
  return t;
}

} // namespace

std::shared_ptr<const DirNames> KeptDirNames(const std::string &dir) {
  static std::mutex lock;
  static std::list<Kept> kept; /* most recently used first */
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return nullptr;
  {
    std::lock_guard<std::mutex> g(lock);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->dir != dir)
        continue;
      if (SameState(*it, st)) {
        kept.splice(kept.begin(), kept, it);
        return kept.front().names;
      }
      kept.erase(it);
      break;
    }
  }
  /* Read after the stat: the table is never older than the state it is
   * kept under, so a change during the read is seen at the next question. */
  std::shared_ptr<const DirNames> names = ReadDirNames(dir);
  if (!names)
    return nullptr;
  std::lock_guard<std::mutex> g(lock);
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->dir == dir) {
      kept.erase(it);
      break;
    }
  kept.push_front({dir, st.st_dev, st.st_ino, st.st_mtim, names});
  if (kept.size() > kKeptDirs)
    kept.pop_back();
  return names;
}

} // namespace lv
