/* Launcher arguments as a program's command line. */
#include "internal/cmdline.h"
#include "internal/dospath.h"
#include "internal/dirnames.h"

#include <memory>

namespace lv {
namespace {

/* The path with each component that holds a blank replaced by the 8.3
 * name its directory reports; a component that does not exist keeps its
 * spelling. */
std::string ShortenBlanks(const std::string &path) {
  std::string out, dir = "/";
  size_t i = 1;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos)
      j = path.size();
    std::string name = path.substr(i, j - i);
    std::string shown = name;
    if (name.find(' ') != std::string::npos)
      if (std::shared_ptr<const DirNames> t = KeptDirNames(dir))
        for (const ShortName &e : t->entries)
          if (e.linuxName == name)
            shown = e.dosName;
    if (!name.empty()) {
      out += '/' + shown;
      dir += (dir == "/" ? "" : "/") + name;
    }
    i = j + 1;
  }
  return out.empty() ? "/" : out;
}

} // namespace

std::string ProgramArgument(const std::string &arg) {
  if (arg == "/p" || arg == "/P" || arg == "/Embedding")
    return arg;
  size_t lead = (!arg.empty() && (arg[0] == '!' || arg[0] == '@' || arg[0] == '#')) ? 1 : 0;
  if (arg.size() <= lead || arg[lead] != '/')
    return arg;
  return arg.substr(0, lead) + LinuxToDos(ShortenBlanks(arg.substr(lead)));
}

std::string ProgramCommandLine(const std::vector<std::string> &args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i)
      line += ' ';
    line += ProgramArgument(args[i]);
  }
  return line;
}

} // namespace lv
