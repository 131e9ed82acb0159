/* WinHelp: what it records, what it answers, and the notice it shows. */
#include "lvwinhelp/requests.h"
#include "msglog.h"

#include <gtest/gtest.h>
#include <lvtest/desktop.h>

#include <string>

namespace {

// Checks WinHelp through its return value, the requests it records and the notice window it shows.
// Each test starts with a visible application window and an emptied request list; TakeHelpRequests
// empties the list again at each call, so a check sees only what came after the last one.
class WinHelpTest : public ::testing::Test {
protected:
  ut::Fixture f_;
  HWND app_ = 0;
  void SetUp() override {
    app_ = CreateWindow("Log", "App", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                        nullptr);
    ASSERT_TRUE(app_);
    // Requests left by an earlier test would otherwise upset the counts.
    lv::TakeHelpRequests();
  }
};

ULONG Str(const char *s) { return (ULONG)(uintptr_t)s; }

TEST_F(WinHelpTest, RequestsAreRecordedAndAnswered) {
  const struct {
    UINT cmd;
    const char *file;
    ULONG data;
    const char *wantFile, *wantWindow, *wantKey;
    bool notice;
  } cases[] = {
      {HELP_CONTEXT, "C:\\LV\\LUMIVEX.HLP", 16, "C:\\LV\\LUMIVEX.HLP", "", "", true},
      {HELP_INDEX, "LV2UP.HLP", 0, "LV2UP.HLP", "", "", true},
      {HELP_CONTEXTPOPUP, "LUMIVEX.HLP>popup", 265, "LUMIVEX.HLP", "popup", "", true},
      {HELP_KEY, "LUMIVEX.HLP", Str("brushes"), "LUMIVEX.HLP", "", "brushes", true},
      {HELP_PARTIALKEY, "LUMIVEX.HLP>main", Str(""), "LUMIVEX.HLP", "main", "", true},
      {HELP_QUIT, "LUMIVEX.HLP", 0, "LUMIVEX.HLP", "", "", false},
      {HELP_QUIT, nullptr, 0, "", "", "", false},
  };
  // The order of rows matters: the notice stays up from row to row, so the first HELP_QUIT row
  // shows that quitting takes it down.
  for (const auto &c : cases) {
    EXPECT_TRUE(WinHelp(app_, c.file, c.cmd, c.data)) << c.cmd;
    auto got = lv::TakeHelpRequests();
    // ASSERT stops the test here, before got[0] could index an empty vector.
    ASSERT_EQ(got.size(), 1u) << c.cmd;
    EXPECT_EQ(got[0].hwnd, app_);
    EXPECT_EQ(got[0].command, c.cmd);
    EXPECT_EQ(got[0].data, c.data);
    EXPECT_EQ(got[0].file, c.wantFile);
    EXPECT_EQ(got[0].window, c.wantWindow);
    EXPECT_EQ(got[0].key, c.wantKey);
    lvt::RunUntilIdle();
    EXPECT_EQ(lv::HelpNoticeWindow() != 0, c.notice) << c.cmd;
    EXPECT_EQ(GetActiveWindow(), app_) << "the notice leaves the focus alone";
  }
}

TEST_F(WinHelpTest, BadRequestsAreRefusedAndNotRecorded) {
  const struct {
    HWND hwnd;
    const char *file;
    UINT cmd;
    ULONG data;
  } cases[] = {
      {(HWND)0x7777, "LUMIVEX.HLP", HELP_CONTEXT, 1},
      {0, "LUMIVEX.HLP", 0x4444, 0},
      {0, nullptr, HELP_CONTEXT, 1},
      {0, "LUMIVEX.HLP", HELP_KEY, 0},
  };
  // Each row has one bad part: the window handle, the command, a null file for a command other
  // than HELP_QUIT, or a null key.
  for (const auto &c : cases)
    EXPECT_FALSE(WinHelp(c.hwnd, c.file, c.cmd, c.data)) << c.cmd;
  EXPECT_TRUE(lv::TakeHelpRequests().empty());
  EXPECT_EQ(lv::HelpNoticeWindow(), 0);
  // Shows that the zero owner in the rows above was not what got them refused.
  EXPECT_TRUE(WinHelp(0, "FV5.HLP", HELP_CONTEXT, 7)) << "no owner is fine";
}

TEST_F(WinHelpTest, OneNoticeAtATimeClosedByAClick) {
  WinHelp(app_, "A.HLP", HELP_CONTENTS, 0);
  HWND n = lv::HelpNoticeWindow();
  ASSERT_TRUE(n);
  WinHelp(app_, "B.HLP", HELP_CONTENTS, 0);
  // The second request reuses the window and changes its text to name the new file.
  EXPECT_EQ(lv::HelpNoticeWindow(), n);
  char text[200];
  GetWindowText(n, text, sizeof text);
  EXPECT_NE(std::string(text).find("B.HLP"), std::string::npos) << text;
  RECT rc;
  GetWindowRect(n, &rc);
  lvt::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  EXPECT_EQ(lv::HelpNoticeWindow(), 0);
  // The saved handle proves that the window was destroyed, not merely forgotten by
  // HelpNoticeWindow.
  EXPECT_FALSE(IsWindow(n));
}

} // namespace
