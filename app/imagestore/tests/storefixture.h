/* A fresh image store for each test: a private desktop home (so that tests
 * running side by side never share a registry or a swap directory), a
 * swap directory of its own, the [VirMem] settings the test asks for, and
 * every buffer freed afterwards. */
#pragma once

#include "bufint.h"
#include "doc.h"
#include "slottable.h"

#include "internal/desktop.h"
#include "internal/filetable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <strings.h>
#include <string>
#include <vector>

class StoreTest : public ::testing::Test {
protected:
  /* Pool size in kilobytes; 512 K gives 8 blocks. */
  void Configure(long poolK, bool enableVm = true) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    char id[16];
    snprintf(id, sizeof id, "/h%08X",
             (unsigned)std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name()));
    home_ = BaseHome() + id;
    std::filesystem::remove_all(home_);
    setenv("LUMIVEX_HOME", home_.c_str(), 1);
    /* Swap paths are short (59 characters): each test's swap directory is
     * a folder of drive S:, named after a hash of the test's name. */
    char dir[16];
    snprintf(dir, sizeof dir, "T%08X", (unsigned)std::hash<std::string>{}(home_));
    swapDos_ = std::string("S:\\") + dir;
    swapLinux_ = DrivesDir() + "/" + dir;
    std::filesystem::remove_all(swapLinux_);
    std::filesystem::create_directories(swapLinux_);
    lv::DesktopEnsureIniFiles();
    Ini("ImgMemSize", poolK > 0 ? std::to_string(poolK) : "");
    Ini("EnableVM", enableVm ? "1" : "0");
    Ini("VM0", swapDos_);
    Reload();
  }

  void Reload() {
    lv::FilesFailWritesAfter(-1);
    VmLoadSettings();
    VmInit();
  }

  void TearDown() override {
    lv::FilesFailWritesAfter(-1);
    short ids[512];
    short n = SlotBufTable ? SlotListUsed(SlotBufTable, ids) : 0;
    for (short i = 0; i < n && i < 512; i++)
      BufDestroy(ids[i]);
    /* The next test starts the store afresh in its own directories. */
    VmShutdown();
  }

  void Ini(const char *key, const std::string &value) {
    char ini[260];
    VmGetIniPath(ini);
    WritePrivateProfileString("VirMem", key, value.empty() ? nullptr : value.c_str(), ini);
  }

  /* A path of drive S: or C: on Linux. */
  static std::string LinuxPath(const std::string &dos) {
    std::string l = (toupper(dos[0]) == 'S' ? DrivesDir() : std::string()) + dos.substr(2);
    for (char &c : l)
      if (c == '\\')
        c = '/';
    return l;
  }

  /* Names of the directory entries of a swap directory on Linux, exactly. */
  static std::string ExactName(const std::string &dir, const std::string &upper) {
    for (const auto &e : std::filesystem::directory_iterator(dir))
      if (strcasecmp(e.path().filename().c_str(), upper.c_str()) == 0)
        return e.path().filename().string();
    return upper;
  }

  /* The DOS name's last component. */
  static std::string LastName(const char *dos) {
    const char *s = strrchr(dos, '\\');
    return s ? s + 1 : dos;
  }

  /* Swap files of buffers now in the swap directory: the shared swap file
   * and the placeholder files are the store's own, made at start. */
  std::vector<std::string> SwapFiles() const {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(swapLinux_)) {
      std::string n = e.path().filename().string();
      bool own = VmSharedSwap.file > 0 && strcasecmp(n.c_str(), LastName(VmSharedSwap.path).c_str()) == 0;
      for (short i = 0; i < 4; i++)
        own = own || (VmPlaceholderPath(i)[0] && strcasecmp(n.c_str(), LastName(VmPlaceholderPath(i)).c_str()) == 0);
      if (n.rfind("~KLX", 0) == 0 && !own)
        out.push_back(n);
    }
    return out;
  }

  std::string home_;
  std::string swapLinux_;
  std::string swapDos_;

private:
  static std::string BaseHome() {
    static std::string base = getenv("LUMIVEX_HOME");
    return base;
  }

  /* The root of drive S:, mapped before the kernel first reads the drive
   * table. */
  static std::string DrivesDir() {
    static std::string dir = [] {
      std::string d = BaseHome() + "/drive-s";
      std::filesystem::create_directories(d);
      setenv("LUMIVEX_DRIVE_S", d.c_str(), 1);
      return d;
    }();
    return dir;
  }
};

/* Every document's id, however many there are. */
inline std::vector<short> DocIds() {
  short n = DocListIds(nullptr);
  std::vector<short> ids(n > 0 ? (size_t)n : 0);
  if (n > 0)
    DocListIds(ids.data());
  return ids;
}

/* The document table emptied without closing: the store's own end frees
 * the buffers. */
inline void ForgetDocuments() {
  for (short id : DocIds())
    SlotFree(SlotDocTable, id);
}

/* The message boxes the store shows, read instead of put up: tests set
 * MsgShowOverride to RecordStoreBox. */
inline std::vector<std::string> &Boxes() {
  static std::vector<std::string> v;
  return v;
}

inline short RecordStoreBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Boxes().push_back(text ? text : "");
  return IDOK;
}

/* A byte of a test pattern that differs between neighbouring rows,
 * columns and buffers. */
inline BYTE Pattern(int x, int y, int seed = 0) { return (BYTE)(x * 7 + y * 13 + seed * 31 + (y >> 8)); }

/* Writes the pattern into every row through a write-only cursor. */
inline void WritePatternRows(short id, int seed) {
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
  for (int y = 0; y < c.height; y++) {
    LPBYTE row = BufNextRow(&c);
    ASSERT_NE(row, nullptr) << "row " << y;
    for (int x = 0; x < c.stride; x++)
      row[x] = Pattern(x, y, seed);
  }
  BufCloseRows(&c);
}

/* Rows that differ from the pattern, read through a cursor; -1 when the
 * rows cannot be had. */
inline int BadPatternRows(short id, int seed) {
  ROWCURSOR c;
  if (BufOpenRows(id, 0, BUF_READ, -1, &c) != 1)
    return -1;
  int bad = 0;
  for (int y = 0; y < c.height; y++) {
    const BYTE *row = BufNextRow(&c);
    if (!row)
      return -1;
    for (int x = 0; x < c.stride; x++)
      if (row[x] != Pattern(x, y, seed)) {
        bad++;
        break;
      }
  }
  BufCloseRows(&c);
  return bad;
}
