/* What the printer driver tests share: printers named in WIN.INI, the
 * pages they printed read back through netpbm (independent of our
 * writers; the tool runners are the GDI tests'), the LVTEST journal, and answering the boxes a call opens. */
#pragma once

#include "gditest.h"
#include "internal/desktop.h"
#include "internal/input.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace prt {

inline std::string Home() { return lv::HomeDir(); }
inline std::string Printed() { return Home() + "/printed"; }

/* Empties the printed directory and the journal. */
inline void Fresh() {
  std::string dir = Printed();
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.' || strlen(e->d_name) > 2)
        unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
  unlink((lv::WindowsDirLinux() + "/LVTEST.LOG").c_str());
}

/* The names in a directory, sorted, hidden ones included. */
inline std::vector<std::string> Files(const std::string &dir) {
  std::vector<std::string> v;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
        v.push_back(e->d_name);
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

/* A [LvTest <device>] section with the given key=value lines. */
inline void LvTest(const char *device, std::initializer_list<std::pair<const char *, const char *>> keys) {
  std::string sec = std::string("LvTest ") + device;
  WriteProfileString(sec.c_str(), nullptr, nullptr);
  for (auto &k : keys)
    WriteProfileString(sec.c_str(), k.first, k.second);
}

inline std::vector<std::string> Journal() {
  std::vector<std::string> v;
  std::ifstream in(lv::WindowsDirLinux() + "/LVTEST.LOG");
  for (std::string line; std::getline(in, line);)
    v.push_back(line);
  return v;
}

/* The lines of the journal that start with a word. */
inline std::vector<std::string> JournalOf(const std::string &word) {
  std::vector<std::string> v;
  for (const std::string &l : Journal())
    if (l.compare(0, word.size() + 1, word + " ") == 0 || l == word)
      v.push_back(l);
  return v;
}

/* A page decoded by netpbm: width, height and one value per pixel (PBM:
 * 1 = black; PNG: 0xRRGGBB). */
struct Page {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

inline Page ReadPage(const std::string &path) {
  Page pg;
  bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".PNG") == 0;
  EXPECT_TRUE(HaveTool("pnmtoplainpnm") && (!png || HaveTool("pngtopam")))
      << "netpbm (pnmtoplainpnm, pngtopam) is needed: scripts/deps.sh installs it";
  std::string cmd = png ? "pngtopam '" + path + "' | pnmtoplainpnm" : "pnmtoplainpnm '" + path + "'";
  std::istringstream in(RunTool(cmd + " 2>/dev/null"));
  std::string magic;
  in >> magic >> pg.w >> pg.h;
  int maxv = 1;
  if (magic == "P3")
    in >> maxv;
  else if (magic != "P1")
    return Page();
  pg.px.resize((size_t)pg.w * pg.h);
  for (size_t i = 0; i < pg.px.size(); ++i) {
    if (magic == "P1") {
      char c;
      in >> c;
      pg.px[i] = c == '1';
    } else {
      int r, g, b;
      in >> r >> g >> b;
      pg.px[i] = (uint32_t)(r << 16 | g << 8 | b);
    }
  }
  return in ? pg : Page();
}

/* Runs call while the desktop's loops are fed steps, one each time they
 * wait (a dialog's or message box's modal loop); unused steps are
 * dropped. */
inline std::vector<std::function<void()>> &Steps() {
  static std::vector<std::function<void()>> s;
  return s;
}
inline bool FeedStep() {
  if (Steps().empty())
    return false;
  auto s = Steps().front();
  Steps().erase(Steps().begin());
  s();
  return true;
}
template <typename F> void WithSteps(std::vector<std::function<void()>> steps, F call) {
  Steps() = std::move(steps);
  lv::InputSetFeeder(FeedStep);
  call();
  lv::InputSetFeeder(nullptr);
  Steps().clear();
}
inline void Press(UINT vk) {
  lv::InputKey(vk, true, 0);
  lv::InputKey(vk, false, 0);
}

} // namespace prt
