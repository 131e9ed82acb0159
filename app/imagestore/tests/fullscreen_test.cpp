/* Edit and View Only full screen on a frame laid out by the program's own
 * FrameLayout, with a status bar, an MDI client holding one image view
 * and a floating window: the frame comes back to its exact rectangle;
 * View Only lets Shift, Ctrl, the scrolling keys and every release
 * through, ends on any other key press, a command or WM_QUIT, and hands
 * the ending message on (WM_QUIT posted again). The floating windows move
 * up above the status bar when it is clicked. The platform's metrics:
 * frames 4, caption 20, menu 18, border 1, scroll bars 17. */
#include "paint.h"
#include "appinit.h"
#include "appstate.h"
#include "docstandins.h"
#include "frame.h"
#include "fullscreen.h"
#include "progstandins.h"
#include "shellfixture.h"
#include "status.h"
#include "viewwnd.h"

#include <lvtest/desktop.h>

#include <string>
#include <vector>

namespace {

// The item SetUp puts in the frame's menu. EditChecked reads its check mark, so the tests can hold
// the menu against ViewFullScreenEditOn.
const WORD kEditItem = 24660;
const int kStatusH = 22;

std::vector<WPARAM> gCommands; /* WM_COMMAND ids the frame received */
std::vector<std::pair<UINT, WPARAM>> gKeys; /* key messages the view received */

/* What View Only looked like while its loop ran, taken at the Page Down
 * it lets through. */
struct Inside {
  // Set only by ViewProc at the Page Down, which tells a real record from the zeroed one each
  // round starts with.
  bool taken;
  BOOL viewOnly;
  short tool;
  RECT client;     /* the MDI client on the screen */
  BOOL clientShown, statusShown, floatingShown;
  RECT frameClient; /* the frame's client area on the screen */
};
Inside gInside;
HWND gFloating;

RECT ScreenRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

// The client rectangle starts at 0,0 in the window's own coordinates. MapWindowPoints takes the
// RECT as two POINTs and moves both corners to screen coordinates.
RECT ClientOnScreen(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  MapWindowPoints(w, 0, (POINT *)&r, 2);
  return r;
}

// Stands in for the program's frame procedure. WM_SIZE and WM_COMMAND end here: DefFrameProc would
// answer WM_SIZE by stretching the MDI client over the whole client area, status bar included, and
// undo FrameLayout's work.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_SIZE:
    // While full screen is active the children keep the places it gave them; a layout here would
    // overwrite them. A minimised frame has no area to lay out.
    if (w != SIZE_MINIMIZED && !ViewFullScreenActive())
      FrameLayout(h, LOWORD(l), HIWORD(l));
    return 0;
  case WM_GETMINMAXINFO:
    // The full screen frame is larger than the screen, and the default tracking limits would cut
    // it down. Only then are the limits replaced; otherwise the message goes on to DefFrameProc.
    if (ViewFullScreenActive())
      return ViewFullScreenMinMax((MINMAXINFO *)l);
    break;
  case WM_COMMAND:
    gCommands.push_back(w);
    return 0;
  default:
    break;
  }
  return DefFrameProc(h, AppMdiClient, m, w, l);
}

// Records the keys that reach the view and then handles them as usual. The snapshot has to be
// taken in here, because ViewFullScreen does not return until View Only is over and the windows
// are back.
LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN || m == WM_KEYUP)
    gKeys.push_back({m, w});
  if (m == WM_KEYDOWN && w == VK_NEXT)
    gInside = Inside{true,
                     ViewFullScreenViewOnly(),
                     ToolGetCurrent(),
                     ClientOnScreen(AppMdiClient),
                     IsWindowVisible(AppMdiClient),
                     IsWindowVisible(AppStatusWindow),
                     IsWindowVisible(gFloating),
                     ClientOnScreen(AppFrameWindow)};
  return DefMDIChildProc(h, m, w, l);
}

// Each test starts with a shown and laid out frame, a normal (not maximised) active view, tool 5,
// an empty message queue and empty records. The code under test finds its windows through the App
// globals, so SetUp fills those as it creates each window.
class FullScreenTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    AppReadSystemMetrics();
    DocStandinReset();
    // A window class stays registered for the life of the process, and registering the same name
    // again fails, so only the first test does it.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = "FullScreenTestFrame";
      RegisterClass(&wc);
      wc.lpfnWndProc = ViewProc;
      wc.lpszClassName = "FullScreenTestView";
      RegisterClass(&wc);
      registered = true;
    }
    HMENU bar = CreateMenu(), view = CreatePopupMenu();
    AppendMenu(view, MF_STRING, kEditItem, "&Edit");
    AppendMenu(bar, MF_POPUP, (UINT)(uintptr_t)view, "&View");
    frame_ = CreateWindow("FullScreenTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 20, 700, 500,
                          0, bar, 0, nullptr);
    ASSERT_NE(frame_, 0);
    AppFrameWindow = frame_;
    // No window menu, and child window ids from 28736 up, clear of the command ids 24593 to 24664
    // used in these tests.
    CLIENTCREATESTRUCT ccs{0, 28736};
    AppMdiClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100, 100, frame_,
                                (HMENU)1, 0, &ccs);
    AppStatusWindow = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, kStatusH, frame_, (HMENU)3, 0,
                                   nullptr);
    savedStatusH_ = StatusBarHeight;
    StatusBarHeight = kStatusH;
    UiSettings.showStatus = 1;
    // A popup with the frame as its owner, not a child: its coordinates are the screen's and it is
    // not clipped to the frame.
    gFloating = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 700, 400, 120, 80, frame_, 0, 0, nullptr);
    ShowWindow(frame_, SW_SHOW);
    /* The frame lays out the children it has now, as the program's does. */
    RECT area;
    GetClientRect(frame_, &area);
    SendMessage(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
    MDICREATESTRUCT mc{"FullScreenTestView", "cat.tif", 0, 20, 30, 300, 200, 0, 0};
    view_ = (HWND)SendMessage(AppMdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
    ASSERT_NE(view_, 0);
    ViewWnd.active = view_;
    // Any tool other than 18, the one View Only switches to, would do; the difference shows that
    // the tool is put back.
    ToolCurrent.tool = 5;
    // Needed for the F9 case, where the key has to become command 24661.
    AppAccelTable = LoadAccelerators(AppInstance, MAKEINTRESOURCE(1));
    ASSERT_NE(AppAccelTable, (HACCEL)0);
    // Creating and showing the windows leaves messages behind. They are run off before the records
    // are cleared, so that only what a test posts is counted.
    ASSERT_TRUE(lvt::RunUntilIdle());
    gCommands.clear();
    gKeys.clear();
    gInside = Inside{};
  }

  void TearDown() override {
    // A test that stopped halfway may still be in full screen; clearing the state keeps that from
    // reaching the next test.
    ViewFullScreenState = FULLSCREENSTATE{};
    ViewWnd.active = 0;
    StatusBarHeight = savedStatusH_;
    // Goes before the frame, which owns it and would take it along when destroyed. The globals are
    // cleared after both, since FrameProc still uses AppMdiClient while the frame is being
    // destroyed.
    DestroyWindow(gFloating);
    DestroyWindow(frame_);
    gFloating = 0;
    AppFrameWindow = AppMdiClient = AppStatusWindow = 0;
    AppAccelTable = 0;
    DocStandinReset();
    ShellTest::TearDown();
  }

  // MF_BYCOMMAND also searches the submenus, so the item is found under View. It has to exist: for
  // an unknown id GetMenuState returns all bits set, which would read as checked.
  BOOL EditChecked() const { return (GetMenuState(GetMenu(frame_), kEditItem, MF_BYCOMMAND) & MF_CHECKED) != 0; }

  HWND frame_ = 0, view_ = 0;
  int savedStatusH_ = 0;
};

std::string Text(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(FullScreenTest, EditFullScreenAndBackRestoresTheFrameExactly) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const struct {
    const char *what;
    RECT frame;
    bool viewMaximised;
  } cases[] = {
      {"a frame in the middle, the view normal", {10, 20, 710, 520}, false},
      {"a frame over the screen's edges, the view maximised", {-30, 5, sw - 40, sh + 20}, true},
      {"a small frame", {300, 200, 520, 390}, false},
  };
  for (const auto &c : cases) {
    // The cases give corners, MoveWindow wants a size: 10,20 710,520 becomes 700 x 500.
    MoveWindow(frame_, c.frame.left, c.frame.top, c.frame.right - c.frame.left, c.frame.bottom - c.frame.top, TRUE);
    SendMessage(AppMdiClient, c.viewMaximised ? WM_MDIMAXIMIZE : WM_MDIRESTORE, (WPARAM)view_, 0);
    // Taken from the windows after the move and the maximising, not from the case, because this is
    // the state that has to come back.
    RECT before = ScreenRect(frame_), clientBefore = ScreenRect(AppMdiClient);

    ViewFullScreen(FULLSCREEN_EDIT);
    EXPECT_TRUE(ViewFullScreenEditOn()) << c.what;
    EXPECT_TRUE(EditChecked()) << c.what;
    // With frames of 4 and a caption of 20 the outer corner lies at -4,-24, which puts the frame's
    // edges and caption off the screen. On a 1024 x 768 screen the right edge is -4 + 1024 + 1 +
    // 10 = 1031 and the bottom -24 + 768 + 8 + 1 + 20 = 773.
    RECT full = {-4, -24, -4 + sw + 1 + 2 * (4 + 1), -24 + sh + 2 * 4 + 1 + 20};
    RECT at = ScreenRect(frame_);
    EXPECT_TRUE(EqualRect(&at, &full)) << c.what << ": " << Text(at);
    RECT client = ClientOnScreen(AppMdiClient), status = ScreenRect(AppStatusWindow);
    EXPECT_EQ(client.left, 0) << c.what;
    EXPECT_EQ(client.right, sw + 1) << c.what;
    EXPECT_EQ(client.bottom, status.top) << c.what << ": the MDI client reaches the status bar";
    EXPECT_EQ(status.bottom, sh) << c.what << ": the status bar at the screen's bottom";
    // The menu sits directly above the client area, so its top is the client's top less the menu
    // height. One pixel above the screen is accepted.
    int menuTop = ClientOnScreen(frame_).top - GetSystemMetrics(SM_CYMENU);
    EXPECT_TRUE(menuTop >= -1 && menuTop <= 0) << c.what << ": the menu at the top, the caption above: " << menuTop;
    EXPECT_TRUE(IsZoomed(view_)) << c.what;
    // Starts zeroed, so the values checked can only come from the frame's answer. Largest width
    // and smallest height both equal the full screen frame's, which keeps the system from resizing
    // it.
    MINMAXINFO mmi{};
    SendMessage(frame_, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(mmi.ptMaxPosition.x, full.left) << c.what;
    EXPECT_EQ(mmi.ptMaxPosition.y, full.top) << c.what;
    EXPECT_EQ(mmi.ptMaxTrackSize.x, full.right - full.left) << c.what;
    EXPECT_EQ(mmi.ptMinTrackSize.y, full.bottom - full.top) << c.what;

    ViewFullScreen(FULLSCREEN_EDIT);
    at = ScreenRect(frame_);
    EXPECT_TRUE(EqualRect(&at, &full)) << c.what << ": entering again changes nothing";
    // Posted before the call, because View Only runs its own message loop: without an ending
    // message in the queue the call would not return.
    PostMessage(view_, WM_KEYDOWN, 'A', 0);
    ViewFullScreen(FULLSCREEN_VIEW_ONLY);
    at = ScreenRect(frame_);
    EXPECT_TRUE(EqualRect(&at, &full)) << c.what << ": View Only comes back to Edit full screen";
    EXPECT_TRUE(ViewFullScreenEditOn() && EditChecked()) << c.what;
    EXPECT_EQ(ClientOnScreen(AppMdiClient).bottom, ScreenRect(AppStatusWindow).top) << c.what;
    EXPECT_TRUE(IsZoomed(view_)) << c.what << ": Edit full screen keeps the view maximised";

    ViewFullScreen(FULLSCREEN_LEAVE_EDIT);
    EXPECT_FALSE(ViewFullScreenEditOn()) << c.what;
    EXPECT_FALSE(EditChecked()) << c.what;
    at = ScreenRect(frame_);
    EXPECT_TRUE(EqualRect(&at, &before)) << c.what << ": back at " << Text(at) << ", was " << Text(before);
    RECT clientAfter = ScreenRect(AppMdiClient);
    EXPECT_TRUE(EqualRect(&clientAfter, &clientBefore)) << c.what << ": the frame's own layout again";
    // IsZoomed answers a BOOL, in which any nonzero value means true; the comparison makes it a
    // bool like the case's.
    EXPECT_EQ(IsZoomed(view_) != 0, c.viewMaximised) << c.what;
    ViewFullScreen(FULLSCREEN_LEAVE_EDIT);
    at = ScreenRect(frame_);
    EXPECT_TRUE(EqualRect(&at, &before)) << c.what << ": leaving twice is harmless";
  }
}

// Everything is posted before the call and picked up by View Only's own loop. What it did inside
// is read from gInside and gKeys, what it left behind from the windows and from the queue
// afterwards.
TEST_F(FullScreenTest, ViewOnlyEndsOnAKeyPressACommandOrQuitAndHandsItOn) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  enum Ender { kKey, kAccelerator, kOwnCommand, kOtherCommand, kQuit };
  const struct {
    const char *what;
    Ender ender;
    // F9 gives 24661 through the accelerator table. 24664 is used up by ending View Only, so
    // nothing arrives; 24593 ends it too but still has to reach the frame.
    std::vector<WPARAM> commands; /* the frame receives afterwards */
  } cases[] = {
      {"a letter", kKey, {}},
      {"F9, handed to the accelerators", kAccelerator, {24661}},
      {"View Only's own command", kOwnCommand, {}},
      {"another command, posted again", kOtherCommand, {24593}},
      {"WM_QUIT", kQuit, {}},
  };
  for (const auto &c : cases) {
    gCommands.clear();
    gKeys.clear();
    gInside = Inside{};
    RECT before = ScreenRect(frame_);
    /* Shift+Ctrl+0's releases arrive first; Page Down scrolls. */
    PostMessage(view_, WM_KEYUP, '0', 0);
    PostMessage(view_, WM_KEYUP, VK_CONTROL, 0);
    PostMessage(view_, WM_KEYDOWN, VK_SHIFT, 0);
    PostMessage(view_, WM_KEYDOWN, VK_NEXT, 0);
    switch (c.ender) {
    case kKey: PostMessage(view_, WM_KEYDOWN, 'A', 0); break;
    case kAccelerator: PostMessage(view_, WM_KEYDOWN, VK_F9, 0); break;
    case kOwnCommand: PostMessage(frame_, WM_COMMAND, 24664, 0); break;
    case kOtherCommand: PostMessage(frame_, WM_COMMAND, 24593, 0); break;
    // PostQuitMessage queues no ordinary message: WM_QUIT is handed out once the posted messages
    // are gone. The 7 is there to be recognised when it is posted again.
    case kQuit: PostQuitMessage(7); break;
    }
    PostMessage(view_, WM_KEYUP, VK_HOME, 0); /* after the end: not View Only's */

    ViewFullScreen(FULLSCREEN_VIEW_ONLY);

    // If the Page Down never reached the view, the rest of the record is only zeros and the checks
    // below would mean nothing.
    ASSERT_TRUE(gInside.taken) << c.what;
    EXPECT_TRUE(gInside.viewOnly) << c.what;
    EXPECT_EQ(gInside.tool, 18) << c.what << ": the zoom tool";
    EXPECT_TRUE(gInside.clientShown) << c.what;
    RECT screen = {0, 0, sw, sh};
    EXPECT_TRUE(EqualRect(&gInside.client, &screen)) << c.what << ": the MDI client at " << Text(gInside.client);
    EXPECT_EQ(gInside.frameClient.top, 0) << c.what << ": caption, menu (and ribbon) above the screen";
    // On a screen 768 high the frame's client area ends at 768 + 22 = 790, so the MDI client can
    // fill the screen exactly.
    EXPECT_EQ(gInside.frameClient.bottom, sh + kStatusH) << c.what << ": the status bar's room below it";
    EXPECT_FALSE(gInside.statusShown) << c.what;
    EXPECT_FALSE(gInside.floatingShown) << c.what;

    std::vector<std::pair<UINT, WPARAM>> through = {
        {WM_KEYUP, '0'}, {WM_KEYUP, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_NEXT}};
    if (c.ender == kQuit)
      through.push_back({WM_KEYUP, VK_HOME}); /* WM_QUIT comes once the queue is empty */
    // Checked before the queue is run again, since in the other cases the Home release is still
    // waiting there and would be added.
    EXPECT_EQ(gKeys, through) << c.what << ": the ending key is not the view's";
    EXPECT_FALSE(ViewFullScreenViewOnly()) << c.what;
    EXPECT_EQ(ToolGetCurrent(), 5) << c.what << ": the tool back";
    RECT at = ScreenRect(frame_);
    EXPECT_TRUE(EqualRect(&at, &before)) << c.what << ": the frame back at " << Text(at);
    EXPECT_TRUE(IsWindowVisible(AppStatusWindow)) << c.what;
    EXPECT_TRUE(IsWindowVisible(gFloating)) << c.what;
    EXPECT_FALSE(IsZoomed(view_)) << c.what << ": the view restored";

    MSG quit;
    // The filter looks at WM_QUIT alone and leaves other messages in place. PM_REMOVE takes it
    // out, so it cannot end the run below or the next case.
    BOOL quitAgain = PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(quitAgain != 0, c.ender == kQuit) << c.what;
    if (quitAgain) {
      EXPECT_EQ(quit.wParam, 7u) << c.what << ": with its code";
    }
    // Delivers what View Only left in the queue, including the command it posted again; only now
    // can gCommands be compared.
    ASSERT_TRUE(lvt::RunUntilIdle());
    EXPECT_EQ(gCommands, c.commands) << c.what;
  }
}

TEST_F(FullScreenTest, FloatingWindowsMoveUpAboveTheStatusBar) {
  RECT bar = ScreenRect(AppStatusWindow);
  // Half a scroll bar, 17 / 2 = 8 in whole numbers: the least distance of a floating window's top
  // above the bar's top.
  const int half = 17 / 2;
  const struct {
    int top;  /* relative to the bar's top */
    // A top 30 or exactly 8 above the bar stays where it is. At 7 above, level with the bar or 40
    // below it, the window goes to 8 above.
    int want;
  } cases[] = {{-30, -30}, {-half, -half}, {-half + 1, -half}, {0, -half}, {40, -half}};
  for (const auto &c : cases) {
    MoveWindow(gFloating, 50, bar.top + c.top, 120, 80, FALSE);
    ViewAlignPalettesToFrame(AppStatusWindow);
    RECT r = ScreenRect(gFloating);
    EXPECT_EQ(r.top, bar.top + c.want) << c.top;
    EXPECT_EQ(r.left, 50) << c.top;
    EXPECT_EQ(r.bottom - r.top, 80) << c.top << ": the size kept";
  }
}

} // namespace
