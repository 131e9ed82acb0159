/*
 * Gives the compiler tests their scratch directories, file access, child processes and ways to
 * look into compiled resources. Tests write input with WriteText into a ScratchDir, start tools
 * through RunTool and read results with ReadBytes. ScratchDir itself uses RunTool to remove what
 * an earlier run left.
 */
#include "rc_tools.h"

#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace rctest {

std::string ScratchDir(const std::string &name) {
  /* One per test, since CTest runs the tests side by side. */
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  // The test's name is appended, as in errors-EachNamesFileAndLine; outside a running test there
  // is no suffix.
  std::string dir = lv::HomeDir() + "/" + name + (t ? std::string("-") + t->name() : "");
  std::vector<std::string> rm{"rm", "-rf", dir};
  RunTool(rm);
  mkdir(dir.c_str(), 0700);
  return dir;
}

void WriteText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunTool(const std::vector<std::string> &argv, const std::string &errPath) {
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  // posix_spawnp needs a null pointer at the end. The others point into argv, which outlives the
  // call.
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.empty() ? "/dev/null" : errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0)
    return -1;
  int status;
  // A tool ended by a signal has no exit status and also counts as -1.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

bool HaveTool(const std::string &name) {
  const char *path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (access((d + "/" + name).c_str(), X_OK) == 0)
      return true;
  return false;
}

// The result points into the compiled resources and is valid only while they stay unchanged.
const rc::Resource *Find(const rc::Compiled &c, const rc::ResId &type, const rc::ResId &name) {
  for (const rc::Resource &r : c.resources)
    if (r.type == type && r.name == name)
      return &r;
  return nullptr;
}

// Little-endian; at() throws when the data is too short.
unsigned Word(const std::vector<uint8_t> &d, size_t at) { return d.at(at) | (d.at(at + 1) << 8); }

uint32_t Dword(const std::vector<uint8_t> &d, size_t at) {
  return Word(d, at) | ((uint32_t)Word(d, at + 2) << 16);
}

} // namespace rctest
