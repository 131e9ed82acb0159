/* The marquee: its outline tables for the masks the tables must get right,
 * trimming, the fall-back of tall masks, and the ants painted into a
 * memory DC at 1:1, 4:1 and 1:3. */
#include "select.h"

#include "marquee.h"
#include "maskfixture.h"
#include "viewfixture.h"

namespace {

// Builds marquees from small hand-made masks and compares the outline tables, the trimmed
// selection and the painted pixels with expected values. WithMask writes a mask straight into the
// document record of a new view, MarqueeBuild derives the tables and rectangles from it, and
// Entries or MarqueePaint then reads or draws them. Tables, rectangles and pattern origin are
// globals, so each check has to follow its own MarqueeBuild. A derived fixture draws into a memory
// bitmap and returns the pixels as text.
class MarqueeTest : public ViewFrameTest {
protected:
  /* A view of a gray image whose selection is the mask at (x, y). */
  HWND WithMask(short iw, short ih, short mask, short x = 0, short y = 0) {
    HWND view = Open(iw, ih);
    short w, h;
    BufGetSize(mask, &w, &h, nullptr);
    // From here on the document holds the mask id, so the tests do not free it themselves; the one
    // that swaps in another mask frees the old one first.
    TestDocs::Edit(ViewGetInfo(view, 3), [&](DOCRECORD &d) {
      d.mask = mask;
      d.selX = x;
      d.selY = y;
      d.selWidth = w;
      d.selHeight = h;
      d.selKind = SEL_KIND_MASK;
    });
    return view;
  }
  struct Entry {
    short row;
    int flags;
    short x, length;
    bool operator==(const Entry &) const = default;
  };
  /* Every entry of the tables, row by row, edges before singles. */
  static std::vector<Entry> Entries() {
    std::vector<Entry> out;
    const MARQUEETABLES &t = MarqueeTables;
    if (!t.rowIndex)
      return out;
    auto *index = (const MQROW *)GlobalLock(t.rowIndex);
    auto *singles = (const MQSINGLE *)GlobalLock(t.singles);
    auto *edges = (const MQEDGE *)GlobalLock(t.edges);
    for (short r = 0; r < t.rows; r++) {
      // A row's entries are a stretch of the shared edge array starting at firstEdge; the singles
      // below work the same way and are listed with length 1.
      for (WORD k = 0; k < index[r].edgeCount; k++) {
        const MQEDGE &e = edges[index[r].firstEdge + k];
        out.push_back({r, e.flags, (short)e.x, (short)e.length});
      }
      for (WORD k = 0; k < index[r].singleCount; k++) {
        const MQSINGLE &s = singles[index[r].firstSingle + k];
        out.push_back({r, s.flags, (short)s.x, 1});
      }
    }
    GlobalUnlock(t.edges);
    GlobalUnlock(t.singles);
    GlobalUnlock(t.rowIndex);
    return out;
  }
};

// x in an entry counts from the mask's left column, while the marquee rectangle is in image
// coordinates with inclusive edges: the lone pixel at (1,1) of a mask placed at (10,20) gives
// 11,21,11,21. Left and right flags belong to the ends of a run. In the hole case columns 0 and 1
// of row 1 have a selected pixel above them and column 2 has not, so the row breaks into three
// entries.
TEST_F(MarqueeTest, TablesHoldTheEdgeRunsOfEachRow) {
  const int L = MQ_LEFT, T = MQ_TOP, R = MQ_RIGHT, B = MQ_BOTTOM;
  struct Case {
    const char *what;
    std::vector<const char *> rows;
    std::vector<Entry> want;
    RECT marquee;
  } cases[] = {
      {"one pixel", {"000", "090", "000"}, {{1, L | T | R | B, 1, 1}}, {11, 21, 11, 21}},
      {"3 x 3", {"999", "999", "999"}, {{0, L | T | R, 0, 3}, {1, L | R, 0, 3}, {2, L | B | R, 0, 3}}, {10, 20, 12, 22}},
      {"a run under a hole splits where the top flag changes",
       {"9909", "9999"},
       {{0, L | T | R, 0, 2}, {0, L | T | R, 3, 1}, {1, L | B, 0, 2}, {1, T | B, 2, 1}, {1, R | B, 3, 1}},
       {10, 20, 13, 21}},
      {"partial values are outside", {"5995"}, {{0, L | T | R | B, 1, 2}}, {11, 20, 12, 20}},
  };
  for (const Case &c : cases) {
    HWND view = WithMask(64, 64, MakeMask(c.rows), 10, 20);
    ASSERT_EQ(MarqueeBuild(view, FALSE), 1) << c.what;
    EXPECT_EQ(Entries(), c.want) << c.what;
    EXPECT_TRUE(EqualRect(&MarqueeRect, &c.marquee)) << c.what << ": " << MarqueeRect.left << "," << MarqueeRect.top
                                                     << "," << MarqueeRect.right << "," << MarqueeRect.bottom;
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

// With a margin of 5 for a width of 100, content of 93 columns leaves 7 spare and is cropped,
// while 96 leaves 4 and stays. The small 100 x 100 mask is cropped for a single spare column.
TEST_F(MarqueeTest, TrimCropsSmallMasksAndLeavesLargeOnesWithinTheirMargins) {
  struct Case {
    const char *what;
    short width, height, contentWidth;
    short wantWidth;
  } cases[] = {
      {"a small mask is trimmed", 100, 100, 99, 99},
      {"a large one within its margins is not", 1000, 1000, 995, 1000},
      {"a large one past them is", 1000, 1000, 900, 900},
      /* The column margin comes from the width (5 here), not the height. */
      {"a narrow tall one past its column margin is", 100, 6000, 93, 93},
      {"a narrow tall one within it is not", 100, 6000, 96, 100},
  };
  for (const Case &c : cases) {
    // The buffer starts at zero and is then filled with 255 over contentWidth columns at full
    // height, so there are only columns to trim.
    short mask = BufCreate(8, c.width, c.height, 1, 4, BUF_CREATE_ZERO);
    ASSERT_GT(mask, 0);
    ASSERT_EQ(MaskCombine(mask, -1, c.contentWidth, c.height, 0, 0, MASK_NEW), 1);
    HWND view = WithMask(c.width, c.height, mask);
    ASSERT_EQ(MarqueeBuild(view, TRUE), 1);
    short doc = ViewGetInfo(view, 3);
    LPDOCRECORD d = DocLock(doc);
    EXPECT_EQ(d->selWidth, c.wantWidth) << c.what;
    EXPECT_EQ(d->selHeight, c.height) << c.what;
    DocUnlock(doc);
    EXPECT_EQ(SelectionRect.right, c.wantWidth - 1) << c.what;
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

TEST_F(MarqueeTest, TrimKeepsACornerPixelAndDropsAnEmptySelection) {
  HWND view = WithMask(8, 8, MakeMask({"9000", "0000"}), 0, 0);
  ASSERT_EQ(MarqueeBuild(view, TRUE), 1);
  short doc = ViewGetInfo(view, 3);
  EXPECT_EQ(DocGetAttr(doc, 24), SEL_KIND_MASK);
  EXPECT_EQ(ReadMask(DocGetAttr(doc, 18)), (std::vector<std::string>{"9"}));
  TestDocs::Edit(doc, [](DOCRECORD &d) {
    BufFree(d.mask);
    // A lone 4 is the byte 100, a partial value that counts as outside, so the trim finds nothing
    // selected and drops the mask.
    d.mask = MakeMask({"0400", "0000"});
    d.selWidth = 4;
    d.selHeight = 2;
  });
  ASSERT_EQ(MarqueeBuild(view, TRUE), 1);
  EXPECT_EQ(DocGetAttr(doc, 24), SEL_KIND_NONE);
  EXPECT_EQ(DocGetAttr(doc, 18), -1);
  EXPECT_TRUE(IsRectEmpty(&SelectionRect) && IsRectEmpty(&MarqueeRect));
}

TEST_F(MarqueeTest, ATallMaskIsPaintedWithoutTables) {
  short mask = BufCreate(8, 2, 10000, 1, 4, 0);
  ASSERT_EQ(MaskCombine(mask, -1, 2, 10000, 0, 0, MASK_NEW), 1);
  HWND view = WithMask(4, 10000, mask, 1, 0);
  ASSERT_EQ(MarqueeBuild(view, FALSE), 1);
  EXPECT_EQ(MarqueeTables.rowIndex, 0);
  // The mask starts at x 1 and has two columns and 10000 rows; with inclusive edges that ends at 2
  // and 9999.
  RECT frame = {1, 0, 2, 9999};
  EXPECT_TRUE(EqualRect(&MarqueeRect, &frame));
  EXPECT_TRUE(EqualRect(&SelectionRect, &frame));
  EXPECT_EQ(MarqueeInterval, 0u) << "more than 30 rows: a band at every idle pass";
}

/* The ants of a mask drawn off-screen into a memory bitmap at a zoom: '#'
 * where the pattern was painted, '.' where the bitmap kept its colour. */
class MarqueePaintTest : public MarqueeTest {
protected:
  // Writes the zoom straight into the view record, builds the marquee and paints it once. The red
  // ground tells painted pixels from kept ones, whether the pattern gave them its dark or its
  // light colour.
  std::vector<std::string> Paint(HWND view, short mode, short factor, int w, int h) {
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = mode;
    v->zoomFactor = factor;
    ViewUnlock(view);
    EXPECT_EQ(MarqueeBuild(view, FALSE), 1);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC, because one made from the fresh memory DC would be
    // monochrome and could not hold the red.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, red);
    DeleteObject(red);
    MarqueePaint(0, dc, 1);
    std::vector<std::string> out;
    for (int y = 0; y < h; y++) {
      std::string row;
      for (int x = 0; x < w; x++)
        row += GetPixel(dc, x, y) == RGB(255, 0, 0) ? '.' : '#';
      out.push_back(row);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
  }
};

// The mask lies at (5,5) in the image, yet the drawing starts at the bitmap's corner. At 4:1 the
// two top pixels give 2 x 4 = 8 columns in row 0, and the third pixel of the second row adds its
// own top edge in row 4, columns 8 to 11.
TEST_F(MarqueePaintTest, AntsLieOnTheEdgePixelsAtEachZoom) {
  HWND view = WithMask(32, 32, MakeMask({"9900", "9990", "0000"}), 5, 5);
  ViewWnd.active = view;
  /* 1:1: on the selected pixels of the edge, one pixel thick. */
  EXPECT_EQ(Paint(view, ZOOM_ACTUAL, 1, 5, 3), (std::vector<std::string>{"##...", "###..", "....."}));
  /* 4:1: on each edge pixel's outer side. */
  EXPECT_EQ(Paint(view, ZOOM_MAGNIFY, 4, 14, 9), (std::vector<std::string>{
                                                     "########......",
                                                     "#......#......",
                                                     "#......#......",
                                                     "#......#......",
                                                     "#.......####..",
                                                     "#..........#..",
                                                     "#..........#..",
                                                     "############..",
                                                     "..............",
                                                 }));
  /* 1:3: lengths divided by 3, at least one pixel. */
  EXPECT_EQ(Paint(view, ZOOM_REDUCE, 3, 3, 2), (std::vector<std::string>{"##.", "..."}));
}

TEST_F(MarqueePaintTest, ThePatternIsFourDarkFourLightAndMovesEachPass) {
  short mask = BufCreate(8, 16, 1, 1, 4, 0);
  ASSERT_EQ(MaskCombine(mask, -1, 16, 1, 0, 0, MASK_NEW), 1);
  HWND view = WithMask(32, 32, mask);
  ViewWnd.active = view;
  // A step on from 7 wraps to 0 in a pattern eight pixels wide, so the first paint starts from a
  // known origin.
  MarqueeOrigin = POINT{7, 7};
  /* Each whole paint moves the origin by one first: (0, 0), then (1, 1). */
  auto line = [&]() {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 1);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(MarqueeBuild(view, FALSE), 1);
    MarqueePaint(0, dc, 1);
    std::string s;
    for (int x = 0; x < 16; x++)
      s += GetPixel(dc, x, 0) == RGB(0, 0, 0) ? 'D' : 'L';
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return s;
  };
  EXPECT_EQ(line(), "LLDDDDLLLLDDDDLL") << "row C3: set bits are the background (light)";
  // The second line is the first shifted by two columns: one for the step to the right, and one
  // because the step down brings the neighbouring pattern row over the mask.
  EXPECT_EQ(line(), "LLLLDDDDLLLLDDDD") << "the origin moved one pixel down and right";
}

} // namespace
