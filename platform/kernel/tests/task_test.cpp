#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/handoff.h"
#include "internal/task.h"
#include "testlog.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

/* Lets the other tasks run until none of the instances is in use. */
void YieldUntilEnded(std::initializer_list<HINSTANCE> insts) {
  for (int i = 0; i < 10000; ++i) {
    bool running = false;
    for (HINSTANCE h : insts)
      running = running || GetModuleUsage(h) > 0;
    if (!running)
      return;
    Yield();
  }
  FAIL() << "the tasks did not end";
}

/* Waits for a Linux process that WinExec started to end. */
bool WaitProcess(HINSTANCE h) {
  for (int i = 0; i < 20000 && GetModuleUsage(h) > 0; ++i)
    usleep(1000);
  return GetModuleUsage(h) == 0;
}

std::set<std::string> Entries(const std::string &dir) {
  std::set<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.')
        names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(Task, ProgramInstancesTakeTurnsWithTheirOwnGlobals) {
  TestLogTake();
  int before = GetNumTasks();
  HINSTANCE first = WinExec("TPROG 7", 3);
  ASSERT_GT(first, 31) << "error " << first;
  /* WinExec returned once the new task first gave way. */
  std::string f = std::to_string(first);
  EXPECT_EQ(TestLogTake(), "start 7 inst=" + f + " prev=0 value=0 show=3\n7 turn 0\n");
  EXPECT_EQ(GetNumTasks(), before + 1);

  HINSTANCE second = WinExec("  tprog.exe   9", 1);
  ASSERT_GT(second, 31) << "error " << second;
  EXPECT_NE(second, first);
  EXPECT_EQ(GetModuleHandle("TPROG"), GetModuleHandle("tprog.exe"));
  EXPECT_EQ(GetModuleUsage(first), 2);
  YieldUntilEnded({first, second});
  std::string s = std::to_string(second);
  EXPECT_EQ(TestLogTake(), "start 9 inst=" + s + " prev=" + f + " value=0 show=1\n"
                           "prev value 7 (4 bytes)\n"
                           "stack copy 0\n"
                           "9 turn 0\n"
                           "7 turn 1\n"
                           "9 turn 1\n"
                           "end 7\n"
                           "end 9\n");
  EXPECT_EQ(GetNumTasks(), before);
  EXPECT_EQ(GetModuleHandle("TPROG"), 0); /* unloaded with its last instance */
}

TEST(Task, YieldAloneReturnsAndTheCurrentTaskIsATask) {
  Yield();
  HTASK me = GetCurrentTask();
  EXPECT_TRUE(IsTask(me));
  EXPECT_FALSE(IsTask(0));
  EXPECT_FALSE(IsTask(0x7777));
  DirectedYield(0x7777);
  DirectedYield(me);
  EXPECT_EQ(GetCurrentTask(), me);
}

TEST(Task, BlockReturnsOnAWakeFromAnotherThread) {
  lv::Task *me = lv::CurrentTask();
  lv::TaskWake(me);
  lv::TaskBlock(); /* the wake came first: returns at once */
  std::thread waker([me] { lv::TaskWake(me); });
  lv::TaskBlock();
  waker.join();
  SUCCEED();
}

TEST(Task, WinExecRunsALinuxProgramWithoutAShell) {
  std::string dir = lv::HomeDir() + "/noshell";
  mkdir(dir.c_str(), 0700);
  for (const std::string &n : Entries(dir))
    unlink((dir + "/" + n).c_str());
  ASSERT_EQ(access("/usr/bin/touch", X_OK), 0) << "the test needs /usr/bin/touch";
  std::string cmd = "/usr/bin/touch " + dir + "/a;b " + dir + "/$(c) " + dir + "/`d` " + dir + "/\"e f\"";
  HINSTANCE h = WinExec(cmd.c_str(), 1);
  ASSERT_GT(h, 31) << "error " << h;
  ASSERT_TRUE(WaitProcess(h));
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"a;b", "$(c)", "`d`", "e f"}));

  HINSTANCE t = WinExec("/bin/true", 1);
  ASSERT_GT(t, 31);
  EXPECT_TRUE(WaitProcess(t));
}

TEST(Task, WinExecTakesAQuotedProgramPathWithBlanks) {
  std::string dir = lv::HomeDir() + "/with blank";
  mkdir(dir.c_str(), 0700);
  unlink((dir + "/to uch.exe").c_str());
  unlink((dir + "/made").c_str());
  ASSERT_EQ(symlink("/usr/bin/touch", (dir + "/to uch.exe").c_str()), 0);
  std::string cmd = "  \"" + lv::LinuxToDos(dir + "/to uch.exe") + "\" \"" + dir + "/made\"";
  HINSTANCE h = WinExec(cmd.c_str(), 1);
  ASSERT_GT(h, 31) << "error " << h << " for " << cmd;
  ASSERT_TRUE(WaitProcess(h));
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"to uch.exe", "made"}));
  EXPECT_EQ(WinExec(("\"" + lv::LinuxToDos(dir + "/to uch.exe") + " x").c_str(), 1), 2u) << "an unclosed quote";
}

TEST(Task, WinExecFailuresGiveTheOldCodes) {
  std::string data = lv::HomeDir() + "/DATA.TXT";
  std::ofstream(data) << "not a program";
  chmod(data.c_str(), 0600);
  struct Case {
    std::string cmd;
    UINT code;
  } cases[] = {
      {"NOSUCHPROGRAM", 2},
      {"", 2},
      {"C:\\no\\such\\dir\\P.EXE arg", 3},
      {lv::LinuxToDos(data), 11},
      {"TESTLIB.DLL", 11},
  };
  for (const Case &c : cases)
    EXPECT_EQ(WinExec(c.cmd.c_str(), 1), c.code) << c.cmd;
  EXPECT_EQ(WinExec(nullptr, 1), 2u);
}

} // namespace

TEST(Task, WhatATaskOwnedEndsWithIt) {
  HGLOBAL own = 0, shared = 0;
  ATOM local = 0;
  std::thread([&] {
    own = GlobalAlloc(GMEM_MOVEABLE, 100);
    shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 100);
    local = AddAtom("TaskLocalAtom");
    ASSERT_EQ(GlobalSize(own), 100u);
    ASSERT_NE(local, 0);
  }).join();
  EXPECT_EQ(GlobalSize(own), 0u) << "the task's own block is freed with it";
  EXPECT_EQ(GlobalSize(shared), 100u) << "a shared block outlives its task";
  EXPECT_EQ(FindAtom("TaskLocalAtom"), 0) << "local atoms belong to the task";
  GlobalFree(shared);
}

TEST(Task, ARunningDesktopStartsWhatIsHandedToIt) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string dir(exe, (size_t)n);
  dir.resize(dir.rfind('/')); /* the test modules are built beside the tests */
  ASSERT_TRUE(lv::ServeHandOffs(dir));
  struct stat st;
  ASSERT_EQ(stat(lv::HandOffSocketPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TestLogTake();
  /* The peer waits for the desktop's answer while this task lets the
   * desktop's tasks run, as a task must. */
  std::atomic<int> answer{-1};
  std::thread peer([&] { answer = lv::HandOffToRunningDesktop("TPROG.EXE", "5"); });
  for (int i = 0; i < 20000 && answer < 0; ++i) {
    Yield();
    usleep(100);
  }
  peer.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(TestLogTake().rfind("start 5 ", 0), 0u);
  for (const char *bad : {"../TPROG.EXE", "MISSING.EXE", "tprog.def", ""}) {
    std::atomic<int> refused{-1};
    std::thread p([&] { refused = lv::HandOffToRunningDesktop(bad, "1"); });
    for (int i = 0; i < 20000 && refused < 0; ++i) {
      Yield();
      usleep(100);
    }
    p.join();
    EXPECT_EQ(refused, 0) << bad;
  }
  YieldUntilEnded({GetModuleHandle("TPROG")});
}
