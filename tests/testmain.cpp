/* The main of every test program: gives each program a private desktop home
 * and the headless screen before GoogleTest runs, so that no test reads or
 * writes the user's own INI files. The homes live under the temporary
 * directory, in a folder named after a hash of the build tree, so that
 * their paths are short whatever the tree's path (the old API's paths
 * hold 128 bytes) and two build trees never share one. CTest runs every
 * case as a process of its own, side by side: a case run alone (by its
 * --gtest_filter) gets a home of its own, removed again when the case
 * passes (a failed case keeps its home to be looked at). A variable
 * already set in the environment wins. */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

std::string ProgramName() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return "tests";
  std::string path(buf, (size_t)n);
  return path.substr(path.rfind('/') + 1);
}

/* The single case a --gtest_filter names, or "" for a whole run. */
std::string OneCase(int argc, char **argv) {
  const std::string flag = "--gtest_filter=";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.compare(0, flag.size(), flag) == 0) {
      std::string f = a.substr(flag.size());
      return f.find_first_of("*?:-") == std::string::npos ? f : "";
    }
  }
  return "";
}

} // namespace

int main(int argc, char **argv) {
  const char *tmp = std::getenv("TMPDIR");
  char tree[24];
  std::snprintf(tree, sizeof tree, "/lvt-%08zx/", std::hash<std::string>{}(LV_BUILD_DIR) & 0xFFFFFFFFu);
  std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + tree + ProgramName();
  std::string one = OneCase(argc, argv);
  if (!one.empty()) {
    char id[16];
    std::snprintf(id, sizeof id, "/c%08zx", std::hash<std::string>{}(one) & 0xFFFFFFFFu);
    home += id;
  }
  const bool ownHome = !std::getenv("LUMIVEX_HOME");
  setenv("LUMIVEX_HOME", home.c_str(), 0);
  setenv("LUMIVEX_DISPLAY", "headless", 0);
  setenv("LV_SOURCE_DIR", LV_SOURCE_DIR, 0);
  setenv("LV_BIN_DIR", LV_BIN_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && ownHome && !one.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  return result;
}
