/* Dialog 323: the settings shown, adding raising the minimum width to 1,
 * an out-of-range width kept open with the range message, Cancel. */
#include "dlgfixture.h"
#include "selmask.h"

#include <string>

namespace {

// Plays scripted steps into the modal soft edge dialog and checks its controls, its return value
// and the stored SoftEdgeSettings. Play must be given the steps before Run opens the dialog,
// because Run returns only once the dialog has closed. RecordBox stands in for message boxes and
// collects their texts in Boxes, so no box waits for a user.
std::vector<std::string> Boxes;
short RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Boxes.push_back(text);
  return IDOK;
}

class SoftEdgeDlg : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    saved_ = SoftEdgeSettings;
    Boxes.clear();
    MsgShowOverride = RecordBox;
  }
  void TearDown() override {
    MsgShowOverride = nullptr;
    // Two tests expect the width to start at 20, while others store 0 or 150, so the settings must
    // be put back.
    SoftEdgeSettings = saved_;
    DialogTest::TearDown();
  }
  int Run() { return DialogBox(AppInstance, MAKEINTRESOURCE(323), frame_, SoftEdgeDlgProc); }
  static std::string Text(HWND dialog, int id) {
    char s[16];
    GetDlgItemText(dialog, id, s, sizeof s);
    return s;
  }
  SOFTEDGESETTINGS saved_{};
};

TEST_F(SoftEdgeDlg, ShowsTheSettingsAndStoresWidthZero) {
  Play({[](HWND d) {
    EXPECT_EQ(Text(d, 71), "20");
    EXPECT_TRUE(IsDlgButtonChecked(d, 33));
    EXPECT_FALSE(IsDlgButtonChecked(d, 51));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 121)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 122)));
    SetDlgItemText(d, 71, "0");
    // Buttons 31 to 33 stand for directions 0 to 2: 33 was checked at the start, and 31 stores 0.
    CheckRadioButton(d, 31, 33, 31);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(Run(), 1);
  ExpectAllPlayed();
  EXPECT_EQ(SoftEdgeSettings.width, 0);
  EXPECT_EQ(SoftEdgeSettings.direction, 0);
  EXPECT_EQ(SoftEdgeSettings.replace, 1);
}

TEST_F(SoftEdgeDlg, AddingNeedsAWidthOfOne) {
  SoftEdgeSettings.width = 0;
  Play({[](HWND d) {
          CheckDlgButton(d, 51, 1);
          // CheckDlgButton only changes the mark and sends no notification, so the press is what
          // makes the dialog react.
          PressItem(d, 51);
          EXPECT_EQ(Text(d, 71), "1") << "raised to the minimum";
          EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 122)));
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 121)));
          // 151 is one above the range, so OK must not close the dialog; the second step then runs
          // in the same dialog and enters the highest valid width.
          SetDlgItemText(d, 71, "151");
          PressItem(d, IDOK);
        },
        [](HWND d) {
          ASSERT_EQ(Boxes.size(), 1u) << "the dialog stays open with the range message";
          EXPECT_NE(Boxes[0].find("(1..150)"), std::string::npos) << Boxes[0];
          SetDlgItemText(d, 71, "150");
          PressItem(d, IDOK);
        }});
  EXPECT_EQ(Run(), 1);
  ExpectAllPlayed();
  EXPECT_EQ(SoftEdgeSettings.width, 150);
  EXPECT_EQ(SoftEdgeSettings.replace, 0);
}

TEST_F(SoftEdgeDlg, CancelKeepsTheSettings) {
  Play({[](HWND d) {
    SetDlgItemText(d, 71, "7");
    PressItem(d, IDCANCEL);
  }});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SoftEdgeSettings.width, 20);
}

} // namespace
