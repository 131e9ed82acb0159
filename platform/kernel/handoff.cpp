/* The hand-off socket between a starting program and the running desktop.
 *
 * A request is a 32-bit little-endian length and then the program file
 * name, a NUL, the command line, a NUL and the starter's directory (an
 * absolute Linux path, where the new task starts); the answer is one byte,
 * 1 when the program started and 0 when it was refused. */
#include "internal/handoff.h"
#include "internal/desktop.h"
#include "internal/desktoplock.h"
#include "internal/dospath.h"
#include "internal/task.h"

#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace lv {
namespace {

// Lets a newly started process pass its program to the desktop already running, over a Unix stream
// socket. ServeHandOffs binds the socket and leaves a detached thread in Serve, which handles one
// connection at a time, checks the peer and the request, and starts the task between DesktopEnter
// and DesktopLeave. HandOffToRunningDesktop is the client; its false covers both an absent desktop
// and a refusal. The two sides meet because HandOffSocketPath derives the same name from the same
// home directory and environment.
constexpr uint32_t kMaxRequest = 64 * 1024;
constexpr int kShowNormal = 1; /* SW_SHOWNORMAL */

bool WriteAll(int fd, const void *p, size_t n) {
  const char *c = static_cast<const char *>(p);
  while (n) {
    // Without MSG_NOSIGNAL, a peer that has already closed would raise SIGPIPE, which by default
    // ends the process.
    ssize_t w = send(fd, c, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return false;
    c += w;
    n -= (size_t)w;
  }
  return true;
}

// Succeeds only with exactly n bytes; an early end of stream or a receive timeout is a failure.
bool ReadAll(int fd, void *p, size_t n) {
  char *c = static_cast<char *>(p);
  while (n) {
    ssize_t r = recv(fd, c, n, 0);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      return false;
    c += r;
    n -= (size_t)r;
  }
  return true;
}

bool FillAddress(sockaddr_un *a) {
  std::string path = HandOffSocketPath();
  // A path that fills sun_path leaves no room for its NUL, and cutting it short would name a
  // different socket.
  if (path.empty() || path.size() >= sizeof a->sun_path)
    return false;
  memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  memcpy(a->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Used on both ends: the desktop refuses clients of other users, and a client does not send its
// request to another user's listener.
bool PeerIsUs(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

/* A plain program file name: no directory, no climbing, a program's
 * extension. */
bool IsProgramName(const std::string &name) {
  if (name.empty() || name.size() > 255 || name.find('/') != std::string::npos || name[0] == '.')
    return false;
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".EXE") == 0;
}

void Serve(int listener, std::string programDir) {
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      return;
    }
    // Connections are served one after another, so without this limit a client that connects and
    // stays silent would block the rest.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char ok = 0;
    uint8_t len[4];
    if (PeerIsUs(fd) && ReadAll(fd, len, 4)) {
      uint32_t n = len[0] | (uint32_t)len[1] << 8 | (uint32_t)len[2] << 16 | (uint32_t)len[3] << 24;
      std::string req(n, '\0');
      if (n <= kMaxRequest && ReadAll(fd, req.data(), n)) {
        size_t nul = req.find('\0');
        // Missing fields come out empty. For "A.EXE", NUL, "/p", NUL, "/home", nul is 5 and nul2
        // is 8, so the command line takes 8 - 5 - 1 = 2 characters.
        size_t nul2 = nul == std::string::npos ? nul : req.find('\0', nul + 1);
        std::string name = req.substr(0, nul);
        std::string cmdLine = nul == std::string::npos ? "" : req.substr(nul + 1, nul2 - nul - 1);
        std::string dir = nul2 == std::string::npos ? "" : req.substr(nul2 + 1);
        std::string file = programDir + "/" + name;
        struct stat st, dst;
        bool dirOk = dir.empty() || (dir[0] == '/' && dir.find('\0') == std::string::npos &&
                                     stat(dir.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode));
        if (IsProgramName(name) && dirOk && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
          DesktopEnter();
          /* The new task takes this thread's directories: the starter's. */
          if (dir.empty())
            InitTaskDirectories(CurrentTask());
          else
            SetTaskDirectory(CurrentTask(), dir);
          // Results below 32 are error codes, as with WinExec.
          ok = StartProgramTask(file, cmdLine, kShowNormal) >= 32;
          DesktopLeave(CurrentTask());
        }
      }
    }
    // A refused request is answered too, with the 0 that ok started with, so the client need not
    // wait.
    WriteAll(fd, &ok, 1);
    close(fd);
  }
}

} // namespace

std::string HandOffSocketPath() {
  std::string home = HomeDir();
  std::string base;
  struct stat st;
  const char *run = getenv("XDG_RUNTIME_DIR");
  if (run && *run && stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
    base = std::string(run) + "/lumivex";
  else
    base = home + "/run";
  // A directory that already exists is accepted here, but mkdir's mode did not apply to it, so its
  // owner and permissions are checked next.
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
    return "";
  /* The directory must be ours and closed to everyone else. */
  if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077))
    return "";
  char name[40];
  // The hash tells homes apart when they share one runtime directory, and keeps the name at 30
  // characters however long the home path is.
  snprintf(name, sizeof name, "/desktop-%016zx.sock", std::hash<std::string>{}(home));
  return base + name;
}

bool HandOffToRunningDesktop(const std::string &programFile, const std::string &cmdLine,
                             const std::string &dir) {
  sockaddr_un a;
  if (!FillAddress(&a))
    return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  bool taken = false;
  if (connect(fd, (sockaddr *)&a, sizeof a) == 0 && PeerIsUs(fd)) {
    std::string req = programFile + '\0' + cmdLine + '\0' + dir;
    uint32_t n = (uint32_t)req.size();
    uint8_t len[4] = {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)};
    char ok = 0;
    // An oversized request is dropped before its first byte is sent.
    taken = n <= kMaxRequest && WriteAll(fd, len, 4) && WriteAll(fd, req.data(), n) &&
            ReadAll(fd, &ok, 1) && ok == 1;
  }
  close(fd);
  return taken;
}

// A socket file alone proves nothing; only an accepted connection does. The probe closes without
// sending, which Serve sees as a failed length read.
bool DesktopOfHomeRuns() {
  sockaddr_un a;
  if (!FillAddress(&a))
    return false;
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool alive = probe >= 0 && connect(probe, (sockaddr *)&a, sizeof a) == 0;
  if (probe >= 0)
    close(probe);
  return alive;
}

bool ServeHandOffs(const std::string &programDir) {
  sockaddr_un a;
  if (!FillAddress(&a))
    return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  if (bind(fd, (sockaddr *)&a, sizeof a) != 0) {
    /* A socket left by a desktop that ended without removing it answers
     * no connection: take its place. */
    if (DesktopOfHomeRuns() || unlink(a.sun_path) != 0 || bind(fd, (sockaddr *)&a, sizeof a) != 0) {
      close(fd);
      return false;
    }
  }
  chmod(a.sun_path, 0600);
  if (listen(fd, 8) != 0) {
    close(fd);
    return false;
  }
  std::string path = a.sun_path;
  // The destructor removes the socket at normal process exit. Its path is set only after bind and
  // listen have succeeded, so a failed attempt never deletes another desktop's socket.
  static struct Unlink {
    std::string path;
    ~Unlink() {
      if (!path.empty())
        unlink(path.c_str());
    }
  } unlinkAtExit;
  unlinkAtExit.path = path;
  std::thread(Serve, fd, programDir).detach();
  return true;
}

} // namespace lv
