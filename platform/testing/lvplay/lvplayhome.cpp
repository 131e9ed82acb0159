/* The desktop home of a scripted run and the program files in its bin
 * folder, so that what the program keeps beside itself (its INI file, its
 * help files) stays in the home. */
#include "lvplayhome.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lvp {
namespace {

// Copies in chunks of up to 64 KB. An interrupted read (EINTR) is tried again, while any other
// read error, or a write that takes fewer bytes than asked, makes the copy fail.
bool CopyFile(const std::string &from, const std::string &to, mode_t mode) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 0777);
  bool ok = out >= 0;
  char buf[65536];
  for (ssize_t n; ok && (n = read(in, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    ok = write(out, buf, (size_t)n) == n;
  }
  close(in);
  // A write error may show up only at close, so a failed close of the output also fails the copy.
  if (out >= 0 && close(out) != 0)
    ok = false;
  return ok;
}

bool LinkFile(const std::string &src, const std::string &dst, mode_t mode) {
  // The old name must go first: link refuses a name that exists, and a copy opened with O_TRUNC
  // would empty whatever file the old link shares.
  unlink(dst.c_str());
  // Hard links cannot cross file systems. Only that error, EXDEV, falls back to a copy; any other
  // is a failure.
  return link(src.c_str(), dst.c_str()) == 0 || (errno == EXDEV && CopyFile(src, dst, mode));
}

/* Links the executable regular files of from into to. */
std::string LinkFolder(const std::string &from, const std::string &to) {
  DIR *d = opendir(from.c_str());
  // A folder that cannot be opened counts as nothing to link, not as a failure.
  if (!d)
    return "";
  if (mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) {
    closedir(d);
    return "cannot make " + to;
  }
  std::string failed;
  while (dirent *e = readdir(d)) {
    std::string src = from + "/" + e->d_name, dst = to + "/" + e->d_name;
    struct stat st;
    if (e->d_name[0] == '.' || stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
      continue;
    // One failed file does not stop the loop; the reason returned is that of the last one that
    // failed.
    if (!LinkFile(src, dst, st.st_mode))
      failed = "cannot link " + src + " into " + to;
  }
  closedir(d);
  return failed;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) {
  // The result of remove is ignored and 0 returned, because a non-zero value would end the walk
  // and leave the rest behind.
  remove(path);
  return 0;
}

} // namespace

bool MakeHome(const std::string &dir) {
  // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the empty
  // prefix before a leading slash.
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/')
      if (mkdir(dir.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
        return false;
  struct stat st;
  // EEXIST is also what mkdir reports for a plain file of that name, so the end result is checked
  // to be a folder.
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string MakeTempHome() {
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lvplay-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own ending
  // zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  return mkdtemp(buf.data()) ? std::string(buf.data()) : "";
}

// FTW_DEPTH visits a folder after its contents, since remove takes only empty folders; FTW_PHYS
// keeps the walk from following symbolic links out of the home.
void RemoveHome(const std::string &dir) { nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::string LinkProgramFiles(const std::string &programDir, const std::string &home) {
  std::string bin = home + "/bin";
  std::string r = LinkFolder(programDir, bin);
  struct stat target;
  // Linked by name because LinkFolder passes over files without the owner's execute bit. A missing
  // one is no failure.
  if (r.empty() && stat((programDir + "/lvgamma.tif").c_str(), &target) == 0 &&
      !LinkFile(programDir + "/lvgamma.tif", bin + "/lvgamma.tif", target.st_mode))
    r = "cannot link " + programDir + "/lvgamma.tif into " + bin;
  // Comes after bin is made, as LinkFolder creates only the last level of its target path.
  if (r.empty()) {
    struct stat st;
    if (stat((programDir + "/PLUG_IN2").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      r = LinkFolder(programDir + "/PLUG_IN2", bin + "/PLUG_IN2");
  }
  return r;
}

} // namespace lvp
