/* The dodge and burn page's user effects: dialogs 554 and 555 run modally
 * and answered through the frame's idle hook, checked by the [UI] keys
 * they leave and the popup they build; a blank, duplicate or comma name
 * is refused with 3910, a count of 9,000 is read as 256 and Add is
 * refused there. */
#include "viewfixture.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "paint.h"
#include "ribbon.h"
#include "toolopts.h"
#include "usereffects.h"

#include <string>

namespace {

/* The answers the idle hook gives, one per call: a name to type and OK,
 * or Cancel when none is left. */
std::vector<std::string> &Answers() {
  static std::vector<std::string> a;
  return a;
}

void Answer(HWND dialog) {
  if (Answers().empty()) {
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (Answers().front() != "\x01")
    SetDlgItemText(dialog, 71, Answers().front().c_str());
  Answers().erase(Answers().begin());
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

class UserEffectsTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    UsePrivate("[UI]\r\n");
    keptMenu_ = RibbonState.menu;
    RibbonState.menu = LoadMenu(AppInstance, MAKEINTRESOURCE(11));
    kept_ = ToolOptions[OPT_SLOT_DODGE];
    ToolOptions[OPT_SLOT_DODGE] = &rec_;
    rec_.dodge = DodgeOptions{10, 0, -5, 30, 1, 0, 1, 20, 20};
    DialogHook = Answer;
  }
  void TearDown() override {
    DialogHook = nullptr;
    Answers().clear();
    DestroyMenu(RibbonState.menu);
    RibbonState.menu = keptMenu_;
    ToolOptions[OPT_SLOT_DODGE] = kept_;
    ViewFrameTest::TearDown();
  }
  static void Put(LPCSTR key, LPCSTR value) { WritePrivateProfileString(IniSectionUi, key, value, IniPaths.privateIni); }
  static std::string Get(LPCSTR key) {
    char v[128];
    GetPrivateProfileString(IniSectionUi, key, "?", v, sizeof v, IniPaths.privateIni);
    return v;
  }
  static void Seed(const std::vector<std::string> &values) {
    Put("HMS_UserDef", std::to_string(values.size()).c_str());
    for (size_t i = 0; i < values.size(); i++)
      Put(("HMS_UserDef" + std::to_string(i)).c_str(), values[i].c_str());
  }
  static int Add(std::vector<std::string> names) {
    Answers() = names;
    return DlgRunModal(AppInstance, 554, AppFrameWindow, DodgeBurnAddEffectProc);
  }
  /* The popup's item ids and texts. */
  static std::vector<std::pair<UINT, std::string>> Items() {
    std::vector<std::pair<UINT, std::string>> out;
    HMENU popup = UserEffectsPopup(UserEffectsMenu());
    for (int i = 0; popup && i < GetMenuItemCount(popup); i++) {
      char text[64];
      GetMenuString(popup, (UINT)i, text, sizeof text, MF_BYPOSITION);
      out.emplace_back(GetMenuItemID(popup, i), text);
    }
    return out;
  }
  /* Pads the page's menu to the popup's position, as the page's own
   * items will. */
  static void PadMenu() {
    HMENU menu = UserEffectsMenu();
    while (GetMenuItemCount(menu) < 13)
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  }

  ToolOptionRecord rec_{};
  ToolOptionRecord FAR *kept_ = nullptr;
  HMENU keptMenu_ = 0;
};

TEST_F(UserEffectsTest, AddWritesTheKeyAndTheItemAndRefusesBadNames) {
  Seed({"Warm,1,2,3,4", "Cool,5,6,7,8"});
  PadMenu();
  EXPECT_EQ(Add({"Soft light"}), 1);
  EXPECT_EQ(Get("HMS_UserDef"), "3");
  EXPECT_EQ(Get("HMS_UserDef2"), "Soft light,10,0,-5,30");
  EXPECT_EQ(UserEffectsPosition(UserEffectsMenu()), 13);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0], (std::pair<UINT, std::string>{57346, "Soft light"}));

  struct Case {
    const char *what, *name;
  } refused[] = {{"a duplicate without regard to case", "soft LIGHT"}, {"blanks only", "   "}, {"a comma", "a,b"}};
  for (const Case &c : refused) {
    Shown().clear();
    EXPECT_EQ(Add({c.name}), 0) << c.what << ": the dialog stays until Cancel";
    EXPECT_NE(LastBoxText().find("Invalid or duplicate effect name."), std::string::npos) << c.what;
    EXPECT_EQ(Get("HMS_UserDef"), "3") << c.what;
  }
}

TEST_F(UserEffectsTest, AHugeCountIsReadAs256AndAddStopsThere) {
  Put("HMS_UserDef", "9000");
  EXPECT_EQ(UserEffectCount(), USER_EFFECT_MAX);
  EXPECT_EQ(Add({"One more"}), 0);
  EXPECT_EQ(Get("HMS_UserDef"), "9000") << "nothing written";
  EXPECT_EQ(Get("HMS_UserDef256"), "?");
}

TEST_F(UserEffectsTest, DeleteMovesTheLaterEffectsDown) {
  struct Case {
    const char *what;
    std::vector<std::string> effects;
    std::vector<std::string> keys; /* HMS_UserDef0.. after deleting the first */
    size_t items;
  } cases[] = {
      {"the first of three", {"A,1,1,1,1", "B,2,2,2,2", "C,3,3,3,3"}, {"B,2,2,2,2", "C,3,3,3,3", ""}, 2},
      {"the only one: an empty popup", {"A,1,1,1,1"}, {""}, 0},
  };
  for (const Case &c : cases) {
    Seed(c.effects);
    PadMenu();
    Answers() = {"\x01"};
    EXPECT_EQ(DlgRunModal(AppInstance, 555, AppFrameWindow, DodgeBurnDeleteEffectProc), 1) << c.what;
    EXPECT_EQ(Get("HMS_UserDef"), std::to_string(c.effects.size() - 1)) << c.what;
    for (size_t i = 0; i < c.keys.size(); i++)
      EXPECT_EQ(Get(("HMS_UserDef" + std::to_string(i)).c_str()), c.keys[i]) << c.what << " key " << i;
    ASSERT_EQ(UserEffectsPosition(UserEffectsMenu()), 13) << c.what;
    EXPECT_EQ(Items().size(), c.items) << c.what;
    if (c.items) {
      EXPECT_EQ(Items()[0], (std::pair<UINT, std::string>{57344, "B"})) << c.what;
    }
  }
}

} // namespace
