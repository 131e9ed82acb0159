/* inspack FILE OUT [--stored NAME]: writes FILE as an installer package.
 * The stored name, when given, is the name the installer gives the
 * expanded file (else it restores the extension from its own map). Exit
 * 0 done, 1 failed, 2 wrong use. */
#include "inspack.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: inspack FILE OUT [--stored NAME]\n");
  return 2;
}

int Fail(const std::string &why) {
  std::fprintf(stderr, "inspack: %s\n", why.c_str());
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  std::string in, out, stored;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--stored" && i + 1 < argc)
      stored = argv[++i];
    else if (!a.empty() && a[0] == '-')
      return Usage();
    else if (in.empty())
      in = a;
    else if (out.empty())
      out = a;
    else
      return Usage();
  }
  if (in.empty() || out.empty())
    return Usage();
  std::string outName = out.substr(out.rfind('/') + 1);
  if (!stored.empty()) {
    std::string why = InsPackNameProblem(outName, stored);
    if (!why.empty())
      return Fail(why);
  }
  std::ifstream f(in, std::ios::binary);
  if (!f)
    return Fail("cannot read " + in);
  std::ostringstream data;
  data << f.rdbuf();
  std::string package;
  if (!InsPackBytes(data.str(), stored, &package))
    return Fail(in + " is too large for a package, or the encoder failed");
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  o << package;
  o.close();
  if (!o)
    return Fail("cannot write " + out);
  return 0;
}
