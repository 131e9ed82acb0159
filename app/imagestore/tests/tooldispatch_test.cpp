/* Tool event dispatch on real views: MDI children of a frame, each with a
 * canvas child and a record bound to a real document. Tools are handlers
 * put into the slot table's stand-in; a handler that pumps input (a
 * stroke) is played by one that feeds the dispatcher from inside. */
#include "paint.h"
#include "toolpal.h"
#include "appstate.h"
#include "docfixture.h"
#include "docrows.h"
#include "docstandins.h"
#include "msgbox.h"
#include "progstandins.h"
#include "shellfixture.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"
#include "select.h"

#include <lvtest/desktop.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

const short kBrush = 36, kBrushSlot = 8, kZoomSlot = 24;
std::vector<TOOLEVENT> gHandled;
std::function<void(const TOOLEVENT &)> gDuring; /* run inside the handler */

short CALLBACK RecordingTool(HWND w, UINT m, WPARAM wp, short x, short y, LONG image) {
  TOOLEVENT e = {w, (WORD)m, wp, (LONG)MAKELONG(x, y), image};
  gHandled.push_back(e);
  if (gDuring) {
    auto during = std::move(gDuring);
    gDuring = nullptr;
    during(e);
  }
  return 1;
}

/* A tool with a drag: the press starts it, the release ends it. */
short CALLBACK DraggingTool(HWND w, UINT m, WPARAM wp, short x, short y, LONG image) {
  if (m == WM_LBUTTONDOWN)
    ToolDragActive = TRUE;
  if (m == WM_LBUTTONUP)
    ToolDragActive = FALSE;
  return RecordingTool(w, m, wp, x, y, image);
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProc(h, AppMdiClient, m, w, l); }

LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE)
    CreateWindow("DispatchTestCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, h, (HMENU)1, 0, nullptr);
  return DefMDIChildProc(h, m, w, l);
}

class ToolDispatchTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    DocStandinReset();
    DispatchStandinReset();
    StandinMenuReset();
    ToolDispatch = ToolDispatchRec{};
    ToolKeyShift = ToolKeyCtrl = ToolKeySpace = FALSE;
    ToolDragActive = FALSE;
    UiSettings.undoEnabled = TRUE;
    gHandled.clear();
    gDuring = nullptr;
    docs_.emplace();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = "DispatchTestFrame";
      RegisterClass(&wc);
      wc.lpfnWndProc = ViewProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "DispatchTestView";
      RegisterClass(&wc);
      wc.lpfnWndProc = DefWindowProc;
      wc.cbWndExtra = 0;
      wc.lpszClassName = "DispatchTestCanvas";
      RegisterClass(&wc);
      registered = true;
    }
    frame_ = CreateWindow("DispatchTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                          800, 600, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0);
    CLIENTCREATESTRUCT ccs{0, 28736};
    AppMdiClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640, 480, frame_,
                                (HMENU)1, 0, &ccs);
    ASSERT_NE(AppMdiClient, 0);
    AppFrameWindow = frame_;
    doc_ = docs_->Make(DOC_GRAY, 64, 64);
    view_ = OpenView(doc_);
    ViewWnd.active = view_;
    ToolPaletteBuildClasses();
    ToolCurrent = ToolCurrentRec{};
    ToolCurrent.tool = kBrush;
    ToolCurrent.slot = kBrushSlot;
    ToolCurrent.toolClass = TOOL_CLASS_PAINTING;
    ToolClassTable[TOOL_CLASS_PAINTING].current = kBrushSlot;
    savedBrush_ = ToolSlotProcs[kBrushSlot];
    savedZoom_ = ToolSlotProcs[kZoomSlot];
    ToolSlotProcs[kBrushSlot] = RecordingTool;
    lvt::TakeBeeps();
  }

  void TearDown() override {
    ToolSlotProcs[kBrushSlot] = savedBrush_;
    ToolSlotProcs[kZoomSlot] = savedZoom_;
    gDuring = nullptr;
    docs_.reset();
    DestroyWindow(frame_);
    AppFrameWindow = 0;
    AppMdiClient = 0;
    MsgBoxDepth = 0;
    CompanionBusy = FALSE;
    ToolDragActive = FALSE;
    StandinMenuReset();
    DispatchStandinReset();
    DocStandinReset();
    ShellTest::TearDown();
  }

  HWND OpenView(short doc) {
    MDICREATESTRUCT mc{"DispatchTestView", "cat.tif", 0, 0, 0, 300, 200, 0, 0};
    HWND view = (HWND)SendMessage(AppMdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
    EXPECT_NE(view, 0);
    docs_->Bind(view, doc);
    LPVIEWRECORD v = ViewLock(view);
    v->canvas = GetDlgItem(view, 1);
    v->zoomFactor = 1;
    ViewUnlock(view);
    return view;
  }
  static HWND Canvas(HWND view) { return GetDlgItem(view, 1); }
  static short Suspended(HWND view) {
    LPVIEWRECORD v = ViewLock(view);
    short s = v ? v->paintSuspended : -1;
    ViewUnlock(view);
    return s;
  }
  void Select(short kind, RECT marquee) {
    LPDOCRECORD d = DocLock(doc_);
    d->selKind = kind;
    DocUnlock(doc_);
    MarqueeRect = marquee;
  }

  /* A rectangle selection with its mask over the inclusive rectangle. */
  void SelectRect(RECT r) {
    const short w = (short)(r.right - r.left + 1), h = (short)(r.bottom - r.top + 1);
    short mask = BufCreate(8, w, h, 1, 4, 0);
    ASSERT_GT(mask, 0);
    const BYTE full = 255;
    ASSERT_GT(BufFill(mask, &full), 0);
    LPDOCRECORD d = DocLock(doc_);
    SelForgetWords(d, TRUE);
    d->selKind = SEL_KIND_RECT;
    d->mask = mask;
    d->selX = (short)r.left;
    d->selY = (short)r.top;
    d->selWidth = w;
    d->selHeight = h;
    DocUnlock(doc_);
    SelectionRect = MarqueeRect = r;
  }

  std::optional<TestDocs> docs_;
  HWND frame_ = 0, view_ = 0;
  short doc_ = 0;
  TOOLSLOTPROC savedBrush_ = nullptr, savedZoom_ = nullptr;
};

/* Input fed to the dispatcher while the press of a stroke is handled. */
struct Fed {
  UINT message;
  int count; /* of this message, its image point counting on */
};

/* A full queue drops moves and presses; a release takes the place of the
 * newest waiting event that is not a release, and is handled in order. */
TEST_F(ToolDispatchTest, AFullQueueKeepsEveryRelease) {
  const struct {
    const char *name;
    std::vector<Fed> fed;
    std::vector<UINT> handled; /* after the press, runs of messages */
    std::vector<int> runs;
  } cases[] = {
      {"200 moves and the release", {{WM_MOUSEMOVE, 200}, {WM_LBUTTONUP, 1}},
       {WM_MOUSEMOVE, WM_LBUTTONUP}, {127, 1}},
      {"a second release after a full queue ending in one",
       {{WM_MOUSEMOVE, 127}, {WM_LBUTTONUP, 1}, {WM_MOUSEMOVE, 5}, {WM_RBUTTONUP, 1}},
       {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP}, {126, 1, 1}},
      {"a queue of releases only", {{WM_LBUTTONUP, 128}, {WM_RBUTTONUP, 1}},
       {WM_LBUTTONUP, WM_RBUTTONUP}, {127, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gHandled.clear();
    HWND canvas = Canvas(view_);
    short suspendedWhileWaiting = -1;
    gDuring = [&](const TOOLEVENT &) {
      int n = 0;
      for (const Fed &f : c.fed)
        for (int i = 0; i < f.count; i++, n++)
          ViewDispatchToolInput(canvas, f.message, 0, 0, n);
      suspendedWhileWaiting = Suspended(view_);
    };
    HCURSOR before = SetCursor(LoadCursor(0, IDC_ARROW));
    ASSERT_EQ(ViewDispatchToolInput(canvas, WM_LBUTTONDOWN, 0, 0, 0), 1);
    EXPECT_EQ(suspendedWhileWaiting, 1);
    EXPECT_EQ(Suspended(view_), 0);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(ToolQueueCount(), 0);
    SetCursor(before);

    ASSERT_FALSE(gHandled.empty());
    EXPECT_EQ(gHandled[0].message, WM_LBUTTONDOWN);
    size_t at = 1;
    LONG lastImage = -1;
    for (size_t r = 0; r < c.runs.size(); r++)
      for (int i = 0; i < c.runs[r]; i++, at++) {
        ASSERT_LT(at, gHandled.size());
        EXPECT_EQ(gHandled[at].message, c.handled[r]) << at;
        const LONG image = gHandled[at].image; /* a packed field: read by value */
        EXPECT_GT(image, lastImage) << "in order";
        lastImage = image;
      }
    EXPECT_EQ(gHandled.size(), at);
    EXPECT_EQ(gHandled.back().message, c.handled.back());
  }
}

/* A view closed during a stroke gets none of its queued events; its
 * release still puts the cursor back and resumes the document's other
 * views. */
TEST_F(ToolDispatchTest, EventsOfAClosedViewAreSkipped) {
  HWND second = OpenView(doc_);
  ViewWnd.active = second;
  HWND canvas = Canvas(second);
  gDuring = [&](const TOOLEVENT &) {
    for (int i = 0; i < 3; i++)
      ViewDispatchToolInput(canvas, WM_MOUSEMOVE, 0, 0, i + 1);
    ViewDispatchToolInput(canvas, WM_LBUTTONUP, 0, 0, 9);
    EXPECT_EQ(Suspended(view_), 1);
    SendMessage(AppMdiClient, WM_MDIDESTROY, (WPARAM)second, 0);
  };
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  SetCursor(arrow);
  ViewDispatchToolInput(canvas, WM_LBUTTONDOWN, 0, 0, 0);
  ASSERT_FALSE(IsWindow(second));
  ASSERT_EQ(gHandled.size(), 1u);
  EXPECT_EQ(gHandled[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(Suspended(view_), 0);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(ToolQueueCount(), 0);
}

/* Z switches to the zoom tool; its release during a drag takes effect at
 * the button release, otherwise at once. */
TEST_F(ToolDispatchTest, HeldZReturnsToThePreviousTool) {
  ToolSlotProcs[kZoomSlot] = DraggingTool;
  const struct {
    bool drag;
  } cases[] = {{true}, {false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.drag ? "released during a drag" : "released without a drag");
    ToolCurrent.tool = kBrush;
    EXPECT_EQ(ViewKeyInput(view_, WM_KEYDOWN, 'Z', 0), 1);
    EXPECT_EQ(ToolCurrent.tool, 18);
    EXPECT_EQ(ViewKeyInput(view_, WM_KEYDOWN, 'Z', 0), 1) << "auto-repeat";
    EXPECT_EQ(ViewHoldToolKey(WM_KEYDOWN, 'S'), 0) << "another hold key";
    if (c.drag)
      ViewDispatchToolInput(Canvas(view_), WM_LBUTTONDOWN, 0, 0, 0);
    EXPECT_EQ(ViewKeyInput(view_, WM_KEYUP, 'Z', 0), 1);
    EXPECT_EQ(ToolCurrent.tool, c.drag ? 18 : kBrush);
    if (c.drag) {
      ViewDispatchToolInput(Canvas(view_), WM_LBUTTONUP, 0, 0, 0);
      EXPECT_EQ(ToolCurrent.tool, kBrush);
      ASSERT_EQ(gHandled.size(), 2u);
      EXPECT_EQ(gHandled[1].message, WM_LBUTTONUP) << "the zoom tool ends its own drag";
    }
    EXPECT_EQ(ToolDispatch.holdKey, 0);
    gHandled.clear();
  }
}

TEST_F(ToolDispatchTest, HoldKeysAreRefusedWhileABoxIsUp) {
  MsgBoxDepth = 1;
  EXPECT_EQ(ViewHoldToolKey(WM_KEYDOWN, 'C'), 1);
  EXPECT_EQ(ToolCurrent.tool, kBrush);
  EXPECT_EQ(ToolDispatch.holdKey, 0);
}

/* Ten presses of an arrow move a selection lying inside the image by 1 to
 * 10 pixels, one touching the edge by 1 each time; a release starts again.
 * The pixels move with it. */
TEST_F(ToolDispatchTest, ArrowKeysNudgeTheSelection) {
  ToolCurrent.tool = TOOL_LASSO; /* its keys nudge only between drags */
  const struct {
    const char *name;
    RECT marquee;
    WPARAM key;
    short dx, dy; /* per step */
    std::vector<short> steps; /* the 11 distances */
  } cases[] = {
      {"inside", {5, 5, 10, 10}, VK_RIGHT, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}},
      {"inside until past the top edge", {1, 4, 62, 62}, VK_UP, 0, -1, {1, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"at the left edge", {0, 10, 20, 20}, VK_LEFT, -1, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"at the bottom edge", {10, 10, 20, 64}, VK_DOWN, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SelectRect(c.marquee);
    DOCRECORD before, after;
    for (size_t i = 0; i < c.steps.size(); i++) {
      ASSERT_TRUE(DocCopyRecord(doc_, &before));
      if (i == 10)
        ViewKeyInput(view_, WM_KEYUP, c.key, 0);
      EXPECT_EQ(ViewKeyInput(view_, WM_KEYDOWN, c.key, 0), 1);
      ASSERT_TRUE(DocCopyRecord(doc_, &after));
      EXPECT_EQ(after.selX - before.selX, c.dx * c.steps[i]) << i;
      EXPECT_EQ(after.selY - before.selY, c.dy * c.steps[i]) << i;
      EXPECT_EQ(after.floatingLifted, 1) << i;
    }
    ViewKeyInput(view_, WM_KEYUP, c.key, 0);
  }
  EXPECT_TRUE(gHandled.empty()) << "the arrows stopped at the nudge";
}

TEST_F(ToolDispatchTest, ArrowKeysMoveTheCursorWithoutSelection) {
  ToolCurrent.tool = TOOL_LASSO;
  const RECT selection = SelectionRect;
  RECT r;
  GetClientRect(Canvas(view_), &r);
  MapWindowPoints(Canvas(view_), 0, (POINT *)&r, 2);
  SetCursorPos(r.right - 3, r.top + 10);
  for (int i = 0; i < 3; i++)
    ViewKeyInput(view_, WM_KEYDOWN, VK_RIGHT, 0);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, r.right - 1) << "kept inside the canvas";
  EXPECT_EQ(p.y, r.top + 10);
  EXPECT_TRUE(EqualRect(&SelectionRect, &selection)) << "nothing moved";
}

/* A left press is refused with a beep while a message box is up or a
 * companion program runs; the zoom and hand tools take it under a box. */
TEST_F(ToolDispatchTest, PressesRefusedWithABeep) {
  const struct {
    const char *name;
    short boxes;
    BOOL companion;
    short tool;
    bool reaches;
  } cases[] = {
      {"message box", 1, FALSE, kBrush, false},
      {"companion program", 0, TRUE, kBrush, false},
      {"zoom tool under a box", 1, FALSE, 18, true},
      {"nothing up", 0, FALSE, kBrush, true},
  };
  ToolSlotProcs[kZoomSlot] = RecordingTool;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gHandled.clear();
    MsgBoxDepth = c.boxes;
    CompanionBusy = c.companion;
    ToolCurrent.tool = c.tool;
    ViewDispatchToolInput(Canvas(view_), WM_LBUTTONDOWN, 0, 0, 0);
    EXPECT_EQ(gHandled.size(), c.reaches ? 1u : 0u);
    EXPECT_EQ(lvt::TakeBeeps().size(), c.reaches ? 0u : 1u);
  }
}

/* Shift reaches the tool over the active canvas, not elsewhere. */
TEST_F(ToolDispatchTest, ShiftReachesTheToolOverTheActiveCanvas) {
  RECT r;
  GetWindowRect(Canvas(view_), &r);
  const struct {
    POINT at;
    bool reaches;
  } cases[] = {{{r.left + 5, r.top + 5}, true}, {{r.right + 50, r.bottom + 50}, false}};
  for (const auto &c : cases) {
    gHandled.clear();
    SetCursorPos(c.at.x, c.at.y);
    ViewKeyInput(view_, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_TRUE(ToolKeyShift);
    EXPECT_EQ(gHandled.size(), c.reaches ? 1u : 0u);
    ViewKeyInput(view_, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_FALSE(ToolKeyShift);
  }
}

/* Suspending from the active view holds every view of the document, from
 * another view only that one; resuming repaints what waited. */
TEST_F(ToolDispatchTest, SuspendPaintFollowsTheActiveView) {
  HWND second = OpenView(doc_);
  const struct {
    const char *name;
    bool secondActive;
    short first, second; /* paintSuspended after suspending from second */
  } cases[] = {
      {"second active", true, 1, 1},
      {"first active", false, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ViewWnd.active = c.secondActive ? second : view_;
    ASSERT_EQ(ViewSuspendPaint(Canvas(second), TRUE), 1);
    EXPECT_EQ(Suspended(view_), c.first);
    EXPECT_EQ(Suspended(second), c.second);
    LPVIEWRECORD v = ViewLock(second);
    SetRect(&v->suspendedRect, 5, 6, 25, 16);
    ViewUnlock(second);
    ValidateRect(Canvas(second), nullptr);
    ASSERT_EQ(ViewSuspendPaint(Canvas(second), FALSE), 1);
    EXPECT_EQ(Suspended(view_), 0);
    EXPECT_EQ(Suspended(second), 0);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(Canvas(second), &update, FALSE));
    EXPECT_EQ(update.left, 5);
    EXPECT_EQ(update.bottom, 16);
  }
  HWND bare = CreateWindow("DispatchTestCanvas", "", WS_CHILD, 0, 0, 5, 5, frame_, 0, 0, nullptr);
  EXPECT_EQ(ViewSuspendPaint(bare, TRUE), -50) << "no document";
  DestroyWindow(bare);
  EXPECT_EQ(ViewSuspendPaint(bare, TRUE), 0) << "a dead window";
}

} // namespace
