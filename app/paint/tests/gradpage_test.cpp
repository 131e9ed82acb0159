/* The pages of the gradient, bucket fill and crop tools on the ribbon:
 * the gradient's control handles kept in order, "Custom Colors" greying
 * the colour-model list, the one-channel view's "Gray" entry, "Repeat:"
 * storing its count + 1; the bucket page on an indexed image; the crop
 * page's typed sizes limited to the image and following "Resample To". */
#include "dlgfixture.h"

#include "brushpage.h"
#include "crop.h"
#include "docfixture.h"
#include "fillpages.h"
#include "gradfill.h"
#include "paint.h"
#include "toolpal.h"
#include "viewwnd.h"

#include <cstdint>
#include <string>

namespace {

// The documents need the VM running, so TearDown destroys the ribbon and deletes docs_ before
// VmShutdown, in the reverse order of SetUp. The tool, view and crop records are globals that
// outlive a test, which is why they are reset here.
class FillPagesTest : public DialogTest {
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
    CropFrame = CropFrameRec{};
  }
  void TearDown() override {
    RibbonDestroy();
    ViewWnd.active = 0;
    CropFrame = CropFrameRec{};
    delete docs_;
    VmShutdown();
    DialogTest::TearDown();
  }
  // Makes the tool current in the way its slot demands: a slot below TOOL_CLASSLESS_SLOT belongs
  // to a class, so the class's current slot has to be set as well. Any earlier ribbon is destroyed
  // first, so a page handle from a previous call is stale. The tests set ViewWnd.active
  // beforehand, because the page's state depends on the image type and channel.
  HWND Open(short tool) {
    RibbonDestroy();
    const short slot = ToolSlotOfId(tool);
    if (slot < TOOL_CLASSLESS_SLOT) {
      ToolCurrent.toolClass = ToolClassOfSlot(slot);
      ToolClassTable[ToolCurrent.toolClass].current = slot;
    }
    ToolCurrent.tool = tool;
    ToolLoadSlot();
    EXPECT_EQ(RibbonCreate(frame_, TRUE), 1);
    RibbonShow();
    return RibbonState.window;
  }
  static BOOL On(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)); }
  static std::string Text(HWND page, int id) {
    char t[32] = "";
    GetDlgItemText(page, id, t, sizeof t);
    return t;
  }
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE has to
  // be sent by hand. The notification code travels in the high word of lParam and the control in
  // the low word, as in 16-bit Windows.
  static void Select(HWND page, int list, int index) {
    SendDlgItemMessage(page, list, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessage(page, WM_COMMAND, (WPARAM)list,
                MAKELONG((WORD)(uintptr_t)GetDlgItem(page, list), CBN_SELCHANGE));
  }
  // The scroll code carries the number of the handle: 0 is the start, 1 the midpoint, 2 the end.
  // The low word of lParam holds the wanted position.
  static void Slide(HWND page, short handle, short value) {
    SendMessage(page, WM_HSCROLL, (WPARAM)handle, MAKELONG(value, (WORD)(uintptr_t)GetDlgItem(page, 151)));
  }
  TestDocs *docs_ = nullptr;
};

TEST_F(FillPagesTest, TheGradientPageKeepsItsRules) {
  GradientOptions &o = ToolOptionsOf(TOOL_GRADIENT)->gradient;
  o = GradientOptions{0, 1, 0, 10, 50, 90, 5, 1, 0, 0, 2};
  ViewWnd.active = docs_->Window(docs_->Make(DOC_RGB));
  HWND page = Open(TOOL_GRADIENT);
  ASSERT_NE(page, 0);
  EXPECT_EQ(Text(page, 71), "4") << "Repeat shows the runs less one";
  // 5 lies left of the start at 10, so the midpoint stops at 10 + 1 = 11.
  Slide(page, 1, 5);
  EXPECT_EQ(o.midpoint, 11) << "the middle handle stays right of the start";
  Slide(page, 2, 130);
  EXPECT_EQ(o.end, 100);
  // The midpoint is 11 by now, so a start of 80 is cut to 11 - 1 = 10.
  Slide(page, 0, 80);
  EXPECT_EQ(o.start, 10) << "the start handle stays left of the middle";
  // Setting an edit control's text sends EN_CHANGE to the page, so the option is stored without
  // leaving the field.
  SetDlgItemText(page, 71, "3");
  EXPECT_EQ(o.repeat, 4) << "Repeat 3 stores 4";
  SetDlgItemText(page, 71, "");
  EXPECT_EQ(o.repeat, 4) << "an empty field leaves it";
  EXPECT_TRUE(On(page, 81));
  EXPECT_EQ(SendDlgItemMessage(page, 81, CB_GETCURSEL, 0, 0), 1);
  Select(page, 82, GRAD_CUSTOM);
  EXPECT_EQ(o.colors, GRAD_CUSTOM);
  EXPECT_FALSE(On(page, 81)) << "Custom Colors greys the colour model";
  EXPECT_EQ(SendDlgItemMessage(page, 81, CB_GETCURSEL, 0, 0), 0);
  Select(page, 82, GRAD_FORE_TO_BACK);
  EXPECT_TRUE(On(page, 81));

  ViewWnd.active = docs_->Window(docs_->Make(DOC_RGB), VIEW_CH_RED + 1);
  page = Open(TOOL_GRADIENT);
  EXPECT_FALSE(On(page, 81)) << "a channel's view has the image's own model only";
  EXPECT_EQ(SendDlgItemMessage(page, 81, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessage(page, 81, CB_GETITEMDATA, 0, 0), 397) << "its first entry is \"Gray\"";
  EXPECT_EQ(SendDlgItemMessage(page, 83, CB_GETCOUNT, 0, 0), 3);
}

TEST_F(FillPagesTest, TheBucketPageOnAnIndexedImage) {
  BucketOptions &o = ToolOptionsOf(TOOL_BUCKET)->bucket;
  // These values differ from what the page must leave behind: merely opening it on an indexed
  // image forces opacity 100, soft edge 0 and mode 2, while similarity keeps its 30.
  o = BucketOptions{40, 30, 12, 6};
  ViewWnd.active = docs_->Window(docs_->Make(DOC_INDEXED));
  HWND page = Open(TOOL_BUCKET);
  ASSERT_NE(page, 0);
  EXPECT_EQ(o.opacity, 100);
  EXPECT_EQ(o.softEdge, 0);
  EXPECT_EQ(o.mode, 2);
  EXPECT_EQ(o.similarity, 30);
  for (int id : {71, 151, 73, 83})
    EXPECT_FALSE(On(page, id)) << id;
  EXPECT_TRUE(On(page, 72)) << "similarity stays editable";
  SetDlgItemText(page, 72, "77");
  EXPECT_EQ(o.similarity, 77);
}

TEST_F(FillPagesTest, TheCropPageLimitsAndFollowsTheAspect) {
  ViewWnd.active = docs_->Window(docs_->Make(DOC_RGB, 120, 80));
  HWND page = Open(TOOL_CROP);
  ASSERT_NE(page, 0);
  const RECT start = {10, 10, 49, 39};
  CropSetFrame(FALSE, &start, TRUE, page, 0, 0);
  SetDlgItemText(page, 71, "500");
  EXPECT_EQ(CropFrame.width, 120.0f) << "a width beyond the image is the image's";
  RibbonCropOptions.resample = 1;
  // With 300 x 200 the height follows as width x 200 / 300, so a typed width of 90 gives 60.
  RibbonCropOptions.resampleW = 300, RibbonCropOptions.resampleH = 200;
  SetDlgItemText(page, 71, "90");
  EXPECT_EQ(CropFrame.width, 90.0f);
  EXPECT_EQ(CropFrame.height, 60.0f) << "Resample To 300 x 200 keeps 3 : 2";
  RibbonCropOptions.resample = 0;
  // The option and its check box are both cleared first, so that typing in field 74 has to switch
  // on the two of them.
  CheckDlgButton(page, 51, 0);
  SetDlgItemText(page, 74, "150");
  EXPECT_EQ(RibbonCropOptions.resample, 1) << "typing a resample size switches Resample To on";
  EXPECT_EQ(IsDlgButtonChecked(page, 51), 1u);
}

} // namespace
