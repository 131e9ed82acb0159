/* Image view windows made the program's way: real "MDIChild" views with
 * their "Paint" canvases in a frame whose MDI client is 640 x 480, each
 * showing a real document, on a 24-bit screen. */
#include "appinit.h"
#include "appstate.h"
#include "bufstore.h"
#include "docfixture.h"
#include "msgbox.h"
#include "oleserver.h"
#include "prefsettings.h"
#include "renderband.h"
#include "progstandins.h"
#include "renderfixture.h"
#include "shellfixture.h"
#include "strslots.h"
#include "view.h"
#include "viewfixture.h"
#include "viewwnd.h"
#include "zoom.h"

#include <lvtest/desktop.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

class ViewWndTest : public ViewFrameTest {
protected:
  /* A second view of the document the view shows. */
  HWND AddView(HWND of, short channel = VIEW_CH_COMPOSITE) {
    // ViewCreateForDoc takes its document from DocCurrent and not from an argument, so the
    // document of the given view has to be made current first.
    DocCurrent = ViewGetDocId(of);
    HWND view = ViewCreateForDoc("cat.tif");
    if (LPVIEWRECORD v = ViewLock(view)) {
      v->channel = channel;
      ViewUnlock(view);
    }
    return view;
  }
  // The mark is a tag of 1 on the document's image buffer, which attribute 16 names, so the views
  // of a document share it. BufTag writes the tag with operation 1 and reads it with 2.
  static void MarkModified(HWND view) {
    WORD tag = 1;
    BufTag(DocGetAttr(ViewGetDocId(view), 16), 1, &tag);
  }
  static bool Unpainted(HWND w) {
    RECT r = Pending(w);
    return !IsRectEmpty(&r);
  }
  // With FALSE no background erase is sent and the region stays pending, so a test can look
  // without changing what is painted next. Nothing pending gives an empty rectangle.
  static RECT Pending(HWND w) {
    RECT r{};
    GetUpdateRect(w, &r, FALSE);
    return r;
  }
};

bool Same(const RECT &a, const RECT &b) { return EqualRect(&a, &b); }

// 1:1 would need 1000 + 8 pixels across; 1:2 needs 500 + 8 and stays below 640, so factor 2 is
// expected. Nine more equal views then show where each is placed.
TEST_F(ViewWndTest, AWideImageOpensReducedAndCentredAndTenViewsCascade) {
  HWND first = Open(1000, 300);
  ASSERT_TRUE(IsWindow(first)) << LastBoxText();
  EXPECT_EQ(ViewCount(), 1);
  EXPECT_EQ(ViewActiveWindow(), first);
  LPVIEWRECORD v = ViewLock(first);
  EXPECT_EQ(v->zoomMode, ZOOM_REDUCE);
  EXPECT_EQ(v->zoomFactor, 2) << "the smallest reduction whose window fits 640 pixels";
  ViewUnlock(first);
  RECT r = Placed(first);
  EXPECT_NEAR(r.left, kClientW - r.right, 1) << "centred across";
  EXPECT_NEAR(r.top, kClientH - r.bottom, 1) << "centred down";
  EXPECT_TRUE(IsWindowVisible(Canvas(first)));

  std::set<std::pair<int, int>> corners{{r.left, r.top}};
  RECT tenth{};
  for (int i = 2; i <= 10; i++) {
    HWND view = Open(1000, 300);
    ASSERT_TRUE(IsWindow(view)) << i;
    RECT p = Placed(view);
    // The tenth is left out of the set because it has to repeat the first place; among the others
    // insert reports a duplicate by false.
    if (i < 10) {
      EXPECT_TRUE(corners.insert({p.left, p.top}).second) << "view " << i << " has a place of its own";
    }
    tenth = p;
  }
  EXPECT_EQ(corners.size(), 9u);
  EXPECT_TRUE(Same(tenth, r)) << "the tenth view is where the first was";
  EXPECT_EQ(ViewCount(), 10);
  EXPECT_EQ(ViewWnd.created, 10);
}

// The shifts go in threes: created % 3 chooses the vertical one (0, -t or t / 2) and created / 3 %
// 3 the horizontal one (0, -g or g / 2). For 8 both are 2, giving 20 down and 85 to the right; 9
// starts again at 0, 0.
TEST_F(ViewWndTest, CascadeOffsetsByPosition) {
  HoldClient();
  const RECT start = {100, 80, 300, 240}; /* g = (640 - 300) / 2 = 170, t = 40 */
  const struct {
    short created;
    int dx, dy;
  } cases[] = {{0, 0, 0},   {1, 0, -40}, {2, 0, 20},   {3, -170, 0}, {4, -170, -40},
               {5, -170, 20}, {6, 85, 0}, {8, 85, 20}, {9, 0, 0},    {10, 0, -40}};
  for (const auto &c : cases) {
    ViewWnd.created = c.created;
    RECT r = start;
    ViewCascadeOffset(&r);
    EXPECT_EQ(r.left - start.left, c.dx) << c.created;
    EXPECT_EQ(r.top - start.top, c.dy) << c.created;
    EXPECT_EQ(r.right - r.left, start.right - start.left);
  }
  // The room at the right and the top are both 0 here, so even position 4, which shifts both ways,
  // moves nothing.
  RECT whole = {0, 0, kClientW, kClientH};
  ViewWnd.created = 4;
  ViewCascadeOffset(&whole);
  EXPECT_TRUE(Same(whole, RECT{0, 0, kClientW, kClientH})) << "a view filling the client stays";
}

// While ModalDepth is not 0 a new view is only noted, and VIEW_QUEUED comes back in place of a
// window. ViewCreateQueued makes the view later and returns false while it is held back or has
// nothing to do.
TEST_F(ViewWndTest, AViewQueuedUnderAModalDialogIsCreatedMinimisedAtIdle) {
  ModalDepth = 1;
  const char *title = "A LONGER NAME THAN FOURTEEN.TIF";
  HoldClient();
  DocCurrent = docs_->Make(DOC_GRAY, 200, 100);
  const short doc = DocCurrent;
  EXPECT_EQ(ViewCreateForDoc(title), VIEW_QUEUED);
  EXPECT_EQ(ViewQueuedCount(), 1);
  EXPECT_EQ(ViewCount(), 0);
  EXPECT_FALSE(ViewCreateQueued()) << "still modal";

  ModalDepth = 0;
  // Clearing the current document shows that the queue entry carries its own document id, which is
  // compared with doc below.
  DocCurrent = 0;
  EXPECT_TRUE(ViewCreateQueued());
  EXPECT_EQ(ViewQueuedCount(), 0);
  EXPECT_FALSE(ViewCreateQueued()) << "nothing left";
  ASSERT_EQ(ViewCount(), 1);
  HWND view = ViewActiveWindow();
  ASSERT_TRUE(IsWindow(view));
  EXPECT_TRUE(IsIconic(view));
  EXPECT_EQ(ViewGetDocId(view), doc);
  char text[260];
  GetWindowText(view, text, sizeof text);
  EXPECT_EQ(std::string(text).rfind(title, 0), 0u) << "the whole title: " << text;
  EXPECT_EQ(ViewGetInfo(view, 8), ZOOM_ACTUAL) << "no zoom fitting from the queue";
}

// A modified document is asked about when the last view of a channel goes, not at each closing.
// The first part shows that a held Shift key skips the question.
TEST_F(ViewWndTest, ShiftCloseAsksNothingAndTwoViewsOfAChannelAskOnlyAtTheLast) {
  HWND view = Open(64, 64);
  MarkModified(view);
  lvt::KeyDown(VK_SHIFT);
  lvt::RunUntilIdle();
  SendMessage(view, WM_CLOSE, 0, 0);
  lvt::KeyUp(VK_SHIFT);
  lvt::RunUntilIdle();
  EXPECT_FALSE(IsWindow(view));
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  EXPECT_EQ(ViewCount(), 0);
  EXPECT_EQ(ViewActiveWindow(), 0);

  HWND a = Open(64, 64);
  HWND b = AddView(a);
  HWND red = Open(64, 64, "rgb.tif", DOC_RGB);
  HWND green = AddView(red, VIEW_CH_RED + 1);
  MarkModified(a);
  MarkModified(red);
  BoxAnswer() = IDNO;
  SendMessage(b, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_TRUE(Shown().empty()) << "the other view shows the same channel: " << LastBoxText();
  // red still shows the document but not this channel, so the question comes. The boxes are not
  // cleared in between, which is why the count goes on to 2.
  SendMessage(green, WM_CLOSE, 0, 0);
  ASSERT_EQ(Shown().size(), 1u) << "another channel of the document";
  SendMessage(a, WM_CLOSE, 0, 0);
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[1].text, "Save current editing [cat.tif]?");
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(red));
}

TEST_F(ViewWndTest, TheSaveQuestions) {
  /* An untitled document saves through the Save As dialog, which is
   * cancelled here: a save that fails keeps the view. */
  const struct {
    short answer;
    short channel;
    bool embedded;
    const char *text;
    bool closes;
    int saves;
  } cases[] = {
      {IDYES, VIEW_CH_COMPOSITE, false, "Save current editing [cat.tif]?", false, 1},
      {IDNO, VIEW_CH_COMPOSITE, false, "Save current editing [cat.tif]?", true, 0},
      {IDCANCEL, VIEW_CH_COMPOSITE, false, "Save current editing [cat.tif]?", false, 0},
      {IDNO, VIEW_CH_RED, false, "Save current channel editing [cat.tif(Red)] as grayscale image?", true, 0},
      {IDNO, VIEW_CH_COMPOSITE, true, "Update current editing [cat.tif] to ?", true, 0},
  };
  for (const auto &c : cases) {
    HWND view = Open(64, 64, "cat.tif", DOC_RGB);
    const short doc = ViewGetDocId(view);
    const short image = DocGetAttr(doc, 16);
    if (LPVIEWRECORD v = ViewLock(view)) {
      v->channel = c.channel;
      ViewUnlock(view);
    }
    /* An embedded document of a client that gave no name. */
    static OLEDOCREC ole{};
    // The record is static because the captureless lambda below can name it only then, and because
    // the document holds its address after this block.
    ole.embedded = TRUE;
    if (c.embedded)
      TestDocs::Edit(doc, [](DOCRECORD &d) { d.oleDoc = &ole; });
    MarkModified(view);
    Shown().clear();
    BoxAnswer() = c.answer;
    int before = SaveAsDialogsSeen;
    SendMessage(view, WM_CLOSE, 0, 0);
    ASSERT_EQ(Shown().size(), 1u) << c.text;
    EXPECT_EQ(Shown()[0].text, c.text);
    EXPECT_EQ(Shown()[0].style & 0x0F, (UINT)MB_YESNOCANCEL) << c.text;
    EXPECT_EQ(SaveAsDialogsSeen - before, c.saves) << c.text;
    EXPECT_EQ(IsWindow(view) != 0, !c.closes) << c.text << " answered " << c.answer;
    // Two cases arrive here: Yes with a cancelled Save As, and Cancel. The view is then closed
    // with closingAll set, since the answer still in BoxAnswer would keep it open again.
    if (IsWindow(view)) {
      WORD tag = 0;
      BufTag(image, 2, &tag);
      EXPECT_EQ(tag, 1) << "a refused close keeps the modified mark";
      TestDocs::Edit(doc, [](DOCRECORD &d) { d.oleDoc = nullptr; });
      ViewWnd.closingAll = TRUE;
      SendMessage(view, WM_CLOSE, 0, 0);
      ViewWnd.closingAll = FALSE;
    }
    EXPECT_FALSE(IsWindow(view));
  }
}

// A paint that arrives while message boxes are busy is validated without drawing, and its
// rectangle goes into the deferred list. MsgBusyEnd gives the rectangles back as one invalid area
// and removes the list, which a count of -1 shows.
TEST_F(ViewWndTest, ARepaintUnderAMessageBoxIsDrawnOnceMergedWhenItCloses) {
  HWND view = Open(200, 150);
  HWND canvas = Canvas(view);
  lvt::RunUntilIdle();
  ASSERT_TRUE(!Unpainted(canvas));
  const COLORREF image = lvt::PixelAt(canvas, 5, 5);

  MsgBusyBegin();
  ASSERT_TRUE(MsgBusyCollecting());
  RECT a = {0, 0, 20, 10}, b = {50, 40, 60, 70};
  // The patch is drawn over the image by hand, so pixel 5, 5 tells whether a later paint reached
  // the canvas: only then does the old colour return.
  HDC dc = GetDC(canvas);
  FillRect(dc, &a, (HBRUSH)GetStockObject(GRAY_BRUSH));
  ReleaseDC(canvas, dc);
  InvalidateRect(canvas, &a, FALSE);
  UpdateWindow(canvas);
  InvalidateRect(canvas, &b, FALSE);
  UpdateWindow(canvas);
  EXPECT_TRUE(!Unpainted(canvas)) << "validated and held";
  EXPECT_EQ(ViewInvalListCount(), 1) << "one entry, merged";
  EXPECT_NE(lvt::PixelAt(canvas, 5, 5), image) << "nothing drawn under the box";

  MsgBusyEnd();
  RECT merged;
  UnionRect(&merged, &a, &b);
  EXPECT_TRUE(Same(Pending(canvas), merged));
  EXPECT_EQ(ViewInvalListCount(), -1);
  UpdateWindow(canvas);
  EXPECT_TRUE(!Unpainted(canvas)) << "drawn at once";
  EXPECT_EQ(lvt::PixelAt(canvas, 5, 5), image);
}

// A paint stops after the first band when partial painting is permitted and paintWhole is not 1;
// the value 2 still counts as partial. Otherwise one paint covers the canvas.
TEST_F(ViewWndTest, ProgressivePaintingDrawsOneBandPerPaint) {
  const WORD budget = VmBandKb;
  // A budget of 8 makes a band shorter than the canvas, which the two assertions below confirm;
  // without that the banded and the whole cases would look alike. The setting is global, so the
  // old value goes back at the end.
  VmBandKb = 8;
  HWND view = Open(600, 400);
  HWND canvas = Canvas(view);
  RECT client;
  GetClientRect(canvas, &client);
  const short band = ViewBandRows(view, (short)client.right, (short)client.bottom, 0);
  ASSERT_GT(band, 0);
  ASSERT_LT(band, client.bottom);
  const struct {
    short paintWhole;
    BOOL partial;
    bool oneBand;
  } cases[] = {{0, TRUE, true}, {2, TRUE, true}, {1, TRUE, false}, {0, FALSE, false}};
  for (const auto &c : cases) {
    if (LPVIEWRECORD v = ViewLock(view)) {
      v->paintWhole = c.paintWhole;
      ViewUnlock(view);
    }
    InvalidateRect(canvas, nullptr, FALSE);
    ViewWnd.partialPaint = c.partial;
    UpdateWindow(canvas);
    EXPECT_TRUE(ViewWnd.partialPaint) << "every paint permits partial painting again";
    RECT left = Pending(canvas);
    const RECT expected = c.oneBand ? RECT{0, band, client.right, client.bottom} : RECT{0, 0, 0, 0};
    EXPECT_TRUE(Same(left, expected)) << c.paintWhole << " " << c.partial;
    lvt::RunUntilIdle();
    EXPECT_TRUE(!Unpainted(canvas)) << "the loop paints the rest";
  }
  VmBandKb = budget;
}

// other and second show one document, the active view another. With refresh 0 the first two are
// filled with light gray instead of their image.
TEST_F(ViewWndTest, RefreshZeroLeavesViewsOfOtherDocumentsGray) {
  HWND other = Open(100, 100, "a.tif");
  HWND second = AddView(other);
  HWND active = Open(100, 100, "b.tif");
  ASSERT_EQ(ViewActiveWindow(), active);
  const HWND apart[] = {other, second, active};
  // Views 200 wide set 210 apart end at 620, so none covers another and each pixel read comes from
  // the canvas meant.
  for (int i = 0; i < 3; i++)
    MoveWindow(apart[i], i * 210, 0, 200, 200, TRUE);
  lvt::RunUntilIdle();
  const COLORREF image = lvt::PixelAt(Canvas(active), 3, 3);
  ASSERT_NE(image, RGB(192, 192, 192));
  const struct {
    short refresh;
    HWND view;
    bool gray;
  } cases[] = {{0, other, true}, {0, second, true}, {0, active, false}, {1, other, false}};
  for (const auto &c : cases) {
    PrefsSettings.refresh = c.refresh;
    InvalidateRect(Canvas(c.view), nullptr, FALSE);
    lvt::RunUntilIdle();
    EXPECT_EQ(lvt::PixelAt(Canvas(c.view), 3, 3), c.gray ? RGB(192, 192, 192) : image)
        << c.refresh << " " << (c.view == active);
  }
  /* Switched on again, the inactive views are repainted at once. */
  PrefsSettings.refresh = 0;
  InvalidateRect(Canvas(other), nullptr, FALSE);
  InvalidateRect(Canvas(second), nullptr, FALSE);
  lvt::RunUntilIdle();
  ASSERT_EQ(lvt::PixelAt(Canvas(other), 3, 3), RGB(192, 192, 192));
  PrefsSettings.refresh = 1;
  ViewRepaintInactive();
  // The message loop has not run since the call, so nothing pending means that ViewRepaintInactive
  // painted the canvas itself.
  EXPECT_FALSE(Unpainted(Canvas(other))) << "whole, at once";
  EXPECT_EQ(lvt::PixelAt(Canvas(other), 3, 3), image);
  EXPECT_EQ(lvt::PixelAt(Canvas(second), 3, 3), image);
}

TEST_F(ViewWndTest, PaletteChangesReachTheCanvasesTheBackgroundSettingChooses) {
  HWND other = Open(100, 100, "a.tif");
  HWND active = Open(100, 100, "b.tif");
  ASSERT_EQ(ViewActiveWindow(), active);
  lvt::RunUntilIdle();
  const struct {
    short background;
    bool otherTold;
  } cases[] = {{0, true}, {1, false}};
  for (const auto &c : cases) {
    PrefsBlock.background = c.background;
    // Both canvases are validated first, so whatever is pending afterwards comes from the
    // broadcast.
    ValidateRect(Canvas(other), nullptr);
    ValidateRect(Canvas(active), nullptr);
    /* A change caused by some other window: each canvas told erases white and repaints. */
    ViewBroadcastPalette(WM_PALETTECHANGED, (WPARAM)frame_, 0);
    EXPECT_EQ(Unpainted(Canvas(other)), c.otherTold) << c.background;
    EXPECT_TRUE(Unpainted(Canvas(active))) << c.background;
  }
  PrefsBlock.background = 0;
  /* Only a 256-colour screen realises the active view's palette. */
  EXPECT_EQ(ViewRealizeActivePalette(frame_), 0);
}

// The count tells three states apart: -1 without a list, 0 for an empty one and otherwise the
// number of windows in it.
TEST_F(ViewWndTest, TheDeferredListKeepsOneEntryAWindowAndGrows) {
  EXPECT_EQ(ViewInvalListAdd(frame_, nullptr, FALSE), 0) << "no list";
  ASSERT_EQ(ViewInvalListBegin(), 1);
  ASSERT_EQ(ViewInvalListBegin(), 1) << "already there";
  HWND windows[VIEW_INVAL_FIRST + 5];
  for (HWND &w : windows) {
    w = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, frame_, 0, 0, nullptr);
    RECT r = {1, 1, 5, 5};
    ASSERT_EQ(ViewInvalListAdd(w, &r, FALSE), 1);
    r = RECT{10, 10, 12, 12};
    ASSERT_EQ(ViewInvalListAdd(w, &r, FALSE), 1);
  }
  EXPECT_EQ(ViewInvalListCount(), VIEW_INVAL_FIRST + 5);
  // One listed window dies before the flush, which has to pass over its handle. The other is
  // validated because a new window is pending as a whole, which would hide the merged rectangle.
  DestroyWindow(windows[1]);
  ValidateRect(windows[0], nullptr);
  ViewInvalListFlushQuiet(TRUE);
  EXPECT_EQ(ViewInvalListCount(), 0) << "kept, empty";
  EXPECT_TRUE(Same(Pending(windows[0]), RECT{1, 1, 12, 12})) << "the two rectangles merged";
  ViewInvalListFlush(FALSE, FALSE);
  EXPECT_EQ(ViewInvalListCount(), -1);
  for (HWND w : windows)
    if (IsWindow(w))
      DestroyWindow(w);
}

} // namespace
