/* The add-on effect libraries: TESTFX.EFF found in a plug-in directory at
 * the deferred start and listed in its popup, blocks of every shape walked
 * into the Effects menu (popups shared and sorted, the 25th command, a
 * block shorter than its count, a text without end, the last command id),
 * and running commands on real documents: an inverting one with Undo, one
 * answering 0, one on a selection without a floating image; and the
 * colour pickers' spectrum as an image. */
#include "shellfixture.h"

#include "addon.h"
#include "appinit.h"
#include "cmdline.h"
#include "frame.h"
#include "progstandins.h"

#include "docfixture.h"
#include "undo.h"

#include "lvtest/desktop.h"

#include <cstring>

namespace {

class AddonTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lvt::UseVirtualClock();
    PluginCommandNext = PLUGIN_FIRST_COMMAND;
    std::string plug = home_ + "/plug";
    std::filesystem::create_directories(plug);
    std::filesystem::copy_file(LV_TESTFX, plug + "/TESTFX.EFF");
    Put(WinDir() + "/KORVA.INI", "[PLUG IN]\nPLUGINDIR0=" + Dos(plug) + "\n");
    UsePrivate("");
    static char empty[] = "";
    ASSERT_TRUE(AppInitBasics(AppInstance, empty));
    ASSERT_EQ(AppInitMain(AppInstance, 0, empty, SW_SHOWNORMAL), 1);
    AppSplashEnabled = FALSE; /* no splash to wait for */
    ASSERT_TRUE(AppStartFrame(AppInstance, empty));
    MsgSetStartupMode(FALSE);
    lvt::RunUntilIdle();
    Shown().clear();
  }
  void TearDown() override {
    ViewWnd.active = 0;
    if (IsWindow(AppFrameWindow))
      DestroyWindow(AppFrameWindow);
    lvt::RunUntilIdle();
    AppReleaseAll();
    ShellTest::TearDown();
  }

  static HMENU Effects() { return MenuAddonEffectsMenu(); }
  static std::string Text(HMENU menu, int pos) {
    char t[80] = "";
    GetMenuString(menu, (UINT)pos, t, sizeof t, MF_BYPOSITION);
    return t;
  }
  /* The texts of a menu from position first on. */
  static std::vector<std::string> Texts(HMENU menu, int first = 0) {
    std::vector<std::string> v;
    for (int i = first; i < GetMenuItemCount(menu); i++)
      v.push_back(Text(menu, i));
    return v;
  }
  static HMENU Popup(const std::string &name) {
    HMENU e = Effects();
    for (int i = 0; i < GetMenuItemCount(e); i++)
      if (Text(e, i) == name)
        return GetSubMenu(e, i);
    return 0;
  }

  /* A PI_QueryMenu block: its count word and entries (kind, text bytes,
   * ordinal), size bytes in all (0: just the entries). */
  struct Entry {
    WORD kind;
    std::string text; /* up to 32 bytes, kept as given */
    WORD ordinal;
  };
  static HGLOBAL Block(WORD count, const std::vector<Entry> &entries, DWORD size = 0) {
    if (!size)
      size = ADDON_ENTRY_FIRST + ADDON_ENTRY_BYTES * (DWORD)entries.size();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BYTE *b = (BYTE *)GlobalLock(h);
    if (size >= 6) {
      b[4] = (BYTE)count;
      b[5] = (BYTE)(count >> 8);
    }
    for (size_t i = 0; i < entries.size(); i++) {
      DWORD at = ADDON_ENTRY_FIRST + ADDON_ENTRY_BYTES * (DWORD)i;
      if (at + ADDON_ENTRY_BYTES > size)
        break;
      BYTE *e = b + at;
      e[0] = (BYTE)entries[i].kind;
      e[1] = (BYTE)(entries[i].kind >> 8);
      std::memcpy(e + 2, entries[i].text.data(), std::min<size_t>(entries[i].text.size(), 32));
      e[34] = (BYTE)entries[i].ordinal;
      e[35] = (BYTE)(entries[i].ordinal >> 8);
    }
    GlobalUnlock(h);
    return h;
  }
  static short Add(HGLOBAL block) {
    short r = MenuAddonAddItems("C:\\FX\\LIB.EFF", block);
    GlobalFree(block);
    return r;
  }
  /* Starts the tables anew, without TESTFX's items. */
  static void Fresh() {
    HMENU e = Effects();
    while (GetMenuItemCount(e) > 4)
      DeleteMenu(e, 4, MF_BYPOSITION);
    MenuAddonTablesFree();
    PluginCommandNext = PLUGIN_FIRST_COMMAND;
    ASSERT_EQ(MenuAddonTablesCreate(), 1);
  }

  /* Every byte of a buffer, row by row. */
  static std::vector<BYTE> Pixels(short buffer) {
    ROWCURSOR c;
    std::vector<BYTE> v;
    if (BufOpenRows(buffer, 0, BUF_READ, -1, &c) < 0)
      return v;
    int bytes = BufGetInfo(buffer, 1) * ((BufGetInfo(buffer, 0) + 7) / 8);
    while (LPBYTE row = BufNextRow(&c))
      v.insert(v.end(), row, row + bytes);
    BufCloseRows(&c);
    return v;
  }
  static void Ramp(short buffer) {
    ROWCURSOR c;
    ASSERT_GE(BufOpenRows(buffer, 0, BUF_READWRITE, -1, &c), 0);
    int bytes = BufGetInfo(buffer, 1) * ((BufGetInfo(buffer, 0) + 7) / 8), n = 0;
    while (LPBYTE row = BufNextRow(&c))
      for (int i = 0; i < bytes; i++)
        row[i] = (BYTE)(n++ * 7);
    BufCloseRows(&c);
  }
  static short Field(short doc, short DOCRECORD::*field) {
    LPDOCRECORD d = DocLock(doc);
    short v = d ? d->*field : 0;
    DocUnlock(doc);
    return v;
  }
  /* Runs the command "Effect nn" of TESTFX on the active view. */
  void Run(int n) {
    WORD id = 0;
    HMENU p = Popup("Test Effects");
    char want[16];
    wsprintf(want, "Effect %02d", n);
    for (int i = 0; i < GetMenuItemCount(p); i++)
      if (Text(p, i) == want)
        id = (WORD)GetMenuItemID(p, i);
    ASSERT_NE(id, 0) << want;
    SendMessage(AppFrameWindow, WM_COMMAND, id, 0);
    lvt::RunUntilIdle();
  }
};

TEST_F(AddonTest, TestFxListsItsPopupSortedWithoutTheTwentyFifthCommand) {
  HMENU e = Effects();
  ASSERT_EQ(GetMenuItemCount(e), 6);
  EXPECT_EQ(GetMenuState(e, 4, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
  EXPECT_EQ(Text(e, 5), "Test Effects");
  std::vector<std::string> want;
  for (int n = 2; n <= 25; n++) {
    char t[16];
    wsprintf(t, "Effect %02d", n);
    want.push_back(t);
  }
  EXPECT_EQ(Texts(Popup("Test Effects")), want) << "Effect 01 came 25th and is dropped";
  EXPECT_EQ(AddonState.itemCount, ADDON_MAX_ITEMS);
  EXPECT_EQ(MenuAddonFind(PLUGIN_FIRST_COMMAND), 0) << "Effect 25 came first";
  EXPECT_EQ(MenuAddonFind(PLUGIN_FIRST_COMMAND + 24), -1);
  EXPECT_EQ(MenuAddonFind(4128), -1);
  char path[260];
  EXPECT_EQ(MenuAddonHelpFile(PLUGIN_FIRST_COMMAND, path), 0) << "no TESTFX.HLP";
  EXPECT_EQ(std::string(path), Dos(home_ + "/plug") + "\\TESTFX.HLP");
  EXPECT_EQ(MenuAddonHelpFile(4128, path), -1);
  EXPECT_EQ(MenuAddonEnableAll(e, FALSE), 1);
  EXPECT_EQ(GetMenuState(Popup("Test Effects"), PLUGIN_FIRST_COMMAND, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
}

TEST_F(AddonTest, BlocksOfEveryShapeBecomeSortedItems) {
  const WORD kPopupMarker = ADDON_MARKER_POPUP << 8;
  struct Case {
    const char *what;
    std::vector<std::vector<Entry>> libraries; /* one block each, its count its entries */
    std::vector<std::string> effects;          /* Effects from position 4 */
    std::vector<std::string> popup;            /* the items of "Zeta", when it is there */
  } cases[] = {
      {"marker, popup and two commands: sorted into the popup, the popup among the items",
       {{{0, "", kPopupMarker}, {1, "Zeta", 0}, {1, "Mist", 7}, {1, "Cloud", 8}}},
       {"", "Zeta"},
       {"Cloud", "Mist"}},
      {"without the marker commands go straight into Effects, sorted",
       {{{1, "Zeta", 0}, {1, "Mist", 7}, {1, "cloud", 8}}},
       {"", "cloud", "Mist", "Zeta"},
       {}},
      {"two libraries share a popup; kind 2 always goes into it",
       {{{1, "Zeta", 0}, {2, "Rain", 1}}, {{1, "zeta", 0}, {2, "Hail", 2}}, {{1, "Alpha", 0}}},
       {"", "Alpha", "Zeta"},
       {"Hail", "Rain"}},
      {"an unknown kind ends the list",
       {{{1, "Mist", 7}, {9, "Gone", 8}, {1, "Late", 9}}},
       {"", "Mist"},
       {}},
  };
  for (const Case &c : cases) {
    Fresh();
    for (const auto &lib : c.libraries)
      EXPECT_EQ(Add(Block((WORD)lib.size(), lib)), 0) << c.what;
    EXPECT_EQ(Texts(Effects(), 4), c.effects) << c.what;
    if (!c.popup.empty()) {
      EXPECT_EQ(Texts(Popup("Zeta")), c.popup) << c.what;
    }
  }
}

TEST_F(AddonTest, BlocksAreReadOnlyWithinTheirSizeAndTexts) {
  Fresh();
  /* The count says 200, the block holds two entries and half a third. */
  EXPECT_EQ(Add(Block(200, {{1, "One", 1}, {1, "Two", 2}, {1, "Three", 3}}, ADDON_ENTRY_FIRST + 2 * 36 + 20)), 0);
  EXPECT_EQ(Texts(Effects(), 4), (std::vector<std::string>{"", "One", "Two"}));
  EXPECT_EQ(Add(Block(5, {}, 4)), 0) << "a block too short for its count word";

  Fresh();
  std::string full(32, 'W'); /* no NUL in its 32 bytes */
  EXPECT_EQ(Add(Block(1, {{1, full, 1}})), 0);
  EXPECT_EQ(Texts(Effects(), 4), (std::vector<std::string>{"", std::string(31, 'W')}));
}

TEST_F(AddonTest, CommandIdsAndItemsStopAtTheirLimits) {
  Fresh();
  PluginCommandNext = PLUGIN_LAST_COMMAND;
  EXPECT_EQ(Add(Block(2, {{1, "Last", 1}, {1, "Beyond", 2}})), ADDON_ERR_FULL);
  EXPECT_EQ(Texts(Effects(), 4), (std::vector<std::string>{"", "Last"}));
  EXPECT_EQ(MenuAddonFind(PLUGIN_LAST_COMMAND), 0);
  EXPECT_EQ(PluginCommandNext, PLUGIN_LAST_COMMAND + 1) << "no id reaches the Help menu's";

  Fresh();
  std::vector<Entry> many;
  for (int i = 0; i < 30; i++)
    many.push_back({1, "Item " + std::to_string(100 + i), (WORD)(i + 1)});
  EXPECT_EQ(Add(Block((WORD)many.size(), many)), ADDON_ERR_FULL);
  EXPECT_EQ(AddonState.itemCount, ADDON_MAX_ITEMS);
  EXPECT_EQ(Add(Block(1, {{1, "More", 1}})), ADDON_ERR_FULL);
  EXPECT_EQ(AddonState.pathCount, 2) << "a library is recorded also after a stop";

  Fresh();
  for (int i = 0; i < ADDON_MAX_POPUPS; i++) {
    ASSERT_EQ(MenuAddonGetPopup(("Group " + std::to_string(1000 + i)).c_str()), 1);
  }
  EXPECT_EQ(Add(Block(3, {{0, "", ADDON_MARKER_POPUP << 8}, {1, "Overflow", 0}, {1, "Straight", 1}})), 0);
  EXPECT_EQ(Text(Effects(), GetMenuItemCount(Effects()) - 1), "Straight")
      << "a group beyond 128 puts its commands straight into Effects";
}

TEST_F(AddonTest, RunningCommandsReplaceTheImageWithUndoOrLeaveItAlone) {
  TestDocs docs;
  short doc = docs.Make(DOC_GRAY, 12, 5);
  short image = Field(doc, &DOCRECORD::image);
  Ramp(image);
  std::vector<BYTE> before = Pixels(image);
  ViewWnd.active = docs.Window(doc);

  Run(4);
  EXPECT_EQ(Field(doc, &DOCRECORD::image), image) << "an answer of 0 leaves the image";
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY);

  Run(3);
  short inverted = Field(doc, &DOCRECORD::image);
  ASSERT_NE(inverted, image);
  std::vector<BYTE> after = Pixels(inverted);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); i++)
    ASSERT_EQ(after[i], (BYTE)~before[i]) << i;
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);

  Run(4);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE) << "and leaves the Undo of the last step";
  DocUndoSwap();
  EXPECT_EQ(Pixels(Field(doc, &DOCRECORD::image)), before);
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

TEST_F(AddonTest, ASelectionWithoutFloatingImageIsCopiedAndPassed) {
  TestDocs docs;
  short doc = docs.Make(DOC_GRAY, 12, 8);
  short image = Field(doc, &DOCRECORD::image);
  Ramp(image);
  std::vector<BYTE> whole = Pixels(image);
  short mask = BufCreate(8, 12, 8, 1, 4, BUF_CREATE_UNIFORM);
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.mask = mask;
    d.selKind = 1;
    d.selX = 2, d.selY = 1, d.selWidth = 4, d.selHeight = 3;
  });
  ViewWnd.active = docs.Window(doc);

  Run(6);
  EXPECT_EQ(Field(doc, &DOCRECORD::floating), -1) << "an answer of 0 takes the copy away again";
  Run(5);
  short floating = Field(doc, &DOCRECORD::floating);
  ASSERT_GT(floating, 0);
  EXPECT_EQ(Field(doc, &DOCRECORD::image), image);
  EXPECT_EQ(BufGetInfo(floating, 1), 4);
  EXPECT_EQ(BufGetInfo(floating, 2), 3);
  std::vector<BYTE> got = Pixels(floating);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(got[(size_t)y * 4 + x], (BYTE)~whole[(size_t)(y + 1) * 12 + x + 2]) << x << "," << y;
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.mask = -1; });
  BufFree(mask);
}

TEST_F(AddonTest, ErrorsOfARunAreShown) {
  Shown().clear();
  EXPECT_EQ(CmdRunAddon(AppFrameWindow, -1), 0);
  ASSERT_EQ(Shown().size(), 1u);
  TestDocs docs;
  ViewWnd.active = docs.Window(docs.Make(DOC_GRAY));
  std::filesystem::remove(home_ + "/plug/TESTFX.EFF");
  Shown().clear();
  CmdRunAddon(AppFrameWindow, 0);
  EXPECT_EQ(LastBoxText(), "The DLL file is not loaded properly. [D008]");
}

} // namespace
