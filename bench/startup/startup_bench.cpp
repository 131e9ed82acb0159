/* Start-up time of the editor beside the platform's MDI demonstration,
 * headless, each run in a fresh home. Prints the medians of five runs:
 *
 *   startup_lumivex_ms, startup_mdidemo_ms, startup_ratio: process start to
 *     the end of the frame's first paint (the platform's start-up stamp),
 *     the editor in a bare home;
 *   startup_full_ms, startup_full_ratio: the same with the start-up work of
 *     a furnished home (15 recent files, 4 import and 4 export entries) and
 *     the splash;
 *   startup_idle_ms: from lvplay's start to the end of its first `wait`,
 *     the furnished home with -K;
 *   startup_ready_ms: the same with a batch list of ten 64 x 64 TIFFs, all
 *     ten views open.
 *
 * Each run has a temporary folder of its own in its home, so that what a
 * shared /tmp holds does not enter the figures. A furnished home holds the program's files in its bin folder, as lvplay
 * links them, so that LUMIVEX.INI and the companion programs lie in the
 * program directory. The first idle is read from the files of two shots
 * played straight after the `wait`: each ends a shot later than the one
 * before, so the idle time is twice the first one's time less the
 * second's. */
#include "../benchrun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int kRuns = 5;
const int kRecentFiles = 15, kCompanions = 4, kBatchImages = 10;

long long ClockUs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

pid_t Spawn(const std::vector<std::string> &argv) {
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

std::string Dos(const std::string &linuxPath) {
  std::string s = "c:" + linuxPath;
  for (char &c : s)
    if (c == '/')
      c = '\\';
  return s;
}

void Write(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

/* The program's executable files linked into home/bin, LUMIVEX.INI with
 * the recent files and companion entries, the companion programs beside
 * it; with a batch list, ten 64 x 64 TIFFs and the list naming them. */
std::string Furnish(const std::string &program, const std::string &home, bool batch) {
  std::string bin = home + "/bin";
  fs::create_directories(bin);
  for (const fs::directory_entry &e : fs::directory_iterator(fs::path(program).parent_path())) {
    std::error_code ec;
    if (!e.is_regular_file() || (e.status().permissions() & fs::perms::owner_exec) == fs::perms::none)
      continue;
    fs::create_hard_link(e.path(), bin + "/" + e.path().filename().string(), ec);
    if (ec)
      fs::copy_file(e.path(), bin + "/" + e.path().filename().string());
  }
  std::string ini = "[ROF]\r\nFMS=15\r\nNum=15\r\n";
  for (int i = 0; i < kRecentFiles; i++) {
    char key = (char)(i < 9 ? '1' + i : 'a' + i - 9);
    ini += std::string("F") + key + "=" + Dos(home + "/recent" + std::to_string(i + 1) + ".tif") + "\r\n";
  }
  for (const char *kind : {"IM", "EX"}) {
    ini += std::string(kind[0] == 'I' ? "[IMPORT]\r\n" : "[EXPORT]\r\n") + kind + "=4\r\n";
    for (int n = 1; n <= kCompanions; n++) {
      std::string prog = std::string(kind) + "PROG" + std::to_string(n) + ".EXE";
      Write(bin + "/" + prog, "");
      ini += kind + std::to_string(n) + "=Companion " + std::to_string(n) + ";" + prog + ";Wnd;1\r\n";
    }
  }
  Write(bin + "/LUMIVEX.INI", ini);
  if (!batch)
    return "";
  std::string list = "[ImageFiles]\r\n";
  for (int n = 1; n <= kBatchImages; n++) {
    std::string tif = home + "/t" + std::to_string(n) + ".tif";
    /* A minimal uncompressed 8-bit RGB TIFF, written by hand so that the
     * figure does not wait for a tool. */
    std::string t = std::string("II*\0", 4);
    auto u16 = [&t](unsigned v) { t += (char)(v & 255), t += (char)(v >> 8); };
    auto u32 = [&u16](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    const unsigned w = 64, h = 64, entries = 10, ifd = 8, bps = ifd + 2 + entries * 12 + 4, data = bps + 6;
    u32(ifd);
    u16(entries);
    auto tag = [&](unsigned id, unsigned type, unsigned count, unsigned value) { u16(id), u16(type), u32(count), u32(value); };
    tag(256, 3, 1, w);
    tag(257, 3, 1, h);
    tag(258, 3, 3, bps);
    tag(259, 3, 1, 1);
    tag(262, 3, 1, 2);
    tag(273, 4, 1, data);
    tag(277, 3, 1, 3);
    tag(278, 3, 1, h);
    tag(279, 4, 1, w * h * 3);
    tag(284, 3, 1, 1);
    u32(0);
    u16(8), u16(8), u16(8);
    for (unsigned i = 0; i < w * h; i++)
      t += (char)(n * 20), t += (char)(i % w * 4), t += (char)(i / w * 4);
    Write(tif, t);
    list += "File" + std::to_string(n) + "=" + tif + "\r\n";
  }
  Write(home + "/ten.lst", list);
  return home + "/ten.lst";
}

/* Milliseconds to the first paint of program, -1 when it never came. */
double FirstPaint(const std::string &program, const std::string &home, const std::string &stamp) {
  std::filesystem::remove(stamp);
  setenv("LUMIVEX_HOME", home.c_str(), 1);
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  setenv("LUMIVEX_STARTUP_STAMP", stamp.c_str(), 1);
  long long start = ClockUs(CLOCK_MONOTONIC);
  pid_t pid = Spawn({program});
  unsetenv("LUMIVEX_STARTUP_STAMP");
  if (pid < 0)
    return -1;
  long long painted = -1;
  for (int i = 0; i < 2000 && painted < 0; i++) {
    std::ifstream in(stamp);
    if (!(in >> painted))
      painted = -1, std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Stop(pid);
  return painted < 0 ? -1 : (double)(painted - start) / 1000.0;
}

/* The end of a file's last write in the real-time clock's microseconds,
 * -1 while it is missing. */
long long Written(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || st.st_size == 0)
    return -1;
  return (long long)st.st_mtim.tv_sec * 1000000LL + st.st_mtim.tv_nsec / 1000;
}

/* Milliseconds from lvplay's start to the end of its first wait. */
double FirstIdle(const std::string &lvplay, const std::string &program, const std::string &home,
                 const std::string &list) {
  std::string script = home + "/idle.lvp", a = home + "/a.png", b = home + "/b.png";
  Write(script, "wait\nshot " + a + "\nshot " + b + "\n");
  std::vector<std::string> argv = {lvplay, "--home", home, script, "--", program, "-K"};
  if (!list.empty())
    argv.push_back("@" + list);
  long long start = ClockUs(CLOCK_REALTIME);
  pid_t pid = Spawn(argv);
  if (pid < 0)
    return -1;
  long long first = -1, second = -1;
  for (int i = 0; i < 6000 && second < 0; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if ((second = Written(b)) >= 0)
      first = Written(a);
  }
  Stop(pid);
  return second < 0 || first < 0 ? -1 : (double)(2 * first - second - start) / 1000.0;
}

enum Kind { kBare, kFull, kIdle, kReady };

double Median(Kind kind, const std::string &program, const std::string &lvplay, const std::string &work) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; i++) {
    std::string home = work + "/home" + std::to_string(kind) + "-" + std::to_string(i);
    fs::remove_all(home);
    fs::create_directories(home + "/temp");
    setenv("TMPDIR", (home + "/temp").c_str(), 1);
    double ms;
    if (kind == kBare) {
      ms = FirstPaint(program, home, work + "/stamp");
    } else {
      std::string list = Furnish(program, home, kind == kReady);
      ms = kind == kFull ? FirstPaint(home + "/bin/" + fs::path(program).filename().string(), home, work + "/stamp")
                         : FirstIdle(lvplay, program, home, list);
    }
    if (ms < 0) {
      std::fprintf(stderr, "%s: no figure for run %d of kind %d\n", program.c_str(), i, kind);
      std::exit(1);
    }
    times.push_back(ms);
  }
  return bench::Median(times);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: startup_bench LUMIVEX MDIDEMO LVPLAY WORKDIR\n");
    return 2;
  }
  std::string lumivex = fs::absolute(argv[1]), mdidemo = fs::absolute(argv[2]), lvplay = fs::absolute(argv[3]);
  std::string work = fs::absolute(argv[4]);
  double bare = Median(kBare, lumivex, lvplay, work);
  double demo = Median(kBare, mdidemo, lvplay, work);
  double full = Median(kFull, lumivex, lvplay, work);
  double idle = Median(kIdle, lumivex, lvplay, work);
  double ready = Median(kReady, lumivex, lvplay, work);
  std::printf("startup_lumivex_ms %.1f\nstartup_mdidemo_ms %.1f\nstartup_ratio %.2f\n", bare, demo, bare / demo);
  std::printf("startup_full_ms %.1f\nstartup_full_ratio %.2f\n", full, full / demo);
  std::printf("startup_idle_ms %.1f\nstartup_ready_ms %.1f\n", idle, ready);
  return 0;
}
