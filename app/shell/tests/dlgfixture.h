/* A frame window whose WM_ENTERIDLE plays the user one step at a time in
 * whatever runner dialog is up, over an MDI client, for the tests of
 * dialogs that commands run. */
#pragma once

#include "shellfixture.h"

#include "appstate.h"
#include "dlgrun.h"
#include "lvtest/desktop.h"

using DialogStep = std::function<void(HWND dialog)>;

inline std::vector<DialogStep> &DialogSteps() {
  static std::vector<DialogStep> v;
  return v;
}
inline size_t &DialogNext() {
  static size_t n;
  return n;
}

inline LRESULT CALLBACK DialogFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    if (DialogNext() < DialogSteps().size()) {
      DialogSteps()[DialogNext()++](dialog);
    } else {
      ADD_FAILURE() << "the dialog is still open after the last step";
      EndDialog(dialog, -5);
    }
    PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

/* Presses a button of the dialog as a click would. */
inline void PressItem(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}

class DialogTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    MsgSetStartupMode(FALSE);
    ASSERT_TRUE(MsgInit());
    WNDCLASS wc{};
    wc.lpfnWndProc = DialogFrameProc;
    wc.lpszClassName = "DialogTestFrame";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
    frame_ = CreateWindow("DialogTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0,
                          nullptr);
    client_ = CreateWindow("DialogTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 780, 520, frame_, 0, 0, nullptr);
    AppSetFrameWindow(frame_);
    AppMdiClient = client_;
    lvt::RunUntilIdle();
  }

  void TearDown() override {
    DestroyWindow(frame_);
    AppSetFrameWindow(0);
    AppMdiClient = 0;
    MsgSetStartupMode(TRUE);
    DialogSteps().clear();
    ShellTest::TearDown();
  }

  /* Sets the steps the frame plays; the caller then starts the dialog. */
  void Play(std::vector<DialogStep> steps) {
    DialogSteps() = std::move(steps);
    DialogNext() = 0;
  }
  void ExpectAllPlayed() { EXPECT_EQ(DialogNext(), DialogSteps().size()) << "every step ran"; }

  HWND frame_ = 0, client_ = 0;
};
