/* The Color Configure applet's store: profiles added by class (and
 * refused when they are no ICC profile or their name is taken), removed
 * with their sequences (but not one the System configuration uses), and
 * configurations named; what it writes the kit reads at its next start. */
#include "kitfixture.h"

#include "kcfgstore.h"

#include <fstream>
#include <iterator>

namespace {

// Helpers for changing the store's files through kcfg and then looking at the result through the
// kit. The kit reads KCMS.INI when it is initialized, so a change shows after Reopen.
class KcfgStore : public Kit {
protected:
  static std::vector<char> Read(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // The copy lies in the home directory, outside the store, under the name the profile is to be
  // added by.
  static std::string Copy(const std::string &from, const std::string &name) {
    std::string to = lv::HomeDir() + "/" + name;
    std::vector<char> b = Read(from);
    std::ofstream(to, std::ios::binary).write(b.data(), (std::streamsize)b.size());
    return to;
  }
  static DWORD Installed() {
    KCMINFO info{};
    EXPECT_EQ(_KCMGETINFO(&info), KCM_SUCCESS);
    return info.installed;
  }
  static void Reopen() {
    _KCMTERMINATE();
    DWORD version = 0;
    ASSERT_EQ(_KCMINITIALIZE(&version), KCM_SUCCESS);
  }
  // Without a transform of that id the -1 becomes a huge DWORD, which matches none of the expected
  // classes.
  static DWORD ClassOf(DWORD id) {
    KCMXFORM x = ById(id);
    long c = x ? Number(x, KCM_ATTR_DEVICE_CLASS) : -1;
    if (x)
      _KCMFREEXFORM(x);
    return (DWORD)c;
  }
};

TEST_F(KcfgStore, ProfilesAddedByClassAndRefused) {
  const DWORD before = Installed();
  std::string junk = lv::HomeDir() + "/JUNK.ICC";
  // 200 zero bytes are long enough for the 128-byte ICC header but lack its signature.
  std::ofstream(junk, std::ios::binary).write(std::string(200, '\0').data(), 200);
  const struct {
    std::string path;
    const char *why;
    std::vector<DWORD> classes; /* of the device transforms it adds */
  } cases[] = {
      {Copy(StoreDir() + "/SRGB.ICC", "mymon.icc"), "", {5, 5}},
      {Copy(StoreDir() + "/LVPRESS.ICC", "PRESS2.ICC"), "", {2, 17}},
      {Copy(StoreDir() + "/SCANNER.ICC", "SRGB.ICC"), "The store already holds a profile of that name.", {}},
      {junk, "The file is not an ICC profile.", {}},
  };
  kcfg::Store s;
  ASSERT_TRUE(kcfg::Load(s, StoreDir()));
  const size_t sections = s.ini.size();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    size_t at = s.ini.size();
    EXPECT_EQ(kcfg::AddProfile(s, c.path), c.why);
    // Each device transform is one new section: two for each accepted profile, none for a refused
    // one.
    ASSERT_EQ(s.ini.size() - at, c.classes.size());
  }
  EXPECT_EQ(kcfg::Profiles(s).back(), "PRESS2.ICC");
  kcfg::SetConfigName(s, 3, "~Press Two");
  ASSERT_TRUE(kcfg::Write(s));
  EXPECT_TRUE(std::filesystem::exists(StoreDir() + "/MYMON.ICC"));
  // Up to here the kit still works from the store it read before, so before + 4 can hold after
  // this call.
  Reopen();
  EXPECT_EQ(Installed(), before + 4);
  std::vector<DWORD> classes;
  // Looks at the added sections alone. The name test passes over others, such as one for
  // configuration 3, and the ids are hexadecimal.
  for (size_t i = sections; i < s.ini.size(); i++)
    if (s.ini[i].first.rfind("Device", 0) == 0)
      classes.push_back(ClassOf((DWORD)std::strtoul(s.ini[i].first.c_str() + 6, nullptr, 16)));
  EXPECT_EQ(classes, (std::vector<DWORD>{5, 5, 2, 17}));
  kcfg::Store again;
  ASSERT_TRUE(kcfg::Load(again, StoreDir()));
  EXPECT_EQ(kcfg::ConfigName(again, 3), "~Press Two");
  EXPECT_EQ(kcfg::ConfigName(again, 0), "System");
  KCMXFORM x = 0;
  // Configuration 3 exists by its name but has no kinds, so the answer is not KCM_ERR_NO_CONFIG.
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, 3, &x), KCM_ERR_NOT_CONFIGURED);
}

TEST_F(KcfgStore, RemovedWithTheirSequencesButNotWhatTheSystemUses) {
  kcfg::Store s;
  ASSERT_TRUE(kcfg::Load(s, StoreDir()));
  EXPECT_EQ(kcfg::RemoveProfile(s, "SRGB.ICC"), "The System configuration uses this profile.");
  EXPECT_EQ(kcfg::RemoveProfile(s, "NONE.ICC"), "The store holds no such profile.");
  ASSERT_EQ(kcfg::AddProfile(s, Copy(StoreDir() + "/LVPRESS.ICC", "PRESS2.ICC")), "");
  ASSERT_TRUE(kcfg::Write(s));
  // Despite the name this is the count without PRESS2.ICC: the file is written, but the kit has
  // not read it yet. The two device transforms appear after Reopen.
  const DWORD with = Installed();
  Reopen();
  EXPECT_EQ(Installed(), with + 2);
  /* A sequence of the new press, configured for device 2, goes with it. */
  s.ini.push_back({"Sequence300", {{"Members", "101," + s.ini[s.ini.size() - 2].first.substr(6)}}});
  // Kind3 names Sequence300, the sequence pushed just above; both numbers are hexadecimal ids.
  s.ini.push_back({"Config2", {{"Name", "Second"}, {"Kind3", "300"}}});
  ASSERT_TRUE(kcfg::Write(s));
  // Loaded afresh, so the removal works on what was written and not on the sections pushed by
  // hand.
  ASSERT_TRUE(kcfg::Load(s, StoreDir()));
  EXPECT_EQ(kcfg::RemoveProfile(s, "PRESS2.ICC"), "");
  ASSERT_TRUE(kcfg::Write(s));
  EXPECT_FALSE(std::filesystem::exists(StoreDir() + "/PRESS2.ICC"));
  std::string ini(Read(StoreDir() + "/KCMS.INI").data(), Read(StoreDir() + "/KCMS.INI").size());
  EXPECT_EQ(ini.find("Sequence300"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("Kind3=300"), std::string::npos) << ini;
  // The configuration keeps its section and name; what it loses is the kind that named the removed
  // sequence.
  EXPECT_NE(ini.find("[Config2]\nName=Second"), std::string::npos) << ini;
  Reopen();
  // Both device transforms and the sequence are gone, which brings the count back to its start.
  EXPECT_EQ(Installed(), with);
}

} // namespace
