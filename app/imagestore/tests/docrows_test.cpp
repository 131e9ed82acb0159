/* Composite rows, the floating merge, working copies, selection copies,
 * tinted overlays, masked copies on the background and the channel merge
 * settings. Masks hold 0 and 255 only where the compositor takes part, so
 * that the expected pixels hold for any blend. */
#include "edit.h"
#include "color.h"
#include "storefixture.h"

#include "docrows.h"
#include "docstandins.h"
#include "frame.h"
#include "standins.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>
#include <filesystem>

namespace {

using Rows = std::vector<std::vector<BYTE>>;

/* The mask of the floating images: an ellipse of 255 inside its box. */
BYTE EllipseMask(int x, int y, int w, int h) {
  // Each pixel is judged at its centre, scaled to the range -1 to 1 on both axes. In a 10 by 8
  // box, pixel (0, 0) gives -0.9 and -0.875, whose squares sum to about 1.58, so it is 0; pixel
  // (5, 4) gives 0.1 and 0.125, so it is 255. No value in between ever arises.
  double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
  return dx * dx + dy * dy <= 1.0 ? 255 : 0;
}

/* "" when equal, else where the first difference lies. */
std::string Diff(const Rows &got, const Rows &want) {
  // The sizes are compared before the bytes, so the loops below never index past either side. Two
  // empty sets count as equal.
  if (got.size() != want.size())
    return "rows " + std::to_string(got.size()) + " for " + std::to_string(want.size());
  for (size_t y = 0; y < got.size(); y++) {
    if (got[y].size() != want[y].size())
      return "row " + std::to_string(y) + " holds " + std::to_string(got[y].size()) + " bytes for " +
             std::to_string(want[y].size());
    for (size_t x = 0; x < got[y].size(); x++)
      if (got[y][x] != want[y][x])
        return "row " + std::to_string(y) + " byte " + std::to_string(x) + ": " + std::to_string(got[y][x]) +
               " for " + std::to_string(want[y][x]);
  }
  return "";
}

// Fixture for tests that build documents straight in the record tables. The static helpers compute
// the expected pixels with plain loops over copied rows, apart from the reader, merge and work
// copy calls under test, so that both ways can be compared by Diff.
class DocRows : public StoreTest {
protected:
  // Virtual so that a derived fixture can run on another pool size; SetUp reads it before anything
  // else is made.
  virtual long PoolK() const { return 8192; } /* 128 blocks */

  // The pool must be configured before the tables, as documents and views are built on top of it.
  // A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    Configure(PoolK());
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    StandinMenuReset();
    DocStandinReset();
  }

  void TearDown() override {
    // The view record is looked up by its window handle, so it is freed while the window still
    // exists. The base class tears down last, after the documents have been forgotten.
    for (HWND w : windows_) {
      ViewFreeRecord(w);
      DestroyWindow(w);
    }
    ForgetDocuments();
    StandinMenuReset();
    StoreTest::TearDown();
  }


  /* A buffer of the pattern of seed. */
  static short Patterned(short bits, short w, short h, int seed) {
    short id = BufCreate(bits, w, h, 1, 4, 0);
    EXPECT_GT(id, 0);
    WritePatternRows(id, seed);
    return id;
  }

  static short Doc(short type, short w, short h, int seed = 1) {
    short doc = DocCreate(Patterned(DocTypeBits(type), w, h, seed), 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    return doc;
  }

  // Runs change on the live record while it is locked. When the lock fails, the ASSERT returns
  // from this helper only, so the calling test goes on without the change.
  template <typename F> static void Edit(short doc, F change) {
    LPDOCRECORD d = DocLock(doc);
    ASSERT_NE(d, nullptr);
    change(*d);
    DocUnlock(doc);
  }

  // Returns a copy of the record: changing it does not touch the document, and it goes stale after
  // an Edit or a merge, but the buffer ids in it name the live buffers. If the document cannot be
  // locked, every field is 0.
  static DOCRECORD Record(short doc) {
    DOCRECORD r{};
    LPDOCRECORD d = DocLock(doc);
    if (d) {
      r = *d;
      DocUnlock(doc);
    }
    return r;
  }

  static short MakeMask(short w, short h) {
    short id = BufCreate(8, w, h, 1, 4, 0);
    ROWCURSOR c;
    BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
    for (short y = 0; y < h; y++) {
      LPBYTE row = BufNextRow(&c);
      for (short x = 0; x < w; x++)
        row[x] = EllipseMask(x, y, w, h);
    }
    BufCloseRows(&c);
    return id;
  }

  /* A floating image of its own pattern with the ellipse mask at (x, y). */
  static void Float(short doc, short x, short y, short w, short h) {
    // The floating image takes the depth of the document's image, so pixels can be copied between
    // them byte for byte. Seed 9 differs from the default seed 1 of Doc, so that floating pixels
    // can be told from those below.
    short bits = BufGetInfo(Record(doc).image, 0);
    short f = Patterned(bits, w, h, 9), m = MakeMask(w, h);
    Edit(doc, [&](DOCRECORD &d) {
      d.floating = f, d.mask = m, d.selKind = 2;
      d.selX = x, d.selY = y, d.selWidth = w, d.selHeight = h;
    });
  }

  /* A selection lifted with Preserve Image on: the floating image is a
   * share of the image under the selection, snapshot taken. */
  static void Lift(short doc, short x, short y, short w, short h) {
    // The flag is global state, so it is switched on just for the lift and switched off again
    // before the merge under test runs.
    EditFlags.preserveImage = TRUE;
    DOCRECORD r = Record(doc);
    short f = BufShareRect(r.image, 0, x, y, w, h), m = MakeMask(w, h);
    Edit(doc, [&](DOCRECORD &d) {
      d.floating = f, d.mask = m, d.selKind = 2;
      d.selX = x, d.selY = y, d.selWidth = w, d.selHeight = h;
    });
    EditFlags.preserveImage = FALSE;
  }

  // Copies all rows out of the buffer, so the result stays valid when the buffer is later changed
  // or freed. With BUF_ROWS_WIDEN, black and white pixels arrive as one byte each, which lets the
  // callers index all types by whole bytes. A buffer that cannot be opened gives no rows.
  static Rows Read(short id) {
    Rows out;
    ROWCURSOR c;
    if (BufOpenRows(id, 0, BUF_READ | BUF_ROWS_WIDEN, -1, &c) != 1)
      return out;
    short bpp = (short)(c.bytesPerPixel ? c.bytesPerPixel : 1);
    for (short y = 0; y < c.height; y++) {
      const BYTE *row = BufNextRow(&c);
      out.emplace_back(row, row + (size_t)c.width * bpp);
    }
    BufCloseRows(&c);
    return out;
  }

  /* What the user sees: the image with the floating pixels where the
   * mask is 255. */
  static Rows Composite(short doc) {
    DOCRECORD d = Record(doc);
    Rows img = Read(d.image), flt = Read(d.floating), m = Read(d.mask);
    // Bytes per pixel, from the row length over the width: a 200 pixel RGB row of 600 bytes gives
    // 3.
    const size_t n = img[0].size() / BufGetInfo(d.image, 1);
    for (int y = 0; y < d.selHeight; y++)
      for (int x = 0; x < d.selWidth; x++) {
        int ix = d.selX + x, iy = d.selY + y;
        // The floating box may hang over any edge, so each pixel is clipped by itself. With selX
        // at -9, floating column 9 is the first to land, on image column 0. The test for a
        // negative ix must come before the cast to size_t, which would turn it into a huge number.
        if (ix < 0 || iy < 0 || iy >= (int)img.size() || (size_t)ix * n >= img[0].size() || m[y][x] != 255)
          continue;
        memcpy(&img[iy][(size_t)ix * n], &flt[y][(size_t)x * n], n);
      }
    return img;
  }

  // Takes every third byte from offset k, so it holds for 3-byte pixels only: k = 1 picks bytes 1,
  // 4, 7 and so on.
  static Rows Channel(const Rows &rgb, int k) {
    Rows out;
    for (const auto &row : rgb) {
      std::vector<BYTE> c;
      for (size_t x = k; x < row.size(); x += 3)
        c.push_back(row[x]);
      out.push_back(c);
    }
    return out;
  }

  // The rectangle is in pixels and n is the bytes per pixel. Nothing is clipped, so it must lie
  // inside the rows: x = 20, w = 35, n = 3 takes bytes 60 to 164.
  static Rows Crop(const Rows &in, int x, int y, int w, int h, int n) {
    Rows out;
    for (int r = y; r < y + h; r++)
      out.emplace_back(in[r].begin() + x * n, in[r].begin() + (x + w) * n);
    return out;
  }

  // Collects full-width rows even when only part of the columns is asked for, because the row
  // pointers start at column 0. Columns outside left and width show what the reader left there. A
  // refused open gives no rows.
  static Rows ReaderRows(short doc, short left, short width) {
    Rows out;
    DOCROWREADER r;
    if (DocRowsOpen(doc, 0, left, width, FALSE, BUF_READ, &r) != 1)
      return out;
    short h = BufGetInfo(r.image, 2), bpp = (short)(BufGetInfo(r.image, 0) > 8 ? BufGetInfo(r.image, 0) / 8 : 1);
    for (short y = 0; y < h; y++) {
      const BYTE *p = DocRowsNext(&r, FALSE);
      out.emplace_back(p, p + (size_t)BufGetInfo(r.image, 1) * bpp);
    }
    DocRowsClose(&r);
    return out;
  }

  // Only the count matters; the ids are dropped. Comparing it before and after a call shows
  // buffers that the call left behind or freed.
  static short UsedBuffers() {
    short ids[512];
    return SlotListUsed(SlotBufTable, ids);
  }

  HWND View(short doc, short channel) {
    // A window class can be registered under one name only once per process, while this helper
    // runs many times.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "DocRowsView";
      RegisterClass(&wc);
      registered = true;
    }
    HWND w = CreateWindow("DocRowsView", "view", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    EXPECT_GT(ViewAllocRecord(w), 0);
    LPVIEWRECORD v = ViewLock(w);
    v->doc = doc;
    v->channel = channel;
    ViewUnlock(w);
    // Handed to TearDown, which frees the record and destroys the window.
    windows_.push_back(w);
    return w;
  }

  std::vector<HWND> windows_;
};

TEST_F(DocRows, WithoutAFloatingImageRowsAreTheBuffersOwn) {
  const short types[] = {DOC_RGB, DOC_GRAY, DOC_CMYK};
  for (short type : types) {
    short doc = Doc(type, 400, 300); /* several strips */
    short image = Record(doc).image;
    for (short left : {0, 37}) {
      DOCROWREADER r;
      ASSERT_EQ(DocRowsOpen(doc, 0, left, 100, FALSE, BUF_READ, &r), 1);
      // With nothing floating, the reader has no compositing to do and passes the buffer's rows
      // through.
      EXPECT_TRUE(r.skip);
      EXPECT_EQ(r.cursor.scratch, 0) << "no private copies";
      ROWCURSOR plain;
      ASSERT_EQ(BufOpenRows(image, 0, BUF_READ, -1, &plain), 1);
      // Counts rows whose address differs. Equal addresses prove that no row was copied, which
      // comparing bytes could not, and they show that the pointer starts at column 0 even when
      // left is 37.
      int moved = 0;
      for (int y = 0; y < 300; y++) {
        const BYTE *a = DocRowsNext(&r, FALSE), *b = BufNextRow(&plain);
        moved += a != b;
      }
      EXPECT_EQ(moved, 0) << "type " << type << " left " << left;
      BufCloseRows(&plain);
      DocRowsClose(&r);
    }
  }
}

TEST_F(DocRows, CompositeRowsShowTheFloatingImageAndLeaveTheImageAlone) {
  struct Case {
    // The boxes are 41 by 33 on a 200 by 150 image, so the offsets cut them at different edges. At
    // (170, -20) the top 20 rows and the last 11 columns fall away, leaving floating rows 20 to 32
    // on image rows 0 to 12.
    const char *name;
    short type, x, y;
  } cases[] = {{"inside", DOC_RGB, 30, 20},
               {"negative offsets", DOC_RGB, -9, -7},
               {"past right and bottom", DOC_RGB, 180, 130},
               {"black and white", DOC_BW, -9, 100},
               {"CMYK", DOC_CMYK, 170, -20}};
  for (const Case &c : cases) {
    const int n = c.type == DOC_RGB ? 3 : c.type == DOC_CMYK ? 4 : 1;
    short doc = Doc(c.type, 200, 150);
    Float(doc, c.x, c.y, 41, 33);
    // Both are taken before a reader is opened, so a reader that wrote into the image would show
    // up against before.
    Rows before = Read(Record(doc).image), want = Composite(doc);
    EXPECT_EQ(Diff(ReaderRows(doc, 0, 200), want), "") << c.name;
    EXPECT_EQ(Diff(Read(Record(doc).image), before), "") << c.name << ": the image is unchanged";
    /* A reader of columns 25 to 124 composites only those. */
    Rows span = before;
    // Columns 25 to 124 come from the composite and the rest from the plain image. For a box at x
    // = -9, which covers columns 0 to 31, only columns 25 to 31 may show it; a box at x = 180 must
    // not show at all.
    for (size_t y = 0; y < span.size(); y++)
      std::copy(want[y].begin() + 25 * n, want[y].begin() + 125 * n, span[y].begin() + 25 * n);
    EXPECT_EQ(Diff(ReaderRows(doc, 25, 100), span), "") << c.name;
  }
}

TEST_F(DocRows, ReadersAreRefusedOutsideTheImage) {
  short doc = Doc(DOC_GRAY, 50, 40);
  Float(doc, 5, 5, 10, 10);
  struct Case {
    const char *name;
    // The image is 50 by 40, so column 50 and row 40 are the first ones outside.
    short firstRow, left, width;
    short result;
  } cases[] = {
      {"left at the right edge", 0, 50, 10, DOC_ERR_INVALID},
      {"left beyond it", 0, 300, 10, DOC_ERR_INVALID},
      {"width 0", 0, 0, 0, DOC_ERR_INVALID},
      {"negative width", 0, 0, -4, DOC_ERR_INVALID},
      {"row above", -1, 0, 10, DOC_ERR_INVALID},
      {"row below", 40, 0, 10, DOC_ERR_INVALID},
      {"last column, width cut", 39, 49, 100, 1},
      {"negative left becomes 0", 0, -20, 10, 1},
  };
  for (const Case &c : cases) {
    DOCROWREADER r;
    short result = DocRowsOpen(doc, c.firstRow, c.left, c.width, FALSE, BUF_READ, &r);
    EXPECT_EQ(result, c.result) << c.name;
    if (result == 1) {
      // The width is cut at the right edge: left 49 with width 100 leaves a single column.
      EXPECT_LE((long)r.left + r.width, 50) << c.name;
      DocRowsClose(&r);
    } else {
      // A refused reader is still left in a defined state: its cursor id is -1 and asking it for a
      // row gives null.
      EXPECT_EQ(r.cursor.id, -1) << c.name << ": nothing opened";
      EXPECT_EQ(DocRowsNext(&r, FALSE), nullptr) << c.name;
    }
  }
  DOCROWREADER r;
  EXPECT_EQ(DocRowsOpen(999, 0, 0, 10, FALSE, BUF_READ, &r), DOC_ERR_INVALID);
}

TEST_F(DocRows, MergeKnowsAFloatingImageThatNeverMoved) {
  // Captures nothing, so it converts to the plain function pointer that Case holds.
  const auto moved = [](short doc) { Edit(doc, [](DOCRECORD &d) { d.selX += 7, d.selY -= 3; }); };
  struct Case {
    // Asking with -1 gives 3 when the floating image still matches the place it came from and 4
    // when a merge would be needed. Merging with 1 then gives 3 for nothing done or 2 for merged.
    const char *name;
    void (*change)(short doc);
    short asked, merged;
    short type = DOC_RGB;
  } cases[] = {
      {"lifted", [](short) {}, 3, 3},
      {"moved", moved, 4, 2},
      {"black and white moved", moved, 4, 2, DOC_BW},
      {"floating painted",
       [](short doc) {
         // Byte 30 of row 12 is pixel 10 of an RGB row. In the 40 by 30 ellipse that gives about
         // 0.23 + 0.03, well inside, so the changed byte must reach the image through the merge.
         ROWCURSOR c;
         BufOpenRows(Record(doc).floating, 12, BUF_READWRITE, -1, &c);
         BufNextRow(&c)[30] ^= 0xFF;
         BufCloseRows(&c);
       },
       4, 2},
      {"marked modified",
       [](short doc) {
         // Sets the modified mark without touching a pixel: the mark alone is enough to make the
         // merge run.
         WORD one = 1;
         BufTag(Record(doc).floating, 1, &one);
       },
       4, 2},
      {"merge settings", [](short doc) { Edit(doc, [](DOCRECORD &d) { d.mergeSettings = GlobalAlloc(GMEM_MOVEABLE, 532); }); }, 4, 2},
  };
  for (const Case &c : cases) {
    short doc = Doc(c.type, 120, 90);
    Lift(doc, 20, 15, 40, 30);
    c.change(doc);
    // Must be computed before the merge, which changes the image it is built from.
    Rows want = Composite(doc);
    Rows image = Read(Record(doc).image);
    EXPECT_EQ(DocMergeFloating(doc, -1), c.asked) << c.name;
    EXPECT_EQ(Diff(Read(Record(doc).image), image), "") << c.name << ": asking changes nothing";
    EXPECT_EQ(DocMergeFloating(doc, 1), c.merged) << c.name;
    EXPECT_EQ(Diff(Read(Record(doc).image), c.merged == 2 ? want : image), "") << c.name;
    // Starts at 7, a value that neither outcome expects, so a call that stores nothing fails the
    // check below.
    WORD tag = 7;
    BufTag(Record(doc).image, 2, &tag);
    EXPECT_EQ(tag, c.merged == 2 ? 1 : 0) << c.name << ": the image's modified mark";
    // The test allocated the settings, so it frees them, then clears the handle in the live record
    // so that no freed handle stays there.
    DOCRECORD d = Record(doc);
    if (d.mergeSettings)
      GlobalFree(d.mergeSettings);
    Edit(doc, [](DOCRECORD &r) { r.mergeSettings = 0; });
  }
  short doc = Doc(DOC_GRAY, 10, 10);
  EXPECT_EQ(DocMergeFloating(doc, 1), 1) << "no floating image";
  EXPECT_EQ(DocMergeFloating(0, 1), DOC_ERR_NOIMAGE);
  EXPECT_EQ(DocMergeFloating(999, 1), DOC_ERR_INVALID);
}

TEST_F(DocRows, AChannelWorkCopyIsTheCompositedChannelAndTheImageComesBack) {
  short doc = Doc(DOC_RGB, 160, 120);
  Float(doc, -6, 50, 60, 45);
  // The expected channel is cut from the composite, not from the image, since the work copy has to
  // include the floating pixels.
  Rows before = Read(Record(doc).image), green = Channel(Composite(doc), 1);
  WORKCOPY w;
  short buffer = 0;
  ASSERT_EQ(DocWorkBegin(&w, doc, 1, &buffer), 1);
  EXPECT_EQ(buffer, w.work);
  EXPECT_EQ(w.ownCopy, 1);
  EXPECT_EQ(BufGetInfo(buffer, 0), 8);
  EXPECT_EQ(Diff(Read(buffer), green), "");
  EXPECT_EQ(Diff(Read(Record(doc).image), before), "") << "back when DocWorkBegin returns";
  EXPECT_EQ(w.underFloating, 0) << "freed inside and forgotten";
  /* A buffer made now may take the freed slot; ending must not copy it. */
  short stranger = BufCreate(24, 60, 45, 1, 4, 0);
  // The stranger has the size and depth of the area under the floating image, so a stale id would
  // fit without an error. White makes such a copy visible in the image.
  BYTE white[3] = {255, 255, 255};
  BufFill(stranger, white);
  EXPECT_EQ(DocWorkEnd(&w), 1);
  EXPECT_EQ(Diff(Read(Record(doc).image), before), "");
  // A freed id answers with a negative number, which is how the tests tell a freed buffer from a
  // live one.
  EXPECT_LT(BufGetInfo(buffer, 0), 0) << "the copy is freed";
  EXPECT_EQ(w.work, 0);
  EXPECT_GT(BufGetInfo(stranger, 0), 0) << "a second end frees nothing else";
  EXPECT_EQ(DocWorkEnd(&w), 1);
  EXPECT_GT(BufGetInfo(stranger, 0), 0);
}

TEST_F(DocRows, AWholeWorkCopyMergesForTheOperationAndRestoresOnce) {
  short doc = Doc(DOC_GRAY, 100, 80);
  Float(doc, 10, 10, 30, 20);
  Rows before = Read(Record(doc).image), want = Composite(doc);
  WORKCOPY w;
  short buffer = 0;
  ASSERT_EQ(DocWorkBegin(&w, doc, -1, &buffer), 1);
  // For all channels there is no separate copy: the document's own image is handed out with the
  // floating pixels merged in, and it stays so until DocWorkEnd puts the old pixels back.
  EXPECT_EQ(buffer, Record(doc).image);
  EXPECT_EQ(Diff(Read(buffer), want), "");
  ASSERT_EQ(DocWorkEnd(&w), 1);
  EXPECT_EQ(Diff(Read(Record(doc).image), before), "");
  EXPECT_EQ(w.underFloating, 0);
  /* The image is painted after the end; a second end keeps the paint. */
  ROWCURSOR c;
  // Row 15 crosses the floating box, which covers rows 10 to 29, so a second restore would
  // overwrite part of the paint.
  BufOpenRows(Record(doc).image, 15, BUF_READWRITE, -1, &c);
  memset(BufNextRow(&c), 0x42, 100);
  BufCloseRows(&c);
  Rows painted = Read(Record(doc).image);
  EXPECT_EQ(DocWorkEnd(&w), 1);
  EXPECT_EQ(Diff(Read(Record(doc).image), painted), "");

  WORKCOPY never{};
  EXPECT_EQ(DocWorkEnd(&never), DOC_ERR_INVALID) << "a record never begun";
  EXPECT_EQ(DocWorkOwnCopy(&never), DOC_ERR_INVALID);
  short plain = Doc(DOC_GRAY, 20, 20);
  // A result of 0 still leaves a begun record: DocWorkOwnCopy can then make a private copy from
  // it, returns the same one when called again, and DocWorkEnd frees it.
  EXPECT_EQ(DocWorkBegin(&w, plain, -1, &buffer), 0) << "nothing to merge";
  short own = DocWorkOwnCopy(&w);
  EXPECT_GT(own, 0);
  EXPECT_NE(own, Record(plain).image);
  EXPECT_EQ(Diff(Read(own), Read(Record(plain).image)), "");
  EXPECT_EQ(DocWorkOwnCopy(&w), own);
  EXPECT_EQ(DocWorkEnd(&w), 1);
  EXPECT_LT(BufGetInfo(own, 0), 0);
  EXPECT_EQ(DocWorkBegin(&w, 0, -1, &buffer), DOC_ERR_NOIMAGE);
  EXPECT_EQ(DocWorkBegin(&w, plain, 1, &buffer), DOC_ERR_INVALID) << "a gray image has one channel";
}

TEST_F(DocRows, SelectionCopiesAreCroppedUnlessTheWholeImageIsAsked) {
  struct Case {
    short channel;
    BOOL whole;
  } cases[] = {{-1, FALSE}, {-1, TRUE}, {1, FALSE}, {1, TRUE}};
  for (const Case &c : cases) {
    short doc = Doc(DOC_RGB, 90, 70);
    Float(doc, 20, 10, 35, 25);
    Rows before = Read(Record(doc).image), want = Composite(doc);
    // The channel is taken out before the crop, which is why the crop below counts 1 byte per
    // pixel for a channel and 3 otherwise.
    if (c.channel >= 0)
      want = Channel(want, c.channel);
    if (!c.whole)
      want = Crop(want, 20, 10, 35, 25, c.channel >= 0 ? 1 : 3);
    // Counted after the document, its floating image and its mask exist, so that the one extra
    // buffer can only be the copy.
    short buffers = UsedBuffers();
    WORKCOPY w;
    short copy = 0;
    EXPECT_EQ(DocGetSelectionCopy(&w, doc, c.channel, c.whole, &copy), 1);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(Diff(Read(copy), want), "") << "channel " << c.channel << " whole " << c.whole;
    EXPECT_EQ(Diff(Read(Record(doc).image), before), "");
    EXPECT_EQ(UsedBuffers(), buffers + 1) << "only the copy is new";
    // The copy belongs to the caller; no DocWorkEnd is needed here.
    BufFree(copy);
  }
  short plain = Doc(DOC_GRAY, 30, 20);
  WORKCOPY w;
  short copy = 0;
  // Returns 0 as there is no selection to merge or crop, yet a copy is still delivered, so a
  // caller must not take 0 for failure.
  EXPECT_EQ(DocGetSelectionCopy(&w, plain, -1, FALSE, &copy), 0);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, Record(plain).image) << "a private duplicate";
  EXPECT_EQ(Diff(Read(copy), Read(Record(plain).image)), "");
}

TEST_F(DocRows, SelectionImageAndPristineCopies) {
  short doc = Doc(DOC_GRAY, 1000, 1100); /* 17 strips, worth sharing */
  short image = Record(doc).image;
  EXPECT_EQ(DocGetSelectionImage(0, doc, FALSE, TRUE), image) << "no mask";
  short m = MakeMask(10, 8);
  Edit(doc, [&](DOCRECORD &d) { d.mask = m, d.selX = 4, d.selY = 5, d.selWidth = 10, d.selHeight = 8; });
  // The last argument decides whether a missing floating image is created; with FALSE the answer
  // is -1 and the record stays as it was.
  EXPECT_EQ(DocGetSelectionImage(0, doc, FALSE, FALSE), -1) << "no floating image, none made";
  HWND view = View(doc, VIEW_CH_COMPOSITE);
  // The document number is 0 here, so the document is found through the view. The new floating
  // image is stored in the record, and later calls return that same buffer.
  short made = DocGetSelectionImage(view, 0, FALSE, TRUE);
  ASSERT_GT(made, 0);
  EXPECT_EQ(Record(doc).floating, made);
  EXPECT_EQ(Diff(Read(made), Crop(Read(image), 4, 5, 10, 8, 1)), "");
  EXPECT_EQ(DocGetSelectionImage(0, doc, FALSE, TRUE), made);
  EXPECT_EQ(DocGetSelectionImage(0, 0, FALSE, TRUE), DOC_ERR_INVALID);

  // DocResolvePristineCopy gets a buffer id alone and finds the document to compare with through
  // the active view. The global is cleared again at the end of the test.
  ViewWnd.active = view;
  short whole = BufShareRect(image, 0, 0, 0, 1000, 1100);
  EXPECT_EQ(DocResolvePristineCopy(whole), image);
  EXPECT_EQ(DocResolvePristineCopy(made), made) << "a part is not the image";
  ROWCURSOR c;
  BufOpenRows(whole, 3, BUF_READWRITE, -1, &c);
  // One flipped bit is enough: once written to, the share no longer stands for the image.
  BufNextRow(&c)[0] ^= 1;
  BufCloseRows(&c);
  EXPECT_EQ(DocResolvePristineCopy(whole), whole) << "touched";
  ViewWnd.active = 0;
}

/* The overlay reader: a one-row layer over a one-row image. */
struct TintCase {
  const char *name;
  // 1, 2 and 3 tint towards red, green and blue; 4 uses the custom word.
  short mode;
  // Low byte: the layer value at which the image shows. High byte: the percentage its pixels are
  // scaled by.
  WORD custom;
  BYTE layer;
  BYTE image[3];
  BYTE want[3];
};

TEST_F(DocRows, TintsFollowTheLayerValue) {
  // The shift binds tighter than the or, so this is value 255 with 50 percent. At that layer value
  // 100, 150, 200 become 50, 75, 100; at 7 the layer's own gray shows. With 200 percent, 150 would
  // become 300 and is held at 255.
  const WORD half255 = 255 | 50 << 8;
  const TintCase cases[] = {
      {"red, 0", 1, 0, 0, {100, 100, 100}, {177, 50, 50}},
      {"red, 255", 1, 0, 255, {100, 100, 100}, {100, 100, 100}},
      {"green, 128", 2, 0, 128, {100, 150, 200}, {75, 176, 150}},
      {"blue, 0", 3, 0, 0, {100, 150, 200}, {50, 75, 227}},
      {"custom, shown value", 4, half255, 255, {100, 150, 200}, {50, 75, 100}},
      {"custom, other value", 4, half255, 7, {100, 150, 200}, {7, 7, 7}},
      {"custom above 100 %", 4, 255 | 200 << 8, 255, {100, 150, 200}, {200, 255, 255}},
  };
  // In modes 1 to 3 the tint is half strength at layer value 0 and fades to nothing at 255. At 128
  // it is about a quarter: with green, 100 and 200 drop to 75 and 150, while 150 rises by a
  // quarter of the way to 255, giving 176.
  for (const TintCase &c : cases) {
    short image = Doc(DOC_RGB, 4, 1), layer = Doc(DOC_GRAY, 4, 1);
    ROWCURSOR cur;
    BufOpenRows(Record(image).image, 0, BUF_WRITEONLY, -1, &cur);
    LPBYTE px = BufNextRow(&cur);
    for (int x = 0; x < 4; x++)
      memcpy(px + 3 * x, c.image, 3);
    BufCloseRows(&cur);
    BYTE v = c.layer;
    BufFill(Record(layer).image, &v);
    Edit(layer, [&](DOCRECORD &d) { d.overlaidDoc = image, d.tintMode = c.mode, d.tintCustom = c.custom; });
    DOCROWREADER a, b;
    // Opens at column 1 for two columns; both pixels are checked, so that an error that builds up
    // along the row is seen.
    ASSERT_EQ(DocOverlayRowsOpen(layer, 0, 1, 2, FALSE, BUF_READ, &a, &b), 1) << c.name;
    LPBYTE row = nullptr;
    ASSERT_EQ(DocOverlayRowsNext(&a, FALSE, &b, &row), 1);
    // Unlike the rows of DocRowsNext, an overlay row starts at the first column asked for, so
    // pixel 0 here is image column 1.
    EXPECT_EQ(std::vector<BYTE>(row, row + 3), std::vector<BYTE>(c.want, c.want + 3)) << c.name;
    EXPECT_EQ(std::vector<BYTE>(row + 3, row + 6), std::vector<BYTE>(c.want, c.want + 3)) << c.name;
    DocOverlayRowsClose(&a, &b);
  }
}

TEST_F(DocRows, TintedRowsFromAColumnLineUpWithTheWholeRows) {
  const short types[] = {DOC_RGB, DOC_GRAY, DOC_CMYK};
  for (short type : types) {
    short image = Doc(type, 70, 20, 3), layer = Doc(DOC_GRAY, 70, 20, 4);
    Edit(layer, [&](DOCRECORD &d) { d.overlaidDoc = image, d.tintMode = 2; });
    auto rows = [&](short left, short width) {
      Rows out;
      DOCROWREADER a, b;
      EXPECT_EQ(DocOverlayRowsOpen(layer, 0, left, width, FALSE, BUF_READ, &a, &b), 1);
      for (int y = 0; y < 20; y++) {
        LPBYTE row;
        DocOverlayRowsNext(&a, FALSE, &b, &row);
        // Tinted rows have 3 bytes per pixel whatever the type of the image below, gray and CMYK
        // included.
        out.emplace_back(row, row + (size_t)a.width * 3);
      }
      DocOverlayRowsClose(&a, &b);
      return out;
    };
    EXPECT_EQ(Diff(rows(13, 30), Crop(rows(0, 70), 13, 0, 30, 20, 3)), "") << "type " << type;
  }
  short layer = Doc(DOC_GRAY, 10, 5);
  DOCROWREADER a, b;
  ASSERT_EQ(DocOverlayRowsOpen(layer, 0, 2, 5, FALSE, BUF_READ, &a, &b), 1);
  EXPECT_FALSE(a.tint) << "a layer shown alone";
  LPBYTE row;
  DocOverlayRowsNext(&a, FALSE, &b, &row);
  // Without an overlaid document the row keeps the layer's single byte per pixel, but it still
  // starts at column 2, the left edge asked for.
  EXPECT_EQ(std::vector<BYTE>(row, row + 5), Crop(Read(Record(layer).image), 2, 0, 5, 1, 1)[0]);
  DocOverlayRowsClose(&a, &b);
}

/* A pool of 8 blocks: images go out to their swap files. */
class DocRowsSwapped : public DocRows {
protected:
  long PoolK() const override { return 512; }
};

TEST_F(DocRowsSwapped, AMaskedCopyThatCannotReadARowGivesAnErrorAndNoBuffer) {
  short doc = Doc(DOC_GRAY, 1000, 1000);
  short image = Record(doc).image;
  short m = MakeMask(1000, 1000);
  Edit(doc, [&](DOCRECORD &d) { d.mask = m, d.selKind = 2, d.selWidth = 1000, d.selHeight = 1000; });
  ASSERT_EQ(BufPrepareExternal(image), 1);
  char dos[128];
  BufGetSwapPath(image, dos);
  // The swap path comes in DOS form, so only the name after the last backslash is used, and
  // ExactName looks it up in the Linux directory.
  std::string file = swapLinux_ + "/" + ExactName(swapLinux_, strrchr(dos, '\\') + 1);
  // A million bytes do not fit the 512 K pool, so making this buffer drives blocks of the image
  // out to its file, from where they must be read back.
  short other = Patterned(8, 1000, 1000, 6);
  ASSERT_GT(other, 0);
  // Leaves 1000 of the image's 1,000,000 bytes, so reading the rows back fails partway through the
  // copy.
  std::filesystem::resize_file(file, 1000);
  short buffers = UsedBuffers();
  short r = DocCopyMaskedOnBg(doc, image, -1);
  EXPECT_LT(r, 0);
  EXPECT_EQ(UsedBuffers(), buffers) << "the half-filled buffer is freed";
}

TEST_F(DocRows, MaskedCopiesLieOnTheBackground) {
  short doc = Doc(DOC_RGB, 30, 20);
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, RGB(1, 2, 3));
  EXPECT_EQ(DocCopyMaskedOnBg(doc, Record(doc).image, -1), 0) << "no mask";
  short m = MakeMask(12, 10);
  // The box covers columns 25 to 36 and rows -4 to 5, so only mask columns 0 to 4 and rows 4 to 9
  // meet the 30 by 20 image.
  Edit(doc, [&](DOCRECORD &d) { d.mask = m, d.selKind = 2, d.selX = 25, d.selY = -4, d.selWidth = 12, d.selHeight = 10; });
  short out = DocCopyMaskedOnBg(doc, Record(doc).image, -1);
  ASSERT_GT(out, 0);
  Rows img = Read(Record(doc).image), got = Read(out), mask = Read(m);
  int bad = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 30; x++) {
      int mx = x - 25, my = y + 4;
      // my needs no lower bound, as y + 4 is at least 4. The bounds are tested before the mask is
      // indexed.
      bool in = mx >= 0 && mx < 12 && my < 10 && mask[my][mx] == 255;
      const BYTE bg[3] = {1, 2, 3};
      bad += memcmp(&got[y][3 * x], in ? &img[y][3 * x] : bg, 3) != 0;
    }
  EXPECT_EQ(bad, 0);
  // With selKind 1 the mask plays no part, and a rectangle over the whole image leaves no
  // background to fill, so 0 is returned and no buffer is made.
  Edit(doc, [](DOCRECORD &d) { d.selKind = 1, d.selX = 0, d.selY = 0, d.selWidth = 30, d.selHeight = 20; });
  EXPECT_EQ(DocCopyMaskedOnBg(doc, Record(doc).image, -1), 0) << "a rectangle over the whole image";
  EXPECT_EQ(DocCopyFloatMaskedOnBg(doc, Record(doc).image, -1), 0) << "a rectangle selection";
}

TEST_F(DocRows, ASingleChannelViewKeepsMergeSettingsOfItsChannel) {
  short doc = Doc(DOC_RGB, 50, 40);
  Float(doc, 5, 5, 20, 20);
  HWND green = View(doc, VIEW_CH_RED + 1);
  ViewWnd.active = green;
  EXPECT_EQ(ViewSyncChannelMerge(WM_COMMAND, UNDO_ITEM), 0) << "Undo keeps the tools' state";
  EXPECT_EQ(ViewSyncChannelMerge(WM_COMMAND, 4100), 1);
  DOCRECORD d = Record(doc);
  // Counts from 1, with 0 for all channels, so green is 2 here while its place in the replace
  // array is 1.
  EXPECT_EQ(d.mergeChannel, 2);
  ASSERT_NE(d.mergeSettings, 0);
  const MERGESETTINGS *s = (const MERGESETTINGS *)GlobalLock(d.mergeSettings);
  EXPECT_EQ(s->limitChannels, 2);
  EXPECT_EQ(s->mode, 2);
  EXPECT_EQ(s->opacity, 100);
  const BYTE replace[6] = {0, 1, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(s->replace, replace, 6), 0);
  // The settings record the two buffers they were made for, floating image first.
  EXPECT_EQ(s->madeFor[0], d.floating);
  EXPECT_EQ(s->madeFor[1], d.image);
  // The pointer s is not used after this, and the handle must be unlocked before the later sync
  // discards the settings.
  GlobalUnlock(d.mergeSettings);
  EXPECT_EQ(ViewSyncChannelMerge(WM_COMMAND, 4100), 0) << "in step now";
  EXPECT_EQ(ViewEnsureChannelMerge(green), 0) << "settings exist";
  HWND all = View(doc, VIEW_CH_COMPOSITE);
  EXPECT_EQ(ViewEnsureChannelMerge(all), 0) << "a composite view needs none";
  // Switching to the composite view makes the next sync drop the settings and set the channel back
  // to 0.
  ViewWnd.active = all;
  EXPECT_EQ(ViewSyncChannelMerge(WM_COMMAND, 4100), 1) << "back to all channels";
  EXPECT_EQ(Record(doc).mergeSettings, 0);
  EXPECT_EQ(Record(doc).mergeChannel, 0);
}

} // namespace
