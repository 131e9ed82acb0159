/* The kit's store: $LUMIVEX_HOME/kcms with its profiles and KCMS.INI.
 *
 * The first session makes the store: SRGB.ICC (the storage space and the
 * monitor) and SCANNER.ICC (a scanner with the same data) from the colour
 * engine's sRGB, LVPRESS.ICC from the bytes made at build time, and
 * KCMS.INI with the six device transforms, the sequences that join them
 * and configuration 0, "System". KCMS.INI holds what an ICC file does not
 * say; a file once there is never remade, so a user's changes stay. */
#include "internal.h"
#include "pressicc.h"

#include "internal/desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace kcms {

// The body runs before the members are destroyed, so the engine handle is closed while bytes still
// exists. handle is null when ProfileFromBytes could not open the data.
Profile::~Profile() {
  if (handle)
    cmsCloseProfile(handle);
}

namespace {

const char *const kIniName = "KCMS.INI";

/* Sections of an INI file in their order, keys as written. */
using Section = std::vector<std::pair<std::string, std::string>>;
using Ini = std::vector<std::pair<std::string, Section>>;

// Compares without regard to case. The sizes must agree first, so Kind1 does not match Kind10.
bool SameText(const std::string &a, const std::string &b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Blank text gives an empty string. Carriage returns go too, so a file with DOS line ends reads
// the same.
std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A file that cannot be opened gives an empty Ini, which StoreOpen treats as a store error.
// Entries before the first section and lines without an equals sign are dropped.
Ini ReadIni(const std::string &path) {
  Ini ini;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';')
      continue;
    if (line[0] == '[' && line.back() == ']')
      ini.push_back({Trim(line.substr(1, line.size() - 2)), {}});
    else if (!ini.empty() && line.find('=') != std::string::npos) {
      // The first equals sign splits the line, so a value may hold more of them: Model=A=B gives
      // the key Model and the value A=B.
      size_t eq = line.find('=');
      ini.back().second.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
  }
  return ini;
}

// The first of duplicate keys wins. A missing key and an empty value both give an empty string.
std::string Get(const Section &s, const char *key) {
  for (auto &kv : s)
    if (SameText(kv.first, key))
      return kv.second;
  return {};
}

// A missing key reads as 0, because strtoul gives 0 for empty text. Ids are read with base 16:
// NextId=207 is 0x207, decimal 519.
DWORD Number(const Section &s, const char *key, int base = 10) {
  return (DWORD)std::strtoul(Get(s, key).c_str(), nullptr, base);
}

// Ids are hexadecimal, as in the section names: "103,102" gives 0x103 and 0x102. Blank items are
// skipped, so a trailing comma adds no member 0.
std::vector<DWORD> IdList(const std::string &text) {
  std::vector<DWORD> ids;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!Trim(item).empty())
      ids.push_back((DWORD)std::strtoul(Trim(item).c_str(), nullptr, 16));
  return ids;
}

/* The device transforms, sequences and configuration of a new store. */
const char kDefaultIni[] = "[Kit]\n"
                           "NextId=207\n"
                           "[Device101]\nProfile=SRGB.ICC\nSide=1\nClass=5\n"
                           "[Device102]\nProfile=SRGB.ICC\nSide=2\nClass=5\n"
                           "[Device103]\nProfile=SCANNER.ICC\nSide=1\nClass=1\nMedium=1\nSense=1\n"
                           "[Device104]\nProfile=LVPRESS.ICC\nSide=2\nClass=2\nMedium=1\nSense=1\nUCR=0\nGCR=100\n"
                           "[Device105]\nProfile=LVPRESS.ICC\nSide=1\nClass=17\nMedium=1\nSense=1\n"
                           "[Device106]\nProfile=LVPRESS.ICC\nSide=2\nClass=6\nProofOnto=SRGB.ICC\n"
                           "Model=Press CMYK Proof\n"
                           "[Sequence201]\nMembers=103,102\n"
                           "[Sequence202]\nMembers=101,102\n"
                           "[Sequence203]\nMembers=101,104\n"
                           "[Sequence204]\nMembers=101,102\n"
                           "[Sequence205]\nMembers=101,106\n"
                           "[Sequence206]\nMembers=105,102\n"
                           "[Config0]\nName=System\nKind1=201\nKind2=202\nKind3=203\nKind4=204\nKind6=205\nKind8=206\n";

bool WriteBytes(const fs::path &path, const void *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  // The file is closed whether or not the write was complete. A failing fclose counts as a failed
  // write, since buffered bytes may reach the disk no sooner than that.
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// cmsWriteTag keeps its own copy of the text, so the MLU is freed on success and failure alike.
bool WriteText(cmsHPROFILE p, cmsTagSignature tag, const char *text) {
  cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
  bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(p, tag, mlu);
  cmsMLUfree(mlu);
  return ok;
}

/* The engine's sRGB with the maker and model the kit reads. */
bool WriteSrgb(const fs::path &path, const char *model) {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  bool ok = p && WriteText(p, cmsSigDeviceMfgDescTag, "Lumivex") && WriteText(p, cmsSigDeviceModelDescTag, model);
  cmsUInt32Number size = 0;
  // With no buffer the engine reports just the size needed; the second call below fills a buffer
  // of that size.
  ok = ok && cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<BYTE> bytes(size);
  ok = ok && cmsSaveProfileToMem(p, bytes.data(), &size) && WriteBytes(path, bytes.data(), size);
  if (p)
    cmsCloseProfile(p);
  return ok;
}

// Makes whatever the store lacks. The error code of create_directories is not looked at, because
// the directory test after it settles whether there is a place to write.
bool MakeStore(const fs::path &dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir))
    return false;
  // Each write stands before "&& ok", so a failure does not keep the later files from being tried,
  // yet the result stays false.
  bool ok = true;
  if (!fs::exists(dir / "SRGB.ICC"))
    ok = WriteSrgb(dir / "SRGB.ICC", "sRGB") && ok;
  if (!fs::exists(dir / "SCANNER.ICC"))
    ok = WriteSrgb(dir / "SCANNER.ICC", "Scanner RGB") && ok;
  if (!fs::exists(dir / "LVPRESS.ICC"))
    ok = WriteBytes(dir / "LVPRESS.ICC", kPressIcc, kPressIccSize) && ok;
  // The size leaves out the string's terminating NUL, which would otherwise end up in the text
  // file.
  if (!fs::exists(dir / kIniName))
    ok = WriteBytes(dir / kIniName, kDefaultIni, sizeof kDefaultIni - 1) && ok;
  return ok;
}

// Null when the file cannot be read or holds no profile the engine opens; StoreOpen then skips the
// devices that name it.
ProfileRef LoadProfile(const fs::path &path) {
  std::ifstream f(path, std::ios::binary);
  if (!f)
    return nullptr;
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ProfileRef p = ProfileFromBytes(bytes.data(), (DWORD)bytes.size());
  // The bare file name is kept because StoreWriteIni writes it back as Profile or ProofOnto.
  if (p)
    p->file = path.filename().string();
  return p;
}

// Reads up to nine decimal numbers, skipping one separator character after each. Text that ends
// early or is empty leaves the remaining elements of out as they were.
void ParseStamp(const std::string &text, WORD out[9]) {
  std::stringstream ss(text);
  for (int i = 0; i < 9; i++) {
    unsigned v = 0;
    if (!(ss >> v))
      break;
    out[i] = (WORD)v;
    ss.ignore(1);
  }
}

} // namespace

// The caller's buffer is copied into the Profile first, so it may go once this returns. Fewer than
// 128 bytes cannot hold an ICC header and are refused before the engine sees them.
ProfileRef ProfileFromBytes(const void *data, DWORD size) {
  if (!data || size < 128)
    return nullptr;
  auto p = std::make_shared<Profile>();
  p->bytes.assign((const BYTE *)data, (const BYTE *)data + size);
  p->handle = cmsOpenProfileFromMem(p->bytes.data(), size);
  return p->handle ? p : nullptr;
}

std::string IniPath() { return TheStore().dir + "/" + kIniName; }

// Local time in the field order of struct tm, so the month counts from 0 and the year from 1900: 5
// March 2024 puts 5, 2 and 124 in elements 3 to 5.
void StampOf(time_t t, WORD out[9]) {
  struct tm tm {};
  localtime_r(&t, &tm);
  int v[9] = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year, tm.tm_wday, tm.tm_yday, tm.tm_isdst};
  for (int i = 0; i < 9; i++)
    out[i] = (WORD)v[i];
}

void NowStamp(WORD out[9]) { StampOf(std::time(nullptr), out); }

// Replaces the whole store. Transforms hold pointers to its devices, so their handles must be
// freed before this runs, as _KCMINITIALIZE does.
KCMSTATUS StoreOpen() {
  Store &s = TheStore();
  s = Store{};
  fs::path dir = fs::path(lv::HomeDir()) / "kcms";
  s.dir = dir.string();
  // A store that could not be completed still opens if its KCMS.INI exists.
  if (!MakeStore(dir) && !fs::exists(dir / kIniName))
    return KCM_ERR_STORE;
  Ini ini = ReadIni(IniPath());
  if (ini.empty())
    return KCM_ERR_STORE;
  std::map<std::string, ProfileRef> loaded;
  // Loads each profile once per opening and shares it: in a new store devices 101 and 102 and the
  // proof target of 106 all use one SRGB.ICC. The key is in upper case, so spellings that differ
  // in case meet, and a failed load is cached as null.
  auto profile = [&](const std::string &name) -> ProfileRef {
    std::string key;
    for (char c : name)
      key += (char)std::toupper((unsigned char)c);
    auto it = loaded.find(key);
    if (it == loaded.end())
      it = loaded.emplace(key, name.empty() ? nullptr : LoadProfile(dir / name)).first;
    return it->second;
  };
  KCMSTATUS status = KCM_SUCCESS;
  for (auto &[name, sec] : ini) {
    if (SameText(name, "Kit")) {
      s.nextId = Number(sec, "NextId", 16);
    } else if (name.size() > 6 && SameText(name.substr(0, 6), "Device")) {
      Device d;
      d.id = (DWORD)std::strtoul(name.c_str() + 6, nullptr, 16);
      d.profile = profile(Get(sec, "Profile"));
      // Any value other than kSideOut, a missing one included, reads as the input side.
      d.side = Number(sec, "Side") == kSideOut ? kSideOut : kSideIn;
      d.deviceClass = (int)Number(sec, "Class");
      d.medium = Number(sec, "Medium");
      d.sense = Number(sec, "Sense");
      d.product = Number(sec, "Product");
      d.ucr = Get(sec, "UCR");
      d.gcr = Get(sec, "GCR");
      d.model = Get(sec, "Model");
      if (d.deviceClass == KCM_CLASS_PROOF)
        d.proofOnto = profile(Get(sec, "ProofOnto"));
      // Devices past this check have a profile, and proofs a proofOnto too, so later code follows
      // those pointers without testing them. The caller learns of a skipped device by the warning,
      // and the rest still loads.
      if (!d.id || !d.profile || (d.deviceClass == KCM_CLASS_PROOF && !d.proofOnto)) {
        status = KCM_WARN_PROFILE_SKIPPED;
        continue;
      }
      s.devices.push_back(std::move(d));
    } else if (name.size() > 8 && SameText(name.substr(0, 8), "Sequence")) {
      Sequence q;
      q.id = (DWORD)std::strtoul(name.c_str() + 8, nullptr, 16);
      q.members = IdList(Get(sec, "Members"));
      ParseStamp(Get(sec, "Made"), q.made);
      if (q.id && !q.members.empty())
        s.sequences.push_back(std::move(q));
    } else if (name.size() > 6 && SameText(name.substr(0, 6), "Config")) {
      // Configuration numbers are decimal, unlike ids. Text after the digits or a number out of
      // range skips the section, which also keeps the index within configs.
      char *end = nullptr;
      unsigned long n = std::strtoul(name.c_str() + 6, &end, 10);
      if (*end || n >= KCM_CONFIG_COUNT)
        continue;
      Config &c = s.configs[n];
      c.present = true;
      c.name = Get(sec, "Name");
      for (int k = KCM_KIND_FIRST; k <= KCM_KIND_LAST; k++)
        c.kind[k] = Number(sec, ("Kind" + std::to_string(k)).c_str(), 16);
    }
  }
  /* A sequence made before this store's file, or one whose stamp was not
   * kept, is dated by the file. */
  struct stat st {};
  // Element 3 is the day of the month, 1 to 31 in a real stamp, so 0 there tells that none was
  // read.
  if (stat(IniPath().c_str(), &st) == 0)
    for (auto &q : s.sequences)
      if (!q.made[3])
        StampOf(st.st_mtime, q.made);
  // Devices and sequences draw on one range of ids, so the highest of both counts.
  DWORD top = 0;
  for (auto &d : s.devices)
    top = std::max(top, d.id);
  for (auto &q : s.sequences)
    top = std::max(top, q.id);
  // Keeps new ids clear of those in use even if NextId is missing or too low: with 206 the
  // highest, the next is at least 207, both hexadecimal.
  s.nextId = std::max(s.nextId, top + 1);
  return status;
}

// Dropping the devices releases their profiles. Free the transform handles first, since their
// steps point at these devices.
void StoreClose() { TheStore() = Store{}; }

// Rewrites the whole file from memory, in the form StoreOpen reads: ids in hexadecimal, the other
// numbers in decimal.
bool StoreWriteIni() {
  const Store &s = TheStore();
  std::string out;
  char line[400];
  std::snprintf(line, sizeof line, "[Kit]\nNextId=%lX\n", (unsigned long)s.nextId);
  out += line;
  for (const Device &d : s.devices) {
    std::snprintf(line, sizeof line, "[Device%lX]\nProfile=%s\nSide=%d\nClass=%d\n", (unsigned long)d.id,
                  d.profile->file.c_str(), d.side, d.deviceClass);
    out += line;
    // Empty values are left out, and a numeric 0 is passed as empty because a missing key reads
    // back as 0. UCR and GCR are kept as text, so UCR=0 survives.
    auto put = [&](const char *key, const std::string &v) {
      if (!v.empty())
        out += std::string(key) + "=" + v + "\n";
    };
    put("Medium", d.medium ? std::to_string(d.medium) : "");
    put("Sense", d.sense ? std::to_string(d.sense) : "");
    put("Product", d.product ? std::to_string(d.product) : "");
    put("UCR", d.ucr);
    put("GCR", d.gcr);
    put("ProofOnto", d.proofOnto ? d.proofOnto->file : "");
    put("Model", d.model);
  }
  for (const Sequence &q : s.sequences) {
    std::snprintf(line, sizeof line, "[Sequence%lX]\nMembers=", (unsigned long)q.id);
    out += line;
    for (size_t i = 0; i < q.members.size(); i++) {
      std::snprintf(line, sizeof line, "%s%lX", i ? "," : "", (unsigned long)q.members[i]);
      out += line;
    }
    out += "\nMade=";
    for (int i = 0; i < 9; i++)
      out += (i ? " " : "") + std::to_string(q.made[i]);
    out += "\n";
  }
  for (int n = 0; n < KCM_CONFIG_COUNT; n++) {
    const Config &c = s.configs[n];
    if (!c.present)
      continue;
    out += "[Config" + std::to_string(n) + "]\nName=" + c.name + "\n";
    for (int k = KCM_KIND_FIRST; k <= KCM_KIND_LAST; k++)
      if (c.kind[k]) {
        std::snprintf(line, sizeof line, "Kind%d=%lX\n", k, (unsigned long)c.kind[k]);
        out += line;
      }
  }
  return WriteBytes(IniPath(), out.data(), out.size());
}

// The pointer leads into the store's vector and holds until the store is closed or opened again.
const Device *FindDevice(DWORD id) {
  for (const Device &d : TheStore().devices)
    if (d.id == id)
      return &d;
  return nullptr;
}

// The pointer is good until a sequence is added or erased, since either may move the vector's
// elements.
Sequence *FindSequence(DWORD id) {
  for (Sequence &q : TheStore().sequences)
    if (q.id == id)
      return &q;
  return nullptr;
}

} // namespace kcms
