/* lvrc: compiles a module's resource script into a C++ source.
 *
 *   lvrc [-I dir]... -o out.cpp [--depfile out.d] script.rc
 *
 * Errors go to stderr as file:line: message and leave no output behind. */
#include "resources.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

int Usage() {
  std::cerr << "usage: lvrc [-I dir]... -o out.cpp [--depfile out.d] script.rc\n";
  return 2;
}

/* Writes through a temporary file so that a failed run leaves nothing half written. */
bool WriteFile(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out)
      return false;
    out << text;
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> includes;
  std::string output, depfile, script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-I" || a == "-o" || a == "--depfile") {
      if (i + 1 >= argc)
        return Usage();
      std::string v = argv[++i];
      if (a == "-I")
        includes.push_back(v);
      else if (a == "-o")
        output = v;
      else
        depfile = v;
    } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
      includes.push_back(a.substr(2));
    } else if (!a.empty() && a[0] != '-' && script.empty()) {
      script = a;
    } else {
      return Usage();
    }
  }
  if (output.empty() || script.empty())
    return Usage();
  try {
    rc::Compiled c = rc::CompileScript(script, includes);
    if (!WriteFile(output, rc::EmitCpp(c.resources, script))) {
      std::cerr << output << ": cannot write the file\n";
      return 1;
    }
    if (!depfile.empty() && !WriteFile(depfile, rc::DepfileText(output, c.filesRead))) {
      std::cerr << depfile << ": cannot write the file\n";
      return 1;
    }
  } catch (const rc::RcError &e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
