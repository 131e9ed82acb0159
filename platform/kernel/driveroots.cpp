/* The Linux root of every DOS drive letter, WIN.INI's letters kept between
 * lookups. */
#include "internal/driveroots.h"
#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/filestamp.h"
#include "internal/inifile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace lv {
namespace {

/* WIN.INI's [Lumivex Drives] as last read, with what the file was then. */
struct IniDrives {
  bool kept = false;
  std::string path;                /* the WIN.INI read */
  std::optional<FileStamp> stamp;  /* none when it was missing */
  bool recent = false;             /* changed too lately to trust the stamp */
  unsigned long writes = 0;        /* ProfileWriteCount() then */
  std::string value[26];           /* each letter's value, unchecked */
};

std::mutex iniLock;
IniDrives iniDrives;

/* WIN.INI's letters as the file stands. Called with iniLock held. */
const IniDrives &IniDrivesLocked() {
  std::string path = WindowsDirPath() + "/WIN.INI";
  unsigned long writes = ProfileWriteCount();
  std::optional<FileStamp> stamp;
  bool recent = false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    stamp.emplace(st);
    recent = IsRecentlyChanged(st);
  } else {
    /* A lookup leaves the desktop's home and Windows directory in place,
     * for callers that write there without asking for them first. */
    WindowsDirLinux();
  }
  IniDrives &k = iniDrives;
  if (k.kept && !k.recent && k.path == path && k.writes == writes && k.stamp == stamp)
    return k;
  /* Read after the stat and the count: the letters are never older than
   * what they are kept under, so a change meanwhile is seen next time. */
  k = IniDrives{true, path, stamp, recent, writes, {}};
  for (const auto &[key, value] : ProfileSectionAt(path, "Lumivex Drives"))
    if (key.size() == 1 && DriveIndex(key[0]) >= 0)
      k.value[DriveIndex(key[0])] = value;
  return k;
}

/* The drive's root from the environment, or "/" for C:; false when neither
 * sets it and WIN.INI decides. */
bool FixedSetting(int drive, std::string *root) {
  char var[] = "LUMIVEX_DRIVE_X";
  var[sizeof var - 2] = (char)('A' + drive);
  if (const char *v = getenv(var); v && *v) {
    *root = v;
    return true;
  }
  if (drive == 2) {
    *root = "/";
    return true;
  }
  return false;
}

/* A setting as a root: trailing slashes dropped; empty unless it is an
 * absolute path to an existing directory. */
std::string UsableRoot(std::string r) {
  struct stat st;
  if (r.empty() || r[0] != '/' || stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "";
  while (r.size() > 1 && r.back() == '/')
    r.pop_back();
  return r;
}

} // namespace

std::string DriveRoot(int drive) {
  if (drive < 0 || drive >= 26)
    return "";
  std::string r;
  if (!FixedSetting(drive, &r)) {
    std::lock_guard<std::mutex> g(iniLock);
    r = IniDrivesLocked().value[drive];
  }
  return UsableRoot(r);
}

std::array<std::string, 26> DriveRoots() {
  std::array<std::string, 26> roots;
  {
    std::lock_guard<std::mutex> g(iniLock);
    const IniDrives &ini = IniDrivesLocked();
    for (int d = 0; d < 26; ++d)
      roots[d] = ini.value[d];
  }
  for (int d = 0; d < 26; ++d) {
    FixedSetting(d, &roots[d]); /* over WIN.INI's value where it sets one */
    roots[d] = UsableRoot(roots[d]);
  }
  return roots;
}

} // namespace lv
