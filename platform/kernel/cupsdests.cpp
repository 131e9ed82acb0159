/* Asking CUPS for its destinations: `lpstat -e`, run from an argument
 * vector (no shell), its output read for a few seconds at most, each line
 * kept only when it is a plain name. See internal/cupsdests.h. */
#include "internal/cupsdests.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char **environ;

namespace lv {
namespace {

/* How long lpstat may take: a desktop's first start waits for it. */
constexpr int kWaitMs = 5000;
/* The most output read: far more than any list of printers. */
constexpr size_t kMaxOutput = 64 * 1024;

bool PlainName(const std::string &s) {
  if (s.empty() || s.size() > 127 || s[0] == '-')
    return false;
  for (unsigned char c : s)
    if (c <= ' ' || c >= 0x7F || strchr("=,;[]", c))
      return false;
  return true;
}

long long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace

std::vector<std::string> CupsDestinations() {
  std::vector<std::string> dests;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return dests;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char arg0[] = "lpstat", arg1[] = "-e";
  char *argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "lpstat", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return dests;
  }
  std::string out;
  bool timedOut = false;
  long long end = NowMs() + kWaitMs;
  for (;;) {
    long long left = end - NowMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int n = poll(&p, 1, (int)left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      timedOut = n == 0;
      break;
    }
    char buf[4096];
    ssize_t got = read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    if (out.size() < kMaxOutput)
      out.append(buf, (size_t)got);
  }
  close(fds[0]);
  if (timedOut)
    kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return dests;
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    std::string line = out.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? out.size() : nl + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (PlainName(line))
      dests.push_back(line);
  }
  return dests;
}

} // namespace lv
