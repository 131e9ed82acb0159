/* A fresh directory for one test case under the test's LUMIVEX_HOME, made
 * the task's current directory; CTest runs cases in parallel, so each case
 * gets its own. */
#pragma once

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <dos.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct ScratchDir {
  std::string host; /* Linux path */
  std::string dos;  /* DOS path */

  ScratchDir() {
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    host = lv::HomeDir() + "/scratch/" + t->test_suite_name() + "." + t->name();
    std::filesystem::remove_all(host);
    std::filesystem::create_directories(host);
    dos = lv::LinuxToDos(host);
    EXPECT_EQ(DosChangeDir(dos.c_str()), 0);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(host, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(host, ec);
  }
  std::string Host(const std::string &rel) const { return host + "/" + rel; }
  std::string Dos(const std::string &rel) const { return dos + "\\" + rel; }
  void Write(const std::string &rel, const std::string &data) const {
    std::ofstream(Host(rel), std::ios::binary) << data;
  }
  std::string Read(const std::string &rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};
