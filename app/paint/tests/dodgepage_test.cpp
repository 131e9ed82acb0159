/* The dodge and burn page on the ribbon: the rows filled from the record,
 * the built-in effects, a lone "-" accepted while typing and -150 refused
 * with the range (at the press too, where a lone "-" passes), the user
 * effects' popup made at the first menu opening at position 13 and read
 * back by their commands, Delete greyed without effects, and the
 * controls disabled on indexed images. */
#include "dlgfixture.h"

#include "brushpage.h"
#include "docfixture.h"
#include "dodge.h"
#include "dodgepage.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "paint.h"
#include "toolpal.h"
#include "usereffects.h"
#include "viewwnd.h"

#include <string>
#include <vector>

namespace {

// Opens the ribbon page for dodge and burn, works it by setting control texts and sending
// commands, and compares the fields with the tool's option record. Values go both ways: an effect
// command writes the record and refreshes the fields, and a changed field writes the record if its
// text is a valid number. User effects are read from the private ini file, which starts each test
// with an empty section. Open relies on the defaults and tool classes that SetUp builds, and
// TearDown destroys the ribbon before the documents it may show.
class DodgePageTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    VmInit();
    docs_ = new TestDocs;
    AppInitToolDefaults();
    UsePrivate("[UI]\n");
    ToolPaletteBuildClasses();
    ToolCurrent = ToolCurrentRec{};
    ViewWnd.active = 0;
  }
  void TearDown() override {
    RibbonDestroy();
    ViewWnd.active = 0;
    delete docs_;
    VmShutdown();
    DialogTest::TearDown();
  }
  // Slot, class and tool id are made to agree by hand and the slot is loaded before the ribbon is
  // created, so that the page which comes up is the one for dodge and burn.
  HWND Open() {
    const short slot = ToolSlotOfId(TOOL_DODGE_BURN);
    ToolCurrent.toolClass = ToolClassOfSlot(slot);
    ToolClassTable[ToolCurrent.toolClass].current = slot;
    ToolCurrent.tool = TOOL_DODGE_BURN;
    ToolLoadSlot();
    EXPECT_EQ(RibbonCreate(frame_, TRUE), 1);
    RibbonShow();
    return RibbonState.window;
  }
  // Controls 71 to 74 are read in the order in which Words lists the record, so one list of
  // expected values serves for both.
  static std::vector<std::string> Fields(HWND page) {
    std::vector<std::string> out;
    for (int id = 71; id <= 74; id++) {
      char t[16] = "";
      GetDlgItemText(page, id, t, sizeof t);
      out.push_back(t);
    }
    return out;
  }
  static std::vector<short> Words() {
    const DodgeOptions &d = ToolOptionsOf(TOOL_DODGE_BURN)->dodge;
    return {d.highlight, d.midtone, d.shadow, d.softEdge};
  }
  static void Put(LPCSTR key, LPCSTR value) { WritePrivateProfileString(IniSectionUi, key, value, IniPaths.privateIni); }
  TestDocs *docs_ = nullptr;
};

TEST_F(DodgePageTest, BuiltInEffectsSetTheFourValues) {
  // Four different values, one of them negative, show up a field that is filled from the wrong
  // member or loses its sign.
  ToolOptionsOf(TOOL_DODGE_BURN)->dodge = DodgeOptions{-7, 3, 9, 40, 1, 0, 5, 24, 24};
  HWND page = Open();
  ASSERT_NE(page, (HWND)0);
  EXPECT_EQ(Fields(page), (std::vector<std::string>{"-7", "3", "9", "40"})) << "the record shown";
  struct Case {
    WORD command;
    std::vector<short> want;
  } cases[] = {{591, {50, 0, -50, 25}}, {581, {10, 5, -5, 25}}, {588, {-10, -15, -10, 25}}, {590, {-20, 0, 20, 25}}};
  for (const Case &c : cases) {
    // One command has to reach both places: 591 must leave 50, 0, -50, 25 in the record and the
    // same numbers as text in the fields.
    SendMessage(page, WM_COMMAND, c.command, 0);
    EXPECT_EQ(Words(), c.want) << c.command;
    std::vector<std::string> text;
    for (short v : c.want)
      text.push_back(std::to_string(v));
    EXPECT_EQ(Fields(page), text) << c.command;
  }
}

TEST_F(DodgePageTest, ALoneMinusIsTypingAndOutOfRangeIsReported) {
  HWND page = Open();
  ToolOptionsOf(TOOL_DODGE_BURN)->dodge.shadow = 12;
  Shown().clear();
  // Setting an edit control's text raises the same change notice as typing, so the page checks
  // each of these texts at once.
  SetDlgItemText(page, 73, "-");
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  // A minus sign alone is not yet a number, so the record keeps 12 until digits follow.
  EXPECT_EQ(Words()[2], 12);
  SetDlgItemText(page, 73, "-40");
  EXPECT_EQ(Words()[2], -40);
  SetDlgItemText(page, 73, "-150");
  EXPECT_EQ(LastBoxText(), "The value must be within range (-100..100). [M004]");
  // A refused text stays out of the record, which keeps -40, the last value that was accepted.
  EXPECT_EQ(Words()[2], -40);
  Shown().clear();
  SetDlgItemText(page, 74, "-");
  EXPECT_FALSE(Shown().empty()) << "Soft Edge has no negative values";

  /* At the press a lone "-" passes; the other fields are checked. */
  SetDlgItemText(page, 73, "-");
  SetDlgItemText(page, 74, "150");
  // Cleared only after both texts are in place, because setting 150 can bring up a box of its own;
  // the one checked below must come from the press. Field 73 lets its lone minus through, so the
  // check goes on to field 74 and stops there.
  Shown().clear();
  EXPECT_EQ(DodgeBurnToolMouse(page, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5, MAKELONG(5, 5)), 1);
  EXPECT_EQ(LastBoxText(), "The value must be within range (0..100). [M004]") << "the press is refused at Soft Edge";
  EXPECT_FALSE(ToolDragActive);
}

TEST_F(DodgePageTest, UserEffectsAreOfferedAndReadBack) {
  HWND page = Open();
  // The page procedure answers this message with the menu itself, which gives the test its handle.
  HMENU menu = (HMENU)DodgeBurnPageProc(page, WM_INITMENU, 0, 0);
  ASSERT_NE(menu, (HMENU)0);
  EXPECT_EQ(UserEffectsPosition(menu), -1) << "no effects, no popup";
  EXPECT_EQ(GetMenuState(menu, 575, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);

  // The first key is the count, and the entries are numbered from 0. Each holds a name and then
  // highlight, midtone, shadow and soft edge, parted by commas. The page is already open, so the
  // next menu opening must read the file again.
  Put("HMS_UserDef", "2");
  Put("HMS_UserDef0", "Soft light,10,0,-5,30");
  Put("HMS_UserDef1", "Deep 2,-30,-20,15,60");
  menu = (HMENU)DodgeBurnPageProc(page, WM_INITMENU, 0, 0);
  EXPECT_EQ(UserEffectsPosition(menu), 13);
  HMENU popup = UserEffectsPopup(menu);
  ASSERT_NE(popup, (HMENU)0);
  ASSERT_EQ(GetMenuItemCount(popup), 2);
  // The commands of user effects count up from 0xE000, so the item at position 1 stands for entry
  // 1.
  EXPECT_EQ(GetMenuItemID(popup, 1), 0xE001u);
  char name[32];
  GetMenuString(popup, 1, name, sizeof name, MF_BYPOSITION);
  EXPECT_STREQ(name, "Deep 2");
  EXPECT_EQ(GetMenuState(menu, 575, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // Thirteen items come before the popup, at positions 0 to 12, so the count with it is 14; a
  // further opening must not insert it again.
  DodgeBurnPageProc(page, WM_INITMENU, 0, 0);
  EXPECT_EQ(GetMenuItemCount(menu), 14) << "made once";

  // Reading starts after the first comma, so the 2 in the name is not taken for the highlight and
  // the four values come out in order.
  SendMessage(page, WM_COMMAND, 0xE001, 0);
  EXPECT_EQ(Words(), (std::vector<short>{-30, -20, 15, 60})) << "the digits of the name are not read";
  EXPECT_EQ(Fields(page), (std::vector<std::string>{"-30", "-20", "15", "60"}));
  // This would be entry 2, but a count of 2 ends at entry 1, so the record must stay as the last
  // command left it.
  SendMessage(page, WM_COMMAND, 0xE002, 0);
  EXPECT_EQ(Words(), (std::vector<short>{-30, -20, 15, 60})) << "past the count nothing is read";
  Put("HMS_UserDef0", "No numbers");
  SendMessage(page, WM_COMMAND, 0xE000, 0);
  EXPECT_EQ(Words(), (std::vector<short>{-30, -20, 15, 60})) << "an entry without a comma holds no values";
}

TEST_F(DodgePageTest, IndexedImagesDisableThePage) {
  struct Case {
    short type;
    BOOL on;
  } cases[] = {{DOC_RGB, TRUE}, {DOC_INDEXED, FALSE}, {DOC_BW, FALSE}, {DOC_GRAY, TRUE}};
  for (const Case &c : cases) {
    ViewWnd.active = docs_->Window(docs_->Make(c.type), VIEW_CH_COMPOSITE);
    // The old page is destroyed after the active view has changed, so each case checks a page
    // created for its own image type.
    RibbonDestroy();
    HWND page = Open();
    for (int id : {71, 73, 74, 154, 101, 75})
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, id)), c.on) << c.type << " item " << id;
  }
}

} // namespace
