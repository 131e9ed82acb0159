/* The sources the manager lists: every SANE device, then every scripted
 * source of TWAIN.INI. A SANE device's identity is its name (ProductName),
 * vendor (Manufacturer) and model (ProductFamily); a table's comes from
 * its section. */
#include "twainint.h"

#include <sane/sane.h>

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>

namespace tw {
namespace {

std::vector<SourceEntry> gSources;
bool gSaneUp = false;

constexpr char kTablePrefix[] = "Table:";
constexpr char kSaneAtom[] = "TWAIN.DLL SANE";

TW_IDENTITY BaseIdentity() {
  TW_IDENTITY id{};
  id.Version.MajorNum = 1;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 0;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  return id;
}

void AddSaneDevices() {
  if (!SaneReady())
    return;
  const SANE_Device **list = nullptr;
  if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
    return;
  for (const SANE_Device **d = list; *d; ++d) {
    SourceEntry e;
    e.identity = BaseIdentity();
    e.kind = SourceKind::Sane;
    e.name = (*d)->name ? (*d)->name : "";
    PutStr32(e.identity.ProductName, e.name);
    PutStr32(e.identity.Manufacturer, (*d)->vendor ? (*d)->vendor : "");
    PutStr32(e.identity.ProductFamily, (*d)->model ? (*d)->model : "");
    PutStr32(e.identity.Version.Info, (*d)->type ? (*d)->type : "");
    if (!e.name.empty())
      gSources.push_back(e);
  }
}

/* "Version" is "MAJOR.MINOR"; the quirks of some makers' sources hang on it. */
void ParseVersion(const std::string &text, TW_VERSION *v) {
  char *end = nullptr;
  long major = strtol(text.c_str(), &end, 10);
  long minor = *end == '.' ? strtol(end + 1, nullptr, 10) : 0;
  v->MajorNum = (TW_UINT16)(major < 0 ? 0 : major);
  v->MinorNum = (TW_UINT16)(minor < 0 ? 0 : minor);
}

void AddTables() {
  for (const std::string &section : IniSections()) {
    if (section.size() <= sizeof kTablePrefix - 1 ||
        strncasecmp(section.c_str(), kTablePrefix, sizeof kTablePrefix - 1) != 0)
      continue;
    SourceEntry e;
    e.identity = BaseIdentity();
    e.kind = SourceKind::Table;
    e.name = section.substr(sizeof kTablePrefix - 1);
    if (FindSource(e.name.c_str()))
      continue;
    PutStr32(e.identity.ProductName, e.name);
    for (const auto &[key, value] : IniSection(section)) {
      if (!strcasecmp(key.c_str(), "Manufacturer"))
        PutStr32(e.identity.Manufacturer, value);
      else if (!strcasecmp(key.c_str(), "ProductFamily"))
        PutStr32(e.identity.ProductFamily, value);
      else if (!strcasecmp(key.c_str(), "Version"))
        ParseVersion(value, &e.identity.Version);
    }
    gSources.push_back(e);
  }
}

} // namespace

void SaneKeepLoaded() {
  /* SANE cannot be started again once ended (its backends keep buffers in
   * static storage), so it is started once for the life of the desktop
   * and stays loaded when the manager is unloaded. */
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&sane_init), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

bool SaneReady() {
  /* A global atom remembers the start across loads of the manager. */
  if (!gSaneUp && GlobalFindAtom(kSaneAtom))
    gSaneUp = true;
  if (!gSaneUp) {
    SANE_Int version = 0;
    gSaneUp = sane_init(&version, nullptr) == SANE_STATUS_GOOD && GlobalAddAtom(kSaneAtom);
  }
  return gSaneUp;
}

const std::vector<SourceEntry> &Sources() { return gSources; }

void RefreshSources() {
  gSources.clear();
  AddSaneDevices();
  AddTables();
}

const SourceEntry *FindSource(const char *name) {
  for (const SourceEntry &e : gSources)
    if (!strcasecmp(e.identity.ProductName, name))
      return &e;
  return nullptr;
}

} // namespace tw
