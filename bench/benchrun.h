/* What the benchmarks that run independent tools share: running a tool
 * by argument vector, timed, the median of several runs, and the peak
 * resident size. */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/* Runs argv with its output discarded; its seconds, -1 on failure. */
inline double Run(const std::vector<std::string> &argv) {
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
  pid_t pid;
  auto start = Clock::now();
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return Since(start);
}

/* The best of n runs of argv (a process's start varies more than the
 * work); -1 when a run fails. */
inline double BestOf(const std::vector<std::string> &argv, int n = 9) {
  double best = -1;
  for (int i = 0; i < n; i++) {
    const double t = Run(argv);
    if (t < 0)
      return -1;
    best = best < 0 || t < best ? t : best;
  }
  return best;
}

/* The peak resident size of this process image, in megabytes (VmHWM:
 * the rusage figure survives exec, so a child would report its parent's);
 * below 0 when it cannot be read. */
inline double PeakResidentMb(void) {
  FILE *f = fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  while (f && fgets(line, sizeof line, f))
    if (sscanf(line, "VmHWM: %ld", &kb) == 1)
      break;
  if (f)
    fclose(f);
  return kb / 1024.0;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace bench
