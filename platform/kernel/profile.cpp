/* The profile functions over INI files.
 *
 * Each call names its file as the system's code does (a DOS path, or a bare
 * name for the Windows directory), reads it through a cache of parsed files
 * and, for a write, replaces the file atomically. The cache is keyed by the
 * Linux path and checked against the file's identity, size and times on
 * every call, so a file that someone else changed is read again.
 */
#include <windows.h>

#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/filestamp.h"
#include "internal/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace lv {
namespace {

const char kWinIni[] = "WIN.INI";
const size_t kMaxCached = 32;

struct Cached {
  FileStamp stamp;
  bool recent;  /* changed too lately to trust the stamp */
  IniFile ini;
};

std::mutex cacheLock;
std::map<std::string, Cached> cache;
std::atomic<unsigned long> writes; /* files written or the cache dropped */

/* The Linux path of a profile file name; empty when it names nothing. */
std::string ResolveFile(const char *name) {
  if (!name || !*name)
    return "";
  std::string dos = name;
  if (dos.find_first_of("\\/:") == std::string::npos)
    dos = LinuxToDos(WindowsDirLinux()) + "\\" + dos;
  std::string path = DosToLinux(dos.c_str());
  if (path.empty())
    return "";
  /* A link is followed, so that a rewrite replaces the file it names. */
  if (char *real = realpath(path.c_str(), nullptr)) {
    path = real;
    free(real);
  }
  return path;
}

enum class Load { Missing, Read, Unreadable };

/* The parsed file at path, from the cache when it is unchanged on disk.
 * Called with cacheLock held; *out stays valid until the lock is released. */
Load LoadLocked(const std::string &path, const IniFile **out) {
  static const IniFile empty;
  *out = &empty;
  /* Non-blocking, so that a FIFO in the file's place cannot stall us. */
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    bool missing = errno == ENOENT;
    cache.erase(path);
    return missing ? Load::Missing : Load::Unreadable;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    cache.erase(path);
    return Load::Unreadable;
  }
  auto it = cache.find(path);
  if (it != cache.end() && !it->second.recent && it->second.stamp == FileStamp(st)) {
    close(fd);
    *out = &it->second.ini;
    return Load::Read;
  }
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      close(fd);
      cache.erase(path);
      return Load::Unreadable;
    }
    if (n == 0)
      break;
    bytes.append(buf, (size_t)n);
  }
  close(fd);
  if (cache.size() >= kMaxCached && it == cache.end())
    cache.clear();
  auto added = cache.insert_or_assign(
      path, Cached{FileStamp(st), IsRecentlyChanged(st), IniFile::Parse(bytes)});
  *out = &added.first->second.ini;
  return Load::Read;
}

/* A name or value as it can go on one line: blanks trimmed from names, and
 * anything from a line break on dropped, so that no text can add lines of
 * its own to the file. */
std::string OneLine(const char *s, bool trim) {
  std::string t(s);
  t = t.substr(0, t.find_first_of("\r\n"));
  if (trim) {
    size_t b = t.find_first_not_of(" \t");
    size_t e = t.find_last_not_of(" \t");
    t = b == std::string::npos ? "" : t.substr(b, e - b + 1);
  }
  return t;
}

/* A string into the caller's buffer, cut to fit; the bytes copied. */
int CopyString(char *buf, int size, const std::string &s) {
  size_t n = std::min(strnlen(s.c_str(), s.size()), (size_t)size - 1);
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return (int)n;
}

/* Names as a list of NUL-terminated strings ended by a second NUL. When the
 * buffer is too small the last name that fits in part is cut, the list still
 * ends with two NULs, and the answer is the size minus two. */
int CopyList(char *buf, int size, const std::vector<std::string> &names) {
  if (size < 2) {
    buf[0] = 0;
    return 0;
  }
  size_t cap = (size_t)size, pos = 0;
  for (const std::string &name : names) {
    size_t len = strnlen(name.c_str(), name.size());
    if (pos + len + 2 > cap) {
      memcpy(buf + pos, name.data(), cap - 2 - pos);
      buf[cap - 2] = 0;
      buf[cap - 1] = 0;
      return size - 2;
    }
    memcpy(buf + pos, name.data(), len);
    buf[pos + len] = 0;
    pos += len + 1;
  }
  buf[pos] = 0;
  if (names.empty())
    buf[1] = 0;
  return (int)pos;
}

/* The value of key in section of the file; false when it is missing. */
bool FindValue(const char *file, const char *section, const char *key, std::string *value) {
  std::string path = ResolveFile(file);
  std::lock_guard<std::mutex> hold(cacheLock);
  const IniFile *ini;
  LoadLocked(path, &ini);
  return ini->Get(OneLine(section, true), OneLine(key, true), value);
}

} // namespace

unsigned long ProfileWriteCount() { return writes; }

std::vector<std::pair<std::string, std::string>> ProfileSectionAt(const std::string &path,
                                                                  const std::string &section) {
  std::lock_guard<std::mutex> hold(cacheLock);
  const IniFile *ini;
  LoadLocked(path, &ini);
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string &key : ini->KeyNames(section)) {
    std::string value;
    ini->Get(section, key, &value);
    out.emplace_back(key, value);
  }
  return out;
}

namespace {

int ReadString(const char *section, const char *key, const char *def, char *buf, int size,
               const char *file) {
  if (!buf || size <= 0)
    return 0;
  if (!section || !key) {
    std::string path = ResolveFile(file);
    std::lock_guard<std::mutex> hold(cacheLock);
    const IniFile *ini;
    LoadLocked(path, &ini);
    return CopyList(buf, size, section ? ini->KeyNames(OneLine(section, true)) : ini->SectionNames());
  }
  std::string value;
  if (!FindValue(file, section, key, &value)) {
    /* The default loses its trailing blanks, as the old function's did. */
    value = def ? def : "";
    value.erase(value.find_last_not_of(" \t") + 1);
  }
  return CopyString(buf, size, value);
}

UINT ReadInt(const char *section, const char *key, int def, const char *file) {
  std::string text;
  if (!section || !key || !FindValue(file, section, key, &text) || text.empty())
    return (UINT)def;
  /* The leading decimal digits, in 16 bits; a negative number or a value
   * that does not start with a digit reads as 0. */
  UINT v = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    v = (UINT)(v * 10 + (UINT)(text[i] - '0'));
  return v;
}

BOOL WriteString(const char *section, const char *key, const char *value, const char *file) {
  if (!section && !key && !value) {
    std::lock_guard<std::mutex> hold(cacheLock);
    cache.clear();
    ++writes;
    return TRUE;
  }
  if (!section)
    return FALSE;
  std::string path = ResolveFile(file);
  if (path.empty() || !IsWritableByBits(path))
    return FALSE;
  std::lock_guard<std::mutex> hold(cacheLock);
  const IniFile *current;
  if (LoadLocked(path, &current) == Load::Unreadable)
    return FALSE;
  IniFile ini = *current;
  std::string sec = OneLine(section, true);
  bool changed;
  if (!key)
    changed = ini.DeleteSection(sec);
  else if (!value)
    changed = ini.DeleteKey(sec, OneLine(key, true));
  else
    changed = ini.Set(sec, OneLine(key, true), OneLine(value, false));
  if (!changed)
    return TRUE;
  /* Counted before the rename, so that whoever finds the new file also
   * finds the count changed. */
  ++writes;
  if (!WriteFileAtomic(path, ini.Serialize(), false)) {
    cache.erase(path);
    return FALSE;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    cache.insert_or_assign(path, Cached{FileStamp(st), IsRecentlyChanged(st), std::move(ini)});
  else
    cache.erase(path);
  return TRUE;
}

} // namespace
} // namespace lv

int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                     LPSTR lpszReturnBuffer, int cbReturnBuffer) {
  return lv::ReadString(lpszSection, lpszEntry, lpszDefault, lpszReturnBuffer, cbReturnBuffer,
                        lv::kWinIni);
}

UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return lv::ReadInt(lpszSection, lpszEntry, nDefault, lv::kWinIni);
}

BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString) {
  return lv::WriteString(lpszSection, lpszEntry, lpszString, lv::kWinIni);
}

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                            LPSTR lpszReturnBuffer, int cbReturnBuffer, LPCSTR lpszFilename) {
  return lv::ReadString(lpszSection, lpszEntry, lpszDefault, lpszReturnBuffer, cbReturnBuffer,
                        lpszFilename);
}

UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault,
                          LPCSTR lpszFilename) {
  return lv::ReadInt(lpszSection, lpszEntry, nDefault, lpszFilename);
}

BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                               LPCSTR lpszFilename) {
  return lv::WriteString(lpszSection, lpszEntry, lpszString, lpszFilename);
}
