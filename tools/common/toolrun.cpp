/* Running another program from a tool; see toolrun.h. */
#include "toolrun.h"

#include <spawn.h>
#include <sys/wait.h>

// Starts a program by its given path with the caller's environment and streams, waits for it, and
// reports a failed start, a signal and a nonzero exit alike as false.
extern char **environ;

const char kToolConvert[] = "/usr/bin/convert";

bool ToolRun(std::vector<std::string> argv) {
  std::vector<char *> args;
  for (std::string &s : argv)
    args.push_back(s.data());
  args.push_back(nullptr);
  pid_t pid;
  int status = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0 || waitpid(pid, &status, 0) != pid)
    return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
