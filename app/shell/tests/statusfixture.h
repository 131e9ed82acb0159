/* A status bar on a small frame of the test's own: the state made from a
 * screen DC, the "Status" window at the frame's bottom, the program
 * active, image memory with a small pool so that the idle text shows. */
#pragma once

#include "shellfixture.h"

#include "appstate.h"
#include "bufint.h"
#include "progress.h"
#include "status.h"
#include "units.h"

#include "internal/input.h"
#include "lvtest/desktop.h"

class StatusBarTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    StatusStandinReset();
    AppIsActive = TRUE;
    UiSettings.showStatus = 1;
    ASSERT_EQ(VmInitTables(), 1);
    ASSERT_EQ(VmResizePool(8, FALSE), 1);
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "StatusTestFrame";
      RegisterClass(&wc);
      wc.style = CS_HREDRAW | CS_VREDRAW;
      wc.lpfnWndProc = WNDPROCSTATUS;
      wc.lpszClassName = "Status";
      wc.hCursor = LoadCursor(0, IDC_ARROW);
      RegisterClass(&wc);
      registered = true;
    }
    HDC screen = GetDC(0);
    ASSERT_EQ(StatusCreate(screen), 1);
    ReleaseDC(0, screen);
    frame_ = CreateWindow("StatusTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 200, 0, 0, 0,
                          nullptr);
    AppSetFrameWindow(frame_);
    AppStatusWindow = CreateWindow("Status", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1, 1, frame_, (HMENU)3, 0,
                                   nullptr);
    RECT r;
    GetClientRect(frame_, &r);
    MoveWindow(AppStatusWindow, 0, r.bottom - StatusBarHeight, r.right, StatusBarHeight, TRUE);
    ShowWindow(AppStatusWindow, SW_SHOWNA);
    SetFocus(frame_);
    StatusShowText(nullptr);
    lvt::RunUntilIdle();
  }
  void TearDown() override {
    while (StatusState && StatusState->progress.nesting > 0)
      ProgressEnd(TRUE);
    DestroyWindow(frame_);
    AppStatusWindow = 0;
    AppSetFrameWindow(0);
    StatusDestroy();
    VmFreePool();
    VmFreeTables();
    UnitsSetUnit(UNIT_PIXELS);
    ShellTest::TearDown();
  }
  /* A point of the bar in screen coordinates. */
  POINT OnBar(int x, int y) const {
    POINT p = {x, y};
    ClientToScreen(AppStatusWindow, &p);
    return p;
  }
  static void Press(UINT vk) {
    lv::InputKey(vk, true, 0);
    lv::InputKey(vk, false, 0);
  }
  HWND frame_ = 0;
};
