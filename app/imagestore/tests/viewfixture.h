/* Real image views for the view tests: a frame with an MDI client of
 * 640 x 480 and every window class of the program registered (so views
 * are "MDIChild" windows on WNDPROCMDICHILD with their "Paint" canvases),
 * on a 24-bit screen with linear gamma, each view showing a document made
 * by TestDocs and created by ViewCreateForDoc. Save As dialogs the frame
 * sees waiting for input are counted and cancelled. Tear-down closes every
 * view without questions. */
#pragma once

#include "appinit.h"
#include "appstate.h"
#include "bufstore.h"
#include "docfixture.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "renderfixture.h"
#include "shellfixture.h"
#include "strslots.h"
#include "view.h"
#include "viewwnd.h"

#include <lvtest/desktop.h>

#include <optional>

inline int SaveAsDialogsSeen;

class ViewFrameTest : public ShellTest {
protected:
  static constexpr int kClientW = 640, kClientH = 480;

  static LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
      char caption[40] = "";
      GetWindowText((HWND)LOWORD(l), caption, sizeof caption);
      if (!lstrcmp(caption, "Save Image File")) {
        SaveAsDialogsSeen++;
        PostMessage((HWND)LOWORD(l), WM_COMMAND, IDCANCEL, 0);
        return 0;
      }
    }
    return DefFrameProc(h, AppMdiClient, m, w, l);
  }

  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(AppLoadStringSlots(), 1);
    ASSERT_TRUE(RenderScreen(1024, 768, 24));
    AppReadSystemMetrics();
    PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = 100;
    PrefsBuildGammaTables();
    docs_.emplace();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = "ViewTestFrame";
      RegisterClass(&wc);
      ASSERT_EQ(AppRegisterClasses(AppInstance), 1);
      registered = true;
    }
    frame_ = CreateWindow("ViewTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 800,
                          600, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0);
    CLIENTCREATESTRUCT ccs{0, 28736};
    AppMdiClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, kClientW, kClientH,
                                frame_, (HMENU)1, 0, &ccs);
    ASSERT_NE(AppMdiClient, 0);
    AppFrameWindow = frame_;
    AppIsActive = TRUE;
  }

  void TearDown() override {
    ViewWnd.closingAll = TRUE;
    HWND views[64];
    int n = ViewListChildren(AppMdiClient, views, 64);
    for (int i = 0; i < n; i++)
      if (IsWindow(views[i]))
        SendMessage(views[i], WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
    docs_.reset();
    DestroyWindow(frame_);
    AppFrameWindow = 0;
    AppMdiClient = 0;
    ModalDepth = 0;
    PrefsSettings.refresh = 1;
    DispFreeDisplay();
    ShellTest::TearDown();
  }

  /* The MDI client back at 640 x 480 (the frame lays it out again). */
  void HoldClient() { MoveWindow(AppMdiClient, 0, 0, kClientW, kClientH, FALSE); }

  /* A document of that size whose view ViewCreateForDoc makes. */
  HWND Open(short width, short height, const char *title = "cat.tif", short type = DOC_GRAY) {
    HoldClient();
    DocCurrent = docs_->Make(type, width, height);
    HWND view = ViewCreateForDoc(title);
    lvt::RunUntilIdle();
    return view;
  }

  static HWND Canvas(HWND view) { return (HWND)ViewGetInfo(view, 7); }

  std::optional<TestDocs> docs_;
  HWND frame_ = 0;
};
