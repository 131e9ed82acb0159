/* TWAIN.INI: the manager's settings file in the Windows directory. A
 * section named after a SANE device sets that device's options; a section
 * [Table:NAME] adds a scripted source called NAME. */
#include "twainint.h"

#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/inifile.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace tw {

std::string IniPath() {
  return lv::DosToLinux((lv::LinuxToDos(lv::WindowsDirLinux()) + "\\TWAIN.INI").c_str());
}

namespace {

/* The file as it is now: a program or a test may have just rewritten it. */
lv::IniFile ReadIni() {
  std::ifstream in(IniPath(), std::ios::binary);
  std::ostringstream bytes;
  if (in)
    bytes << in.rdbuf();
  return lv::IniFile::Parse(bytes.str());
}

} // namespace

std::vector<std::string> IniSections() { return ReadIni().SectionNames(); }

std::vector<std::pair<std::string, std::string>> IniSection(const std::string &section) {
  lv::IniFile ini = ReadIni();
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string &key : ini.KeyNames(section)) {
    std::string value;
    if (ini.Get(section, key, &value))
      out.emplace_back(key, value);
  }
  return out;
}

void PutStr32(TW_STR32 dst, const std::string &s) {
  size_t n = s.size() < sizeof(TW_STR32) - 1 ? s.size() : sizeof(TW_STR32) - 1;
  memcpy(dst, s.data(), n);
  dst[n] = 0;
}

} // namespace tw
