/* The main of every test program: gives each program a private desktop home
 * under the build tree and the headless screen before GoogleTest runs, so
 * that no test reads or writes the user's own INI files. A variable already
 * set in the environment wins. */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv) {
  std::string home = std::string(LV_BUILD_DIR) + "/testhome/" + ProgramName();
  setenv("LUMIVEX_HOME", home.c_str(), 0);
  setenv("LUMIVEX_DISPLAY", "headless", 0);
  setenv("LV_SOURCE_DIR", LV_SOURCE_DIR, 0);
  setenv("LV_BIN_DIR", LV_BIN_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
