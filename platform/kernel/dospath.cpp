/* Mapping between DOS paths and Linux paths. */
#include "internal/dospath.h"
#include "internal/dirnames.h"
#include "internal/task.h"

#include <dos.h>

#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

namespace lv {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

/* Splits "A\B\..\C" into components, folding "." and "..". Answers false
 * when ".." climbs above the root. */
bool SplitFold(const std::string &path, std::vector<std::string> &out) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSep(path[j]))
      ++j;
    std::string c = path.substr(i, j - i);
    if (c.empty() || c == ".") {
    } else if (c == "..") {
      if (out.empty())
        return false;
      out.pop_back();
    } else {
      out.push_back(c);
    }
    i = j + 1;
  }
  return true;
}

/* The entries of a directory equal to name ignoring case, in byte order;
 * null when there is none. */
const std::vector<size_t> *Variants(const DirNames &t, const std::string &name) {
  auto it = t.byFolded.find(FoldedName(name));
  return it == t.byFolded.end() ? nullptr : &it->second;
}

/* The entry of dir that name stands for. Names that differ only in case
 * (Photo.tif and photo.tif) are told apart by their 8.3 forms, which are
 * unique in the directory: PHOTO.TIF and its lower-cased form stand for
 * the first in byte order, PHOTO~1.TIF for the other, whatever the case
 * of the name given. Otherwise the name as spelt when it exists; else the
 * entry equal to it ignoring case; else the entry whose 8.3 form it is;
 * else name unchanged. A directory that cannot be read leaves every name
 * unchanged. */
std::string MatchComponent(const std::string &dir, const std::string &name) {
  std::shared_ptr<const DirNames> t = KeptDirNames(dir);
  if (!t)
    return name;
  const std::vector<size_t> *variants = Variants(*t, name);
  auto dos = t->byDos.find(UpperName(name));
  if (variants && variants->size() > 1 && dos != t->byDos.end() &&
      FoldedName(t->entries[dos->second].linuxName) == FoldedName(name))
    return t->entries[dos->second].linuxName;
  if (variants) {
    for (size_t i : *variants)
      if (t->entries[i].linuxName == name)
        return name;
    return t->entries[variants->front()].linuxName;
  }
  if (dos != t->byDos.end())
    return t->entries[dos->second].linuxName;
  return name;
}

/* The DOS name of an existing entry: its Linux name, or its 8.3 form when
 * another entry differs from it only in case, so that the name leads back
 * to it in any case. */
std::string DosComponent(const std::string &dir, const std::string &name) {
  std::shared_ptr<const DirNames> t = KeptDirNames(dir);
  const std::vector<size_t> *variants = t ? Variants(*t, name) : nullptr;
  if (!variants || variants->size() < 2)
    return name;
  for (size_t i : *variants)
    if (t->entries[i].linuxName == name)
      return t->entries[i].dosName;
  return name;
}

} // namespace

int DriveIndex(char c) {
  if (c >= 'a' && c <= 'z')
    return c - 'a';
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  return -1;
}

namespace {

/* The absolute DOS form of a path and the root of its drive; empty when
 * DosFullPath refuses it. */
std::string FullPathOnRoot(const char *dos, std::string *root) {
  if (!dos)
    return "";
  std::string p = dos;
  Task *t = CurrentTask();
  int drive = t->drive;
  if (p.size() >= 2 && p[1] == ':' && DriveIndex(p[0]) >= 0) {
    drive = DriveIndex(p[0]);
    p = p.substr(2);
  }
  *root = DriveRoot(drive);
  if (root->empty())
    return "";
  std::vector<std::string> parts;
  if (p.empty() || !IsSep(p[0])) {
    const std::string &cwd = t->dirs[drive].empty() ? std::string("\\") : t->dirs[drive];
    if (!SplitFold(cwd, parts))
      return "";
  }
  if (!SplitFold(p, parts))
    return "";
  std::string out;
  out += (char)('A' + drive);
  out += ':';
  for (const std::string &c : parts)
    out += "\\" + c;
  if (parts.empty())
    out += "\\";
  return out;
}

} // namespace

std::string DosFullPath(const char *dos) {
  std::string root;
  return FullPathOnRoot(dos, &root);
}

unsigned short DosFullPathError(const char *dos) {
  int drive = CurrentTask()->drive;
  if (dos && dos[0] && dos[1] == ':' && DriveIndex(dos[0]) >= 0)
    drive = DriveIndex(dos[0]);
  return DriveRoot(drive).empty() ? DOSERR_INVALID_DRIVE : DOSERR_PATH_NOT_FOUND;
}

std::string DosToLinux(const char *dos) {
  std::string root;
  std::string full = FullPathOnRoot(dos, &root);
  if (full.empty())
    return "";
  std::vector<std::string> parts;
  SplitFold(full.substr(2), parts);
  std::string out = root;
  for (const std::string &c : parts) {
    std::string m = MatchComponent(out, c);
    out = (out == "/" ? "/" : out + "/") + m;
  }
  return out;
}

std::string LinuxToDos(const std::string &path) {
  int best = 2;
  size_t bestLen = 1;
  std::array<std::string, 26> roots = DriveRoots();
  for (int d = 0; d < 26; ++d) {
    const std::string &r = roots[d];
    if (r.empty() || r == "/")
      continue;
    if (path.compare(0, r.size(), r) == 0 && (path.size() == r.size() || path[r.size()] == '/') &&
        r.size() > bestLen) {
      best = d;
      bestLen = r.size();
    }
  }
  std::string rest = bestLen == 1 ? path : path.substr(bestLen);
  std::string out;
  out += (char)('A' + best);
  out += ':';
  /* Separators as they stand; each named component in its DOS form. */
  std::string dir = bestLen == 1 ? "/" : path.substr(0, bestLen);
  for (size_t i = 0; i < rest.size();) {
    if (rest[i] == '/') {
      out += '\\';
      ++i;
      continue;
    }
    size_t j = rest.find('/', i);
    std::string c = rest.substr(i, j == std::string::npos ? std::string::npos : j - i);
    out += c == "." || c == ".." ? c : DosComponent(dir, c);
    dir = (dir == "/" ? "/" : dir + "/") + c;
    i = j == std::string::npos ? rest.size() : j;
  }
  if (out.size() == 2)
    out += '\\';
  return out;
}

void SetTaskDirectory(Task *t, const std::string &linuxDir) {
  for (auto &d : t->dirs)
    d.assign(1, '\\');
  std::string dos = LinuxToDos(linuxDir);
  t->drive = DriveIndex(dos[0]);
  t->dirs[t->drive] = dos.substr(2);
}

void InitTaskDirectories(Task *t) {
  char buf[4096];
  if (getcwd(buf, sizeof buf)) {
    SetTaskDirectory(t, buf);
  } else {
    for (auto &d : t->dirs)
      d.assign(1, '\\');
  }
}

} // namespace lv
