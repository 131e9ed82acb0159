/* The compositor's row jobs: two jobs open at once, spans cut to the
 * buffers, rows above and beside the floating image, the display
 * correction of shown rows, unreadable settings and the table mapping. */
#include "mergefixture.h"

#include "standins.h"
#include "tune.h"
#include "view.h"
#include "viewwnd.h"

#include <numeric>

namespace {

std::vector<BYTE> Ramp(size_t n, int seed) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; i++)
    v[i] = (BYTE)(i * 37 + seed * 101 + i / 7);
  return v;
}

/* Two CMYK documents in Hue Only (a work block each) read row by row in
 * turn, the first job ended midway: each shows what it shows alone. */
TEST_F(MergeTest, TwoInterleavedCmykJobsKeepTheirOwnWorkBlocks) {
  const int w[2] = {12, 20}, h = 6;
  short docs[2];
  std::vector<BYTE> alone[2];
  for (int i = 0; i < 2; i++) {
    const size_t px = (size_t)w[i] * h;
    std::vector<BYTE> mask(px);
    for (size_t k = 0; k < px; k++)
      mask[k] = (BYTE)(k % 3 ? 255 : 0);
    docs[i] = FloatDoc(DOC_CMYK, w[i], h, Ramp(px * 4, i), 0, 0, w[i], h, Ramp(px * 4, i + 5), mask);
    Settings(docs[i])->mode = i ? MERGE_HUE : MERGE_COLOR;
    alone[i] = Shown(docs[i]);
  }
  DOCROWREADER r[2];
  std::vector<BYTE> got[2];
  for (int i = 0; i < 2; i++)
    ASSERT_EQ(DocRowsOpen(docs[i], 0, 0, (short)w[i], FALSE, BUF_READ, &r[i]), 1);
  for (int y = 0; y < h; y++)
    for (int i = 0; i < 2; i++) {
      if (i == 0 && y == 3) {
        DocRowsClose(&r[0]);
        continue;
      }
      if (i == 0 && y > 3)
        continue;
      const BYTE *p = DocRowsNext(&r[i], FALSE);
      got[i].insert(got[i].end(), p, p + w[i] * 4);
    }
  DocRowsClose(&r[1]);
  EXPECT_EQ(got[0], std::vector<BYTE>(alone[0].begin(), alone[0].begin() + 3 * w[0] * 4));
  EXPECT_EQ(got[1], alone[1]);
}

/* A floating image or mask smaller than the selection rectangle: only
 * the part both hold is composited, the rest of the rectangle shows the
 * image. */
TEST_F(MergeTest, TheSpanIsCutToTheFloatingImageAndTheMask) {
  const int w = 8, h = 5;
  struct Case {
    const char *name;
    int fw, fh, mw, mh;
  } cases[] = {
      {"floating image narrower and shorter", 3, 2, 6, 3},
      {"mask narrower and shorter", 6, 3, 4, 1},
      {"both the rectangle's size", 6, 3, 6, 3},
  };
  for (const Case &c : cases) {
    const std::vector<BYTE> image = Ramp((size_t)w * h, 1);
    short doc = DocCreate(Buffer(1, w, h, image), 72.0f, 72.0f, 0, DOC_GRAY);
    short f = Buffer(1, c.fw, c.fh, std::vector<BYTE>((size_t)c.fw * c.fh, 7));
    short m = Buffer(1, c.mw, c.mh, std::vector<BYTE>((size_t)c.mw * c.mh, 255));
    LPDOCRECORD d = DocLock(doc);
    d->floating = f, d->mask = m, d->selKind = 5;
    d->selX = 1, d->selY = 1, d->selWidth = 6, d->selHeight = 3;
    DocUnlock(doc);
    std::vector<BYTE> want = image;
    for (int y = 0; y < std::min(c.fh, c.mh); y++)
      for (int x = 0; x < std::min(c.fw, c.mw); x++)
        want[(size_t)(y + 1) * w + x + 1] = 7;
    EXPECT_EQ(Shown(doc), want) << c.name;
    DocClose(doc);
  }
}

/* Rectangles partly outside the image, and readers that start below the
 * rectangle's top or beside it. */
TEST_F(MergeTest, OnlyThePartInsideTheImageIsComposited) {
  const int w = 6, h = 4;
  struct Case {
    int x, y;
    short firstRow, left, width;
  } cases[] = {{-2, -1, 0, 0, 6}, {4, 2, 0, 0, 6}, {1, 1, 2, 0, 6}, {1, 1, 0, 3, 2}, {-3, 0, 1, 1, 4}};
  for (const Case &c : cases) {
    const std::vector<BYTE> image = Ramp((size_t)w * h, 2);
    short doc = FloatDoc(DOC_GRAY, w, h, image, c.x, c.y, 4, 3, std::vector<BYTE>(12, 9), std::vector<BYTE>(12, 255));
    DOCROWREADER r;
    ASSERT_EQ(DocRowsOpen(doc, c.firstRow, c.left, c.width, FALSE, BUF_READ, &r), 1);
    for (int y = c.firstRow; y < h; y++) {
      const BYTE *p = DocRowsNext(&r, FALSE);
      for (int x = 0; x < w; x++) {
        const bool in = x >= c.left && x < c.left + c.width && x >= c.x && x < c.x + 4 && y >= c.y && y < c.y + 3;
        ASSERT_EQ(p[x], in ? 9 : image[(size_t)y * w + x]) << "at " << c.x << "," << c.y << " pixel " << x << ","
                                                              << y;
      }
    }
    DocRowsClose(&r);
    DocClose(doc);
  }
}

class DisplayCorrection : public MergeTest {
protected:
  void SetUp() override {
    MergeTest::SetUp();
    PreviewLut = GlobalAlloc(GMEM_MOVEABLE, 1024);
    LPBYTE t = (LPBYTE)GlobalLock(PreviewLut);
    for (int k = 0; k < 4; k++)
      for (int v = 0; v < 256; v++)
        t[256 * k + v] = (BYTE)(255 - v);
    GlobalUnlock(PreviewLut);
    TunePreviewActive = TRUE;
  }
  void TearDown() override {
    GlobalFree(PreviewLut);
    PreviewLut = 0;
    TunePreviewActive = FALSE;
    TuneLutDoc = 0;
    MergeTest::TearDown();
  }
  static std::vector<BYTE> Inverted(std::vector<BYTE> v) {
    for (BYTE &b : v)
      b = (BYTE)(255 - b);
    return v;
  }
};

/* With the preview on for the document every row passes through the job,
 * with or without a floating image; other documents and indexed ones are
 * shown as they are. */
TEST_F(DisplayCorrection, EveryRowPassesWhenThePreviewIsOn) {
  const std::vector<BYTE> rgb = Ramp(4 * 3 * 3, 3), idx = Ramp(12, 4);
  short doc = DocCreate(Buffer(3, 4, 3, rgb), 72.0f, 72.0f, 0, DOC_RGB);
  short indexed = DocCreate(Buffer(1, 4, 3, idx), 72.0f, 72.0f, 0, DOC_INDEXED);
  MERGEROWJOB job;
  TuneLutDoc = doc;
  EXPECT_EQ(MergeBeginRows(doc, 0, BUF_READ, &job, 0, 4), 1) << "no floating image, yet rows to correct";
  MergeEndRows(&job);
  EXPECT_EQ(Shown(doc), Inverted(rgb));
  TuneLutDoc = indexed;
  EXPECT_EQ(MergeBeginRows(indexed, 0, BUF_READ, &job, 0, 4), 0);
  MergeEndRows(&job);
  EXPECT_EQ(Shown(indexed), idx);
  TuneLutDoc = indexed;
  EXPECT_EQ(Shown(doc), rgb) << "made for another document";
  TunePreviewActive = FALSE;
  TuneLutDoc = doc;
  EXPECT_EQ(Shown(doc), rgb) << "preview off";
}

/* With a floating image only the floating pixels are corrected, and the
 * floating image itself stays as it was. */
TEST_F(DisplayCorrection, AFloatingImageIsCorrectedAsItIsShown) {
  short doc = FloatDoc(DOC_GRAY, 3, 1, {10, 20, 30}, 1, 0, 2, 1, {100, 200}, {255, 0});
  TuneLutDoc = doc;
  EXPECT_EQ(Shown(doc), (std::vector<BYTE>{10, 155, 30}));
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  EXPECT_EQ(ReadBuffer(d.floating), (std::vector<BYTE>{100, 200}));
  EXPECT_EQ(ReadBuffer(d.image), (std::vector<BYTE>{10, 20, 30}));
}

/* A merge that writes the composite into the image stores the pixels
 * themselves, not their corrected look. */
TEST_F(DisplayCorrection, AMergeStoresTheUncorrectedPixels) {
  short doc = FloatDoc(DOC_GRAY, 3, 1, {10, 20, 30}, 1, 0, 2, 1, {100, 200}, {255, 0});
  TuneLutDoc = doc;
  EXPECT_EQ(DocMergeFloating(doc, 0), 2);
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  EXPECT_EQ(ReadBuffer(d.image), (std::vector<BYTE>{10, 100, 30}));
}

TEST_F(MergeTest, UnreadableSettingsAreDroppedForTheDefaults) {
  short doc = FloatDoc(DOC_GRAY, 2, 1, {100, 100}, 0, 0, 2, 1, {200, 200}, {255, 128});
  HGLOBAL gone = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, sizeof(MERGESETTINGS));
  GlobalDiscard(gone);
  LPDOCRECORD d = DocLock(doc);
  d->mergeSettings = gone;
  DocUnlock(doc);
  EXPECT_EQ(Shown(doc), (std::vector<BYTE>{200, (200 * 128 + 100 * 128 + 128) >> 8}));
  DOCRECORD r{};
  DocCopyRecord(doc, &r);
  EXPECT_EQ(r.mergeSettings, (HGLOBAL)0);
  EXPECT_EQ(Standins.lastTrace, 5000);
  GlobalFree(gone);
}

TEST_F(MergeTest, TablesMapOneThreeOrFourBytes) {
  BYTE tables[1024];
  for (int k = 0; k < 4; k++)
    for (int v = 0; v < 256; v++)
      tables[256 * k + v] = (BYTE)(v + k + 1);
  struct Case {
    short bytes;
    WORD count;
    std::vector<BYTE> in, out;
  } cases[] = {
      {1, 3, {0, 5, 255}, {1, 6, 0}},
      {3, 2, {0, 0, 0, 10, 20, 30, 99}, {1, 2, 3, 11, 22, 33, 99}},
      {2, 1, {0, 0, 0}, {1, 2, 3}},
      {4, 1, {0, 0, 0, 0, 99}, {1, 2, 3, 4, 99}},
      {4, 0, {7}, {7}},
  };
  for (const Case &c : cases) {
    std::vector<BYTE> row = c.in;
    MergeApplyLutToRow(row.data(), tables, c.bytes, c.count);
    EXPECT_EQ(row, c.out) << c.bytes << " bytes";
  }
}

/* The fast path writes the floating pixels exactly; rows the job covers
 * are copies, so the image itself never changes while it is shown. */
TEST_F(MergeTest, ShowingNeverChangesTheImage) {
  const std::vector<BYTE> image = Ramp(5 * 4 * 3, 6), floating = Ramp(3 * 2 * 3, 7);
  short doc = FloatDoc(DOC_RGB, 5, 4, image, 1, 1, 3, 2, floating, std::vector<BYTE>(6, 255));
  std::vector<BYTE> want = image;
  for (int y = 0; y < 2; y++)
    memcpy(&want[((y + 1) * 5 + 1) * 3], &floating[y * 9], 9);
  EXPECT_EQ(Shown(doc), want);
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  EXPECT_EQ(ReadBuffer(d.image), image);
  EXPECT_EQ(DocMergeFloating(doc, 0), 2);
  EXPECT_EQ(ReadBuffer(d.image), want) << "the merge writes it for good";
}

} // namespace

namespace {

/* In the active view of the green channel, If Lighter compares the green
 * bytes alone and writes green only, red and blue staying the image's. */
TEST_F(MergeTest, ASingleChannelViewCompositesItsShownChannel) {
  const std::vector<BYTE> t = {10, 100, 10, 200, 100, 200, 50, 60, 70}, f = {0, 150, 0, 255, 90, 255, 250, 250, 250};
  short doc = FloatDoc(DOC_RGB, 3, 1, t, 0, 0, 3, 1, f, {255, 255, 0});
  LPMERGESETTINGS s = Settings(doc);
  s->mode = MERGE_IF_LIGHTER;
  s->limitChannels = 2;
  memset(s->replace, 0, sizeof s->replace);
  s->replace[1] = 1;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = 2; /* the view record */
  wc.lpszClassName = "MergeChannelView";
  RegisterClass(&wc);
  HWND view = CreateWindow("MergeChannelView", "view", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_GT(ViewAllocRecord(view), 0);
  LPVIEWRECORD v = ViewLock(view);
  ASSERT_NE(v, nullptr);
  v->doc = doc;
  v->channel = VIEW_CH_RED + 1;
  ViewUnlock(view);
  const HWND active = ViewWnd.active;
  ViewWnd.active = view;
  EXPECT_EQ(Shown(doc), (std::vector<BYTE>{10, 150, 10, 200, 100, 200, 50, 60, 70}))
      << "the second pixel is lighter in RGB, yet its green is darker";
  ViewWnd.active = active;
  EXPECT_EQ(Shown(doc), (std::vector<BYTE>{10, 150, 10, 200, 90, 200, 50, 60, 70})) << "a composite view";
  ViewFreeRecord(view);
  DestroyWindow(view);
}

} // namespace
