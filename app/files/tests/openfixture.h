/* A frame with an MDI client of 640 x 480 on a 24-bit screen, where the
 * open road and progressive display make and draw real image views, with
 * the status bar (so that the progress meter runs and reads Esc) and the
 * plug-ins of the build in the plug-in directory. */
#pragma once

#include "appinit.h"
#include "appstate.h"
#include "auto.h"
#include "fhost.h"
#include "files.h"
#include "fopen.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "renderfixture.h"
#include "statusfixture.h"
#include "strslots.h"
#include "view.h"
#include "viewwnd.h"

#include <lvtest/desktop.h>

#include <string>

inline LRESULT CALLBACK OpenTestFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefFrameProc(h, AppMdiClient, m, w, l);
}

class OpenViewTest : public StatusBarTest {
protected:
  static constexpr int kClientW = 640, kClientH = 480;

  void SetUp() override {
    StatusBarTest::SetUp();
    ASSERT_EQ(AppLoadStringSlots(), 1);
    ASSERT_TRUE(RenderScreen(1024, 768, 24));
    AppReadSystemMetrics();
    PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = 100;
    PrefsBuildGammaTables();
    ASSERT_EQ(VmInitTables(), 1);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = OpenTestFrameProc;
      wc.lpszClassName = "OpenTestFrame";
      RegisterClass(&wc);
      ASSERT_EQ(AppRegisterClasses(AppInstance), 1);
      registered = true;
    }
    main_ = CreateWindow("OpenTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 800,
                          600, 0, 0, 0, nullptr);
    ASSERT_NE(main_, 0);
    CLIENTCREATESTRUCT ccs{0, 28736};
    AppMdiClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, kClientW, kClientH,
                                main_, (HMENU)1, 0, &ccs);
    ASSERT_NE(AppMdiClient, 0);
    AppFrameWindow = main_;
    AppIsActive = TRUE;
    AppStopFlag = FALSE;
    AutoBatchFlag = 0;
  }

  void TearDown() override {
    ViewWnd.closingAll = TRUE;
    HWND views[64];
    int n = ViewListChildren(AppMdiClient, views, 64);
    for (int i = 0; i < n; i++)
      if (IsWindow(views[i]))
        SendMessage(views[i], WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
    FioFreeCachedLibrary();
    DestroyWindow(main_);
    AppFrameWindow = 0;
    AppMdiClient = 0;
    AppStopFlag = FALSE;
    DispFreeDisplay();
    StatusBarTest::TearDown();
  }

  /* The host on the plug-ins of the build, the open state as at start. */
  void StartHost() {
    WritePrivateProfileString("Library", "FIOPATH", Dos(LV_BUILD_PLUGINS).c_str(),
                              Dos(WinDir() + "/KORVA.INI").c_str());
    ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);
    FileTitleCounter = 0;
    FileOpenBusy = FileOpenListActive = FileOpenCancelled = FALSE;
  }

  void HoldClient() { MoveWindow(AppMdiClient, 0, 0, kClientW, kClientH, FALSE); }
  static HWND Canvas(HWND view) { return (HWND)ViewGetInfo(view, 7); }
  static bool Unpainted(HWND w) {
    RECT r{};
    GetUpdateRect(w, &r, FALSE);
    return !IsRectEmpty(&r);
  }
  HWND main_ = 0;
};
