/* PROGMAN's groups: the keys "Group"n of [Groups] in PROGMAN.INI name the
 * group files, each in the Windows directory. A group file ("PMCC") holds a
 * 34-byte header (check word, size, show state, the window's place, the
 * offset of the group's name at byte 22, the icons' resolution and format,
 * the item count), the items' offsets, a 24-byte record per item (place,
 * icon sizes and offsets, the offsets of its name, command and icon path)
 * and the texts; its words sum to 0. Items carry no icon data here. A file
 * that is not sound (offsets outside it, texts without their zero, a wrong
 * sum) is no group. */
#include "progman.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kHeaderSize = 34;
constexpr int kItemSize = 24;
constexpr int kMaxKeys = 999;

void PutWord(std::string *b, size_t at, unsigned v) {
  (*b)[at] = (char)(v & 0xFF);
  (*b)[at + 1] = (char)((v >> 8) & 0xFF);
}

unsigned Word(const std::string &b, size_t at) {
  return (unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8;
}

/* The zero-terminated text at offset at of the first size bytes. */
bool TextAt(const std::string &b, size_t size, unsigned at, std::string *out) {
  if (at == 0 || at >= size)
    return false;
  size_t end = b.find('\0', at);
  if (end == std::string::npos || end >= size)
    return false;
  *out = b.substr(at, end - at);
  return true;
}

std::string KeyName(int n) { return "Group" + std::to_string(n); }

std::string ReadFileBytes(const std::string &dosPath) {
  std::string out;
  HFILE f = _lopen(dosPath.c_str(), READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return out;
  char buf[4096];
  UINT n;
  while ((n = _lread(f, buf, sizeof buf)) != 0 && n != (UINT)HFILE_ERROR && out.size() < 0x10000)
    out.append(buf, n);
  _lclose(f);
  return out;
}

std::string WindowsDir() {
  char dir[260];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  return n && n < sizeof dir ? std::string(dir, n) : std::string();
}

/* A file name for a new group: its letters and digits, at most 8, upper
 * case, made unique with a number. */
std::string NewFileName(const std::string &name) {
  std::string base;
  for (char c : name)
    if (std::isalnum((unsigned char)c) && base.size() < 8)
      base += (char)std::toupper((unsigned char)c);
  if (base.empty())
    base = "GROUP";
  std::string dir = WindowsDir();
  for (int n = 0; n < 1000; ++n) {
    std::string stem = base;
    if (n) {
      std::string num = std::to_string(n);
      stem = base.substr(0, 8 - num.size()) + num;
    }
    std::string path = dir + "\\" + stem + ".GRP";
    OFSTRUCT of;
    if (OpenFile(path.c_str(), &of, OF_EXIST) == HFILE_ERROR)
      return path;
  }
  return "";
}

} // namespace

std::string PmGroupBytes(const PmGroup &group) {
  size_t count = group.items.size();
  size_t itemsAt = kHeaderSize + 2 * count;
  std::string b(itemsAt + kItemSize * count, '\0');
  auto text = [&b](const std::string &s) {
    size_t at = b.size();
    b += s;
    b += '\0';
    return (unsigned)at;
  };
  std::memcpy(b.data(), "PMCC", 4);
  PutWord(&b, 8, SW_SHOWNORMAL);
  PutWord(&b, 22, text(group.name));
  PutWord(&b, 24, 96);
  PutWord(&b, 26, 96);
  PutWord(&b, 28, 4);
  PutWord(&b, 30, 1);
  PutWord(&b, 32, (unsigned)count);
  for (size_t i = 0; i < count; ++i) {
    size_t rec = itemsAt + kItemSize * i;
    PutWord(&b, kHeaderSize + 2 * i, (unsigned)rec);
    PutWord(&b, rec, (unsigned)(16 + 72 * (i % 5)));
    PutWord(&b, rec + 2, (unsigned)(32 + 64 * (i / 5)));
    PutWord(&b, rec + 18, text(group.items[i].name));
    PutWord(&b, rec + 20, text(group.items[i].command));
    PutWord(&b, rec + 22, text(group.items[i].iconPath));
  }
  if (b.size() % 2)
    b += '\0';
  if (b.size() > 0xFFFF)
    return "";
  PutWord(&b, 6, (unsigned)b.size());
  unsigned sum = 0;
  for (size_t i = 0; i < b.size(); i += 2)
    sum += Word(b, i);
  PutWord(&b, 4, (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
  return b;
}

bool PmParseGroup(const std::string &b, PmGroup *group) {
  if (b.size() < (size_t)kHeaderSize || std::memcmp(b.data(), "PMCC", 4) != 0)
    return false;
  size_t size = Word(b, 6);
  if (size < (size_t)kHeaderSize || size > b.size() || size % 2)
    return false;
  unsigned sum = 0;
  for (size_t i = 0; i < size; i += 2)
    sum += Word(b, i);
  if (sum & 0xFFFF)
    return false;
  if (!TextAt(b, size, Word(b, 22), &group->name))
    return false;
  size_t count = Word(b, 32);
  if (kHeaderSize + 2 * count > size)
    return false;
  group->items.clear();
  for (size_t i = 0; i < count; ++i) {
    unsigned rec = Word(b, kHeaderSize + 2 * i);
    if (rec == 0)
      continue;
    if (rec + kItemSize > size)
      return false;
    PmItem item;
    if (!TextAt(b, size, Word(b, rec + 18), &item.name) ||
        !TextAt(b, size, Word(b, rec + 20), &item.command) ||
        !TextAt(b, size, Word(b, rec + 22), &item.iconPath))
      return false;
    group->items.push_back(item);
  }
  return true;
}

bool PmFindGroup(const std::string &name, PmGroup *group) {
  for (int n = 1; n <= kMaxKeys; ++n) {
    char file[260];
    if (!GetPrivateProfileString("Groups", KeyName(n).c_str(), "", file, sizeof file, "PROGMAN.INI"))
      continue;
    PmGroup g;
    if (!PmParseGroup(ReadFileBytes(file), &g) || lstrcmpi(g.name.c_str(), name.c_str()) != 0)
      continue;
    g.file = file;
    g.key = n;
    *group = g;
    return true;
  }
  return false;
}

bool PmCreateGroup(const std::string &name, PmGroup *group) {
  int key = 0;
  for (int n = 1; n <= kMaxKeys && !key; ++n) {
    char file[8];
    if (!GetPrivateProfileString("Groups", KeyName(n).c_str(), "", file, sizeof file, "PROGMAN.INI"))
      key = n;
  }
  PmGroup g;
  g.name = name;
  g.file = NewFileName(name);
  g.key = key;
  if (!key || g.file.empty() || !PmSaveGroup(g))
    return false;
  if (!WritePrivateProfileString("Groups", KeyName(key).c_str(), g.file.c_str(), "PROGMAN.INI"))
    return false;
  *group = g;
  return true;
}

bool PmSaveGroup(const PmGroup &group) {
  std::string bytes = PmGroupBytes(group);
  if (bytes.empty())
    return false;
  HFILE f = _lcreat(group.file.c_str(), 0);
  if (f == HFILE_ERROR)
    return false;
  bool ok = _lwrite(f, bytes.data(), (UINT)bytes.size()) == bytes.size();
  return _lclose(f) != HFILE_ERROR && ok;
}
