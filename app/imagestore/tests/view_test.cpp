/* View records: what a view tells of its document, the display palettes,
 * the canvases a change invalidates (read back with GetUpdateRect), the
 * binding of auxiliary views and the last view's close. Views are real
 * windows on the desktop: a view window with a canvas child. */
#include "color.h"
#include "dispbios.h"
#include "clone.h"
#include "docstandins.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "storefixture.h"
#include "undo.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "palwin.h"

#include <lvtest/desktop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* What each paint of a canvas saw of its view's record. */
struct PaintSeen {
  // The child window that was painted; tests compare it with Canvas(view) to tell which view was
  // reached, and in what order.
  HWND canvas;
  // Selector 16 of the parent view's record, read while the paint runs. A painting call may change
  // the value only for its own duration, so reading it afterwards would miss that.
  short paintWhole;
};
// Paints in the order they happened. SetUp and Settle empty it, so a test's counts start from zero
// after either.
std::vector<PaintSeen> gPaints;

// BeginPaint validates the update region, so a canvas that has painted has no pending rectangle
// any more. The view is found as the canvas's parent, which is why MakeView creates the canvas as
// a direct child of the view window.
LRESULT CALLBACK CanvasProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    gPaints.push_back(PaintSeen{h, (short)ViewGetInfo(GetParent(h), 16)});
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// The expected rectangles below are clipped to this size, so a change here also changes which of
// the table cases count as partly or wholly outside.
const int kCanvasW = 200, kCanvasH = 150;

// Gives each test empty document and view tables and real windows. Views made through MakeView are
// bound by writing their records directly, so a test can pick any kind, channel or zoom without
// going through ViewAttachDoc.
class ViewTest : public StoreTest {
protected:
  // The store is configured before the document and view tables are set up. The ASSERTs stop a
  // test whose tables failed, since nothing after them would mean anything.
  void SetUp() override {
    Configure(4096);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    DocStandinReset();
    // Window classes belong to the process and outlive a single test, while SetUp runs for each
    // one; a second RegisterClass of the same name would fail.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      // One word of window extra space holds the slot of the view's record; word 0 reads 0 once
      // the record is freed. The canvas class has no such word because a canvas owns no record,
      // while the magnifier class has it because a magnifier carries a record of its own.
      wc.cbWndExtra = 2;
      wc.lpszClassName = "ViewTestView";
      RegisterClass(&wc);
      wc.lpfnWndProc = CanvasProc;
      wc.cbWndExtra = 0;
      wc.lpszClassName = "ViewTestCanvas";
      RegisterClass(&wc);
      wc.lpfnWndProc = DefWindowProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "LVZoomMag";
      RegisterClass(&wc);
      registered = true;
    }
    gPaints.clear();
  }

  // Records go first, because a record is reached through its window's extra word and could not be
  // found once the window is destroyed. The IsWindow check skips windows already gone, such as
  // children destroyed with their parent.
  void TearDown() override {
    for (HWND w : windows_)
      if (IsWindow(w)) {
        // This also runs for windows that never had a record, or whose record a test has already
        // freed, so it has to accept a slot of 0.
        ViewFreeRecord(w);
        DestroyWindow(w);
      }
    ForgetDocuments();
    StoreTest::TearDown();
  }


  // The type is passed twice: once turned into the pixel depth by DocTypeBits, and once as the
  // document type itself. A failure is only noted by EXPECT, and the bad number is still returned
  // to the caller.
  short MakeDoc(short type, short width = 40, short height = 30) {
    short doc = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, 0, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    return doc;
  }

  /* A visible view window with a canvas filling its client area, and its
   * record bound to doc. */
  HWND MakeView(short doc, short kind = VIEW_IMAGE, short channel = VIEW_CH_COMPOSITE) {
    // A popup without a border has a client area equal to its window size, so the canvas is
    // exactly kCanvasW by kCanvasH. Each further view sits 20 pixels to the right of the one
    // before, counted by windows_.
    HWND view = CreateWindow("ViewTestView", "", WS_POPUP | WS_VISIBLE, 10 + 20 * (int)windows_.size(), 10, kCanvasW,
                             kCanvasH, 0, 0, 0, nullptr);
    HWND canvas = CreateWindow("ViewTestCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, kCanvasW, kCanvasH, view, 0, 0,
                               nullptr);
    // The record must exist before ViewLock can return it. Each successful lock is paired with
    // ViewUnlock on the same window.
    EXPECT_GT(ViewAllocRecord(view), 0);
    LPVIEWRECORD v = ViewLock(view);
    EXPECT_NE(v, nullptr);
    if (v) {
      v->doc = doc;
      v->canvas = canvas;
      v->viewKind = kind;
      v->channel = channel;
      v->zoomFactor = 1;
      ViewUnlock(view);
    }
    // Listing the window hands it to TearDown, and also moves the position of the next view.
    windows_.push_back(view);
    return view;
  }

  // Gives 0 for a window without a record. The handle is copied out before the unlock, since the
  // record pointer is not to be used after it.
  static HWND Canvas(HWND view) {
    LPVIEWRECORD v = ViewLock(view);
    HWND c = v ? v->canvas : 0;
    if (v)
      ViewUnlock(view);
    return c;
  }

  /* Paints everything pending, so that update regions start empty. */
  static void Settle() {
    lvt::RunUntilIdle();
    gPaints.clear();
  }

  /* The canvas's update rectangle; empty when nothing is pending. */
  static RECT Pending(HWND view) {
    // GetUpdateRect leaves the region pending, so the same canvas can be asked again. FALSE keeps
    // it from sending an erase message.
    RECT r{};
    if (!GetUpdateRect(Canvas(view), &r, FALSE))
      SetRectEmpty(&r);
    return r;
  }

  // Rectangles are compared as text so that a failed check prints all four edges.
  static std::string Str(const RECT &r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
  }

  // Windows that TearDown frees and destroys. Child controls and spare canvases need no entry,
  // because they are destroyed with their parent.
  std::vector<HWND> windows_;
};

// Composite channels give index -1 and the document's own type; a single channel gives a
// zero-based index and displays as gray. For RGB, channel 4 becomes index 2; for CMYK, counting
// starts at 10 for the composite, so 12 becomes 1 and 14 becomes 3.
TEST_F(ViewTest, ChannelDisplayTypeAndPixelLayoutFollowTypeAndChannel) {
  const struct {
    short type, channel;
    short index, displayType; /* ViewGetChannel, ViewGetDisplayType */
    // The layout differs from the two getters in two ways: a composite reports channel 0 instead
    // of -1, and DOC_INDEXED16 is reported as DOC_INDEXED, at one byte per pixel.
    short layout[4];          /* type, display type, channel, bytes per pixel */
  } cases[] = {
      {DOC_RGB, 0, -1, DOC_RGB, {DOC_RGB, DOC_RGB, 0, 3}},
      {DOC_RGB, 1, -1, DOC_RGB, {DOC_RGB, DOC_RGB, 0, 3}},
      {DOC_RGB, 2, 0, DOC_GRAY, {DOC_RGB, DOC_GRAY, 0, 3}},
      {DOC_RGB, 4, 2, DOC_GRAY, {DOC_RGB, DOC_GRAY, 2, 3}},
      {DOC_CMYK, 10, -1, DOC_CMYK, {DOC_CMYK, DOC_CMYK, 0, 4}},
      {DOC_CMYK, 12, 1, DOC_GRAY, {DOC_CMYK, DOC_GRAY, 1, 4}},
      {DOC_CMYK, 14, 3, DOC_GRAY, {DOC_CMYK, DOC_GRAY, 3, 4}},
      {DOC_GRAY, 0, -1, DOC_GRAY, {DOC_GRAY, DOC_GRAY, 0, 1}},
      {DOC_INDEXED16, 0, -1, DOC_INDEXED16, {DOC_INDEXED, DOC_INDEXED, 0, 1}},
      {DOC_BW, 0, -1, DOC_BW, {DOC_BW, DOC_BW, 0, 1}},
  };
  for (const auto &c : cases) {
    HWND view = MakeView(MakeDoc(c.type), VIEW_IMAGE, c.channel);
    SCOPED_TRACE("type " + std::to_string(c.type) + " channel " + std::to_string(c.channel));
    EXPECT_EQ(ViewGetChannel(view), c.index);
    EXPECT_EQ(ViewGetDisplayType(view), c.displayType);
    EXPECT_EQ(ViewGetDocType(view), c.type);
    // No row expects -9, so a value the call failed to write shows up as a mismatch.
    short got[4] = {-9, -9, -9, -9};
    EXPECT_EQ(ViewGetPixelLayout(view, &got[0], &got[1], &got[2], &got[3]), 1);
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(got[i], c.layout[i]) << "layout word " << i;
  }

  /* A window without a record, a record without a document. */
  HWND bare = CreateWindow("ViewTestView", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  windows_.push_back(bare);
  HWND empty = MakeView(-1);
  // The three ways of having no document: no record, a record bound to -1, and no window at all.
  // The null output pointers also check that the failing path does not write through them.
  for (HWND w : {bare, empty, (HWND)0}) {
    EXPECT_EQ(ViewGetChannel(w), -1);
    EXPECT_EQ(ViewGetDisplayType(w), 0);
    EXPECT_EQ(ViewGetDocType(w), DOC_ERR_INVALID);
    EXPECT_EQ(ViewGetPixelLayout(w, nullptr, nullptr, nullptr, nullptr), DOC_ERR_INVALID);
    EXPECT_EQ(ViewGetDocImages(w, nullptr, nullptr, nullptr, nullptr), DOC_ERR_INVALID);
  }
}

TEST_F(ViewTest, DocImagesAreTheDocumentsBuffers) {
  short doc = MakeDoc(DOC_GRAY);
  LPDOCRECORD d = DocLock(doc);
  ASSERT_NE(d, nullptr);
  short image = d->image;
  // Two different made-up numbers, so that swapped outputs would be noticed: the call returns
  // floating before mask, the reverse of the order in which they are set here.
  d->mask = 7;
  d->floating = 9;
  DocUnlock(doc);
  HWND view = MakeView(doc);
  short got[4] = {0, 0, 0, 0};
  EXPECT_EQ(ViewGetDocImages(view, &got[0], &got[1], &got[2], &got[3]), 1);
  EXPECT_EQ(got[0], doc);
  EXPECT_EQ(got[1], image);
  EXPECT_EQ(got[2], 9);
  EXPECT_EQ(got[3], 7);
  EXPECT_EQ(ViewGetDocImages(view, nullptr, &got[1], nullptr, nullptr), 1) << "any place may be absent";
  d = DocLock(doc);
  // The made-up numbers are taken out again before the document is torn down.
  d->mask = d->floating = -1;
  DocUnlock(doc);
}

// Worked through for magnification 4 with scroll (8, 4): left 10*4-8 = 32, top 20*4-4 = 76, right
// (19+1)*4-8+2 = 74, bottom (29+1)*4-4+1 = 117. Reduction divides in whole numbers: at 3 with
// scroll (2, 1), left is 10/3-2 = 1 and right is 20/3-2+2 = 6.
TEST_F(ViewTest, RectangleReachesTheCanvasThroughZoomAndScroll) {
  /* The image rectangle (10, 20)-(19, 29) inclusive: one more pixel right
   * and bottom, zoomed, less the scroll position, then one more pixel at
   * the bottom and two at the right. */
  const struct {
    short zoomMode, factor, scrollX, scrollY;
    RECT image;
    RECT canvas; /* empty: nothing invalidated */
  } cases[] = {
      {ZOOM_ACTUAL, 1, 5, 3, {10, 20, 19, 29}, {5, 17, 17, 28}},
      {ZOOM_MAGNIFY, 4, 8, 4, {10, 20, 19, 29}, {32, 76, 74, 117}},
      {ZOOM_REDUCE, 3, 2, 1, {10, 20, 19, 29}, {1, 5, 6, 10}},
      /* clipped to the canvas, and wholly outside it */
      {ZOOM_MAGNIFY, 4, 0, 0, {30, 20, 60, 29}, {120, 80, kCanvasW, 121}},
      {ZOOM_ACTUAL, 1, 0, 0, {-30, -20, -5, -3}, {0, 0, 0, 0}},
      {ZOOM_ACTUAL, 1, 0, 0, {kCanvasW + 5, 0, kCanvasW + 9, 9}, {0, 0, 0, 0}},
      /* no rectangle: the whole canvas */
      {ZOOM_MAGNIFY, 2, 7, 7, {0, 0, 0, 0}, {0, 0, kCanvasW, kCanvasH}},
  };
  HWND view = MakeView(MakeDoc(DOC_RGB, 400, 300));
  for (const auto &c : cases) {
    LPVIEWRECORD v = ViewLock(view);
    ASSERT_NE(v, nullptr);
    v->zoomMode = c.zoomMode, v->zoomFactor = c.factor, v->scrollX = c.scrollX, v->scrollY = c.scrollY;
    ViewUnlock(view);
    // Update regions accumulate, so the previous case's area has to be painted away before the
    // next one is measured.
    Settle();
    // An all-zero image rectangle in the table stands for passing a null pointer, which asks for
    // the whole canvas whatever the zoom and scroll.
    bool whole = IsRectEmpty(&c.image);
    ViewInvalidateOneRect(view, whole ? nullptr : &c.image, FALSE, FALSE);
    EXPECT_EQ(Str(Pending(view)), Str(c.canvas)) << "image " << Str(c.image) << " zoom " << c.zoomMode << ":"
                                                  << c.factor;
  }
}

// With the update flag set, the call sets paintWhole to 1 for the paint it triggers and puts the
// old value back afterwards. The paint log shows the value during the call, ViewGetInfo the one
// after it.
TEST_F(ViewTest, UpdateFlagPaintsAtOnceAndWhole) {
  HWND view = MakeView(MakeDoc(DOC_GRAY));
  LPVIEWRECORD v = ViewLock(view);
  // Starts at 2 so that the temporary 1 and the restored value can be told apart.
  v->paintWhole = 2;
  ViewUnlock(view);
  Settle();
  RECT r = {1, 1, 4, 4};
  ViewInvalidateOneRect(view, &r, FALSE, TRUE);
  ASSERT_EQ(gPaints.size(), 1u) << "painted inside the call";
  EXPECT_EQ(gPaints[0].paintWhole, 1);
  EXPECT_EQ(ViewGetInfo(view, 16), 2) << "band-by-band painting allowed again";

  gPaints.clear();
  ViewInvalidateOneRect(view, &r, FALSE, FALSE);
  EXPECT_TRUE(gPaints.empty()) << "without the flag only invalidated";

  /* The plain image-rectangle invalidation updates as it is. */
  Settle();
  // The settle before this call clears the area the previous one left pending; without it the
  // paint could not be put down to this call alone. The canvas sees 2, as this route does not
  // touch paintWhole.
  ViewInvalidateImageRect(view, 0, FALSE, &r, TRUE);
  ASSERT_EQ(gPaints.size(), 1u);
  EXPECT_EQ(gPaints[0].paintWhole, 2);
}

// An image view's change goes to the other image views of the same document and to gray layers
// laid over it with a tint. An auxiliary view's change stays on its own canvas.
TEST_F(ViewTest, DocumentChangeReachesItsImageViewsAndTintedLayers) {
  short doc = MakeDoc(DOC_RGB), other = MakeDoc(DOC_RGB), layer = MakeDoc(DOC_GRAY);
  LPDOCRECORD d = DocLock(layer);
  // overlaidDoc and tintMode together make the gray document a tinted layer of doc; its view is
  // bound to the layer, not to doc itself.
  d->overlaidDoc = doc;
  d->tintMode = 1;
  DocUnlock(layer);
  HWND self = MakeView(doc), second = MakeView(doc), unrelated = MakeView(other), tinted = MakeView(layer);
  HWND aux = MakeView(doc, VIEW_AUX);
  // At zoom 1 without scroll, the inclusive corner (5, 5) becomes right 5+1+2 = 8 and bottom 5+1+1
  // = 7. A tinted layer's view is invalidated whole instead of by this rectangle.
  const RECT image = {2, 2, 5, 5}, canvas = {2, 2, 8, 7}, whole = {0, 0, kCanvasW, kCanvasH}, none = {0, 0, 0, 0};

  const struct {
    HWND window;
    BOOL includeSelf;
    RECT self, second, unrelated, tinted, aux;
  } cases[] = {
      {self, FALSE, none, canvas, none, whole, none},
      {self, TRUE, canvas, canvas, none, whole, none},
      {aux, TRUE, none, none, none, none, canvas},
  };
  for (const auto &c : cases) {
    Settle();
    // The result is 1 for each of these cases, whatever the number of canvases reached; it is a
    // success code, unlike the count ViewUpdateDoc returns.
    EXPECT_EQ(ViewInvalidateDocRect(c.window, c.includeSelf, FALSE, &image, FALSE), 1);
    EXPECT_EQ(Str(Pending(self)), Str(c.self));
    EXPECT_EQ(Str(Pending(second)), Str(c.second));
    EXPECT_EQ(Str(Pending(unrelated)), Str(c.unrelated));
    EXPECT_EQ(Str(Pending(tinted)), Str(c.tinted));
    EXPECT_EQ(Str(Pending(aux)), Str(c.aux));
  }

  /* A black and white document has no tinted layers to repaint. */
  d = DocLock(doc);
  d->type = DOC_BW;
  DocUnlock(doc);
  Settle();
  ViewInvalidateDocRect(self, FALSE, FALSE, &image, FALSE);
  EXPECT_EQ(Str(Pending(tinted)), Str(none));

  /* Validating takes back what was invalidated, in the layers too. */
  ViewInvalidateDocRect(self, TRUE, FALSE, nullptr, FALSE);
  // Back to RGB, so that the next invalidation reaches the tinted layer too. Otherwise its canvas
  // would have nothing pending and the validation check on it would prove nothing.
  d = DocLock(doc);
  d->type = DOC_RGB;
  DocUnlock(doc);
  ViewInvalidateDocRect(self, TRUE, FALSE, nullptr, FALSE);
  EXPECT_EQ(ViewValidateDoc(self), 1);
  for (HWND w : {self, second, tinted})
    EXPECT_EQ(Str(Pending(w)), Str(none));

  /* Painting at once: the document's image views, or an auxiliary view's
   * own canvas. */
  for (HWND w : {self, second, unrelated, aux})
    InvalidateRect(Canvas(w), nullptr, FALSE);
  // Counts self and second only. The unrelated view's canvas stays pending, and so would not
  // appear in the paint log.
  EXPECT_EQ(ViewUpdateDoc(self), 2);
  EXPECT_EQ(gPaints.size(), 2u);
  EXPECT_EQ(ViewUpdateDoc(aux), 1);
  ASSERT_EQ(gPaints.size(), 3u);
  EXPECT_EQ(gPaints[2].canvas, Canvas(aux));
  for (const auto &p : gPaints)
    EXPECT_EQ(p.paintWhole, 1);

  /* A window without a record, and views bound to no document: no view
   * "shows the same document" as another unbound one. */
  HWND bare = CreateWindow("ViewTestView", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  windows_.push_back(bare);
  HWND unbound = MakeView(-1), unbound2 = MakeView(-1);
  Settle();
  // Both unbound views hold document -1, so a plain comparison of numbers would match them. A
  // pending canvas on the second one would reveal either mistake: painting it adds to gPaints,
  // validating it empties its rectangle.
  InvalidateRect(Canvas(unbound2), nullptr, FALSE);
  for (HWND w : {bare, unbound}) {
    EXPECT_EQ(ViewInvalidateDocRect(w, TRUE, FALSE, nullptr, FALSE), DOC_ERR_NOTABLE);
    EXPECT_EQ(ViewUpdateDoc(w), DOC_ERR_NOTABLE);
    EXPECT_LT(ViewValidateDoc(w), 0);
    EXPECT_LT(ViewResetForDoc(w), 0);
    EXPECT_LT(ViewRemoveMaskLayer(w), 0);
  }
  EXPECT_TRUE(gPaints.empty());
  EXPECT_EQ(Str(Pending(unbound2)), Str(whole)) << "left as it was";
}

// Four values are treated as a rectangle and clipped in place: one wholly outside becomes all
// zeros with result 0. With a count of two, -3 is raised to 0 but 900 stays, although the client
// area is only 150 high.
TEST_F(ViewTest, ClipRectToClient) {
  HWND view = MakeView(MakeDoc(DOC_GRAY));
  // This window is neither shown nor given a record; its values must come back untouched, with
  // result 0.
  HWND hidden = CreateWindow("ViewTestView", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
  windows_.push_back(hidden);
  const struct {
    HWND window;
    short count;
    short in[4], out[4];
    short result;
  } cases[] = {
      {view, 4, {-3, 5, 500, 400}, {0, 5, kCanvasW, kCanvasH}, 1},
      {view, 4, {-3, -5, -1, -2}, {0, 0, 0, 0}, 0},
      {view, 2, {-3, 900}, {0, 900}, 1},
      {hidden, 4, {1, 2, 3, 4}, {1, 2, 3, 4}, 0},
  };
  EXPECT_EQ(ViewClipRectToClient(view, nullptr, 4), 0);
  for (const auto &c : cases) {
    short v[4];
    // The call overwrites its input, so each case works on a copy and the table stays constant.
    std::copy(c.in, c.in + 4, v);
    EXPECT_EQ(ViewClipRectToClient(c.window, v, c.count), c.result);
    for (int i = 0; i < c.count; i++)
      EXPECT_EQ(v[i], c.out[i]) << i;
  }
}

// The three selectors share their inputs but not their answers. For gray on class 3 with system
// palette 0, the view and DispSelectPalette get the ramp while an auxiliary view gets the 16
// grays; on class 5 the auxiliary answer is 0 and DispSelectPalette hands back the caller's
// fallback.
TEST_F(ViewTest, DisplayPalettesByTypeClassAndSystemPalette) {
  // These are mere numbers, not real palettes. They are only compared, and so must never reach a
  // call that draws with them.
  HPALETTE gray16 = (HPALETTE)0x1101, ramp = (HPALETTE)0x1102, halftone = (HPALETTE)0x1103,
           own = (HPALETTE)0x1104, fallback = (HPALETTE)0x1105;
  Gray16Palette = gray16, GrayRampPalette = ramp, HalftonePalette = halftone;
  // The display class and the preference are globals shared with other tests, so they are saved
  // here and put back at the end, along with clearing the palette handles.
  int keptClass = DisplayClass;
  short keptSystem = PrefsBlock.systemPalette;
  const struct {
    int displayClass;
    short systemPalette, type;
    HPALETTE select, forAux, disp; /* ViewSelectDisplayPalette, ViewDisplayPaletteFor, DispSelectPalette */
  } cases[] = {
      {3, 0, DOC_GRAY, ramp, gray16, ramp},         {3, 1, DOC_GRAY, gray16, gray16, gray16},
      {5, 1, DOC_GRAY, ramp, 0, fallback},          {3, 0, DOC_INDEXED, own, halftone, fallback},
      {3, 1, DOC_INDEXED, halftone, halftone, halftone}, {0, 1, DOC_INDEXED, own, halftone, halftone},
      {3, 0, DOC_RGB, halftone, halftone, halftone}, {5, 0, DOC_RGB, halftone, 0, fallback},
      {3, 0, DOC_CMYK, halftone, halftone, fallback}, {3, 0, DOC_INDEXED16, own, halftone, fallback},
  };
  for (const auto &c : cases) {
    DisplayClass = (short)c.displayClass;
    PrefsBlock.systemPalette = c.systemPalette;
    short doc = MakeDoc(c.type);
    LPDOCRECORD d = DocLock(doc);
    // The document gets its own palette for each type, but only the indexed rows select it. On
    // class 3 with system palette 1, DOC_INDEXED takes the halftone palette instead.
    d->palette = own;
    DocUnlock(doc);
    HWND view = MakeView(doc);
    SCOPED_TRACE("class " + std::to_string(c.displayClass) + " system " + std::to_string(c.systemPalette) +
                 " type " + std::to_string(c.type));
    EXPECT_EQ(ViewSelectDisplayPalette(view), 1);
    // ViewGetInfo returns a short, so the expected handle is narrowed the same way before
    // comparing.
    EXPECT_EQ(ViewGetInfo(view, 6), (short)c.select);
    EXPECT_EQ(ViewDisplayPaletteFor(c.type), c.forAux);
    EXPECT_EQ(DispSelectPalette(c.type, fallback), c.disp);
    d = DocLock(doc);
    // The document must not keep the made-up handle once the case is over.
    d->palette = 0;
    DocUnlock(doc);
  }
  EXPECT_EQ(ViewSetDisplayPalette(0, own), 0);
  DisplayClass = (short)keptClass;
  PrefsBlock.systemPalette = keptSystem;
  Gray16Palette = GrayRampPalette = HalftonePalette = 0;
}

// In the 3-3-2 layout, index 0xE0 has all three red bits set and nothing else, giving (255, 0, 0);
// 0x03 has both blue bits set, giving (0, 0, 255). The 16-color palette ends in white.
TEST_F(ViewTest, IndexedDocumentWithoutPaletteGetsAFixedOne) {
  const struct {
    short type;
    UINT entries;
    int index;
    BYTE rgb[3];
  } cases[] = {
      {DOC_INDEXED, 256, 0xE0, {255, 0, 0}},  /* 3-3-2: red bits only */
      {DOC_INDEXED, 256, 0x03, {0, 0, 255}},
      {DOC_INDEXED16, 16, 15, {255, 255, 255}},
  };
  for (const auto &c : cases) {
    short doc = MakeDoc(c.type);
    // ViewDocPalette takes no document; here it answers for the one just made, so the order of
    // MakeDoc and this call matters.
    HPALETTE p = ViewDocPalette();
    ASSERT_NE(p, (HPALETTE)0);
    LPDOCRECORD d = DocLock(doc);
    EXPECT_EQ(d->palette, p) << "kept by the document";
    HPALETTE lut = d->lutPalette;
    DocUnlock(doc);
    EXPECT_NE(lut, (HPALETTE)0) << "with its copy through the lookup tables";
    EXPECT_EQ(ViewDocPalette(), p) << "made once";
    PALETTEENTRY e[256];
    // Asking for 256 entries is fine for the smaller palette as well: the return value is the
    // number copied, 16 in that case, and the index checked stays below it.
    EXPECT_EQ(GetPaletteEntries(p, 0, 256, e), c.entries);
    EXPECT_EQ(e[c.index].peRed, c.rgb[0]);
    EXPECT_EQ(e[c.index].peGreen, c.rgb[1]);
    EXPECT_EQ(e[c.index].peBlue, c.rgb[2]);
    d = DocLock(doc);
    // The handles are cleared in the document before the palettes are deleted, so that it is not
    // left pointing at deleted objects.
    d->palette = d->lutPalette = d->lutSource = 0;
    DocUnlock(doc);
    DeleteObject(p);
    DeleteObject(lut);
  }
  MakeDoc(DOC_RGB);
  EXPECT_EQ(ViewDocPalette(), (HPALETTE)0) << "an RGB document has none";
}

// Limits follow the new document's size: magnification 7 would give 35,000 and pass 32,767, so 6
// is the limit; reducing 14 by 8 would leave 1, so 7 is the limit.
TEST_F(ViewTest, AttachBindsAnAuxiliaryViewAtActualSize) {
  /* 5,000 wide: 6 x 5,000 stays within 32,767; 14 high: 14 / 7 is 2. */
  short first = MakeDoc(DOC_GRAY, 40, 30), second = MakeDoc(DOC_RGB, 5000, 14);
  HWND view = MakeView(first);
  HWND kept = Canvas(view);
  LPVIEWRECORD v = ViewLock(view);
  // Leftovers from the first document, each set to something other than its reset value so that
  // the attach has to clear them.
  v->zoomMode = ZOOM_MAGNIFY, v->zoomFactor = 4, v->rulersShown = 1, v->paintOffsetX = 9, v->originX = 3;
  v->viewWord8 = 5;
  ViewUnlock(view);

  CloneSource = CloneSourceRec{};
  // The clone source names the first document's image, so switching the view to another document
  // must release it.
  CloneSource.doc = first, CloneSource.image = (short)DocGetAttr(first, 16);
  EXPECT_EQ(ViewAttachDoc(view, 0, second), 1);
  EXPECT_EQ(CloneSource.image, 0) << "the clone tool lets go of the old document";
  v = ViewLock(view);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->doc, second);
  EXPECT_EQ(v->zoomMode, ZOOM_ACTUAL);
  EXPECT_EQ(v->zoomFactor, 1);
  EXPECT_EQ(v->viewKind, VIEW_AUX);
  EXPECT_EQ(v->canvas, kept) << "no canvas given: the old one stays";
  EXPECT_EQ(v->rulersShown, 0);
  EXPECT_EQ(v->paintOffsetX, 0);
  EXPECT_EQ(v->viewWord8, 0);
  EXPECT_EQ(v->originX, 0);
  EXPECT_EQ(v->maxMagnify, 6);
  EXPECT_EQ(v->maxReduce, 7);
  ViewUnlock(view);

  HWND other = CreateWindow("ViewTestCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, view, 0, 0, nullptr);
  // Now the clone source belongs to the document that is already attached; attaching it again only
  // swaps the canvas and must leave the source alone.
  CloneSource.doc = second, CloneSource.image = (short)DocGetAttr(second, 16);
  EXPECT_EQ(ViewAttachDoc(view, other, second), 1);
  EXPECT_EQ(CloneSource.doc, second) << "the same document";
  CloneSource = CloneSourceRec{};
  EXPECT_EQ(Canvas(view), other);
  // No document 60 has been made. The number is rejected before the record is changed, so the view
  // keeps its earlier binding.
  EXPECT_EQ(ViewAttachDoc(view, other, 60), DOC_ERR_INVALID);
  EXPECT_EQ(ViewGetDocId(view), second) << "a bad document changes nothing";
}

// Factors above the limit are cut to it (magnify 8 to 4, reduce 8 to 3), while 2 is within the
// limit and stays. Scroll and origin go back to 0 in all three views, and the view of the other
// document keeps everything.
TEST_F(ViewTest, ResetForDocFitsEveryImageViewOfTheDocument) {
  /* Limits 4 (4 x 8,000 within 32,767) and 3 (6 / 3 is 2). */
  short doc = MakeDoc(DOC_RGB, 8000, 6), other = MakeDoc(DOC_RGB);
  const struct {
    short doc, zoomMode, factor;
    short wantFactor;
  } cases[] = {
      {doc, ZOOM_MAGNIFY, 8, 4}, {doc, ZOOM_REDUCE, 8, 3}, {doc, ZOOM_MAGNIFY, 2, 2}, {other, ZOOM_MAGNIFY, 8, 8}};
  std::vector<HWND> views;
  for (const auto &c : cases) {
    HWND view = MakeView(c.doc);
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = c.zoomMode, v->zoomFactor = c.factor, v->scrollX = 11, v->originY = 5;
    ViewUnlock(view);
    views.push_back(view);
  }
  // Any one view of the document is enough to reach them all; the result is the number of image
  // views reset.
  EXPECT_EQ(ViewResetForDoc(views[0]), 3);
  for (size_t i = 0; i < views.size(); i++) {
    bool mine = cases[i].doc == doc;
    EXPECT_EQ(ViewGetInfo(views[i], 9), cases[i].wantFactor) << i;
    EXPECT_EQ(ViewGetInfo(views[i], 24), mine ? 0 : 11) << i;
    LPVIEWRECORD v = ViewLock(views[i]);
    EXPECT_EQ(v->originY, mine ? 0 : 5) << i;
    // The limits are filled in by the reset, so the untouched view still has the 0 of a fresh
    // record.
    EXPECT_EQ(v->maxMagnify, mine ? 4 : 0) << i;
    ViewUnlock(views[i]);
  }
}

// A single channel counts as gray even in an RGB document. A gray document does too, unless it is
// a tinted layer over another, which needs colors.
TEST_F(ViewTest, GrayDacForOneChannelAndUntintedGray) {
  short gray = MakeDoc(DOC_GRAY), rgb = MakeDoc(DOC_RGB), layer = MakeDoc(DOC_GRAY);
  LPDOCRECORD d = DocLock(layer);
  d->overlaidDoc = rgb;
  d->tintMode = 2;
  DocUnlock(layer);
  const struct {
    short doc, channel, want;
  } cases[] = {{gray, 0, 1}, {rgb, 0, 0}, {rgb, 3, 1}, {layer, 0, 0}};
  // The expected answers hold only for a display code above 6, so the test stops here instead of
  // failing row by row.
  ASSERT_GT(LOBYTE(DispBiosDisplayCode()), 6) << "the platform's display is a VGA";
  for (const auto &c : cases)
    EXPECT_EQ(ViewUsesGrayDac(MakeView(c.doc, VIEW_IMAGE, c.channel)), c.want) << c.doc << " " << c.channel;
}

// A disabled control cannot take keyboard input, so the focus must be on the second control before
// the first is disabled.
TEST_F(ViewTest, DisableItemMovesTheFocusAwayFirst) {
  HWND dialog = CreateWindow("ViewTestView", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  windows_.push_back(dialog);
  HWND a = CreateWindow("Button", "A", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, dialog, (HMENU)101, 0, nullptr);
  HWND b = CreateWindow("Button", "B", WS_CHILD | WS_VISIBLE, 0, 30, 40, 20, dialog, (HMENU)102, 0, nullptr);
  SetFocus(a);
  EXPECT_EQ(DlgDisableItem(dialog, 101, 102), 1);
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_EQ(GetFocus(), b);
  // Enabled again, with the focus already on b: the second call must disable a without moving the
  // focus.
  EnableWindow(a, TRUE);
  EXPECT_EQ(DlgDisableItem(dialog, 101, 102), 1);
  EXPECT_EQ(GetFocus(), b) << "the focus elsewhere stays";
  EXPECT_EQ(DlgDisableItem(dialog, 999, 102), 0);
}

} // namespace

namespace {

// The fields get distinct values wherever possible, so that a selector reading its neighbor fails.
// Handles are compared as shorts, the width ViewGetInfo returns.
TEST_F(ViewTest, InfoSelectorsReadTheRecordAndItsDocument) {
  short doc = MakeDoc(DOC_INDEXED16, 40, 30);
  LPDOCRECORD d = DocLock(doc);
  ASSERT_NE(d, nullptr);
  short image = d->image;
  d->selKind = 1;
  d->palette = (HPALETTE)0x2201;
  DocUnlock(doc);
  HWND view = MakeView(doc, VIEW_IMAGE, 12);
  HWND canvas = Canvas(view);
  LPVIEWRECORD v = ViewLock(view);
  ASSERT_NE(v, nullptr);
  v->displayPalette = (HPALETTE)0x2202;
  v->zoomMode = ZOOM_REDUCE, v->zoomFactor = 3, v->rulersShown = 1, v->rulerUnit = 4;
  v->hScrollMax = 140, v->vScrollMax = 150, v->paintWhole = 2;
  v->viewWord1 = 211, v->viewWord2 = 212, v->viewWord3 = 213, v->scrollX = 240, v->scrollY = 250;
  v->viewWord4 = 260, v->cornerRuler = (HWND)0x2701, v->verticalRuler = (HWND)0x2801;
  v->horizontalRuler = (HWND)0x2901, v->viewWord5 = 300, v->viewWord6 = 310, v->viewWord7 = 320;
  short slot = v->slot;
  ViewUnlock(view);

  // The position in the table is the selector number. Selectors 5 and 11 both concern the type,
  // but the first gives DOC_INDEXED16 as stored and the second DOC_INDEXED; 6 is the view's
  // display palette, 17 the document's own.
  const short want[34] = {8,   40,  30,  doc, image, DOC_INDEXED16, 0x2202, (short)canvas, ZOOM_REDUCE, 3, 1,
                          DOC_INDEXED, 1, 4, 140, 150, 2, 0x2201, slot, 12, (short)view, 211, 212, 213, 240,
                          250, 260, 0x2701, 0x2801, 0x2901, 300, 310, 320, VIEW_IMAGE};
  for (short s = 0; s < 34; s++)
    EXPECT_EQ(ViewGetInfo(view, s), want[s]) << "selector " << s;
  // Valid selectors run from 0 to 33, so 34 is the first one past the end.
  for (short s : {34, -1, 99})
    EXPECT_EQ(ViewGetInfo(view, s), DOC_ERR_INVALID) << "selector " << s;

  /* Without a document every selector fails, even those of the record. */
  HWND empty = MakeView(-1);
  for (short s : {3, 8, 18, 20, 33})
    EXPECT_EQ(ViewGetInfo(empty, s), DOC_ERR_INVALID) << "selector " << s;
  d = DocLock(doc);
  d->palette = 0;
  DocUnlock(doc);
}

// Only image views keep a document open here: the auxiliary view does not stop the close when the
// second image view goes. Undo data is dropped only if it belongs to the document being closed.
TEST_F(ViewTest, TheLastImageViewClosesTheDocumentAndDropsItsUndoData) {
  short doc = MakeDoc(DOC_RGB);
  HWND first = MakeView(doc), second = MakeView(doc), aux = MakeView(doc, VIEW_AUX);
  short saved = BufCreate(24, 4, 4, 1, 4, 0);
  ASSERT_GT(saved, 0);
  // Fills the undo record by hand as a buffer step of this document, so that its fate and that of
  // the saved buffer can be followed through both closes.
  UndoRec.docId = doc, UndoRec.state = UNDO_AVAILABLE, UndoRec.kind = UNDO_KIND_BUFFER, UndoRec.saved = saved;

  EXPECT_EQ(ViewFreeRecordAndDoc(first), 1);
  EXPECT_EQ(GetWindowWord(first, 0), 0) << "the record is gone";
  // DocCheckId gives 0 for an open document and something else once it is closed.
  EXPECT_EQ(DocCheckId(doc), 0) << "another image view still shows it";
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(ViewFreeRecordAndDoc(first), DOC_ERR_NOTABLE) << "no slot in the window";

  EXPECT_EQ(ViewFreeRecordAndDoc(second), 1);
  EXPECT_NE(DocCheckId(doc), 0) << "closed with its last image view, a control showing it or not";
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY);
  EXPECT_EQ(UndoRec.docId, 0);
  EXPECT_LT(BufGetInfo(saved, 0), 0) << "the saved buffer is freed";
  EXPECT_EQ(ViewFreeRecordAndDoc(aux), 1) << "its document already closed";

  /* Another document's step outlives this document's last view. */
  short other = MakeDoc(DOC_RGB), closing = MakeDoc(DOC_RGB);
  HWND last = MakeView(closing);
  saved = BufCreate(24, 4, 4, 1, 4, 0);
  UndoRec.docId = other, UndoRec.state = UNDO_AVAILABLE, UndoRec.kind = UNDO_KIND_BUFFER, UndoRec.saved = saved;
  EXPECT_EQ(ViewFreeRecordAndDoc(last), 1);
  EXPECT_NE(DocCheckId(closing), 0);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(UndoRec.saved, saved);
  DocUndoSetState(UNDO_OP_BEGIN);
}

// A lone auxiliary view closes its document when freed, but another auxiliary view or an image
// view keeps it open. A magnifier bound to the same document does not count, though its record has
// the auxiliary kind.
TEST_F(ViewTest, AControlClosesItsDocumentWhenNothingElseShowsIt) {
  const struct {
    bool otherControl, imageView, magnifier;
    bool closes;
  } cases[] = {
      {false, false, false, true},
      {true, false, false, false},
      {false, true, false, false},
      {false, false, true, true},
  };
  for (const auto &c : cases) {
    short doc = MakeDoc(DOC_GRAY);
    HWND control = MakeView(doc, VIEW_AUX);
    std::vector<HWND> others;
    if (c.otherControl)
      others.push_back(MakeView(doc, VIEW_AUX));
    if (c.imageView)
      others.push_back(MakeView(doc));
    if (c.magnifier) {
      /* The magnifier is its own canvas and copies its view's record. */
      HWND mag = CreateWindow("LVZoomMag", "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, Canvas(control), 0, 0, nullptr);
      // The magnifier gets a record in its own window, since its class has the extra word for the
      // slot.
      ASSERT_GT(ViewAllocRecord(mag), 0);
      LPVIEWRECORD v = ViewLock(mag);
      v->doc = doc, v->viewKind = VIEW_AUX, v->canvas = mag;
      ViewUnlock(mag);
      windows_.push_back(mag);
    }
    SCOPED_TRACE("control " + std::to_string(c.otherControl) + " image view " + std::to_string(c.imageView) +
                 " magnifier " + std::to_string(c.magnifier));
    EXPECT_EQ(ViewFreeRecordAndDoc(control), 1);
    EXPECT_EQ(DocCheckId(doc) != 0, c.closes);
    // Frees only the records; the windows stay listed and are destroyed in TearDown.
    for (HWND w : others)
      ViewFreeRecord(w);
  }
}

TEST_F(ViewTest, RemovingMaskLayersGivesEveryViewItsOwnerBack) {
  short owner = MakeDoc(DOC_RGB, 40, 30), plain = MakeDoc(DOC_GRAY);
  // The buffer is made separately and then wrapped in a document, so its number is known and can
  // be looked for in the owner after the layer is gone.
  short layerImage = BufCreate(8, 40, 30, 1, 4, 0);
  ASSERT_GT(layerImage, 0);
  short layer = DocCreate(layerImage, 72.0f, 72.0f, 0, DOC_GRAY);
  ASSERT_GT(layer, 0);
  LPDOCRECORD d = DocLock(layer);
  // These links are what mark the document as a mask layer of owner; the plain gray document lacks
  // them and is refused with 0.
  d->selfId = layer, d->owner = owner, d->overlaidDoc = owner;
  DocUnlock(layer);
  HWND a = MakeView(layer), b = MakeView(layer), other = MakeView(plain);

  EXPECT_EQ(ViewRemoveMaskLayer(other), 0) << "not a mask layer";
  // Two views show the one layer and both are rebound to the owner. The layer document closes, but
  // its image buffer passes to the owner's mask field and so must not be freed with it.
  EXPECT_EQ(ViewRemoveAllMaskLayers(), 1);
  EXPECT_EQ(ViewGetDocId(a), owner);
  EXPECT_EQ(ViewGetDocId(b), owner);
  EXPECT_EQ(ViewGetDocId(other), plain);
  EXPECT_NE(DocCheckId(layer), 0) << "the layer is closed";
  d = DocLock(owner);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->mask, layerImage) << "the layer's image is the owner's mask again";
  EXPECT_EQ(d->selKind, 5);
  DocUnlock(owner);
}

} // namespace

namespace {

/* The foreground and background window's swatches wait for a repaint;
 * the pending area is taken. */
bool SwatchesPending(HWND fb) {
  RECT r;
  bool pending = GetUpdateRect(fb, &r, FALSE) && !IsRectEmpty(&r);
  // Validating the whole window makes the check one-shot: a second call reports false until
  // something invalidates the window again. Calls that ignore the result serve to clear old areas.
  ValidateRect(fb, nullptr);
  return pending;
}

// Uses the real window procedure of the color window. The caller has to destroy the window itself,
// as it is not entered in windows_.
HWND MakeFbWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = WNDPROCFBCOLOR;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ZW_FBColor";
  RegisterClass(&wc);
  return CreateWindow("ZW_FBColor", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 57, 0, 0, wc.hInstance, nullptr);
}

TEST_F(ViewTest, InvalidateAllAndRepaintActiveReachTheirCanvasesAndTheColours) {
  HWND fb = MakeFbWindow();
  ASSERT_TRUE(IsWindow(fb));
  SwatchesPending(fb);
  EXPECT_EQ(ViewInvalidateAll(), 0);
  EXPECT_FALSE(SwatchesPending(fb)) << "no image view, nothing repainted";

  short rgb = MakeDoc(DOC_RGB), gray = MakeDoc(DOC_GRAY);
  HWND a = MakeView(rgb), b = MakeView(gray), pad = MakeView(gray, VIEW_AUX), other = MakeView(gray, VIEW_AUX);
  const RECT whole = {0, 0, kCanvasW, kCanvasH}, none = {0, 0, 0, 0};
  Settle();
  SwatchesPending(fb);
  // Counts the two image views; the auxiliary ones are neither counted nor invalidated, while the
  // color window is repainted as well.
  EXPECT_EQ(ViewInvalidateAll(), 2);
  EXPECT_TRUE(SwatchesPending(fb));
  for (HWND w : {a, b})
    EXPECT_EQ(Str(Pending(w)), Str(whole));
  EXPECT_EQ(Str(Pending(pad)), Str(none)) << "auxiliary views are not image views";

  // Clears what the previous call left pending, so that the paints logged next come from
  // ViewRepaintActive.
  Settle();
  ViewWnd.active = a;
  ViewPadWindow = pad;
  // A value no document here has, so that taking over the active view's type is visible.
  ColorState.mode = 0;
  EXPECT_EQ(ViewRepaintActive(), 1);
  std::vector<HWND> painted;
  for (const auto &p : gPaints)
    painted.push_back(p.canvas);
  // The active view paints first, then the view in ViewPadWindow, both inside the call. The other
  // auxiliary view shows the same document as the pad but is left alone.
  EXPECT_EQ(painted, (std::vector<HWND>{Canvas(a), Canvas(pad)}));
  EXPECT_EQ(ColorState.mode, DOC_RGB) << "the colours take the active view's type";
  for (HWND w : {b, other})
    EXPECT_EQ(Str(Pending(w)), Str(none));

  ViewWnd.active = 0;
  ViewPadWindow = 0;
  ColorState.mode = 0;
  // Drains the repaint caused by the earlier call; otherwise the next check would pass without a
  // new one.
  SwatchesPending(fb);
  EXPECT_EQ(ViewRepaintActive(), 1);
  EXPECT_TRUE(SwatchesPending(fb)) << "without a view only the swatches";
  EXPECT_EQ(ColorState.mode, 0);
  DestroyWindow(fb);
}

} // namespace
