/* The installer's state as at its start, headless: the program's strings
 * through a module of its own, the message boxes recorded instead of
 * shown, a work folder per test (as a Linux path and a DOS path), and
 * scripts compiled by the real script compiler and run line by line. */
#pragma once

#include "insint.h"

#include "internal/dospath.h"
#include "internal/module.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline HINSTANCE KvinsTestInstance() {
  static const lv::ModuleDescriptor desc = {"KVINS", lv::ModuleKind::Library, nullptr, 0, &lv_module_resources,
                                            nullptr, 0};
  static bool registered = false;
  if (!registered) {
    lv::RegisterModule(&desc, &desc);
    registered = true;
  }
  return GetModuleHandle("KVINS");
}

inline std::vector<std::string> &Boxes() {
  static std::vector<std::string> v;
  return v;
}

inline int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Boxes().push_back(text ? text : "");
  return IDYES;
}

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string &path, const std::string &data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

/* A tool's exit code; its output in *out when asked. */
inline int Tool(const std::string &command, std::string *out = nullptr) {
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    text.append(buf, n);
  int rc = pclose(p);
  if (out)
    *out = text;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline bool HaveTool(const char *name) { return Tool(std::string("command -v ") + name + " > /dev/null") == 0; }

class InsTest : public ::testing::Test {
protected:
  std::string dir;  /* the work folder, Linux path with a trailing "/" */
  std::string dos;  /* the same as a DOS path with a trailing "\" */
  static inline BYTE copyBuf[16384];

  void SetUp() override {
    Boxes().clear();
    InsMessageBox = RecordBox;
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = ::testing::TempDir() + "kv" + std::to_string(std::hash<std::string>{}(test) % 100000) + "/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    dos = lv::LinuxToDos(dir);
    if (dos.back() != '\\')
      dos += '\\';
    Ins = InsState{};
    Ins.copyBuf = copyBuf;
    ASSERT_TRUE(InsStateInit(KvinsTestInstance()));
    InsSetVar(VAR_SRCDIR, dos.c_str());
    InsSetVar(VAR_STARTDIR, dos.c_str());
  }

  void TearDown() override {
    InsDestroyControls();
    if (Ins.main && IsWindow(Ins.main))
      DestroyWindow(Ins.main);
    InsScriptFree();
    InsStateFree();
  }

  /* Compiles source with inscomp into the work folder as name. */
  bool Compile(const std::string &source, const std::string &name = "install.inf") {
    WriteFile(dir + "script.src", source);
    std::string err;
    return Tool(std::string(LV_BIN_DIR) + "/inscomp " + dir + "script.src " + dir + name + " 2>&1", &err) == 0;
  }

  /* Compiles and runs a script until it waits, ends or fails. */
  bool Run(const std::string &source) {
    Ins.mainLength = -1;
    Ins.ended = FALSE;
    Ins.ifLevel = Ins.ifDecide = Ins.swLevel = Ins.swDecide = Ins.gosubDepth = 0;
    Ins.skipIf = Ins.skipSwitch = FALSE;
    if (!Compile(source) || !ScriptLoad("install", TRUE))
      return false;
    if (Ins.main) { /* the window runs the lines, as in the program */
      PostMessage(Ins.main, WM_INSRUNNEXT, 0, 0);
      lvt::RunUntilIdle();
      return true;
    }
    while (!Ins.ended && InsRunLine(nullptr)) {
    }
    return true;
  }

  std::string Var(const char *name) { return InsVarValue(InsFindStringVar(name)); }
  int Num(const char *name) {
    int i = InsFindNumVar(name);
    return i < Ins.numVars.count ? INS_AT(Ins.numVars, InsNumVar, i)->value : -99999;
  }
  std::string LastBox() { return Boxes().empty() ? "" : Boxes().back(); }
};
