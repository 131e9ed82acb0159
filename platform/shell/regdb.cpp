/* The registration database, kept in $LUMIVEX_HOME/regdb.txt, and
 * mirrored for the Linux desktop after every change (xdgmirror.cpp).
 *
 * One line per key: its full path (names joined by backslashes), a tab and
 * its value, with '%', tab, CR and LF written as %XX. The file is read
 * afresh by each call, so another desktop's change is seen, and every
 * change rewrites it whole through a temporary file, flushed and renamed,
 * so a crash or a full disk leaves the old database, never half of one.
 * An open key handle names its key by path, so a key deleted meanwhile
 * reads as a bad key. */
#include <shellapi.h>

#include "internal/desktop.h"
#include "xdgmirror.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A node of the tree that Load builds. The root stands for HKEY_CLASSES_ROOT; its own name and
// value are never written, since Dump starts with its kids.
struct Key {
  std::string name;
  std::string value;
  std::vector<std::unique_ptr<Key>> kids; /* in the order they were made */

  // Names compare without regard to case, so a key keeps the spelling it was first made with.
  Key *Kid(const std::string &n) const {
    for (const auto &k : kids)
      if (strcasecmp(k->name.c_str(), n.c_str()) == 0)
        return k.get();
    return nullptr;
  }
};

using Path = std::vector<std::string>;

std::string DbFile() { return lv::HomeDir() + "/regdb.txt"; }

std::string Escape(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    // The percent sign is escaped too, or a value that really contains %09 would come back as a
    // tab.
    if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out;
}

// i is the index of the first digit, just after the percent sign.
bool HexPair(const std::string &s, size_t i) {
  return i + 2 <= s.size() && std::isxdigit((unsigned char)s[i]) &&
         std::isxdigit((unsigned char)s[i + 1]);
}

std::string Unescape(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && HexPair(s, i + 1)) {
      out += (char)std::stoi(s.substr(i + 1, 2), nullptr, 16);
      // Skips both digits, so a decoded character is not decoded again: %2509 gives %09, not a
      // tab.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

/* Splits a subkey path; empty names (doubled or outer backslashes) drop. */
Path Split(LPCSTR sub) {
  Path p;
  if (!sub)
    return p;
  std::string cur;
  for (const char *c = sub; *c; ++c) {
    if (*c == '\\') {
      if (!cur.empty())
        p.push_back(cur);
      cur.clear();
    } else {
      cur += *c;
    }
  }
  if (!cur.empty())
    p.push_back(cur);
  return p;
}

// Follows the path from k; an empty path gives k itself. With make set, missing keys are added
// with empty values and the result is never null. Otherwise the first missing name gives null.
Key *Walk(Key *k, const Path &p, bool make) {
  for (const std::string &n : p) {
    Key *next = k->Kid(n);
    if (!next) {
      if (!make)
        return nullptr;
      k->kids.push_back(std::make_unique<Key>());
      next = k->kids.back().get();
      next->name = n;
    }
    k = next;
  }
  return k;
}

/* Reads the database; lines that do not parse are skipped. */
std::unique_ptr<Key> Load() {
  auto root = std::make_unique<Key>();
  std::ifstream in(DbFile(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
      continue;
    std::string raw = line.substr(tab + 1);
    bool good = true;
    // A percent sign without two hex digits in the value spoils the whole line.
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '%' && !HexPair(raw, i + 1))
        good = false;
    Path p = Split(line.substr(0, tab).c_str());
    if (!good || p.empty())
      continue;
    for (std::string &n : p)
      n = Unescape(n);
    // Missing parents are made on the way. When a path occurs twice, the later line's value wins.
    Walk(root.get(), p, true)->value = Unescape(raw);
  }
  return root;
}

// Writes each key before its kids and keeps their order, so a reload gives the same order and
// RegEnumKey's indexes hold from call to call.
void Dump(const Key &k, const std::string &prefix, std::string &out) {
  for (const auto &c : k.kids) {
    std::string path = prefix.empty() ? Escape(c->name) : prefix + "\\" + Escape(c->name);
    out += path + "\t" + Escape(c->value) + "\n";
    Dump(*c, path, out);
  }
}

// The same walk as Dump, but with names and values unescaped, for the mirror.
void Collect(const Key &k, const std::string &prefix, std::vector<lv::RegEntry> &out) {
  for (const auto &c : k.kids) {
    std::string path = prefix.empty() ? c->name : prefix + "\\" + c->name;
    out.push_back({path, c->value});
    Collect(*c, path, out);
  }
}

/* Writes the database and renews its mirror for the Linux desktop. */
bool Save(const Key &root) {
  std::string bytes;
  Dump(root, "", bytes);
  std::string path = DbFile();
  // The temporary file stands in the same directory, because rename works only within one file
  // system.
  std::string tmp = path + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  bool ok = true;
  // write may take only part of the bytes, so the loop goes on from where it stopped; an error or
  // a zero result ends it.
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok)
      done += (size_t)n;
  }
  // The call stands before && ok here and in the next line, so that the file is flushed and closed
  // even after a failed write.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Reached only once the new database is in place, so the mirror never shows a change that was
  // not saved.
  std::vector<lv::RegEntry> entries;
  Collect(root, "", entries);
  lv::MirrorRegistrations(entries);
  return true;
}

// The handles this process has open, each with the path of its key. They hold no pointers into the
// tree, which lives only for one call.
struct Handles {
  std::map<HKEY, Path> open;
  HKEY next = 0x100;
};

Handles &Hk() {
  static Handles h;
  return h;
}

/* The path a handle names; false for a handle never given or closed. */
bool PathOf(HKEY h, Path *p) {
  if (h == HKEY_CLASSES_ROOT) {
    p->clear();
    return true;
  }
  auto it = Hk().open.find(h);
  if (it == Hk().open.end())
    return false;
  *p = it->second;
  return true;
}

HKEY NewHandle(const Path &p) {
  Handles &hk = Hk();
  // The counter starts at 0x100, so these tests matter only after it has wrapped round: it then
  // passes over 0, 1 and handles still open.
  while (hk.next < 2 || hk.open.count(hk.next))
    ++hk.next;
  HKEY h = hk.next++;
  hk.open[h] = p;
  return h;
}

Path Join(Path base, const Path &sub) {
  base.insert(base.end(), sub.begin(), sub.end());
  return base;
}

LONG OpenOrCreate(HKEY hkey, LPCSTR sub, PHKEY out, bool make) {
  if (!out)
    return ERROR_INVALID_PARAMETER;
  Path base;
  if (!PathOf(hkey, &base))
    return ERROR_BADKEY;
  auto root = Load();
  // The handle is known, but its key may have been deleted since it was opened.
  if (!Walk(root.get(), base, false))
    return ERROR_BADKEY;
  Path rel = Split(sub);
  // With no subkey the caller gets its own handle back, not a second one, so a single RegCloseKey
  // ends both.
  if (rel.empty()) {
    *out = hkey;
    return ERROR_SUCCESS;
  }
  Path p = Join(base, rel);
  // Creating a key that exists changes nothing and so writes nothing.
  if (!Walk(root.get(), p, false)) {
    if (!make)
      return ERROR_CANTOPEN;
    Walk(root.get(), p, true);
    // A handle is given out only after the new key has been saved.
    if (!Save(*root))
      return ERROR_CANTWRITE;
  }
  *out = NewHandle(p);
  return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKey(HKEY hkey, LPCSTR lpszSubKey, PHKEY phkResult) {
  return OpenOrCreate(hkey, lpszSubKey, phkResult, false);
}

LONG RegCreateKey(HKEY hkey, LPCSTR lpszSubKey, PHKEY phkResult) {
  return OpenOrCreate(hkey, lpszSubKey, phkResult, true);
}

LONG RegCloseKey(HKEY hkey) {
  if (hkey == HKEY_CLASSES_ROOT)
    return ERROR_SUCCESS;
  // A second close of the same handle finds nothing to erase and reports a bad key.
  return Hk().open.erase(hkey) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegDeleteKey(HKEY hkey, LPCSTR lpszSubKey) {
  Path base;
  if (!PathOf(hkey, &base))
    return ERROR_BADKEY;
  // A null or empty subkey means the key of the handle itself. The path is empty only for the
  // root, which cannot be deleted.
  Path p = Join(base, Split(lpszSubKey));
  if (p.empty())
    return ERROR_ACCESS_DENIED;
  auto root = Load();
  Key *parent = Walk(root.get(), Path(p.begin(), p.end() - 1), false);
  Key *k = parent ? parent->Kid(p.back()) : nullptr;
  if (!k)
    return ERROR_BADKEY;
  for (auto it = parent->kids.begin(); it != parent->kids.end(); ++it)
    if (it->get() == k) {
      // The key owns its kids, so the whole subtree goes with it, and k must not be used after
      // this.
      parent->kids.erase(it);
      break;
    }
  return Save(*root) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// The length argument is ignored; the value ends at its first zero byte.
LONG RegSetValue(HKEY hkey, LPCSTR lpszSubKey, DWORD dwType, LPCSTR lpszData, DWORD) {
  if (dwType != REG_SZ || !lpszData)
    return ERROR_INVALID_PARAMETER;
  Path base;
  if (!PathOf(hkey, &base))
    return ERROR_BADKEY;
  auto root = Load();
  if (!Walk(root.get(), base, false))
    return ERROR_BADKEY;
  // Subkeys that do not exist are made on the way, though the handle's own key must exist. With no
  // subkey the value goes to that key.
  Walk(root.get(), Join(base, Split(lpszSubKey)), true)->value = lpszData;
  return Save(*root) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryValue(HKEY hkey, LPCSTR lpszSubKey, LPSTR lpszValue, LONG *lpcb) {
  if (!lpcb || (lpszValue && *lpcb <= 0))
    return ERROR_INVALID_PARAMETER;
  Path base;
  if (!PathOf(hkey, &base))
    return ERROR_BADKEY;
  auto root = Load();
  const Key *k = Walk(root.get(), Join(base, Split(lpszSubKey)), false);
  if (!k)
    return ERROR_CANTREAD;
  // Without a buffer only the needed size is returned, the closing zero included.
  if (!lpszValue) {
    *lpcb = (LONG)k->value.size() + 1;
    return ERROR_SUCCESS;
  }
  // A value too long is cut and still succeeds: with room for 4, "hello" gives "hel" and a size of
  // 4.
  size_t n = std::min(k->value.size(), (size_t)*lpcb - 1);
  std::memcpy(lpszValue, k->value.data(), n);
  lpszValue[n] = 0;
  *lpcb = (LONG)n + 1;
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY hkey, DWORD iSubkey, LPSTR lpszBuffer, DWORD cbBuffer) {
  if (!lpszBuffer || !cbBuffer)
    return ERROR_INVALID_PARAMETER;
  Path base;
  if (!PathOf(hkey, &base))
    return ERROR_BADKEY;
  auto root = Load();
  const Key *k = Walk(root.get(), base, false);
  if (!k)
    return ERROR_BADKEY;
  // Indexes follow the order of creation and are taken from the file as it is now. After key 0 is
  // deleted, the former key 1 is found at 0.
  if (iSubkey >= k->kids.size())
    return ERROR_NO_MORE_ITEMS;
  const std::string &n = k->kids[iSubkey]->name;
  // A long name is cut to fit, leaving room for the closing zero.
  size_t len = std::min(n.size(), (size_t)cbBuffer - 1);
  std::memcpy(lpszBuffer, n.data(), len);
  lpszBuffer[len] = 0;
  return ERROR_SUCCESS;
}
