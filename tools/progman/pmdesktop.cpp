/* PROGMAN's desktop entries: each item gets
 * $XDG_DATA_HOME/applications/lvpm-GROUP-TITLE.desktop (every character of
 * group and title other than a letter or digit as "_"), whose Exec line
 * starts lvrun with the item's program by its Linux path and the item's
 * arguments. The Desktop Entry rules: an argument with a reserved character
 * is quoted, with '"', '`', '$' and '\' escaped inside the quotes; a
 * literal '%' is "%%"; and the value as a whole escapes '\' and control
 * characters as every string value does. */
#include "progman.h"

#include "internal/dospath.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

HINSTANCE PmInstance;

namespace {

std::string Sanitised(const std::string &s) {
  std::string out;
  for (char c : s)
    out += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
  return out;
}

/* A string value: backslash and control characters escaped. */
std::string ValueEscaped(const std::string &s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default: out += c;
    }
  }
  return out;
}

/* One Exec argument, quoted when it holds a reserved character or is
 * empty, '%' doubled. */
std::string ExecArgument(const std::string &s) {
  static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  bool quote = s.empty() || s.find_first_of(kReserved, 0, sizeof kReserved - 1) != std::string::npos;
  std::string out = quote ? "\"" : "";
  for (char c : s) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
      out += '\\';
    out += c;
    if (c == '%')
      out += '%';
  }
  if (quote)
    out += '"';
  return out;
}

std::string DataHome() {
  const char *v = getenv("XDG_DATA_HOME");
  if (v && *v == '/')
    return v;
  const char *home = getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

/* lvrun beside PROGMAN's own program file, else by name from PATH. */
std::string LvrunPath() {
  char dos[260];
  if (GetModuleFileName(PmInstance, dos, sizeof dos)) {
    std::filesystem::path p = lv::DosToLinux(dos);
    std::string beside = (p.parent_path() / "lvrun").string();
    if (access(beside.c_str(), X_OK) == 0)
      return beside;
  }
  return "lvrun";
}

} // namespace

std::vector<std::string> PmSplitWords(const std::string &s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
    if (i == s.size())
      break;
    std::string w;
    bool quoted = false;
    for (; i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t')); ++i) {
      if (s[i] == '"')
        quoted = !quoted;
      else
        w += s[i];
    }
    words.push_back(w);
  }
  return words;
}

std::string PmDesktopFileName(const std::string &group, const std::string &title) {
  return "lvpm-" + Sanitised(group) + "-" + Sanitised(title) + ".desktop";
}

std::string PmDesktopEntry(const std::string &title, const std::string &lvrun,
                           const std::vector<std::string> &args) {
  std::string exec = ExecArgument(lvrun);
  for (const std::string &a : args)
    exec += " " + ExecArgument(a);
  return "[Desktop Entry]\nType=Application\nName=" + ValueEscaped(title) + "\nExec=" + ValueEscaped(exec) +
         "\nTerminal=false\n";
}

bool PmWriteDesktopEntry(const std::string &group, const PmItem &item) {
  std::vector<std::string> words = PmSplitWords(item.command);
  if (words.empty())
    return false;
  words[0] = lv::DosToLinux(words[0].c_str());
  if (words[0].empty())
    return false;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(DataHome()) / "applications";
  std::filesystem::create_directories(dir, ec);
  std::string path = (dir / PmDesktopFileName(group, item.name)).string();
  std::string tmp = path + ".new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << PmDesktopEntry(item.name, LvrunPath(), words);
    if (!out)
      return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}
