/* The plug-in scan at the deferred start: NE fixtures written by mkne
 * (each header and resource defect, integer and named types, slots with
 * one resource, cuts, unterminated strings), the entries and menu items
 * they give, the order of popups and items, the ".EFF" hand-off, the last
 * command id, and an independent lister of the fixtures' resources. */
#include "plugfixture.h"

#include "internal/input.h"

namespace {

/* Every header and resource defect is skipped without a message; a good
 * file beside them registers. Each row: file, mkne arguments, the menu
 * texts it must register (in slot order). */
TEST_F(PluginScanTest, EachCheckOfTheFileSkipsIt) {
  const std::vector<std::string> good = {"menu:int:1:Good", "info:int:1:8:Cat"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> v = good;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  struct Case {
    const char *file;
    std::vector<std::string> args;
    std::vector<std::string> texts;
  } cases[] = {
      {"GOOD.8BF", good, {"Good"}},
      {"BADMZ.8BF", with({"--mz", "5A4E"}), {}},
      {"BADNE.8BF", with({"--ne", "454C"}), {}},
      {"RELOC.8BF", with({"--reloc", "0x3F"}), {}},
      {"LFANEW.8BF", with({"--lfanew", "0x3F"}), {}},
      {"OS2.8BF", with({"--os", "1"}), {}},
      {"WIN4.8BF", with({"--winver", "0400"}), {}},
      {"WIN2.8BF", with({"--winver", "0210"}), {}},
      {"RESTAB0.8BF", with({"--restab", "0"}), {}},
      {"SHIFT17.8BF", with({"--shift", "17"}), {}},
      {"SHIFT16.8BF", with({"--shift", "16"}), {}},
      {"PIMI3.8BF", {"menu:int:1:Three", "infox:int:1:8:3:16:    :Cat"}, {}},
      {"SIZE15.8BF", {"menu:int:1:Size", "infox:int:1:8:4:15:    :Cat"}, {}},
      {"HOST.8BF", {"menu:int:1:Host", "infox:int:1:8:4:16:8BIM:Cat"}, {}},
      {"UNTERM.8BF", {"unterm:int:1:300", "info:int:1:8:Cat"}, {}},
      {"CATUNTRM.8BF", {"menu:int:1:Cat", "infounterm:int:1:300"}, {}},
      {"ID0.8BF", {"menu:int:=0x8000:Zero", "info:int:=0x8000:8:Cat"}, {}},
      {"ID11.8BF", {"menu:int:11:Eleven", "info:int:11:8:Cat"}, {}},
      {"NAMEDID.8BF", {"menu:int:@ONE:Named", "info:int:@ONE:8:Cat"}, {}},
      {"MENUONLY.8BF", {"menu:int:2:MenuOnly"}, {}},
      {"INFOONLY.8BF", {"info:int:2:8:Cat"}, {}},
      {"NAMED.8BF", {"menu:_8bfm:4:Named Type", "info:PiMI:4:8:Cat"}, {"Named Type"}},
      {"MIXED.8BF",
       {"menu:int:1:First", "info:int:1:8:Cat", "menu:int:2:Second", "infox:int:2:8:3:16:    :Cat",
        "menu:int:3:Third", "info:int:3:8:Cat", "raw:0x8010:1:other"},
       {"First", "Third"}},
  };
  for (const Case &c : cases)
    MakeNe(dir_ + "/" + c.file, c.args);
  StartWithDir();
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  std::map<std::string, std::vector<std::string>> found;
  for (const PLUGINENTRY &e : Entries()) {
    EXPECT_EQ(Pool(e.dir), Dos(dir_) + "\\");
    EXPECT_EQ(e.kind, PLUG_FILTER);
    EXPECT_EQ(e.modeMask, 8);
    EXPECT_EQ(e.saved, 0u);
    char text[256];
    GetMenuString(GetMenu(AppFrameWindow), e.id, text, sizeof text, MF_BYCOMMAND);
    found[Pool(e.file)].push_back(text);
  }
  for (const Case &c : cases)
    EXPECT_EQ(found[c.file], c.texts) << c.file;
}

/* The independent lister sees in each fixture what mkne was asked for. */
TEST_F(PluginScanTest, ListerAgreesWithWhatWasAsked) {
  struct Case {
    std::vector<std::string> args;
    std::string listing;
  } cases[] = {
      {{"menu:int:1:Invert", "info:int:1:14:Tests"}, "#32514 #1 Invert\n#32513 #1 Tests\n"},
      {{"menu:_8BAM:2:Acquire", "info:PIMI:2:8:", "menu:_8BEM:@X:Export"},
       "_8BAM #2 Acquire\n_8BEM X Export\nPIMI #2 \n"},
      {{"unterm:int:1:40", "--shift", "0"}, "#32514 #1 -\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string path = dir_ + "/L" + std::to_string(n++) + ".8BF";
    MakeNe(path, c.args);
    std::string out = Output("python3 " + Quote(LV_NELIST) + " " + Quote(path));
    std::string brief;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      std::string line = out.substr(at, end - at);
      at = end == std::string::npos ? out.size() : end + 1;
      /* drop the offset and length */
      size_t a = line.find(' '), b = line.find(' ', a + 1), c2 = line.find(' ', b + 1), d = line.find(' ', c2 + 1);
      brief += line.substr(0, b) + " " + line.substr(d + 1) + "\n";
    }
    std::vector<std::string> got, want;
    for (std::string *s : {&brief, const_cast<std::string *>(&c.listing)}) {
      std::vector<std::string> &v = s == &brief ? got : want;
      std::stringstream ss(*s);
      for (std::string l; std::getline(ss, l);)
        v.push_back(l);
      std::sort(v.begin(), v.end());
    }
    EXPECT_EQ(got, want) << out;
  }
}

/* wrestool, where present, finds the same resources at the same places
 * as the lister: integer and named types, integer ids, a named id of an
 * integer type (wrestool names a named id of a named type after its
 * type, so that case is left to the lister). */
TEST_F(PluginScanTest, WrestoolAgreesWithTheLister) {
  if (std::system("command -v wrestool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no wrestool";
  std::string path = dir_ + "/W.8BF";
  MakeNe(path, {"menu:int:1:Invert", "info:int:1:14:Tests", "menu:_8BAM:2:Acquire", "info:PIMI:2:8:",
                "raw:0x8010:7:other", "menu:_8BEM:3:Export", "raw:0x8010:@NAMED:x", "--shift", "5"});
  std::vector<std::string> wres, lister;
  std::stringstream w(Output("wrestool -l " + Quote(path)));
  for (std::string line; std::getline(w, line);) {
    char type[32] = "", name[32] = "";
    unsigned offset = 0, size = 0;
    size_t bracket = line.find('[');
    size_t at = line.find("offset=");
    if (bracket != std::string::npos && at != std::string::npos)
      line = line.substr(0, bracket + 1) + line.substr(at);
    if (std::sscanf(line.c_str(), "--type=%31s --name=%31s [offset=0x%x size=%u]", type, name, &offset, &size) == 4) {
      std::string t = type;
      if (t[0] == '\'')
        t = t.substr(1, t.size() - 2);
      else
        t = "#" + t;
      std::string id = name;
      id = id[0] == '\'' ? id.substr(1, id.size() - 2) : "#" + id;
      wres.push_back(t + " " + id + " " + std::to_string(offset) + " " + std::to_string(size));
    }
  }
  std::stringstream l(Output("python3 " + Quote(LV_NELIST) + " " + Quote(path)));
  for (std::string line; std::getline(l, line);) {
    std::stringstream fields(line);
    std::string type, id, offset, size;
    fields >> type >> id >> offset >> size;
    lister.push_back(type + " " + id + " " + offset + " " + size);
  }
  EXPECT_EQ(wres.size(), 7u);
  EXPECT_EQ(wres, lister);
}

/* A cut anywhere in a good module never crashes and registers nothing,
 * unless only the padding behind the last record is cut. */
TEST_F(PluginScanTest, CutsAnywhereAreSkipped) {
  std::vector<std::string> args = {"menu:int:1:Whole", "info:int:1:8:Cat"};
  MakeNe(dir_ + "/WHOLE.8BF", args);
  size_t size = Bytes(dir_ + "/WHOLE.8BF").size();
  for (size_t cut : {size_t(0), size_t(1), size_t(0x3D), size_t(0x40), size_t(0x90), size_t(0xC3), size_t(0xD0),
                     size_t(0x120), size_t(0x125), size - 20, size - 1}) {
    std::vector<std::string> a = args;
    a.push_back("--cut");
    a.push_back(std::to_string(cut));
    MakeNe(dir_ + "/C" + std::to_string(cut) + ".8BF", a);
  }
  StartWithDir();
  std::vector<std::string> files;
  for (const PLUGINENTRY &e : Entries())
    files.push_back(Pool(e.file));
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"C" + std::to_string(size - 1) + ".8BF", "WHOLE.8BF"}))
      << "the record ends 10 bytes before the file";
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

/* Category popups sort case-insensitively and share a name in another
 * case; items sort case-sensitively with equal texts in the order found;
 * acquire and export items go behind a separator. */
TEST_F(PluginScanTest, MenusSortAndSeparateOnce) {
  MakeNe(dir_ + "/A.8BF", {"menu:int:1:zeta", "info:int:1:8:beta", "menu:int:2:Same", "info:int:2:8:Alpha",
                           "menu:int:3:Zed", "info:int:3:8:"});
  MakeNe(dir_ + "/B.8BF", {"menu:int:1:Same", "info:int:1:2:ALPHA", "menu:int:2:Beta", "info:int:2:8:alpha",
                           "menu:_8BAM:3:Scan B", "info:int:3:8:", "menu:_8BAM:4:Scan A", "info:int:4:8:",
                           "menu:_8BEM:5:Out", "info:int:5:8:"});
  StartWithDir();
  std::vector<std::string> effects = Items(Effects());
  ASSERT_GE(effects.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(effects.begin() + 4, effects.end()),
            (std::vector<std::string>{"-", "Alpha>", "beta>", "Other>"}));
  HMENU alpha = GetSubMenu(Effects(), 5);
  EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Beta", "Same", "Same"}));
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(GetMenuItemID(alpha, 1), entries[1].id) << "A's Same first";
  EXPECT_EQ(GetMenuItemID(alpha, 2), entries[3].id);
  EXPECT_EQ(Items(FileSub(8)), (std::vector<std::string>{"Scan A", "Scan B"})) << "the placeholder goes";
  EXPECT_EQ(Items(FileSub(9)), (std::vector<std::string>{"Out"}));
  for (size_t i = 0; i < entries.size(); i++)
    EXPECT_EQ(entries[i].id, PLUGIN_FIRST_COMMAND + i);
  EXPECT_EQ(PluginGetKind(entries[5].id), PLUG_ACQUIRE);
  EXPECT_EQ(PluginModeMask(entries[3].id), 2);
  EXPECT_EQ(PluginFindCommand(0x7EFF), -1);
}

/* The companion items come first, then one separator, then the plug-in
 * items. */
TEST_F(PluginScanTest, FileItemsFollowTheCompanionItems) {
  Start("");
  Put(progDir_ + "/conv.exe", "x");
  MakeNe(dir_ + "/E.8BE", {"menu:_8BEM:1:Plug B", "info:int:1:8:", "menu:_8BEM:2:Plug A", "info:int:2:8:"});
  UsePrivate("[EXPORT]\r\nEX=1\r\nEX1=Zzz Convert;conv.exe;Conv;1\r\n");
  lstrcpy(IniPaths.programDir, Dos(progDir_).c_str());
  MenuBuildCompanionMenus();
  ASSERT_EQ(MenuExportCount, 1) << IniPaths.privateIni;
  Put(WinDir() + "/KORVA.INI", "[PLUG IN]\nPLUGINDIR0=" + Dos(dir_) + "\n");
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  PluginScanDirectories();
  EXPECT_EQ(Items(FileSub(9)), (std::vector<std::string>{"Zzz Convert", "-", "Plug A", "Plug B"}));
}

/* No keys, or directories without files: no table, no menu change. */
TEST_F(PluginScanTest, NoKeysChangeNothing) {
  Start("");
  EXPECT_EQ(PluginTable, 0);
  EXPECT_EQ(GetMenuItemCount(Effects()), 4);
  EXPECT_EQ(Items(FileSub(8)), std::vector<std::string>{"Dummy"});
}

TEST_F(PluginScanTest, EmptyDirectoriesChangeNothing) {
  Start("[PLUG IN]\nPLUGINDIR0=" + Dos(dir_) + "\nPLUGINDIR9=" + Dos(dir_) + "\\\n");
  EXPECT_EQ(PluginTable, 0);
  EXPECT_EQ(PluginPool, 0);
  EXPECT_EQ(GetMenuItemCount(Effects()), 4);
  EXPECT_EQ(Items(FileSub(9)), std::vector<std::string>{"Dummy"});
}

/* A library that is no module and whose name holds ".EFF" goes to the
 * add-on loader; so does a module whose only slot fails its checks. */
TEST_F(PluginScanTest, NoModuleWithEffInItsNameIsAnAddOn) {
  std::filesystem::copy_file(LV_TESTFX, dir_ + "/TESTFX.EFF");
  MakeNe(dir_ + "/PIMI3.EFF", {"menu:int:1:Three", "infox:int:1:8:3:16:    :Cat"});
  MakeNe(dir_ + "/GOOD.EFF", {"menu:int:1:Plug", "info:int:1:8:Cat"});
  setenv("LUMIVEX_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  StartWithDir();
  std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("LUMIVEX_DEBUG");
  EXPECT_EQ(AddonState.pathCount, 1) << "TESTFX.EFF recorded";
  EXPECT_NE(trace.find("PIMI3.EFF.so"), std::string::npos) << "PIMI3.EFF asked for, without a stand-in";
  EXPECT_EQ(trace.find("GOOD.EFF.so"), std::string::npos) << "GOOD.EFF is a module";
  EXPECT_EQ(Entries().size(), 1u);
}

/* Ids stop at 0x7FFF: the slot that would take 0x8000 is skipped. */
TEST_F(PluginScanTest, TheLastIdIs7FFF) {
  MakeNe(dir_ + "/IDS.8BF", {"menu:int:1:One", "info:int:1:8:Cat", "menu:int:2:Two", "info:int:2:8:Cat"});
  StartWithDir();
  PluginFreeTable();
  PluginCommandNext = PLUGIN_LAST_COMMAND;
  PluginScanDirectories();
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, PLUGIN_LAST_COMMAND);
  EXPECT_EQ(PluginCommandNext, PLUGIN_LAST_COMMAND + 1);
}

/* Esc at the meter skips the rest of the scan, directory by directory. */
TEST_F(PluginScanTest, EscSkipsTheRestOfTheScan) {
  Start("");
  std::string second = home_ + "/plug2";
  std::filesystem::create_directories(second);
  MakeNe(dir_ + "/A.8BF", {"menu:int:1:A", "info:int:1:8:Cat"});
  MakeNe(second + "/B.8BF", {"menu:int:1:B", "info:int:1:8:Cat"});
  Put(WinDir() + "/KORVA.INI", "[PLUG IN]\nPLUGINDIR0=" + Dos(dir_) + "\nPLUGINDIR1=" + Dos(second) + "\n");
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  lv::InputKey(VK_ESCAPE, true, 0);
  lv::InputKey(VK_ESCAPE, false, 0);
  PluginScanDirectories();
  EXPECT_EQ(PluginTable, 0);
  EXPECT_EQ(GetMenuItemCount(Effects()), 4);
  PluginScanDirectories();
  EXPECT_EQ(Entries().size(), 2u) << "without Esc both directories";
}

/* Ten slots fill the first block to its end: the table grows first, so
 * the zero id behind the last entry stays inside it. */
TEST_F(PluginScanTest, TheTableAlwaysEndsWithAZeroId) {
  std::vector<std::string> args;
  for (int n = 1; n <= 10; n++) {
    args.push_back("menu:int:" + std::to_string(n) + ":Item " + std::to_string(n));
    args.push_back("info:int:" + std::to_string(n) + ":8:Cat");
  }
  MakeNe(dir_ + "/TEN.8BF", args);
  StartWithDir();
  ASSERT_EQ(Entries().size(), 10u);
  EXPECT_GE(GlobalSize(PluginTable), 11u * sizeof(PLUGINENTRY));
}

/* The blocks stop at 65,531 bytes; the table keeps room for its end. */
TEST_F(PluginScanTest, BlocksStopAt65531Bytes) {
  PLUGINBLOCK pool = {0, nullptr, 0, PLUG_POOL_STEP, 0};
  std::string name(200, 'n');
  short err = 0;
  int appended = 0;
  while (!err) {
    long at = PluginBlockAppend(&pool, name.c_str());
    err = at < 0 ? (short)at : 0;
    appended += !err;
  }
  EXPECT_EQ(err, PLUG_ERR_FULL);
  EXPECT_LE(pool.capacity, PLUG_BLOCK_LIMIT);
  EXPECT_EQ(appended, PLUG_BLOCK_LIMIT / 512 * 512 / 201);
  PluginBlockFree(&pool);
}

/* Saved values are freed only when their low word names a live block. */
TEST_F(PluginScanTest, SavedValuesFreeOnlyLiveBlocks) {
  HGLOBAL live = GlobalAlloc(GMEM_MOVEABLE, 32);
  HGLOBAL dead = GlobalAlloc(GMEM_MOVEABLE, 32);
  GlobalFree(dead);
  PluginFreeSaved(MAKELONG(dead, 0x1234));
  PluginFreeSaved(0x00010000);
  PluginFreeSaved(MAKELONG(live, 0xBEEF));
  EXPECT_EQ(GlobalSize(live), 0u);
}

} // namespace
