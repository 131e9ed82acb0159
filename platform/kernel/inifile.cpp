/* Parsing, editing and writing one INI file. */
#include "internal/inifile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace lv {
namespace {

// Keeps an INI file as a list of lines, each with its own line ending, so that an edit touches few
// lines and Serialize returns the others byte for byte. Parse builds the list; lookups and edits
// scan it for a section header and then for a key, comparing names without regard to case. Saving
// is a separate step: WriteFileAtomic puts the whole text in a temporary file and moves it into
// place, while IsWritableByBits judges from permission bits and mount flags whether a write could
// succeed.
const char kDosEof = 0x1A;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b]))
    ++b;
  while (e > b && IsBlank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string &a, const std::string &b) {
  // The sizes must match first, as comparing a.size() characters alone would accept a mere prefix
  // of b.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

/* "[name]" with optional blanks around; the name is trimmed. */
bool ParseHeader(const std::string &text, std::string *name) {
  std::string t = Trim(text);
  if (t.empty() || t[0] != '[')
    return false;
  // Text after the bracket is ignored, so "[ports] x" still opens the section "ports".
  size_t close = t.find(']');
  if (close == std::string::npos)
    return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

bool IsComment(const std::string &text) {
  std::string t = Trim(text);
  return !t.empty() && t[0] == ';';
}

/* "key=value": the key trimmed, the value as written after the '='. */
bool ParseKey(const std::string &text, std::string *key, std::string *value) {
  if (IsComment(text))
    return false;
  std::string name;
  if (ParseHeader(text, &name))
    return false;
  // The first '=' divides the line: "a = b=c" gives the key "a" and the value " b=c". A line
  // without one is not a key.
  size_t eq = text.find('=');
  if (eq == std::string::npos)
    return false;
  *key = Trim(text.substr(0, eq));
  if (value)
    *value = text.substr(eq + 1);
  return true;
}

// The first spelling seen is the one kept, in file order.
void AddUnique(std::vector<std::string> &names, const std::string &name) {
  for (const std::string &n : names) {
    if (SameName(n, name))
      return;
  }
  names.push_back(name);
}

/* Whether the permission class this process falls in has bit (one of the
 * owner bits; the group and other bits are derived). Root counts as the
 * owner, so a file without its owner's write bit is read-only for root too,
 * as a read-only file was under DOS. */
bool ModeAllows(const struct stat &st, mode_t ownerBit) {
  uid_t euid = geteuid();
  if (euid == 0 || euid == st.st_uid)
    return (st.st_mode & ownerBit) != 0;
  // Exactly one class applies: a group member is judged by the group bits even where the others'
  // bits would allow more.
  bool inGroup = getegid() == st.st_gid;
  if (!inGroup) {
    int n = getgroups(0, nullptr);
    if (n > 0) {
      std::vector<gid_t> groups((size_t)n);
      n = getgroups(n, groups.data());
      for (int i = 0; i < n && !inGroup; ++i)
        inGroup = groups[(size_t)i] == st.st_gid;
    }
  }
  // The owner's write bit 0200 becomes 0020 for the group and 0002 for others.
  return (st.st_mode & (inGroup ? ownerBit >> 3 : ownerBit >> 6)) != 0;
}

// "/a" gives "/" and a bare "a" gives ".".
std::string DirOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += (size_t)n;
  }
  return true;
}

/* Creates a new temporary file beside path; -1 on failure. */
int CreateTemp(const std::string &path, mode_t mode, std::string *tmp) {
  // The process id keeps processes apart and the counter keeps calls within one process apart. The
  // file sits in the target's own directory so that a link or rename does not cross file systems.
  static std::atomic<unsigned> counter{0};
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = dir + "." + base + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
    int fd = open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

} // namespace

IniFile IniFile::Parse(const std::string &bytes) {
  IniFile f;
  // Everything from the first end-of-file character on goes to tail_ unparsed, and Serialize puts
  // it back after the lines.
  size_t end = bytes.find(kDosEof);
  if (end == std::string::npos)
    end = bytes.size();
  else
    f.tail_ = bytes.substr(end);
  bool eolSeen = false;
  size_t i = 0;
  while (i < end) {
    size_t nl = bytes.find('\n', i);
    Line line;
    if (nl == std::string::npos || nl >= end) {
      line.text = bytes.substr(i, end - i);
      i = end;
    } else {
      line.text = bytes.substr(i, nl - i);
      line.eol = "\n";
      if (!line.text.empty() && line.text.back() == '\r') {
        line.text.pop_back();
        line.eol = "\r\n";
      }
      i = nl + 1;
      // The file's first line ending becomes the one given to inserted lines.
      if (!eolSeen) {
        f.newEol_ = line.eol;
        eolSeen = true;
      }
    }
    f.lines_.push_back(std::move(line));
  }
  return f;
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Line &l : lines_)
    out += l.text + l.eol;
  return out + tail_;
}

// The first section with a matching name wins; lookups do not see keys in a later duplicate.
long IniFile::FindSection(const std::string &section) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (ParseHeader(lines_[i].text, &name) && SameName(name, section))
      return (long)i;
  }
  return -1;
}

// Gives the index of the next header, or the line count for the last section, so the range h + 1
// to the result holds the body.
size_t IniFile::SectionEnd(size_t h) const {
  std::string name;
  size_t i = h + 1;
  while (i < lines_.size() && !ParseHeader(lines_[i].text, &name))
    ++i;
  return i;
}

long IniFile::FindKey(size_t h, const std::string &key) const {
  std::string k;
  size_t end = SectionEnd(h);
  for (size_t i = h + 1; i < end; ++i) {
    if (ParseKey(lines_[i].text, &k, nullptr) && SameName(k, key))
      return (long)i;
  }
  return -1;
}

void IniFile::InsertLine(size_t i, const std::string &text) {
  // A last line without an ending gets one first, or the new text would run on from it.
  if (i == lines_.size() && i > 0 && lines_[i - 1].eol.empty())
    lines_[i - 1].eol = newEol_;
  lines_.insert(lines_.begin() + (long)i, Line{text, newEol_});
}

bool IniFile::Get(const std::string &section, const std::string &key, std::string *value) const {
  long h = FindSection(section);
  if (h < 0)
    return false;
  long k = FindKey((size_t)h, key);
  if (k < 0)
    return false;
  std::string name, raw;
  ParseKey(lines_[(size_t)k].text, &name, &raw);
  // Blanks go before quotes do, so blanks inside the quotes survive. One matching pair is removed,
  // and the size test leaves a lone quote character as it is.
  std::string v = Trim(raw);
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    v = v.substr(1, v.size() - 2);
  *value = v;
  return true;
}

std::vector<std::string> IniFile::KeyNames(const std::string &section) const {
  std::vector<std::string> names;
  long h = FindSection(section);
  if (h < 0)
    return names;
  std::string k;
  size_t end = SectionEnd((size_t)h);
  for (size_t i = (size_t)h + 1; i < end; ++i) {
    if (ParseKey(lines_[i].text, &k, nullptr))
      AddUnique(names, k);
  }
  return names;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  std::string name;
  for (const Line &l : lines_) {
    if (ParseHeader(l.text, &name))
      AddUnique(names, name);
  }
  return names;
}

// Returns whether the text changed: setting a key to the value it already has reports false.
bool IniFile::Set(const std::string &section, const std::string &key, const std::string &value) {
  long h = FindSection(section);
  if (h < 0) {
    /* A new section goes at the end, set off by a blank line. */
    if (!lines_.empty() && !Trim(lines_.back().text).empty())
      InsertLine(lines_.size(), "");
    InsertLine(lines_.size(), "[" + section + "]");
    InsertLine(lines_.size(), key + "=" + value);
    return true;
  }
  long k = FindKey((size_t)h, key);
  if (k >= 0) {
    /* Keep the key as it was spelt and spaced; only the value changes. */
    std::string &text = lines_[(size_t)k].text;
    // FindKey accepts only lines with an '=', so the search cannot fail. Setting "Beep =  no" to
    // "yes" gives "Beep =  yes"; the rest of the old line, quotes included, is replaced.
    size_t at = text.find('=') + 1;
    while (at < text.size() && IsBlank(text[at]))
      ++at;
    std::string updated = text.substr(0, at) + value;
    if (updated == text)
      return false;
    text = updated;
    return true;
  }
  /* A new key follows the section's last key, so that blank lines and
   * comments before the next section stay where they are. */
  size_t at = (size_t)h + 1;
  size_t end = SectionEnd((size_t)h);
  std::string name;
  for (size_t i = (size_t)h + 1; i < end; ++i) {
    if (ParseKey(lines_[i].text, &name, nullptr))
      at = i + 1;
  }
  InsertLine(at, key + "=" + value);
  return true;
}

bool IniFile::DeleteKey(const std::string &section, const std::string &key) {
  long h = FindSection(section);
  if (h < 0)
    return false;
  bool changed = false;
  // Repeats for duplicates, since removing only the first would bring the next one into effect.
  // The header index stays valid because the erased lines all come after it.
  for (long k; (k = FindKey((size_t)h, key)) >= 0;) {
    lines_.erase(lines_.begin() + k);
    changed = true;
  }
  return changed;
}

bool IniFile::DeleteSection(const std::string &section) {
  bool changed = false;
  // The section is looked up again each round, as erasing shifts the indexes; this also removes
  // later sections of the same name.
  for (long h; (h = FindSection(section)) >= 0;) {
    lines_.erase(lines_.begin() + h, lines_.begin() + (long)SectionEnd((size_t)h));
    changed = true;
  }
  return changed;
}

bool WriteFileAtomic(const std::string &path, const std::string &bytes, bool noReplace) {
  struct stat old;
  // stat follows a symbolic link, so the mode copied later is that of the file it leads to.
  bool exists = stat(path.c_str(), &old) == 0;
  if (exists && noReplace)
    return false;
  std::string tmp;
  int fd = CreateTemp(path, 0666, &tmp);
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, bytes);
  // The temporary file was made under the umask; a replacement takes over the old file's
  // permissions.
  if (ok && exists)
    ok = fchmod(fd, old.st_mode & 07777) == 0;
  // The data reaches the disk before the name points to it, so a crash after the rename does not
  // leave an incomplete file there.
  ok = ok && fsync(fd) == 0;
  // close stands first so that the descriptor is released even when an earlier step failed.
  ok = close(fd) == 0 && ok;
  bool renamed = false;
  if (ok && noReplace) {
    /* A hard link never replaces a file that appeared meanwhile; where the
     * file system has no hard links, a rename after a last look. */
    ok = link(tmp.c_str(), path.c_str()) == 0;
    if (!ok && errno != EEXIST && access(path.c_str(), F_OK) != 0)
      ok = renamed = rename(tmp.c_str(), path.c_str()) == 0;
  } else if (ok) {
    ok = renamed = rename(tmp.c_str(), path.c_str()) == 0;
  }
  // After a successful link the temporary name is still a second name for the file and must go;
  // after a rename it no longer exists.
  if (!renamed)
    unlink(tmp.c_str());
  if (ok) {
    // Syncing the directory makes the new name itself durable. A failure here does not change the
    // result, since the file is already in place.
    int dfd = open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  return ok;
}

bool IsWritableByBits(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    // An existing file must be regular and writable; a missing one passes on to the directory
    // checks.
    if (!S_ISREG(st.st_mode) || !ModeAllows(st, S_IWUSR))
      return false;
  } else if (errno != ENOENT) {
    return false;
  }
  std::string dir = DirOf(path);
  struct stat dst;
  if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
    return false;
  // Even an existing file needs a writable directory, because WriteFileAtomic creates its
  // temporary file there.
  if (!ModeAllows(dst, S_IWUSR) || !ModeAllows(dst, S_IXUSR))
    return false;
  struct statvfs vfs;
  // If statvfs fails, the mount is taken as writable; only a reported read-only flag refuses.
  return statvfs(dir.c_str(), &vfs) != 0 || (vfs.f_flag & ST_RDONLY) == 0;
}

} // namespace lv
