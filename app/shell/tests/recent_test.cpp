/* The File menu's recent-files list: loading [ROF] with its limits and
 * gaps, additions at the top with the renumbering, "&" in paths, paths
 * too long to list, the save, Shift and Ctrl on an entry; and the
 * numbered lists of other menus. */
#include "shellfixture.h"

#include "recent.h"

#include <string>
#include <vector>

namespace {

// Builds a small menu bar whose File popup has Open, a separator and Exit, as the place where the
// list puts its entries. Entry n has the command id 4113 + n, counted from zero.
class RecentTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    bar_ = CreateMenu();
    file_ = CreatePopupMenu();
    AppendMenu(file_, MF_STRING, 4128, "&Open...");
    AppendMenu(file_, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file_, MF_STRING, 4208, "E&xit");
    // From here on the popup belongs to the bar, so DestroyMenu on the bar destroys it too and
    // file_ must not be destroyed separately.
    AppendMenu(bar_, MF_POPUP, (UINT)file_, "&File");
  }
  void TearDown() override {
    // The list is released while its menu still exists, and only then is the menu destroyed.
    RecentFree();
    DestroyMenu(bar_);
    ShellTest::TearDown();
  }
  void Load(const std::string &rof) {
    UsePrivate("[ROF]\r\n" + rof);
    // 4113 is the id of the first entry and 4208 that of Exit, in front of which the entries go. A
    // failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(RecentLoad(bar_, 4113, IniPaths.privateIni, 4208), 1);
  }
  /* The File popup's texts, "-" for a separator. */
  std::vector<std::string> Items() {
    std::vector<std::string> v;
    for (int i = 0; i < GetMenuItemCount(file_); i++) {
      char text[RECENT_TEXT_MAX] = "";
      GetMenuString(file_, (UINT)i, text, sizeof text, MF_BYPOSITION);
      // The separators have id 0 and no text of their own, so they are recognised by the id.
      v.push_back(GetMenuItemID(file_, i) == 0 ? "-" : text);
    }
    return v;
  }
  std::string Entry(int n) {
    char text[RECENT_TEXT_MAX] = "";
    // Looking up by command on the bar also searches its popups. For an id that is not there the
    // text stays empty.
    GetMenuString(bar_, (UINT)(4113 + n), text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  // Writes the key lines F1 to F9 and then Fa to Fj, while the file names count on in decimal:
  // number 10 gives "Fa=C:\P\F10.TIF". The digit string has 19 characters, so from and to must
  // stay within 1 and 19.
  static std::string Keys(int from, int to) {
    std::string s;
    const char *digits = "123456789abcdefghij";
    for (int i = from; i <= to; i++)
      s += std::string("F") + digits[i - 1] + "=C:\\P\\F" + std::to_string(i) + ".TIF\r\n";
    return s;
  }
  HMENU bar_ = 0, file_ = 0;
};

// FMS is the most entries the list may hold, kept between 1 and 15, and Num tells how many keys to
// read. The smaller of the two wins, and a negative Num gives an empty list.
TEST_F(RecentTest, LoadKeepsToTheMaximumAndSkipsEmptyKeys) {
  struct Case {
    const char *rof;
    short count;
    const char *first, *last;
  } cases[] = {
      {"Num=6\r\n", 4, "&1 c:\\p\\f1.tif", "&4 c:\\p\\f4.tif"},          /* FMS absent: 4 */
      {"FMS=0\r\nNum=6\r\n", 1, "&1 c:\\p\\f1.tif", "&1 c:\\p\\f1.tif"}, /* raised to 1 */
      {"FMS=40\r\nNum=19\r\n", 15, "&1 c:\\p\\f1.tif", "&f c:\\p\\f15.tif"},
      {"FMS=15\r\nNum=20\r\n", 15, "&1 c:\\p\\f1.tif", "&f c:\\p\\f15.tif"}, /* Num above FMS */
      {"FMS=8\r\nNum=-3\r\n", 0, "", ""},
  };
  for (const Case &c : cases) {
    // Each case needs an untouched menu, so the one made by the fixture or by the case before is
    // released before SetUp builds a new one.
    RecentFree();
    DestroyMenu(bar_);
    SetUp();
    Load(std::string(c.rof) + Keys(1, 19));
    ASSERT_EQ(RecentList->count, c.count) << c.rof;
    EXPECT_EQ(Entry(0), c.first) << c.rof;
    // With an empty list this asks for entry -1, id 4112, which does not exist and gives the empty
    // text that the last case expects.
    EXPECT_EQ(Entry(c.count - 1), c.last) << c.rof;
    std::vector<std::string> items = Items();
    if (c.count) {
      EXPECT_EQ(items[items.size() - 2], "-") << c.rof << ": entries, separator, Exit";
    }
    // Three items are there from the start, and a separator is added only if there are entries: 4
    // entries make 3 + 4 + 1 = 8.
    EXPECT_EQ(items.size(), 3u + c.count + (c.count ? 1 : 0)) << c.rof;
  }
}

TEST_F(RecentTest, AnEmptyKeyTakesNoNumber) {
  // Six keys are read but F3 is empty, so five entries remain and the later ones move up: F4
  // becomes number 3, and no gap shows in the menu.
  Load("FMS=10\r\nNum=6\r\n" + Keys(1, 2) + "F3=\r\n" + Keys(4, 6));
  ASSERT_EQ(RecentList->count, 5);
  EXPECT_EQ(Entry(2), "&3 c:\\p\\f4.tif");
  EXPECT_EQ(Entry(4), "&5 c:\\p\\f6.tif");
  EXPECT_EQ(Items(), (std::vector<std::string>{"&Open...", "-", "&1 c:\\p\\f1.tif", "&2 c:\\p\\f2.tif",
                                               "&3 c:\\p\\f4.tif", "&4 c:\\p\\f5.tif", "&5 c:\\p\\f6.tif", "-",
                                               "E&xit"}));
}

TEST_F(RecentTest, AdditionsGoOnTopAndRenumberTheOthers) {
  Load("FMS=15\r\nNum=9\r\n" + Keys(1, 9));
  ASSERT_EQ(RecentAddFile("C:\\NEW\\A.TIF"), 1);
  ASSERT_EQ(RecentList->count, 10);
  EXPECT_EQ(Entry(0), "&1 c:\\new\\a.tif");
  EXPECT_EQ(Entry(1), "&2 c:\\p\\f1.tif");
  EXPECT_EQ(Entry(9), "&a c:\\p\\f9.tif") << "the ninth becomes the tenth";
  // A path that is already listed counts as success but is neither added nor moved to the top. F5
  // had number 5 and became 6 only because of the file added before it.
  EXPECT_EQ(RecentAddFile("c:\\P\\f5.TIF"), 1);
  EXPECT_EQ(RecentList->count, 10) << "listed already, in another case";
  EXPECT_EQ(Entry(5), "&6 c:\\p\\f5.tif") << "and left where it was";
}

TEST_F(RecentTest, AFullListDropsItsLastAndAnEmptyOneGetsItsSeparator) {
  Load("FMS=2\r\nNum=2\r\n" + Keys(1, 2));
  RecentAddFile("C:\\N.TIF");
  EXPECT_EQ(RecentList->count, 2);
  EXPECT_EQ(Entry(0), "&1 c:\\n.tif");
  EXPECT_EQ(Entry(1), "&2 c:\\p\\f1.tif");
  // The second half needs a menu without entries, so the list and the bar are built anew.
  RecentFree();
  DestroyMenu(bar_);
  SetUp();
  // With no entries there is no second separator yet; the first addition has to bring it along, in
  // front of Exit.
  Load("");
  RecentAddFile("C:\\N.TIF");
  EXPECT_EQ(Items(), (std::vector<std::string>{"&Open...", "-", "&1 c:\\n.tif", "-", "E&xit"}));
}

/* "&" doubles in the menu and comes back single in the file; a path whose
 * doubled text is far longer than the old 120 characters is listed whole;
 * a path longer than any path buffer is not listed, never cut. */
TEST_F(RecentTest, AmpersandsAndLongPathsSurviveTheRoundTrip) {
  Load("FMS=5\r\n");
  std::string amp = "c:\\a&b\\" + std::string(100, '&') + ".tif";
  std::string tooLong = "c:\\" + std::string(300, 'x') + ".tif";
  // The 100 ampersands become 200 in the menu, so the menu text is much longer than the path. The
  // second name, with 307 characters, is left out, and the count stays at 1.
  RecentAddFile(amp.c_str());
  RecentAddFile(tooLong.c_str());
  ASSERT_EQ(RecentList->count, 1);
  std::string doubled = "c:\\a&&b\\" + std::string(200, '&') + ".tif";
  EXPECT_EQ(Entry(0), "&1 " + doubled);
  // The search takes the path as it is in the file system, with single ampersands, although the
  // menu holds the doubled form.
  EXPECT_EQ(RecentFind(amp.c_str()), 1);
  RecentSave();
  char back[600];
  GetPrivateProfileString("ROF", "F1", "", back, sizeof back, IniPaths.privateIni);
  EXPECT_EQ(std::string(back), amp);
  EXPECT_EQ(GetPrivateProfileInt("ROF", "Num", -1, IniPaths.privateIni), 1);
  EXPECT_EQ(GetPrivateProfileInt("ROF", "FMS", -1, IniPaths.privateIni), 5);
}

TEST_F(RecentTest, SaveWritesOnlyAfterAChangeAndLeavesOldKeys) {
  // Num says 5 but FMS allows only 3, so the list in memory is shorter than the file. A save
  // without a change must not carry that cut into the file.
  Load("FMS=3\r\nNum=5\r\n" + Keys(1, 5));
  RecentSave();
  EXPECT_EQ(GetPrivateProfileInt("ROF", "Num", -1, IniPaths.privateIni), 5) << "unchanged: not written";
  RecentAddFile("C:\\N.TIF");
  RecentSave();
  EXPECT_EQ(GetPrivateProfileInt("ROF", "Num", -1, IniPaths.privateIni), 3);
  char f4[64];
  GetPrivateProfileString("ROF", "F4", "", f4, sizeof f4, IniPaths.privateIni);
  EXPECT_STREQ(f4, "C:\\P\\F4.TIF") << "keys beyond the count stay";
}

/* Choosing an entry opens its file (a missing one gets the opening
 * code's message naming it); other ids are not the list's. */
TEST_F(RecentTest, AnEntryOpensItsFile) {
  ASSERT_TRUE(MsgInit());
  Load("FMS=4\r\nNum=3\r\n" + Keys(1, 3));
  // 4114 is 4113 + 1, the second entry. The answer 1 says that the id belongs to the list, not
  // that the file could be opened.
  EXPECT_EQ(RecentOpenItem(4114), 1);
  EXPECT_EQ(LastBoxText(), "File [c:\\p\\f2.tif] not found. [F010]");
  EXPECT_EQ(RecentList->count, 3) << "opened from the list: not added again";
  // With three entries the ids run from 4113 to 4115, so 4116 and 4112 are the nearest ids on
  // either side.
  EXPECT_EQ(RecentOpenItem(4116), 0) << "not an entry";
  EXPECT_EQ(RecentOpenItem(4112), 0);
}

// These lists number their entries "1. " to "8. " with ids counted from a given base, here 700.
// Unlike the recent files, a new entry goes to the end and the oldest one at the front makes room.
TEST_F(RecentTest, ANumberedListDropsItsFirstForANinthFile) {
  HMENU menu = CreatePopupMenu();
  for (int i = 1; i <= 8; i++)
    RecentAddNumbered(menu, ("C:\\PAL\\P" + std::to_string(i) + ".PAL").c_str(), 0, 700);
  EXPECT_EQ(RecentAddNumbered(menu, "c:\\pal\\p3.pal", 0, 700), 1);
  ASSERT_EQ(GetMenuItemCount(menu), 8) << "listed already";
  RecentAddNumbered(menu, "C:\\PAL\\Q&9.PAL", 0, 700);
  ASSERT_EQ(GetMenuItemCount(menu), 8);
  char text[128];
  GetMenuString(menu, 700, text, sizeof text, MF_BYCOMMAND);
  // After the ninth file all entries have moved up by one: P2 now has number 1 and id 700, and the
  // new file has number 8 and id 707.
  EXPECT_STREQ(text, "1. c:\\pal\\p2.pal");
  GetMenuString(menu, 707, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "8. c:\\pal\\q&&9.pal");
  EXPECT_EQ(RecentGetItemFile(menu, 707, TRUE), 0) << "no such file";
  // The name is taken from the menu text: the "8. " is removed and the doubled ampersand becomes
  // single again. It is filled in even though the file is missing.
  EXPECT_STREQ(RecentItemName, "c:\\pal\\q&9.pal");
  EXPECT_EQ(LastBoxText(), "File [c:\\pal\\q&9.pal] not found. [F010]");
  // -1 means that the menu has no such id, as distinct from the 0 for an entry whose file is
  // missing.
  EXPECT_EQ(RecentGetItemFile(menu, 720, FALSE), -1);
  DestroyMenu(menu);
  EXPECT_EQ(RecentAddNumbered(0, "c:\\x", 0, 700), 0);
}

} // namespace
