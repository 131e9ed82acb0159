/* The applet's store (kcfgstore.h). KCMS.INI is read and written as the
 * kit keeps it: sections [Kit], [DeviceN], [SequenceN] and [ConfigN] with
 * hexadecimal identifiers; the kit reads it anew at its next start. */
#include "kcfgstore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace kcfg {
namespace {

const char kIni[] = "KCMS.INI";
const size_t kIccHeader = 128;

bool Same(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The name must be longer than the prefix, so a bare "Device" does not match, and substr(6) after
// a match still holds at least one character.
bool Starts(const std::string &name, const char *prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  return name.size() > n && strncasecmp(name.c_str(), prefix, n) == 0;
}

// Carriage returns count as blanks, so lines ending in CR LF read the same as plain ones. A string
// of blanks alone gives an empty one.
std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The first matching key wins. A missing key and an empty value both come back as "", so callers
// cannot tell them apart.
std::string Get(const Section &sec, const char *key) {
  for (auto &kv : sec)
    if (Same(kv.first, key))
      return kv.second;
  return {};
}

void Set(Section &sec, const std::string &key, const std::string &value) {
  for (auto &kv : sec)
    if (Same(kv.first, key)) {
      kv.second = value;
      return;
    }
  sec.push_back({key, value});
}

// The pointer leads into s.ini and may dangle once a section is inserted, appended or erased, so
// it must be looked up again after such a change.
Section *Find(Store &s, const std::string &name) {
  for (auto &[n, sec] : s.ini)
    if (Same(n, name))
      return &sec;
  return nullptr;
}

std::string Hex(unsigned long v) {
  char t[16];
  std::snprintf(t, sizeof t, "%lX", v);
  return t;
}

// Text that does not begin with a hexadecimal number gives 0; whatever follows the digits is
// ignored.
unsigned long HexOf(const std::string &t) { return std::strtoul(t.c_str(), nullptr, 16); }

/* The next free identifier, counted on in [Kit] NextId. */
unsigned long NewId(Store &s) {
  // The result is the largest of 0x201, NextId and each device or sequence identifier plus one, so
  // a NextId that lags behind cannot hand out a number in use. With NextId 205 and a section
  // Device20A the result is 20B, and NextId becomes 20C.
  unsigned long top = 0x201;
  for (auto &[n, sec] : s.ini) {
    if (Same(n, "Kit"))
      top = std::max(top, HexOf(Get(sec, "NextId")));
    else if (Starts(n, "Device"))
      top = std::max(top, HexOf(n.substr(6)) + 1);
    else if (Starts(n, "Sequence"))
      top = std::max(top, HexOf(n.substr(8)) + 1);
  }
  if (!Find(s, "Kit"))
    s.ini.insert(s.ini.begin(), {"Kit", {}});
  Set(*Find(s, "Kit"), "NextId", Hex(top + 1));
  return top;
}

// Each call counts on from the one before: in a store without identifiers, two calls in a row make
// Device201 and Device202.
void AddDevice(Store &s, const std::string &file, int side, int deviceClass, const Section &more) {
  Section sec = {{"Profile", file}, {"Side", std::to_string(side)}, {"Class", std::to_string(deviceClass)}};
  sec.insert(sec.end(), more.begin(), more.end());
  s.ini.push_back({"Device" + Hex(NewId(s)), sec});
}

std::vector<unsigned long> Ids(const std::string &list) {
  std::vector<unsigned long> ids;
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!Trim(item).empty())
      ids.push_back(HexOf(Trim(item)));
  return ids;
}

/* The four-character code at offset of an ICC header. */
std::string Code(const std::vector<char> &b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

} // namespace

// Starting from an empty store also drops pending additions and removals. Lines that begin with
// ";" are not kept, so Write does not put them back.
bool Load(Store &s, const std::string &dir) {
  s = Store{};
  s.dir = dir;
  std::ifstream f(fs::path(dir) / kIni);
  if (!f)
    return false;
  std::string line;
  while (std::getline(f, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';')
      continue;
    // A key belongs to the section above it, and one before the first section is dropped. The
    // split is at the first "=", so "Name=a=b" gives the key Name and the value a=b.
    if (line[0] == '[' && line.back() == ']')
      s.ini.push_back({Trim(line.substr(1, line.size() - 2)), {}});
    else if (!s.ini.empty() && line.find('=') != std::string::npos)
      s.ini.back().second.push_back({Trim(line.substr(0, line.find('='))), Trim(line.substr(line.find('=') + 1))});
  }
  return !s.ini.empty();
}

std::vector<std::string> Profiles(const Store &s) {
  std::vector<std::string> out;
  for (auto &[n, sec] : s.ini) {
    std::string p = Get(sec, "Profile");
    // One profile can stand in several device sections, such as the two sides of a monitor, yet it
    // is listed once.
    if (Starts(n, "Device") && !p.empty() &&
        std::none_of(out.begin(), out.end(), [&](const std::string &o) { return Same(o, p); }))
      out.push_back(p);
  }
  return out;
}

std::string ConfigName(const Store &s, int n) {
  for (auto &[name, sec] : s.ini)
    if (Same(name, "Config" + std::to_string(n)))
      return Get(sec, "Name");
  return {};
}

void SetConfigName(Store &s, int n, const std::string &name) {
  std::string section = "Config" + std::to_string(n);
  // The section is looked up again after this, because push_back can move the sections in memory.
  if (!Find(s, section))
    s.ini.push_back({section, {}});
  Set(*Find(s, section), "Name", name);
}

std::string AddProfile(Store &s, const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A file that did not open has its fail bit set without the end bit, and is caught here.
  if (!f.eof() && !f.good())
    return "The file cannot be read.";
  // The length is tested first, since Code checks no bounds and needs the bytes up to offset 39.
  if (bytes.size() < kIccHeader || Code(bytes, 36) != "acsp")
    return "The file is not an ICC profile.";
  std::string file = fs::path(path).filename().string();
  for (char &c : file)
    c = (char)std::toupper((unsigned char)c);
  for (const std::string &p : Profiles(s))
    if (Same(p, file))
      return "The store already holds a profile of that name.";
  const std::string deviceClass = Code(bytes, 12), space = Code(bytes, 16);
  if (deviceClass == "scnr" && space == "RGB ") {
    AddDevice(s, file, 1, 1, {{"Medium", "1"}, {"Sense", "1"}});
  } else if (deviceClass == "prtr" && space == "CMYK") {
    AddDevice(s, file, 2, 2, {{"Medium", "1"}, {"Sense", "1"}, {"UCR", "0"}, {"GCR", "100"}});
    AddDevice(s, file, 1, 17, {{"Medium", "1"}, {"Sense", "1"}});
  } else if ((deviceClass == "mntr" || deviceClass == "spac") && space == "RGB ") {
    AddDevice(s, file, 1, 5, {});
    AddDevice(s, file, 2, 5, {});
  } else {
    return "The kit takes RGB monitors, scanners and spaces and CMYK printers only.";
  }
  // Only the source path is noted here. Write copies the file later, so it must still be at that
  // path then.
  s.added.push_back({file, path});
  return {};
}

std::string RemoveProfile(Store &s, const std::string &file) {
  std::vector<unsigned long> devices;
  for (auto &[n, sec] : s.ini)
    if (Starts(n, "Device") && Same(Get(sec, "Profile"), file))
      devices.push_back(HexOf(n.substr(6)));
  if (devices.empty())
    return "The store holds no such profile.";
  // Identifiers lead from the profile to its devices, and from those to each sequence with one of
  // them among its Members.
  std::vector<unsigned long> sequences;
  for (auto &[n, sec] : s.ini)
    if (Starts(n, "Sequence"))
      for (unsigned long id : Ids(Get(sec, "Members")))
        if (std::find(devices.begin(), devices.end(), id) != devices.end())
          sequences.push_back(HexOf(n.substr(8)));
  // This test comes before the first change, so a refusal leaves the store as it was.
  if (const Section *system = Find(s, "Config0"))
    for (auto &kv : *system)
      if (Starts(kv.first, "Kind") &&
          std::find(sequences.begin(), sequences.end(), HexOf(kv.second)) != sequences.end())
        return "The System configuration uses this profile.";
  // If the profile is that of Device201 and Sequence20A has Members=201,203, both sections go,
  // while Device203 stays when it uses another profile.
  auto gone = [&](const std::pair<std::string, Section> &e) {
    return (Starts(e.first, "Device") &&
            std::find(devices.begin(), devices.end(), HexOf(e.first.substr(6))) != devices.end()) ||
           (Starts(e.first, "Sequence") &&
            std::find(sequences.begin(), sequences.end(), HexOf(e.first.substr(8))) != sequences.end());
  };
  s.ini.erase(std::remove_if(s.ini.begin(), s.ini.end(), gone), s.ini.end());
  // Configurations lose just the Kind entries that name a dropped sequence; their names and other
  // keys stay.
  for (auto &[n, sec] : s.ini)
    if (Starts(n, "Config"))
      sec.erase(std::remove_if(sec.begin(), sec.end(),
                               [&](const std::pair<std::string, std::string> &kv) {
                                 return Starts(kv.first, "Kind") && std::find(sequences.begin(), sequences.end(),
                                                                              HexOf(kv.second)) != sequences.end();
                               }),
                sec.end());
  // A profile still waiting to be copied needs only its pending copy cancelled.
  auto pending = std::find_if(s.added.begin(), s.added.end(), [&](auto &a) { return Same(a.first, file); });
  if (pending != s.added.end())
    s.added.erase(pending);
  else
    s.removed.push_back(file);
  return {};
}

bool Write(Store &s) {
  std::error_code ec;
  for (auto &[file, from] : s.added)
    if (!fs::copy_file(from, fs::path(s.dir) / file, fs::copy_options::overwrite_existing, ec))
      return false;
  std::string out;
  for (auto &[n, sec] : s.ini) {
    out += "[" + n + "]\n";
    for (auto &[k, v] : sec)
      out += k + "=" + v + "\n";
  }
  std::ofstream f(fs::path(s.dir) / kIni, std::ios::binary | std::ios::trunc);
  // The flush brings out errors that buffering would hide until the file is closed.
  if (!(f << out) || !f.flush())
    return false;
  f.close();
  for (const std::string &file : s.removed)
    fs::remove(fs::path(s.dir) / file, ec);
  s.added.clear();
  s.removed.clear();
  return true;
}

} // namespace kcfg
