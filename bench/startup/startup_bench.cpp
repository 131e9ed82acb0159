/* Start-up time of the editor beside the platform's MDI demonstration:
 * each program starts headless five times, each time in a fresh home,
 * and is timed from its process start to the end of its frame's first
 * paint (the platform's start-up stamp). Prints the medians and their
 * ratio. */
#include "../benchrun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

long long MonotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

/* Milliseconds to the first paint of program, -1 when it never came. */
double TimeOnce(const std::string &program, const std::string &work, int n) {
  std::string home = work + "/home" + std::to_string(n), stamp = work + "/stamp" + std::to_string(n);
  std::filesystem::remove_all(home);
  std::filesystem::remove(stamp);
  std::filesystem::create_directories(home);
  setenv("LUMIVEX_HOME", home.c_str(), 1);
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  setenv("LUMIVEX_STARTUP_STAMP", stamp.c_str(), 1);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
  long long start = MonotonicUs();
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0)
    return -1;
  long long painted = -1;
  for (int i = 0; i < 2000 && painted < 0; i++) {
    std::ifstream in(stamp);
    if (!(in >> painted))
      painted = -1, std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  return painted < 0 ? -1 : (double)(painted - start) / 1000.0;
}

double Median(const std::string &program, const std::string &work) {
  std::vector<double> times;
  for (int i = 0; i < 5; i++) {
    double ms = TimeOnce(program, work, i);
    if (ms < 0) {
      std::fprintf(stderr, "%s: no first paint\n", program.c_str());
      std::exit(1);
    }
    times.push_back(ms);
  }
  return bench::Median(times);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_bench LUMIVEX MDIDEMO WORKDIR\n");
    return 2;
  }
  double lumivex = Median(argv[1], argv[3]);
  double mdidemo = Median(argv[2], argv[3]);
  std::printf("startup_lumivex_ms %.1f\nstartup_mdidemo_ms %.1f\nstartup_ratio %.2f\n", lumivex, mdidemo,
              lumivex / mdidemo);
  return 0;
}
