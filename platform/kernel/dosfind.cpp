/* The DOS directory search: find first and find next.
 *
 * Find first lists the pattern's directory once, keeps the matching entries
 * in one of a few search slots and hands them out in order; the record's
 * reserved bytes name the slot, its generation and the next entry, so that
 * a copied record carries on where it was copied. DOS had no call to end a
 * search, so the least recently used slot is taken for a new one; a record
 * whose slot was taken answers "no more files".
 */
#include "internal/dospath.h"
#include "internal/dosstat.h"
#include "internal/dirnames.h"

#include <dos.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace lv {
namespace {

struct FoundEntry {
  BYTE attrib;
  WORD time;
  WORD date;
  DWORD size;
  std::string name;
};

struct Search {
  WORD generation = 0; /* 0: slot free */
  unsigned long long lastUse = 0;
  std::vector<FoundEntry> entries;
};

constexpr int kSlots = 64;
constexpr BYTE kMagic[4] = {'L', 'V', 'F', 'S'};

std::mutex gMutex;
Search gSearches[kSlots];
WORD gGeneration = 0;
unsigned long long gClock = 0;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

/* The 11-character form DOS matched against: 8 of name, 3 of extension,
 * blank-padded; '*' fills the rest of its part with '?'. */
std::string Template(const std::string &pat) {
  std::string out(11, ' ');
  size_t dot = pat.find('.');
  std::string parts[2] = {pat.substr(0, dot),
                          dot == std::string::npos ? "" : pat.substr(dot + 1)};
  const size_t width[2] = {8, 3}, at[2] = {0, 8};
  for (int p = 0; p < 2; ++p) {
    for (size_t i = 0; i < width[p] && i < parts[p].size(); ++i) {
      if (parts[p][i] == '*') {
        std::fill(out.begin() + (long)(at[p] + i), out.begin() + (long)(at[p] + width[p]), '?');
        break;
      }
      out[at[p] + i] = Upper(parts[p][i]);
    }
  }
  return out;
}

std::string NameForm(const std::string &name) {
  if (name == "." || name == "..")
    return (name + "         ").substr(0, 11);
  return Template(name);
}

bool Matches(const std::string &tmpl, const std::string &name) {
  std::string n = NameForm(name);
  for (int i = 0; i < 11; ++i)
    if (tmpl[i] != '?' && tmpl[i] != n[i])
      return false;
  return true;
}

bool Entry(const std::string &path, const std::string &linuxName, const std::string &dosName,
           WORD attrib, FoundEntry &out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)))
    return false;
  BYTE a = DosAttributes(linuxName, st);
  if (a & (DOSATTR_HIDDEN | DOSATTR_SYSTEM | DOSATTR_DIRECTORY) & ~attrib)
    return false;
  out.attrib = a;
  DosDateTimeFromUnix(st.st_mtime, &out.date, &out.time);
  out.size = S_ISDIR(st.st_mode) ? 0 : (DWORD)std::min<long long>(st.st_size, 0xFFFFFFFFLL);
  out.name = dosName;
  return true;
}

void PutWord(BYTE *p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}
WORD GetWord(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }

/* Fills the record with entry index of slot; false past the end. */
bool Hand(Search &s, int slot, DWORD index, DOSFINDDATA *find) {
  if (index >= s.entries.size())
    return false;
  const FoundEntry &e = s.entries[index];
  memset(find, 0, sizeof *find);
  memcpy(find->reserved, kMagic, 4);
  find->reserved[4] = (BYTE)slot;
  PutWord(find->reserved + 5, s.generation);
  PutWord(find->reserved + 7, (WORD)((index + 1) & 0xFFFF));
  PutWord(find->reserved + 9, (WORD)((index + 1) >> 16));
  find->attrib = e.attrib;
  find->time = e.time;
  find->date = e.date;
  find->size = e.size;
  memcpy(find->name, e.name.c_str(), std::min<size_t>(e.name.size(), 12));
  s.lastUse = ++gClock;
  return true;
}

} // namespace
} // namespace lv

extern "C" {

WORD DosFindFirst(LPCSTR pattern, WORD attrib, DOSFINDDATA FAR *find) {
  if (!find)
    return DOSERR_INVALID_PARAMETER;
  memset(find, 0, sizeof *find);
  std::string full = lv::DosFullPath(pattern);
  if (full.empty())
    return lv::DosFullPathError(pattern);
  if (full.back() == '\\')
    return DOSERR_PATH_NOT_FOUND;
  if (attrib & DOSATTR_VOLUME)
    return DOSERR_NO_MORE_FILES; /* Linux directories carry no volume label */
  size_t cut = full.find_last_of('\\');
  std::string dirDos = cut == 2 ? full.substr(0, 3) : full.substr(0, cut);
  std::string tmpl = lv::Template(full.substr(cut + 1));
  std::string dir = lv::DosToLinux(dirDos.c_str());
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DOSERR_PATH_NOT_FOUND;

  std::vector<lv::FoundEntry> found;
  std::string prefix = dir == "/" ? "/" : dir + "/";
  lv::FoundEntry e;
  if (dir != lv::DriveRoot(lv::DriveIndex(full[0]))) {
    for (const char *dot : {".", ".."})
      if (lv::Matches(tmpl, dot) && lv::Entry(prefix + dot, dot, dot, attrib, e))
        found.push_back(e);
  }
  std::vector<lv::FoundEntry> named;
  if (std::shared_ptr<const lv::DirNames> t = lv::KeptDirNames(dir))
    for (const lv::ShortName &s : t->entries)
      if (lv::Matches(tmpl, s.dosName) && lv::Entry(prefix + s.linuxName, s.linuxName, s.dosName,
                                                    attrib, e))
        named.push_back(e);
  std::sort(named.begin(), named.end(),
            [](const lv::FoundEntry &a, const lv::FoundEntry &b) { return a.name < b.name; });
  found.insert(found.end(), named.begin(), named.end());
  if (found.empty())
    return DOSERR_NO_MORE_FILES;

  std::lock_guard<std::mutex> lock(lv::gMutex);
  int slot = 0;
  for (int i = 0; i < lv::kSlots; ++i) {
    if (lv::gSearches[i].generation == 0) {
      slot = i;
      break;
    }
    if (lv::gSearches[i].lastUse < lv::gSearches[slot].lastUse)
      slot = i;
  }
  lv::Search &s = lv::gSearches[slot];
  if (++lv::gGeneration == 0)
    lv::gGeneration = 1;
  s.generation = lv::gGeneration;
  s.entries = std::move(found);
  lv::Hand(s, slot, 0, find);
  return 0;
}

WORD DosFindNext(DOSFINDDATA FAR *find) {
  if (!find || memcmp(find->reserved, lv::kMagic, 4) != 0)
    return DOSERR_NO_MORE_FILES;
  int slot = find->reserved[4];
  WORD generation = lv::GetWord(find->reserved + 5);
  DWORD index = lv::GetWord(find->reserved + 7) | ((DWORD)lv::GetWord(find->reserved + 9) << 16);
  std::lock_guard<std::mutex> lock(lv::gMutex);
  if (slot >= lv::kSlots || generation == 0 || lv::gSearches[slot].generation != generation)
    return DOSERR_NO_MORE_FILES;
  return lv::Hand(lv::gSearches[slot], slot, index, find) ? 0 : DOSERR_NO_MORE_FILES;
}

} // extern "C"
