/* The frame window as the start leaves it, driven by the commands and
 * messages it gets: routing and the "not available yet" answers, the
 * busy refusals, closing refused while the program is busy, Close All
 * that keeps the program and its settings, Shift+Exit's question, the
 * deferred start-up run once, colour management left off by the debug
 * switch, the end of Windows releasing once, and the keys that edit
 * fields keep from the accelerators. */
#include "shellfixture.h"
#include "cmstable.h"

#include "addon.h"
#include "appinit.h"
#include "cmdline.h"
#include "appstate.h"
#include "frame.h"
#include "mainloop.h"
#include "progress.h"
#include "progstandins.h"

#include "lvtest/desktop.h"
#include "viewwnd.h"

namespace {

class FrameTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lvt::UseVirtualClock();
    Start("");
  }
  void TearDown() override {
    if (IsWindow(AppFrameWindow))
      DestroyWindow(AppFrameWindow);
    lvt::RunUntilIdle();
    AppReleaseAll();
    ShellTest::TearDown();
  }
  void Start(LPCSTR debug) {
    UsePrivate(std::string("[Internal]\nDebug=") + debug + "\n");
    static char empty[] = "";
    ASSERT_TRUE(AppInitBasics(AppInstance, empty));
    ASSERT_EQ(AppInitMain(AppInstance, 0, empty, SW_SHOWNORMAL), 1);
    ASSERT_TRUE(IsWindow(AppFrameWindow));
    AppSplashEnabled = FALSE; /* no splash to wait for */
    ASSERT_TRUE(AppStartFrame(AppInstance, empty));
    MsgSetStartupMode(FALSE);
    lvt::RunUntilIdle();
    Shown().clear();
    lvt::TakeBeeps();
  }
  LRESULT Command(WORD id, LPARAM lParam = 0) {
    LRESULT r = SendMessage(AppFrameWindow, WM_COMMAND, id, lParam);
    lvt::RunUntilIdle();
    return r;
  }
  HMENU Menu() { return GetMenu(AppFrameWindow); }
};

TEST_F(FrameTest, CommandsNotBuiltSayThatTheyAreNotAvailable) {
  struct Case {
    WORD id;
    const char *text; /* nullptr: no box */
  } cases[] = {
      {4177, " is not available yet."}, /* a command without a menu text */
      {24659, nullptr}, /* Color Table without an image: nothing */
      {4133, nullptr},  /* the deferred start-up: no box */
      {28688, nullptr}, /* Tile: the MDI client's own */
  };
  for (const Case &c : cases) {
    Shown().clear();
    Command(c.id);
    if (c.text) {
      ASSERT_EQ(Shown().size(), 1u) << c.id;
      EXPECT_EQ(Shown()[0].text, c.text);
    } else {
      EXPECT_TRUE(Shown().empty()) << c.id << ": " << LastBoxText();
    }
  }
}

TEST_F(FrameTest, TogglesKeepTheirMarksAndSettings) {
  short before = UiSettings.convertNew;
  Command(4904);
  EXPECT_NE(UiSettings.convertNew, before);
  EXPECT_EQ((GetMenuState(Menu(), 4904, MF_BYCOMMAND) & MF_CHECKED) != 0, UiSettings.convertNew != 0);

  ASSERT_TRUE(UiSettings.showStatus);
  Command(24669);
  EXPECT_FALSE(UiSettings.showStatus);
  EXPECT_FALSE(IsWindowVisible(AppStatusWindow));
  EXPECT_FALSE(GetMenuState(Menu(), 24669, MF_BYCOMMAND) & MF_CHECKED);
  Command(24669);
  EXPECT_TRUE(UiSettings.showStatus);
  EXPECT_TRUE(GetMenuState(Menu(), 24669, MF_BYCOMMAND) & MF_CHECKED);

  /* Hide All then Show All flip every checked window. */
  Command(24671);
  EXPECT_FALSE(UiSettings.showStatus);
  EXPECT_FALSE(UiSettings.showTools);
  Command(24670);
  EXPECT_TRUE(UiSettings.showStatus);
  EXPECT_TRUE(UiSettings.showTools);
}

TEST_F(FrameTest, ACompanionProgramAtWorkLeavesOnlyUndoThrough) {
  AppSetCompanionBusy(TRUE);
  Command(4128);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
  EXPECT_TRUE(Shown().empty());
  Command(8208); /* Undo passes, to its own answer */
  EXPECT_TRUE(lvt::TakeBeeps().empty());
  AppSetCompanionBusy(FALSE);
}

TEST_F(FrameTest, ClosingIsRefusedWhileTheProgramIsBusy) {
  struct Case {
    const char *what;
    void (*set)(BOOL on);
  } cases[] = {
      {"a dialog", [](BOOL on) { DlgSetModalDepth(on ? 1 : 0); }},
      {"a meter", [](BOOL on) { ProgressActive = on ? 1 : 0; }},
      {"a companion", [](BOOL on) { AppSetCompanionBusy(on); }},
      {"a module", [](BOOL on) { ModuleBusy = on; }},
  };
  for (const Case &c : cases) {
    Shown().clear();
    c.set(TRUE);
    SendMessage(AppFrameWindow, WM_CLOSE, 0, 0);
    c.set(FALSE);
    EXPECT_TRUE(IsWindow(AppFrameWindow)) << c.what;
    ASSERT_EQ(Shown().size(), 1u) << c.what;
    EXPECT_EQ(Shown()[0].text, "Please finish the Lumivex operation first. [N004]") << c.what;
    EXPECT_EQ(SendMessage(AppFrameWindow, WM_QUERYENDSESSION, 0, 0), 1) << c.what << " is over";
  }
}

TEST_F(FrameTest, CloseAllClosesTheViewsAndKeepsTheProgramAndItsSettings) {
  ViewWnd.count = 1;
  ViewWnd.active = AppFrameWindow;
  std::string before = Bytes(progDir_ + "/LUMIVEX.INI");
  Command(4131);
  EXPECT_TRUE(IsWindow(AppFrameWindow));
  EXPECT_TRUE(IsWindowVisible(AppMdiClient)) << "shown again after the views closed";
  EXPECT_EQ(Bytes(progDir_ + "/LUMIVEX.INI"), before);
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

TEST_F(FrameTest, ExitWithShiftAsksBeforeClosingAllWithoutSaving) {
  ViewWnd.count = 1;
  ViewWnd.active = AppFrameWindow;
  BoxAnswer() = IDCANCEL;
  lvt::KeyDown(VK_SHIFT);
  Command(4208);
  lvt::KeyUp(VK_SHIFT);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "Close all images without saving changes?");
  EXPECT_TRUE(IsWindow(AppFrameWindow)) << "Cancel keeps the program";

  /* Sent with lParam's high half 1, the command is not from a user. */
  Shown().clear();
  lvt::KeyDown(VK_SHIFT);
  Command(4208, MAKELONG(0, 1));
  lvt::KeyUp(VK_SHIFT);
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  EXPECT_FALSE(IsWindow(AppFrameWindow));
}

TEST_F(FrameTest, TheDeferredStartUpRunsOnce) {
  EXPECT_EQ(MenuAddonTablesReady(), 1) << "the plug-in directories were scanned";
  MenuAddonTablesFree();
  Command(4133);
  Command(4133);
  EXPECT_EQ(MenuAddonTablesReady(), 0) << "and are not scanned again";
  EXPECT_FALSE(MsgStartupMode);
}

TEST_F(FrameTest, ColourManagementStartsUnlessTheDebugSwitchSays742) {
  EXPECT_TRUE(CmsSession.open);
  CmsKitClose();
  IniPaths.debugValue = 742;
  static char empty[] = "";
  AppStartFrame(AppInstance, empty);
  EXPECT_FALSE(CmsSession.open);
  IniPaths.debugValue = 1;
  AppStartFrame(AppInstance, empty);
  EXPECT_TRUE(CmsSession.open);
}

TEST_F(FrameTest, EndingWindowsReleasesEverythingOnce) {
  SendMessage(AppFrameWindow, WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(IsWindow(AppFrameWindow)) << "an end that did not happen changes nothing";
  SendMessage(AppFrameWindow, WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(IsWindow(AppFrameWindow));
  EXPECT_EQ(MenuAddonTablesReady(), 0);
  /* WinMain's own release after the loop finds nothing left to do. */
  AppReleaseAll();
  EXPECT_TRUE(Shown().empty()) << "no question: " << LastBoxText();
}

/* Windows may end while a question of Exit is up: closing must not go on
 * with what the end released, nor write the settings again. */
TEST_F(FrameTest, WindowsEndingDuringExitsQuestionEndsTheClose) {
  ViewWnd.count = 1;
  ViewWnd.active = AppFrameWindow;
  static std::string ini;
  ini = progDir_ + "/LUMIVEX.INI";
  MsgShowOverride = [](HWND owner, LPCSTR text, LPCSTR caption, UINT style) -> short {
    RecordBox(owner, text, caption, style); /* the text goes with the end */
    SendMessage(AppFrameWindow, WM_ENDSESSION, TRUE, 0);
    std::filesystem::remove(ini);
    return (short)IDYES;
  };
  lvt::KeyDown(VK_SHIFT);
  Command(4208);
  lvt::KeyUp(VK_SHIFT);
  MsgShowOverride = RecordBox;
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_FALSE(IsWindow(AppFrameWindow));
  EXPECT_FALSE(std::filesystem::exists(ini)) << "nothing is written after the end";
}

TEST_F(FrameTest, EditFieldsKeepTheirKeysButNotTheFunctionKeys) {
  HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, AppFrameWindow, (HMENU)77, AppInstance,
                           nullptr);
  HWND button = CreateWindow("button", "", WS_CHILD | WS_VISIBLE, 0, 30, 80, 20, AppFrameWindow, (HMENU)78,
                             AppInstance, nullptr);
  struct Case {
    HWND focus;
    UINT message;
    WPARAM key;
    BOOL bypasses;
  } cases[] = {
      {edit, WM_KEYDOWN, '1', TRUE},       {edit, WM_CHAR, '1', TRUE},
      {edit, WM_KEYDOWN, VK_F4, FALSE},    {edit, WM_KEYDOWN, VK_F12, FALSE},
      {button, WM_KEYDOWN, '1', FALSE},    {edit, WM_LBUTTONDOWN, 0, FALSE},
  };
  for (const Case &c : cases) {
    SetFocus(c.focus);
    MSG m{c.focus, c.message, c.key, 0, 0, {0, 0}};
    EXPECT_EQ(AppKeyBypassesAccelerators(&m), c.bypasses) << c.message << " " << c.key;
  }
}

} // namespace
