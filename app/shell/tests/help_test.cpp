/* Help: the help context of every kind of command id, F1 on menu items
 * and in dialogs (contexts, the beep, companion items with and without an
 * entry, add-on items, the About box), the Help menu's commands with the
 * help files present and missing. */
#include "shellfixture.h"

#include "addon.h"
#include "appinit.h"
#include "cmdline.h"
#include "dlgrun.h"
#include "frame.h"
#include "help.h"
#include "iachelp.h"

#include "lvtest/desktop.h"
#include "lvwinhelp/requests.h"

#include <cstring>

namespace {

class HelpTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lvt::UseVirtualClock();
    PluginCommandNext = PLUGIN_FIRST_COMMAND;
    UsePrivate("[IMPORT]\nIM=2\nIM1=Scan It;EXPORT.EXE;x;1\nIM2=Fetch;FETCH.EXE;y;2\n"
               "[EXPORT]\nEX=1\nEX1=Send;SEND.EXE;z;1\n");
    Put(progDir_ + "/LUMIVEX.HLP", "help");
    static char empty[] = "";
    ASSERT_TRUE(AppInitBasics(AppInstance, empty));
    ASSERT_EQ(AppInitMain(AppInstance, 0, empty, SW_SHOWNORMAL), 1);
    AppSplashEnabled = FALSE; /* no splash to wait for */
    ASSERT_TRUE(AppStartFrame(AppInstance, empty));
    MsgSetStartupMode(FALSE);
    lvt::RunUntilIdle();
    Shown().clear();
    lvt::TakeBeeps();
    lv::TakeHelpRequests();
    helpFile_ = Dos(progDir_ + "/LUMIVEX.HLP");
    lstrcpy(IniPaths.programDir, Dos(progDir_).c_str());
    lstrcpy(AppHelpPath, helpFile_.c_str());
  }
  void TearDown() override {
    if (IsWindow(AppFrameWindow))
      DestroyWindow(AppFrameWindow);
    lvt::RunUntilIdle();
    AppReleaseAll();
    ShellTest::TearDown();
  }
  /* The one request WinHelp got since the last look. */
  static lv::HelpRequest One() {
    lvt::RunUntilIdle();
    std::vector<lv::HelpRequest> r = lv::TakeHelpRequests();
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? lv::HelpRequest{} : r[0];
  }
  std::string helpFile_;
};

/* The missing-file message names the file (its directories may be
 * shortened). */
bool NamesMissing(const std::string &text, const std::string &name) {
  std::string head = "The Help file for this command is not available. ", tail = name + " not found. [N005]";
  return text.size() > head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(HelpContext, EachKindOfIdHasItsContext) {
  struct Case {
    WORD id;
    DWORD context;
  } cases[] = {
      {32784, 16},      {101, 101},       {160, 160},       {45057, 45057},   {45104, 45104},
      {32785, 0xFFFF},  {32879, 0xFFFF},  {4336, 0xFFFF},   {4345, 0xFFFF},   {4113, 4113},
      {4117, 4113},     {4127, 4113},     {24625, 24626},   {24640, 24626},   {24641, 24642},
      {24656, 24642},   {24673, 24673},   {24704, 24673},   {0x7F00, 0x7F00}, {0x7FFF, 0x7F00},
      {28736, 0},       {32783, 0},       {431, 45057},     {499, 45057},     {8290, 8289},
      {8307, 8289},     {8225, 8256},     {8257, 8256},     {8263, 8256},     {8215, 8260},
      {8281, 8260},     {4128, 4128},     {24705, 24705},   {8289, 8289},     {4346, 4346},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CmdHelpContext(c.id), c.context) << c.id;
  HelpNotedPlugin = 1;
  CmdHelpContext(0x7F10);
  EXPECT_EQ(HelpNotedPlugin, 0) << "no plug-in module owns the id";
}

TEST_F(HelpTest, F1OnMenuItemsOpensTheirContextsOrBeeps) {
  struct Case {
    WORD item;
    DWORD context; /* 0: a beep and no help */
  } cases[] = {
      {4128, 4128},   /* File > Open */
      {4117, 4113},   /* the fifth recent file */
      {24630, 24626}, /* a Zoom In level */
      {28736, 0},     /* a window-list item */
      {4257, 4256},   /* an export item without an entry */
      {4226, 4224},   /* an import item without an entry */
      {4224, 45078},  /* an import item of the program's own */
      {32784, 16},    /* Help > Contents */
  };
  for (const Case &c : cases) {
    lvt::KeyDown(VK_F1);
    HelpMenuIdle(AppFrameWindow, c.item);
    lvt::KeyUp(VK_F1);
    lvt::RunUntilIdle();
    std::vector<lv::HelpRequest> r = lv::TakeHelpRequests();
    if (c.context == 0) {
      EXPECT_TRUE(r.empty()) << c.item;
      EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << c.item;
      continue;
    }
    ASSERT_EQ(r.size(), 1u) << c.item;
    EXPECT_EQ(r[0].file, helpFile_);
    EXPECT_EQ(r[0].command, (UINT)HELP_CONTEXT) << c.item;
    EXPECT_EQ(r[0].data, c.context) << c.item;
    EXPECT_EQ(r[0].hwnd, AppFrameWindow);
  }
  HelpMenuIdle(AppFrameWindow, 4128);
  lvt::RunUntilIdle();
  EXPECT_TRUE(lv::TakeHelpRequests().empty()) << "nothing while F1 is up";
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

TEST_F(HelpTest, F1OnAHelpItemRunsItAndInADialogShowsItsContext) {
  HelpForItem(AppFrameWindow, 32865);
  lv::HelpRequest r = One();
  EXPECT_EQ(r.command, (UINT)HELP_PARTIALKEY) << "Search was posted and ran";
  EXPECT_EQ(r.key, "");

  struct Case {
    WORD running;
    DWORD context;
  } cases[] = {{32864, 16}, {45077, 45077}};
  for (const Case &c : cases) {
    HelpContext = c.running;
    HelpShowContext(AppFrameWindow);
    EXPECT_EQ(One().data, c.context) << "F1 in the About box opens the contents";
  }
}

TEST_F(HelpTest, CompanionItemsWithTheirOwnHelpFile) {
  char path[260];
  WORD context = 0;
  EXPECT_EQ(IacGetItemHelp(4225, path, &context), IAC_HELP_NOFILE);
  EXPECT_EQ(std::string(path), Dos(progDir_) + "\\FETCH.HLP");
  HelpForItem(AppFrameWindow, 4225);
  EXPECT_TRUE(NamesMissing(LastBoxText(), "\\program\\FETCH.HLP")) << LastBoxText();
  Put(progDir_ + "/FETCH.HLP", "x");
  HelpForItem(AppFrameWindow, 4225);
  lv::HelpRequest r = One();
  EXPECT_EQ(r.command, (UINT)HELP_INDEX);
  EXPECT_EQ(r.file, Dos(progDir_) + "\\FETCH.HLP");
  EXPECT_EQ(IacGetItemHelp(4256, path, &context), IAC_HELP_NOFILE);
  EXPECT_EQ(IacGetItemHelp(4300, path, &context), IAC_HELP_NOITEM);
}

TEST_F(HelpTest, TheHelpMenuWithItsFilesPresentAndMissing) {
  struct Case {
    WORD id;
    const char *file; /* in the program directory */
    UINT command;
    DWORD data;
  } cases[] = {
      {32784, "LUMIVEX.HLP", HELP_CONTEXT, 16},
      {32848, "LUMIVEX.HLP", HELP_CONTEXT, 45096},
      {32837, "LUMIVEX.HLP", HELP_CONTEXT, 45095}, /* no own scanner driver */
      {32866, "LV2SHORT.HLP", HELP_CONTEXT, 265},
      {32867, "LV2UP.HLP", HELP_CONTEXT, 265},
  };
  Put(progDir_ + "/LV2SHORT.HLP", "x");
  Put(progDir_ + "/LV2UP.HLP", "x");
  for (const Case &c : cases) {
    SendMessage(AppFrameWindow, WM_COMMAND, c.id, 0);
    lv::HelpRequest r = One();
    EXPECT_EQ(r.file, Dos(progDir_) + "\\" + c.file) << c.id;
    EXPECT_EQ(r.command, c.command) << c.id;
    EXPECT_EQ(r.data, c.data) << c.id;
  }
  EXPECT_TRUE(Shown().empty()) << LastBoxText();

  std::filesystem::remove(progDir_ + "/LV2SHORT.HLP");
  std::filesystem::remove(progDir_ + "/LUMIVEX.HLP");
  for (const Case &c : cases) {
    if (c.id == 32867)
      continue;
    Shown().clear();
    SendMessage(AppFrameWindow, WM_COMMAND, c.id, 0);
    lvt::RunUntilIdle();
    EXPECT_TRUE(lv::TakeHelpRequests().empty()) << c.id;
    EXPECT_TRUE(NamesMissing(LastBoxText(), "\\program\\" + std::string(c.file))) << c.id << LastBoxText();
  }
}

TEST_F(HelpTest, AddonItemsShowTheirLibrarysHelpFile) {
  auto block = [] {
              HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6 + 36);
              BYTE *b = (BYTE *)GlobalLock(h);
              b[4] = 1;
              b[6] = 1;
              std::memcpy(b + 8, "Blur It", 7);
              b[40] = 1;
              GlobalUnlock(h);
              return h;
            };
  for (const std::string &library : {std::string("C:\\NOWHERE\\FX.EFF"), Dos(home_ + "/FX.EFF")}) {
    HGLOBAL b = block();
    ASSERT_EQ(MenuAddonAddItems(library.c_str(), b), 0);
    GlobalFree(b);
  }
  Put(home_ + "/FX.HLP", "x");
  HelpForItem(AppFrameWindow, PLUGIN_FIRST_COMMAND + 1);
  lv::HelpRequest r = One();
  EXPECT_EQ(r.command, (UINT)HELP_INDEX);
  EXPECT_EQ(r.file, Dos(home_) + "\\FX.HLP");
  HelpForItem(AppFrameWindow, PLUGIN_FIRST_COMMAND);
  EXPECT_EQ(LastBoxText(), "The Help file for this command is not available. C:\\NOWHERE\\FX.HLP not found. [N005]");
  Shown().clear();
  HelpForItem(AppFrameWindow, PLUGIN_FIRST_COMMAND + 5);
  lvt::RunUntilIdle();
  EXPECT_TRUE(Shown().empty()) << "an item of no library has no help";
  EXPECT_TRUE(lv::TakeHelpRequests().empty());
}

} // namespace
