/* The Clipboard Content dialog on the own clipboard: what it shows of the
 * content and what Clear does with OK and with Cancel. */
#include "clip.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "edit.h"
#include "fdlgfixture.h"
#include "view.h"
#include "filesettings.h"

#include <gtest/gtest.h>

namespace {

constexpr int kClear = 25, kSave = 24, kWidth = 121, kType = 124;

class ClipDialogTest : public fdlg::DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    UsePrivate("");
    FileSettings.clipTarget = 1;
  }
  void TearDown() override {
    ClipRecordFree(&ClipBoard, FALSE);
    DialogTest::TearDown();
  }
  static void Content(void) {
    ClipBoard = CLIPRECORD{};
    ClipBoard.type = DOC_RGB;
    ClipBoard.kind = 1;
    ClipBoard.width = 30;
    ClipBoard.height = 20;
    ClipBoard.resolution = 72;
    ClipBoard.image = BufCreate(24, 30, 20, 1, 4, BUF_CREATE_UNIFORM);
    ClipBoard.mask = BufCreate(8, 30, 20, 1, 4, BUF_CREATE_UNIFORM);
    BufFillByte(ClipBoard.mask, 255);
  }
  int Show(std::vector<fdlg::Step> steps) {
    fdlg::Steps() = std::move(steps);
    fdlg::NextStep() = 0;
    int r = ClipShowContentCommand(CMD_CLIP_CONTENT);
    EXPECT_EQ(fdlg::NextStep(), fdlg::Steps().size()) << "every step ran";
    return r;
  }
};

TEST_F(ClipDialogTest, AnEmptyClipboardShowsNothingToSaveOrClear) {
  Show({[](HWND d) {
    EXPECT_EQ(ClipPreviewView, (HWND)0);
    EXPECT_EQ(Text(d, kWidth), "");
    EXPECT_FALSE(Enabled(d, kSave));
    EXPECT_FALSE(Enabled(d, kClear));
    EXPECT_TRUE(Enabled(d, 23));
    ClickItem(d, IDCANCEL);
  }});
  EXPECT_EQ(ClipPreviewDialog, (HWND)0);
}

TEST_F(ClipDialogTest, ClearEmptiesTheClipboardOnlyWithOk) {
  struct Case {
    int button;
    bool kept;
  } cases[] = {{IDCANCEL, true}, {IDOK, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.button);
    Content();
    short image = ClipBoard.image;
    int button = c.button;
    Show({[button](HWND d) {
      EXPECT_NE(ClipPreviewView, (HWND)0);
      EXPECT_EQ(Text(d, kWidth), "30");
      EXPECT_EQ(Text(d, kType), "RGB True Color ");
      EXPECT_TRUE(Enabled(d, kClear));
      ClickItem(d, kClear);
      lvt::RunUntilIdle();
      EXPECT_EQ(ClipPreviewView, (HWND)0);
      EXPECT_EQ(Text(d, kType), "");
      EXPECT_FALSE(Enabled(d, kSave));
      ClickItem(d, button);
    }});
    EXPECT_EQ(ClipBoard.image == image && image > 0, c.kept);
    EXPECT_EQ(BufGetInfo(image, 1) == 30, c.kept) << "the content is freed only with OK";
    EXPECT_EQ(ClipBoard.image > 0, c.kept);
    ClipRecordFree(&ClipBoard, FALSE);
  }
}

/* A gray view's VGA colour page is let go while the dialog shows the
 * content in colour, and stays let go with no gray view to return to. */
TEST_F(ClipDialogTest, TheGrayColourPageIsLetGoWhileTheDialogRuns) {
  Content();
  const VgaDacStateRec saved = VgaDacState;
  VgaDacState.entered = TRUE;
  Show({[](HWND d) {
    EXPECT_NE(ClipPreviewView, (HWND)0);
    EXPECT_FALSE(VgaDacState.entered);
    /* The preview is the dialog's child 1 too: OK by its command. */
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_FALSE(VgaDacState.entered);
  VgaDacState = saved;
}

} // namespace
