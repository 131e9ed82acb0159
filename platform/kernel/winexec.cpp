/* WinExec: a program built on the platform starts as a new task of this
 * desktop; any other file runs as a Linux process, started from an argument
 * vector with posix_spawn and never through a shell, so that nothing in the
 * command line is interpreted but the blanks that part its words. */
#include "internal/controlpanel.h"
#include "internal/module.h"
#include "internal/task.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace lv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/* The words of a command tail for a Linux program's argument vector:
 * blanks part them, and double quotes keep blanks inside one word. */
std::vector<std::string> SplitWords(const std::string &s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i]))
      ++i;
    if (i == s.size())
      break;
    std::string w;
    bool quoted = false;
    for (; i < s.size() && (quoted || !IsBlank(s[i])); ++i) {
      if (s[i] == '"')
        quoted = !quoted;
      else
        w += s[i];
    }
    words.push_back(w);
  }
  return words;
}

UINT SpawnProcess(const std::string &path, const std::string &tail) {
  std::vector<std::string> words = SplitWords(tail);
  words.insert(words.begin(), path);
  std::vector<char *> argv;
  for (std::string &w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  HINSTANCE inst = NewProcessInstance();
  if (!inst)
    return 0;
  pid_t pid;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    ProcessEnded(inst);
    switch (rc) {
    case ENOENT:
      return 2;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 0;
    default:
      return 11;
    }
  }
  /* The instance lasts while the process runs, so that a caller can wait
   * for it through GetModuleUsage as it could on the old platform. */
  try {
    std::thread([pid, inst] {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ProcessEnded(inst);
    }).detach();
  } catch (const std::system_error &) {
    ProcessEnded(inst);
  }
  return inst;
}

} // namespace
} // namespace lv

using namespace lv;

UINT WinExec(LPCSTR lpszCmdLine, UINT fuCmdShow) {
  if (!lpszCmdLine)
    return 2;
  std::string line = lpszCmdLine;
  size_t b = 0;
  while (b < line.size() && IsBlank(line[b]))
    ++b;
  size_t e = b;
  std::string program;
  if (b < line.size() && line[b] == '"') {
    /* A quoted program path may hold blanks; an unclosed quote names nothing. */
    e = line.find('"', b + 1);
    if (e == std::string::npos)
      return 2;
    program = line.substr(b + 1, e - b - 1);
    ++e;
  } else {
    while (e < line.size() && !IsBlank(line[e]))
      ++e;
    program = line.substr(b, e - b);
  }
  while (e < line.size() && IsBlank(line[e]))
    ++e;
  std::string tail = line.substr(e);
  if (UINT applet; ControlPanelExec(program, tail, fuCmdShow, &applet))
    return applet;
  int err = 2;
  std::string path = SearchModuleFile(program.c_str(), ".EXE", true, &err);
  if (path.empty())
    return (UINT)err;
  switch (ModuleFileKindOf(path)) {
  case ModuleFileKind::Missing:
    return 2;
  case ModuleFileKind::Library:
    return 11;
  case ModuleFileKind::Program:
    return StartProgramTask(path, tail, fuCmdShow);
  case ModuleFileKind::Foreign:
    break;
  }
  if (access(path.c_str(), X_OK) != 0)
    return 11; /* neither one of our modules nor a Linux program */
  return SpawnProcess(path, tail);
}
