/* 8.3 names for Linux directory entries. */
#include "internal/shortname.h"

#include <dirent.h>

#include <algorithm>
#include <map>
#include <set>

namespace lv {
namespace {

/* Characters DOS allows in a name besides letters and digits. */
bool IsDosNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return true;
  static const char kOther[] = "$%'-_@~`!(){}^#&";
  for (const char *p = kOther; *p; ++p)
    if (c == (unsigned char)*p)
      return true;
  return false;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

/* The valid characters of s, upper case, dots and blanks dropped, other
 * characters as '_', at most max of them. */
std::string ShortPart(const std::string &s, size_t max) {
  std::string out;
  for (char c : s) {
    if (out.size() >= max)
      break;
    if (c == '.' || c == ' ')
      continue;
    out += IsDosNameChar((unsigned char)c) ? Upper(c) : '_';
  }
  return out;
}

/* The numbered short form of name not yet in used. next holds, for each
 * stem and extension, the first number whose form is not known to be
 * taken (used only grows), so the search skips what earlier names took:
 * thousands of like long names cost no quadratic search. */
std::string MakeAlias(const std::string &name, const std::set<std::string> &used,
                      std::map<std::string, unsigned> &next) {
  size_t start = name.find_first_not_of('.');
  std::string body = start == std::string::npos ? "" : name.substr(start);
  size_t dot = body.find_last_of('.');
  std::string base = ShortPart(dot == std::string::npos ? body : body.substr(0, dot), 8);
  std::string ext = dot == std::string::npos ? "" : ShortPart(body.substr(dot + 1), 3);
  if (base.empty())
    base = "_";
  for (unsigned n = 1;; ++n) {
    std::string tail = "~" + std::to_string(n);
    std::string stem = base.substr(0, 8 - tail.size());
    unsigned &from = next[stem + "." + ext];
    if (n < from) {
      n = from - 1;
      continue;
    }
    from = n + 1;
    std::string alias = stem + tail;
    if (!ext.empty())
      alias += "." + ext;
    if (!used.count(alias))
      return alias;
  }
}

} // namespace

std::string UpperName(const std::string &name) {
  std::string u = name;
  for (char &c : u)
    c = Upper(c);
  return u;
}

std::string FoldedName(const std::string &name) {
  std::string f = name;
  for (char &c : f)
    c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
  return f;
}

bool FitsShortName(const std::string &name) {
  if (name.empty() || name[0] == '.')
    return false;
  size_t dot = name.find('.');
  size_t baseLen = dot == std::string::npos ? name.size() : dot;
  if (baseLen < 1 || baseLen > 8)
    return false;
  if (dot != std::string::npos) {
    size_t extLen = name.size() - dot - 1;
    if (extLen < 1 || extLen > 3 || name.find('.', dot + 1) != std::string::npos)
      return false;
  }
  for (char c : name)
    if (c != '.' && !IsDosNameChar((unsigned char)c))
      return false;
  return true;
}

bool ListShortNames(const std::string &dir, std::vector<ShortName> &out) {
  out.clear();
  DIR *d = opendir(dir.c_str());
  if (!d)
    return false;
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..")
      out.push_back({n, ""});
  }
  closedir(d);
  std::sort(out.begin(), out.end(),
            [](const ShortName &a, const ShortName &b) { return a.linuxName < b.linuxName; });
  /* Names that fit keep their own form first, so that adding a long name
   * never renames an existing 8.3 file. */
  std::set<std::string> used;
  for (ShortName &s : out) {
    if (FitsShortName(s.linuxName)) {
      std::string u = UpperName(s.linuxName);
      if (used.insert(u).second)
        s.dosName = u;
    }
  }
  std::map<std::string, unsigned> next;
  for (ShortName &s : out) {
    if (s.dosName.empty()) {
      s.dosName = MakeAlias(s.linuxName, used, next);
      used.insert(s.dosName);
    }
  }
  return true;
}

} // namespace lv
