/* The text page on the ribbon: the faces the platform offers, the size
 * list of a scalable face and of a raster face, the offset ranges that
 * follow the size, anti-aliasing off on black-and-white images, Update
 * disabled until text is placed, and the page menu's presets and modes. */
#include "dlgfixture.h"

#include "color.h"
#include "docfixture.h"
#include "paint.h"
#include "ribbon.h"
#include "texttool.h"
#include "toolpal.h"
#include "viewwnd.h"

#include <string>

namespace {

// The pair carries the request and the answer: first is TRUE for a raster face, second receives
// the name. The first match stays, since a filled name fails the empty check.
int CALLBACK FaceOfKind(const LOGFONT *lf, const TEXTMETRIC *, int type, LPARAM data) {
  auto *want = (std::pair<bool, std::string> *)data;
  if (want->second.empty() && ((type & RASTER_FONTTYPE) != 0) == want->first)
    want->second = lf->lfFaceName;
  return 1;
}

// The result is empty when the platform has no face of the kind, so callers check it before they
// rely on it.
std::string Face(bool raster) {
  std::pair<bool, std::string> want{raster, ""};
  HDC dc = GetDC(0);
  EnumFontFamilies(dc, nullptr, FaceOfKind, (LPARAM)&want);
  ReleaseDC(0, dc);
  return want.second;
}

class TextPageTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    VmInit();
    docs_ = new TestDocs;
    AppInitToolDefaults();
    UsePrivate("[UI]\n");
    ToolPaletteBuildClasses();
    ColorRegisterWellClass(AppInstance);
    ViewWnd.active = docs_->Window(docs_->Make(DOC_RGB));
    saved_ = RibbonTextOptions;
    RibbonTextOptions = TextOptionsRec{};
    RibbonTextOptions.align = TEXT_ALIGN_LEFT;
    RibbonTextOptions.entry = TEXT_ENTRY_FLOATING;
    RibbonTextOptions.size = 10;
    RibbonTextOptions.antiAlias = 1;
    Shown().clear();
  }
  // The ribbon goes first, while its documents and the colour well class still exist. The
  // documents are deleted before VmShutdown, the reverse of the order in SetUp.
  void TearDown() override {
    RibbonDestroy();
    ColorUnregisterWellClass(AppInstance);
    ViewWnd.active = 0;
    RibbonTextOptions = saved_;
    delete docs_;
    VmShutdown();
    DialogTest::TearDown();
  }
  // A test may call this again for another face, because the earlier ribbon is destroyed first;
  // the old page handle must not be used afterwards. The face goes into the options before
  // RibbonCreate so that the new page starts with it.
  HWND Open(const std::string &face) {
    RibbonDestroy();
    lstrcpyn(RibbonTextOptions.face, face.c_str(), TEXT_FACE_SIZE);
    ToolCurrent = ToolCurrentRec{};
    ToolCurrent.tool = TOOL_TEXT;
    ToolLoadSlot();
    EXPECT_EQ(RibbonCreate(frame_, TRUE), 1);
    RibbonShow();
    return RibbonState.window;
  }
  static std::string Text(HWND page, int id) {
    char t[64] = "";
    GetDlgItemText(page, id, t, sizeof t);
    return t;
  }
  TextOptionsRec saved_;
  TestDocs *docs_ = nullptr;
};

TEST_F(TextPageTest, FacesAndTheirSizes) {
  const std::string scalable = Face(false), raster = Face(true);
  ASSERT_FALSE(scalable.empty());
  HWND page = Open(scalable);
  ASSERT_NE(page, 0);
  EXPECT_EQ(Text(page, 400), scalable);
  // Starting at -1 searches the whole list, and a face that is not found gives CB_ERR, which is
  // negative.
  EXPECT_GE(SendDlgItemMessage(page, 400, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)raster.c_str()), 0);
  // The page has two size boxes, 402 for scalable faces and 401 for raster faces, and shows the
  // one that fits the face.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 402)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 401)));
  EXPECT_EQ(SendDlgItemMessage(page, 402, CB_GETCOUNT, 0, 0), TextScalableSizes);
  EXPECT_EQ(Text(page, 402), "10");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, TEXT_UPDATE_BUTTON)));
  // Without a raster face the second half has nothing to test, so the test ends here and still
  // passes.
  if (raster.empty())
    return;
  /* A raster face lists its own sizes in points; the size becomes the
   * first listed one not smaller. */
  RibbonTextOptions.size = 11;
  page = Open(raster);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 401)));
  const int n = (int)SendDlgItemMessage(page, 401, CB_GETCOUNT, 0, 0);
  ASSERT_GT(n, 0);
  // Starting at 0 also requires the first size to be positive, and the strict comparison below
  // rejects a repeated size as well as a falling one.
  int previous = 0;
  for (int i = 0; i < n; i++) {
    char t[16];
    SendDlgItemMessage(page, 401, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)t);
    EXPECT_GT(atoi(t), previous) << "ascending, no repeats";
    previous = atoi(t);
  }
  EXPECT_GE(RibbonTextOptions.size, 11);
  EXPECT_EQ(Text(page, 401), std::to_string(RibbonTextOptions.size));
}

TEST_F(TextPageTest, OffsetsStayWithinTheSize) {
  HWND page = Open(Face(false));
  ASSERT_NE(page, 0);
  // The limit follows the size: at size 10 an offset of 11 is refused, and at size 20 the same 11,
  // left in the field, is accepted and stored as shadowX.
  SetDlgItemText(page, 430, "11");
  Shown().clear();
  EXPECT_EQ(TextRibbonValidate(TRUE), 0);
  EXPECT_NE(LastBoxText().find("(-10..10)"), std::string::npos) << LastBoxText();
  SetDlgItemText(page, 402, "20");
  Shown().clear();
  EXPECT_EQ(TextRibbonValidate(TRUE), 1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(RibbonTextOptions.shadowX, 11);
  EXPECT_TRUE(TextState.shadow);
  // Both fields are now bad, a lone sign as the offset and 40000 as the size. The box checked
  // below is the one that names the size's range.
  SetDlgItemText(page, 430, "-");
  SetDlgItemText(page, 402, "40000");
  EXPECT_EQ(TextRibbonValidate(TRUE), 0);
  EXPECT_NE(LastBoxText().find("(0..32767)"), std::string::npos) << LastBoxText();
}

TEST_F(TextPageTest, AntiAliasingIsOffOnBlackAndWhite) {
  HWND page = Open(Face(false));
  EXPECT_TRUE(IsDlgButtonChecked(page, 439));
  // Making another document active does not refresh the page by itself here; the WM_MDIACTIVATE
  // sent next does. The option must drop to 0 too, not just the check box.
  ViewWnd.active = docs_->Window(docs_->Make(DOC_BW));
  SendMessage(page, WM_MDIACTIVATE, 0, 0);
  EXPECT_FALSE(IsDlgButtonChecked(page, 439));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 439)));
  EXPECT_EQ(RibbonTextOptions.antiAlias, 0);
}

TEST_F(TextPageTest, TheMenuSetsModesAndPresets) {
  HWND page = Open(Face(false));
  // Set by hand, since no text is placed in this test; the rows then show which command clears it.
  TextUpdatable = TRUE;
  // The commands run in order on the same options, so each row lists the whole state reached so
  // far. Right alignment from 1001 stays to the end, 1004 picks the entry mode already set and
  // keeps the update, and 1005 changes the mode and ends it.
  struct Case {
    WORD command;
    short align, entry;
    DWORD color, shadow;
    BOOL updatable;
  } cases[] = {
      {1001, TEXT_ALIGN_RIGHT, TEXT_ENTRY_FLOATING, 0, 0xFFFFFF, TRUE},
      {1004, TEXT_ALIGN_RIGHT, TEXT_ENTRY_FLOATING, 0, 0xFFFFFF, TRUE},
      {1005, TEXT_ALIGN_RIGHT, TEXT_ENTRY_DIRECT, 0, 0xFFFFFF, FALSE},
      {1009, TEXT_ALIGN_RIGHT, TEXT_ENTRY_DIRECT, 0x404040, 0xFFFFFF, FALSE},
      {1015, TEXT_ALIGN_RIGHT, TEXT_ENTRY_DIRECT, 0x404040, 0x000000, FALSE},
  };
  // The text colour starts at 0 from the cleared options, so a white shadow lets both colour
  // presets show a change.
  RibbonTextOptions.shadowColor = 0xFFFFFF;
  for (const Case &c : cases) {
    SendMessage(page, WM_COMMAND, c.command, 0);
    EXPECT_EQ(RibbonTextOptions.align, c.align) << c.command;
    EXPECT_EQ(RibbonTextOptions.entry, c.entry) << c.command;
    EXPECT_EQ(RibbonTextOptions.color, c.color) << c.command;
    EXPECT_EQ(RibbonTextOptions.shadowColor, c.shadow) << c.command;
    EXPECT_EQ(TextUpdatable, c.updatable) << c.command << ": a new entry mode ends the update";
  }
  // The procedure is called directly because its return value is the menu handle, with the check
  // marks already set for the current options.
  HMENU menu = (HMENU)TextRibbonProc(page, WM_INITMENU, 0, 0);
  ASSERT_NE(menu, (HMENU)0);
  EXPECT_TRUE(GetMenuState(menu, 1001, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 1005, MF_BYCOMMAND) & MF_CHECKED);
  // 1004 was chosen earlier in the table, but the later 1005 replaced it, so the two entry modes
  // are not both checked.
  EXPECT_FALSE(GetMenuState(menu, 1004, MF_BYCOMMAND) & MF_CHECKED);
}

} // namespace
