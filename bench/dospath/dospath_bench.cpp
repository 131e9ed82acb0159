/* DOS path lookups (DosToLinux) in a directory of 6,000 entries against
 * stat of the same Linux names, as lookups per second:
 *
 *   exact    names spelt as the directory holds them (TMP00002.DAT);
 *   case     names in another case than the directory's (IMG00000.TIF
 *            for img00000.tif);
 *   short    the 8.3 forms of long names (SCAN00~1.JPE);
 *   missing  names the directory does not hold, as a file about to be
 *            created is looked up;
 *   small    names in a directory of a few entries through a drive letter
 *            that WIN.INI maps (W:\FILE0003.TIF), the cost every lookup
 *            pays whatever its directory;
 *   churn    a file created, looked up and removed each time, the way
 *            swap files come and go, against the same done by Linux names.
 *
 * The directory is made afresh in the work folder given, with a private
 * desktop home beside it. WIN.INI is written first and left quiet for the
 * seconds in which a file just changed is read again on every question, so
 * that the figures are those of a settled desktop. Prints `name: value`
 * lines, best of several rounds; nothing is asserted. */
#include "benchrun.h"

#include "internal/dospath.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kEntries = 6000;
constexpr int kRounds = 5;

std::string Name(const char *format, int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, i);
  return buf;
}

/* Best rate of several rounds of calls of fn over n items, per second. */
double Rate(int n, const std::function<void(int)> &fn) {
  double best = 0;
  for (int r = 0; r < kRounds; ++r) {
    auto start = bench::Clock::now();
    for (int i = 0; i < n; ++i)
      fn(i);
    double s = bench::Since(start);
    if (s > 0 && n / s > best)
      best = n / s;
  }
  return best;
}

void Fill(const std::string &dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kEntries; ++i) {
    std::string n = i % 3 == 0   ? Name("img%05d.tif", i)
                    : i % 3 == 1 ? Name("Scan %04d of the roll.jpeg", i)
                                 : Name("TMP%05d.DAT", i);
    close(open((dir + "/" + n).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  }
}

} // namespace

int main(int argc, char **argv) {
  std::string work = argc > 1 ? argv[1] : "dospath-work";
  std::filesystem::create_directories(work);
  work = std::filesystem::canonical(work).string();
  setenv("LUMIVEX_HOME", (work + "/home").c_str(), 1);
  std::string dir = work + "/crowded", small = work + "/small";
  std::filesystem::remove_all(small);
  std::filesystem::create_directories(small);
  for (int i = 0; i < 8; ++i)
    close(open((small + "/" + Name("FILE%04d.TIF", i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  WriteProfileString("Lumivex Drives", "W", small.c_str());
  auto written = bench::Clock::now();
  Fill(dir);
  std::this_thread::sleep_until(written + std::chrono::seconds(3));
  std::string dos = lv::LinuxToDos(dir);

  struct Kind {
    const char *name;
    std::vector<std::string> dosNames, linuxNames;
  } kinds[] = {{"exact", {}, {}},   {"case", {}, {}}, {"short", {}, {}},
               {"missing", {}, {}}, {"small", {}, {}}};
  for (int i = 0; i < kEntries / 3; ++i) {
    kinds[0].dosNames.push_back(dos + "\\" + Name("TMP%05d.DAT", 3 * i + 2));
    kinds[0].linuxNames.push_back(dir + "/" + Name("TMP%05d.DAT", 3 * i + 2));
    kinds[1].dosNames.push_back(dos + "\\" + Name("IMG%05d.TIF", 3 * i));
    kinds[1].linuxNames.push_back(dir + "/" + Name("img%05d.tif", 3 * i));
    kinds[3].dosNames.push_back(dos + "\\" + Name("NEW%05d.TMP", i));
    kinds[3].linuxNames.push_back(dir + "/" + Name("NEW%05d.TMP", i));
  }
  for (int i = 0; i < kEntries / 3; ++i) {
    kinds[4].dosNames.push_back(Name("W:\\FILE%04d.TIF", i % 8));
    kinds[4].linuxNames.push_back(small + "/" + Name("FILE%04d.TIF", i % 8));
  }
  /* The first long name of each group of six characters has the form ~1. */
  for (int i = 1; i < kEntries; i += 3) {
    std::string n = Name("Scan %04d of the roll.jpeg", i);
    if (i == 1 || Name("%04d", i).substr(0, 2) != Name("%04d", i - 3).substr(0, 2)) {
      kinds[2].dosNames.push_back(dos + "\\SCAN" + Name("%04d", i).substr(0, 2) + "~1.JPE");
      kinds[2].linuxNames.push_back(dir + "/" + n);
    }
  }

  bool right = true;
  for (const Kind &k : kinds) {
    for (size_t i = 0; i < k.dosNames.size(); ++i)
      right = right && lv::DosToLinux(k.dosNames[i].c_str()) == k.linuxNames[i];
    double lookups = Rate((int)k.dosNames.size(), [&](int i) { lv::DosToLinux(k.dosNames[i].c_str()); });
    struct stat st;
    double stats = Rate((int)k.linuxNames.size(), [&](int i) { stat(k.linuxNames[i].c_str(), &st); });
    std::printf("%s_lookups_per_s: %.0f\n", k.name, lookups);
    std::printf("%s_stat_per_s: %.0f\n", k.name, stats);
  }

  const int churn = 200;
  double dosChurn = Rate(churn, [&](int i) {
    std::string p = lv::DosToLinux((dos + "\\" + Name("~LVS%04X.TMP", i)).c_str());
    close(open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    unlink(lv::DosToLinux((dos + "\\" + Name("~LVS%04X.TMP", i)).c_str()).c_str());
  });
  double linuxChurn = Rate(churn, [&](int i) {
    std::string p = dir + "/" + Name("~LVS%04X.TMP", i);
    close(open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    unlink(p.c_str());
  });
  std::printf("churn_cycles_per_s: %.0f\n", dosChurn);
  std::printf("churn_linux_cycles_per_s: %.0f\n", linuxChurn);
  std::printf("answers_right: %s\n", right ? "yes" : "no");
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(small);
  return right ? 0 : 1;
}
