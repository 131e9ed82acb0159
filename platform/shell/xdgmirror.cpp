/* The registration database's mirror for the Linux desktop, renewed after
 * every change: a class whose shell open command names a program of the
 * platform (a module file with its launcher beside it, LUMIVEX.EXE and
 * lumivex) gets $XDG_DATA_HOME/applications/<launcher>.desktop, and every
 * extension key naming that class makes the launcher the default for the
 * extension's MIME type (from shared-mime-info's globs) in
 * $XDG_CONFIG_HOME/mimeapps.list. Entries there that name the launcher's
 * desktop file but no longer an associated type are removed; entries of
 * other programs are never touched. */
#include "xdgmirror.h"

#include "internal/dospath.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lv {
namespace {

std::string EnvDir(const char *name, const char *fallback) {
  const char *v = getenv(name);
  if (v && *v == '/')
    return v;
  const char *home = getenv("HOME");
  return std::string(home ? home : "") + fallback;
}

std::string Lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

/* The launcher of the program the command starts, "" when it names no
 * program of the platform. */
std::string LauncherOf(const std::string &command) {
  std::string program = command.substr(0, command.find(' '));
  if (program.empty())
    return "";
  std::string linux = DosToLinux(program.c_str());
  std::filesystem::path p(linux);
  std::string stem = Lower(p.stem().string());
  std::string launcher = (p.parent_path() / stem).string();
  struct stat st;
  if (stat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(launcher.c_str(), X_OK) != 0)
    return "";
  return launcher;
}

/* shared-mime-info's type for "*.ext", "" when none. */
std::string MimeOf(const std::string &ext) {
  std::string glob = "*" + Lower(ext);
  for (const char *file : {"/usr/share/mime/globs2", "/usr/share/mime/globs"}) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
        continue;
      std::vector<std::string> parts;
      std::stringstream ss(line);
      for (std::string part; std::getline(ss, part, ':');)
        parts.push_back(part);
      if (parts.size() >= 3 && Lower(parts[2]) == glob)
        return parts[1];
      if (parts.size() == 2 && Lower(parts[1]) == glob)
        return parts[0];
    }
  }
  return "";
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string tmp = path + ".new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
      return;
  }
  std::rename(tmp.c_str(), path.c_str());
}

/* mimeapps.list with [Default Applications] holding desktop for exactly
 * the types given among the entries that name it. */
void UpdateMimeApps(const std::string &desktop, const std::set<std::string> &types) {
  std::string path = EnvDir("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list";
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  if (lines.empty() && types.empty())
    return;
  std::vector<std::string> out;
  std::set<std::string> left = types;
  bool inDefaults = false, sawDefaults = false;
  auto flush = [&] {
    for (const std::string &t : left)
      out.push_back(t + "=" + desktop);
    left.clear();
  };
  for (const std::string &line : lines) {
    if (!line.empty() && line[0] == '[') {
      if (inDefaults)
        flush();
      inDefaults = line == "[Default Applications]";
      sawDefaults = sawDefaults || inDefaults;
      out.push_back(line);
      continue;
    }
    size_t eq = line.find('=');
    if (inDefaults && eq != std::string::npos) {
      std::string type = line.substr(0, eq), value = line.substr(eq + 1);
      if (types.count(type)) {
        if (left.count(type))
          out.push_back(type + "=" + desktop);
        left.erase(type);
        continue;
      }
      if (value == desktop || value == desktop + ";")
        continue;
    }
    out.push_back(line);
  }
  if (inDefaults)
    flush();
  if (!left.empty()) {
    if (!sawDefaults)
      out.push_back("[Default Applications]");
    flush();
  }
  std::string bytes;
  for (const std::string &l : out)
    bytes += l + "\n";
  WriteFile(path, bytes);
}

} // namespace

void MirrorRegistrations(const std::vector<RegEntry> &entries) {
  std::map<std::string, std::string> values; /* lower-case key path to value */
  for (const RegEntry &e : entries)
    values[Lower(e.path)] = e.value;
  /* class (lower case) to launcher, for the classes of platform programs */
  std::map<std::string, std::string> classes;
  for (const RegEntry &e : entries) {
    std::string path = Lower(e.path);
    const std::string tail = "\\shell\\open\\command";
    if (path.size() <= tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    std::string cls = path.substr(0, path.size() - tail.size());
    if (cls.find('\\') != std::string::npos)
      continue;
    std::string launcher = LauncherOf(e.value);
    if (!launcher.empty())
      classes[cls] = launcher;
  }
  for (const auto &[cls, launcher] : classes) {
    std::string name = std::filesystem::path(launcher).filename().string();
    std::string desktop = name + ".desktop";
    std::set<std::string> types;
    for (const RegEntry &e : entries)
      if (e.path.size() > 1 && e.path[0] == '.' && e.path.find('\\') == std::string::npos && Lower(e.value) == cls) {
        std::string mime = MimeOf(e.path);
        if (!mime.empty())
          types.insert(mime);
      }
    std::string mimeList;
    for (const std::string &t : types)
      mimeList += t + ";";
    std::string title = values.count(cls) && !values[cls].empty() ? values[cls] : name;
    WriteFile(EnvDir("XDG_DATA_HOME", "/.local/share") + "/applications/" + desktop,
              "[Desktop Entry]\nType=Application\nName=" + title + "\nExec=" + launcher + " %F\nMimeType=" +
                  mimeList + "\nTerminal=false\n");
    UpdateMimeApps(desktop, types);
  }
}

} // namespace lv
