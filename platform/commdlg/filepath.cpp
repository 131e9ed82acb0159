/* DOS paths and filters for the file dialogs. */
#include "filepath.h"

#include <dos.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace cd {

namespace {

std::string Lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

} // namespace

std::string CurrentDir() {
  char dir[64] = "";
  WORD drive = DosGetCurrentDisk();
  DosGetCurrentDir(0, dir);
  return Lower(std::string(1, (char)('a' + drive)) + ":\\" + dir);
}

std::string FullPath(const std::string &name) {
  std::string rest = name;
  int drive = DosGetCurrentDisk();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = std::tolower((unsigned char)rest[0]) - 'a';
    if (drive < 0 || drive >= 26 || !GetDriveType(drive))
      return "";
    rest = rest.substr(2);
  }
  std::replace(rest.begin(), rest.end(), '/', '\\');
  std::vector<std::string> parts;
  if (rest.empty() || rest[0] != '\\') {
    char dir[64] = "";
    if (DosGetCurrentDir((BYTE)(drive + 1), dir) != 0)
      return "";
    std::string base = dir;
    for (size_t i = 0, j; i < base.size(); i = j + 1) {
      j = base.find('\\', i);
      if (j == std::string::npos)
        j = base.size();
      if (j > i)
        parts.push_back(base.substr(i, j - i));
    }
  }
  for (size_t i = 0, j; i <= rest.size(); i = j + 1) {
    j = rest.find('\\', i);
    if (j == std::string::npos)
      j = rest.size();
    std::string p = rest.substr(i, j - i);
    if (p.empty() || p == ".")
      continue;
    if (p == "..") {
      if (parts.empty())
        return "";
      parts.pop_back();
      continue;
    }
    parts.push_back(p);
  }
  std::string out(1, (char)('a' + drive));
  out += ":";
  for (const std::string &p : parts)
    out += "\\" + p;
  if (parts.empty())
    out += "\\";
  return Lower(out);
}

bool IsDirectory(const std::string &path) {
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\')
    return GetDriveType(std::tolower((unsigned char)path[0]) - 'a') != 0;
  WORD attrib = 0;
  return DosGetFileAttributes(path.c_str(), &attrib) == 0 && (attrib & DOSATTR_DIRECTORY);
}

bool IsFile(const std::string &path) {
  WORD attrib = 0;
  return DosGetFileAttributes(path.c_str(), &attrib) == 0 &&
         !(attrib & (DOSATTR_DIRECTORY | DOSATTR_VOLUME));
}

bool HasWild(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

bool ValidName(const std::string &s) {
  for (unsigned char c : s)
    if (c < ' ' || std::strchr("\"<>|+=,;[]", c))
      return false;
  return !s.empty();
}

std::string DirPart(const std::string &path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NamePart(const std::string &path) { return path.substr(DirPart(path).size()); }

bool HasExtension(const std::string &path) {
  std::string n = NamePart(path);
  size_t dot = n.rfind('.');
  return dot != std::string::npos && dot > 0;
}

std::vector<std::string> SplitNames(const std::string &text) {
  std::vector<std::string> v;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && text[i] == ' ')
      ++i;
    size_t j = text.find(' ', i);
    if (j == std::string::npos)
      j = text.size();
    if (j > i)
      v.push_back(text.substr(i, j - i));
    i = j;
  }
  return v;
}

std::vector<Filter> ParseFilters(LPCSTR f) {
  std::vector<Filter> v;
  while (f && *f) {
    Filter one;
    one.text = f;
    f += one.text.size() + 1;
    one.pattern = f;
    f += one.pattern.size() + 1;
    v.push_back(one);
  }
  return v;
}

std::vector<std::string> ListFiles(const std::string &dir, const std::string &patterns) {
  std::set<std::string> seen;
  std::vector<std::string> v;
  for (size_t i = 0, j; i <= patterns.size(); i = j + 1) {
    j = patterns.find(';', i);
    if (j == std::string::npos)
      j = patterns.size();
    std::string p = patterns.substr(i, j - i);
    p.erase(0, p.find_first_not_of(' '));
    if (p.empty())
      continue;
    DOSFINDDATA f;
    std::string search = dir + p;
    for (WORD err = DosFindFirst(search.c_str(), 0, &f); !err; err = DosFindNext(&f)) {
      if (f.attrib & (DOSATTR_DIRECTORY | DOSATTR_VOLUME))
        continue;
      std::string n = Lower(f.name);
      if (seen.insert(n).second)
        v.push_back(n);
    }
  }
  return v;
}

std::vector<std::string> ListSubdirs() {
  std::vector<std::string> v;
  DOSFINDDATA f;
  for (WORD err = DosFindFirst("*.*", DOSATTR_DIRECTORY, &f); !err; err = DosFindNext(&f))
    if ((f.attrib & DOSATTR_DIRECTORY) && std::strcmp(f.name, ".") != 0 &&
        std::strcmp(f.name, "..") != 0)
      v.push_back(Lower(f.name));
  std::sort(v.begin(), v.end());
  return v;
}

} // namespace cd
