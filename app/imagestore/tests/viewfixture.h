/* Real image views for the view tests: a frame with an MDI client of
 * 640 x 480 and every window class of the program registered (so views
 * are "MDIChild" windows on WNDPROCMDICHILD with their "Paint" canvases),
 * on a 24-bit screen with linear gamma, each view showing a document made
 * by TestDocs and created by ViewCreateForDoc. The frame records the
 * commands it receives; Save As dialogs it sees waiting for input are
 * counted and cancelled, other dialogs go to the test's hook. A modal
 * dialog that another dialog owns (a picker opened from a tone dialog)
 * idles at its owner, never at the frame: a message hook on the test's
 * task sees that idle and gives the dialog the answer waiting under its
 * caption in NestedAnswers. Tear-down closes every view without
 * questions. */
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
#include "zoom.h"

#include <lvtest/desktop.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline int SaveAsDialogsSeen;
inline std::vector<WORD> FrameCommands;
/* A modal dialog waiting for input; the hook answers it or leaves it. */
inline void (*DialogHook)(HWND dialog);

inline std::string WindowText(HWND w) {
  char text[256] = "";
  GetWindowText(w, text, sizeof text);
  return text;
}

/* Answers by caption, each used once when a dialog of that caption first
 * waits for input, whichever window owns it. */
inline std::map<std::string, std::function<void(HWND)>> NestedAnswers;
inline HHOOK NestedIdleHook;
inline LRESULT CALLBACK WatchNestedIdle(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT *m = (const CWPSTRUCT *)lParam;
  if (code >= 0 && m && m->message == WM_ENTERIDLE && m->wParam == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(m->lParam);
    auto it = NestedAnswers.find(WindowText(dialog));
    if (it != NestedAnswers.end()) {
      auto answer = std::move(it->second);
      NestedAnswers.erase(it);
      answer(dialog);
    }
  }
  return CallNextHookEx(NestedIdleHook, code, wParam, lParam);
}

/* A view's zoom as its title writes it: "4:1", "1:3", "1:1". */
inline std::string ZoomText(HWND view) {
  short mode = ViewGetInfo(view, 8), factor = ViewGetInfo(view, 9);
  return mode == ZOOM_MAGNIFY  ? std::to_string(factor) + ":1"
         : mode == ZOOM_REDUCE ? "1:" + std::to_string(factor)
                               : "1:1";
}

class ViewFrameTest : public ShellTest {
protected:
  static constexpr int kClientW = 640, kClientH = 480;

  static LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND)
      FrameCommands.push_back((WORD)w);
    if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
      char caption[40] = "";
      GetWindowText((HWND)LOWORD(l), caption, sizeof caption);
      if (!lstrcmp(caption, "Save Image File")) {
        SaveAsDialogsSeen++;
        PostMessage((HWND)LOWORD(l), WM_COMMAND, IDCANCEL, 0);
        return 0;
      }
      if (DialogHook)
        DialogHook((HWND)LOWORD(l));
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
      /* The classes' backgrounds are the program's stock brushes. */
      AppTakeStockObjects();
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
    FrameCommands.clear();
    DialogHook = nullptr;
    NestedAnswers.clear();
    NestedIdleHook = SetWindowsHookEx(WH_CALLWNDPROC, (HOOKPROC)WatchNestedIdle, 0, GetCurrentTask());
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
    DialogHook = nullptr;
    if (NestedIdleHook)
      UnhookWindowsHookEx(NestedIdleHook);
    NestedIdleHook = 0;
    EXPECT_TRUE(NestedAnswers.empty()) << "a nested dialog the test answers never opened";
    NestedAnswers.clear();
    PrefsSettings.refresh = 1;
    DispFreeDisplay();
    ShellTest::TearDown();
  }

  /* The MDI client back at 640 x 480 (the frame lays it out again). */
  void HoldClient() { MoveWindow(AppMdiClient, 0, 0, kClientW, kClientH, FALSE); }

  /* The view of the document that ViewCreateForDoc makes. */
  HWND OpenDoc(short doc, const char *title = "cat.tif") {
    HoldClient();
    DocCurrent = doc;
    HWND view = ViewCreateForDoc(title);
    lvt::RunUntilIdle();
    return view;
  }

  /* A document of that size and its view. */
  HWND Open(short width, short height, const char *title = "cat.tif", short type = DOC_GRAY) {
    return OpenDoc(docs_->Make(type, width, height), title);
  }

  /* A view of a new document at 1:1, its window of that outer size at
   * (0, 0) of the MDI client. */
  HWND OpenSized(short width, short height, int windowW, int windowH, short type = DOC_GRAY,
                 const char *title = "cat.tif") {
    HWND view = Open(width, height, title, type);
    SetZoom(view, ZOOM_ACTUAL, 1);
    MoveWindow(view, 0, 0, windowW, windowH, TRUE);
    ViewSetScrollPos(view, 0, 0);
    ViewSetScrollRanges(view);
    lvt::RunUntilIdle();
    return view;
  }

  /* The zoom stored, the scroll ranges following it. */
  static void SetZoom(HWND view, short mode, short factor) {
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = mode;
    v->zoomFactor = factor;
    ViewUnlock(view);
    ViewSetScrollRanges(view);
  }

  static HWND Canvas(HWND view) { return (HWND)ViewGetInfo(view, 7); }
  /* The canvas painted completely now, not a band of it. */
  static void PaintWhole(HWND canvas) {
    ViewWnd.partialPaint = FALSE;
    UpdateWindow(canvas);
  }
  static RECT Client(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    return r;
  }
  /* The window's rectangle in MDI client coordinates. */
  static RECT Placed(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(0, AppMdiClient, (POINT *)&r, 2);
    return r;
  }
  /* Closed without questions, as Shift+close would. */
  static void Close(HWND view) { SendMessage(view, WM_CLOSE, 0, MAKELONG(0, 1)); }

  std::optional<TestDocs> docs_;
  HWND frame_ = 0;
};
