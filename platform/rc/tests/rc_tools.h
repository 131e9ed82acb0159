/* Helpers of the compiler tests: a scratch directory, files, independent
 * tools run by argument vector, and compiled resources looked up. */
#pragma once

#include "resources.h"

#include <string>
#include <vector>

namespace rctest {

/* A fresh directory under the test's home, of the running test's own. */
std::string ScratchDir(const std::string &name);
void WriteText(const std::string &path, const std::string &text);
std::string ReadBytes(const std::string &path);
/* Runs argv[0] from PATH; its exit status, or -1 when it cannot start.
 * stderr goes to errPath when given. */
int RunTool(const std::vector<std::string> &argv, const std::string &errPath = "");
/* Whether a tool is on PATH. */
bool HaveTool(const std::string &name);

const rc::Resource *Find(const rc::Compiled &c, const rc::ResId &type, const rc::ResId &name);
unsigned Word(const std::vector<uint8_t> &d, size_t at);
uint32_t Dword(const std::vector<uint8_t> &d, size_t at);

} // namespace rctest
