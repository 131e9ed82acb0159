/* Ruler layouts in every unit and zoom, the ruler cache, the origin set
 * from the corner box and its reset, and the brush-shape files: what
 * loads, what is refused with which message, and saves that keep the old
 * file when they fail (compared with cmp). */
#include "storefixture.h"

#include "appinstance.h"
#include "appmodule.h"
#include "msgbox.h"
#include "ruler.h"
#include "standins.h"
#include "units.h"
#include "view.h"

#include "internal/filetable.h"
#include "lvtest/desktop.h"
#include "viewwnd.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct LayoutCase {
  const char *what;
  short unit;
  float dpi;
  short zoomMode, zoomFactor, labelRoom;
  long labelStep;
  float labelPixels, tickPixels;
  std::vector<short> levelTicks;
};

TEST(RulerLayout, StepsAndTicksInEveryUnitAndZoom) {
  const LayoutCase cases[] = {
      {"300 dpi inches labels every inch, halves down to 3 pixels", UNIT_INCHES, 300, ZOOM_ACTUAL, 1, 10, 1,
       300, 4.6875f, {32, 16, 8, 4, 2, 1}},
      {"pixels, room 9: 10", UNIT_PIXELS, 72, ZOOM_ACTUAL, 1, 9, 10, 10, 5, {1}},
      {"pixels, room 10: 10 is not wider", UNIT_PIXELS, 72, ZOOM_ACTUAL, 1, 10, 20, 20, 5, {2, 1}},
      {"pixels, room 26: 50", UNIT_PIXELS, 72, ZOOM_ACTUAL, 1, 26, 50, 50, 5, {2, 1}},
      {"pixels, room 50: 100", UNIT_PIXELS, 72, ZOOM_ACTUAL, 1, 50, 100, 100, 5, {10, 2, 1}},
      {"pixels at 4:1 work in image pixels", UNIT_PIXELS, 72, ZOOM_MAGNIFY, 4, 26, 10, 10, 1, {5, 1}},
      {"inches at 1:4", UNIT_INCHES, 300, ZOOM_REDUCE, 4, 10, 1, 75, 4.6875f, {8, 4, 2, 1}},
      {"inches by 2", UNIT_INCHES, 30, ZOOM_ACTUAL, 1, 40, 2, 60, 3.75f, {8, 4, 2, 1}},
      {"points at 72 dpi shrink the inch to 12 points", UNIT_POINTS, 72, ZOOM_ACTUAL, 1, 10, 12, 12, 3,
       {2, 1}},
      {"points by 2 inches", UNIT_POINTS, 20, ZOOM_ACTUAL, 1, 30, 144, 40, 10.0f / 3, {6, 3, 1}},
      {"picas at 300 dpi", UNIT_PICAS, 300, ZOOM_ACTUAL, 1, 10, 1, 50, 3.125f, {8, 4, 2, 1}},
      {"centimetres go on below one unit", UNIT_CM, 300, ZOOM_ACTUAL, 1, 10, 1, 118.11024f, 5.905512f,
       {10, 2, 1}},
      {"millimetres", UNIT_MM, 300, ZOOM_ACTUAL, 1, 10, 1, 11.811024f, 5.905512f, {1}},
  };
  for (const LayoutCase &c : cases) {
    RULERLAYOUT l;
    RulerComputeLayout(&l, RulerPixelsPerUnit(c.unit, c.dpi), c.zoomMode, c.zoomFactor, c.unit, c.labelRoom);
    EXPECT_EQ(l.labelStep, c.labelStep) << c.what;
    EXPECT_NEAR(l.labelPixels, c.labelPixels, 1e-3) << c.what;
    EXPECT_NEAR(l.tickPixels, c.tickPixels, 1e-3) << c.what;
    EXPECT_EQ(std::vector<short>(l.levelTicks, l.levelTicks + l.levels), c.levelTicks) << c.what;
  }
}

TEST(RulerLayout, LabelRoomIsTheWiderImageSideInWholeUnits) {
  struct Case {
    float e;
    short width, height;
    short room;
  } cases[] = {
      {1.0f, 1000, 700, 26},  /* 4 digits of 6 pixels, 3 of 8 */
      {1.0f, 99, 9999, 34},   /* the height's 4 digits of 8 */
      {300.0f, 3000, 600, 14}, /* 10 and 2 inches */
      {300.0f, 299, 299, 10},  /* "0" */
  };
  for (const Case &c : cases)
    EXPECT_EQ(RulerLabelRoom(c.e, c.width, c.height, 6, 8), c.room) << c.width << " x " << c.height;
  EXPECT_EQ(RulerPixelsPerUnit(6, 300), 0.0f);
  EXPECT_EQ(RulerPixelsPerUnit(UNIT_PIXELS, 300), 1.0f);
}

TEST(RulerLayout, CacheKeepsTheLayoutUntilItsKeyChanges) {
  HGLOBAL cache = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(RULERLAYOUT));
  ASSERT_NE(cache, (HGLOBAL)0);
  LPRULERLAYOUT l = RulerCachedLayout(cache, 300, ZOOM_ACTUAL, 1, UNIT_INCHES, 10);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->labelStep, 1);
  l->tickPixels = -1; /* marks this computation */
  GlobalUnlock(cache);
  l = RulerCachedLayout(cache, 300, ZOOM_ACTUAL, 1, UNIT_INCHES, 10);
  EXPECT_EQ(l->tickPixels, -1) << "same key, same layout";
  GlobalUnlock(cache);
  l = RulerCachedLayout(cache, 300, ZOOM_ACTUAL, 1, UNIT_INCHES, 40);
  EXPECT_NEAR(l->tickPixels, 4.6875f, 1e-4) << "a wider label room computes again";
  GlobalUnlock(cache);
  EXPECT_EQ(RulerCachedLayout(0, 300, ZOOM_ACTUAL, 1, UNIT_INCHES, 10), nullptr);
  GlobalFree(cache);
}

/* A view whose canvas is 200 x 100, with the rulers' origin at (7, 9). */
class RulerView : public StoreTest {
protected:
  void SetUp() override {
    Configure(512);
    ASSERT_EQ(ViewInitTable(), 1);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 2;
    wc.lpszClassName = "RulerTestView";
    RegisterClass(&wc);
    view_ = CreateWindow("RulerTestView", "view", WS_OVERLAPPED, 0, 0, 300, 200, 0, 0, 0, nullptr);
    canvas_ = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 200, 100, view_, 0, 0, nullptr);
    ASSERT_GT(ViewAllocRecord(view_), 0);
    Set(ZOOM_ACTUAL, 1, 0, 0);
  }

  void TearDown() override {
    ViewWnd.active = 0;
    ViewFreeRecord(view_);
    DestroyWindow(view_);
    StoreTest::TearDown();
  }

  void Set(short mode, short factor, short scrollX, short scrollY) {
    LPVIEWRECORD v = ViewLock(view_);
    v->canvas = canvas_;
    v->zoomMode = mode;
    v->zoomFactor = factor;
    v->scrollX = scrollX;
    v->scrollY = scrollY;
    v->originX = 7;
    v->originY = 9;
    ViewUnlock(view_);
  }

  POINT Origin() {
    LPVIEWRECORD v = ViewLock(view_);
    POINT p = {v->originX, v->originY};
    ViewUnlock(view_);
    return p;
  }

  HWND view_ = 0, canvas_ = 0;
};

TEST_F(RulerView, ReleaseInsideTheCanvasMovesTheOriginOutsideKeepsIt) {
  struct Case {
    const char *what;
    short mode, factor, scrollX, scrollY;
    int x, y;
    int originX, originY;
  } cases[] = {
      {"actual size, scrolled", ZOOM_ACTUAL, 1, 10, 5, 20, 30, 30, 35},
      {"4:1", ZOOM_MAGNIFY, 4, 40, 0, 20, 8, 15, 2},
      {"1:2", ZOOM_REDUCE, 2, 10, 10, 5, 5, 30, 30},
      {"left of the canvas", ZOOM_ACTUAL, 1, 0, 0, -1, 50, 7, 50},
      {"past both edges", ZOOM_ACTUAL, 1, 0, 0, 200, 100, 7, 9},
      {"above, at the last column", ZOOM_ACTUAL, 1, 0, 0, 199, -3, 199, 9},
  };
  for (const Case &c : cases) {
    Set(c.mode, c.factor, c.scrollX, c.scrollY);
    ViewRulerOriginX = ViewRulerOriginY = -1;
    RulerSetOriginAt(view_, c.x, c.y);
    POINT o = Origin();
    EXPECT_EQ(o.x, c.originX) << c.what;
    EXPECT_EQ(o.y, c.originY) << c.what;
    EXPECT_EQ(ViewRulerOriginX, c.originX) << c.what << ": program-wide";
    EXPECT_EQ(ViewRulerOriginY, c.originY) << c.what << ": program-wide";
  }
}

TEST_F(RulerView, ResetPutsTheActiveViewsOriginBackToTheCorner) {
  ViewWnd.active = view_;
  ViewRulerOriginX = ViewRulerOriginY = 7;
  RulerResetOrigin();
  EXPECT_EQ(Origin().x, 0);
  EXPECT_EQ(Origin().y, 0);
  EXPECT_EQ(ViewRulerOriginX, 0);
  EXPECT_EQ(ViewRulerOriginY, 0);
}

TEST_F(RulerView, MarksMoveAcrossBothRulersAndEraseBehindThem) {
  HWND across = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 300, 200, 17, 0, 0, 0, nullptr);
  HWND down = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 220, 300, 18, 100, 0, 0, 0, nullptr);
  LPVIEWRECORD v = ViewLock(view_);
  v->horizontalRuler = across;
  v->verticalRuler = down;
  v->markX = v->markY = -1;
  ViewUnlock(view_);
  ViewWnd.active = view_;
  UpdateWindow(across);
  UpdateWindow(down);
  const COLORREF bg = lvt::PixelAt(across, 50, 0), marked = (bg ^ 0xC0C0C0) & 0xFFFFFF;
  ASSERT_EQ(lvt::PixelAt(down, 0, 50), bg);

  RulerMoveMarks(view_, 30, 10);
  const struct {
    HWND ruler;
    int x, y;
    COLORREF want;
  } first[] = {
      {across, 10, 0, marked}, {across, 10, 1, bg}, {across, 10, 16, marked}, {across, 11, 0, bg},
      {down, 0, 30, marked},   {down, 1, 30, bg},   {down, 16, 30, marked},   {down, 0, 31, bg},
  };
  for (const auto &c : first)
    EXPECT_EQ(lvt::PixelAt(c.ruler, c.x, c.y), c.want) << (c.ruler == across ? "across " : "down ") << c.x << ","
                                                       << c.y;
  RulerMoveMarks(view_, 30, 20);
  EXPECT_EQ(lvt::PixelAt(across, 10, 0), bg) << "the old mark is erased";
  EXPECT_EQ(lvt::PixelAt(across, 20, 0), marked);
  EXPECT_EQ(lvt::PixelAt(down, 0, 30), marked) << "an unchanged row keeps its mark";

  ViewWnd.active = 0;
  RulerMoveMarks(view_, 40, 40);
  EXPECT_EQ(lvt::PixelAt(across, 20, 0), marked) << "only the active view's marks move";
  v = ViewLock(view_);
  EXPECT_EQ(v->markX, 20);
  EXPECT_EQ(v->markY, 30);
  v->horizontalRuler = v->verticalRuler = 0;
  ViewUnlock(view_);
  DestroyWindow(across);
  DestroyWindow(down);
}

const char kTooLarge[] = "The selection area must be 80 x 80 pixels or smaller. [S008]";

class BrushFile : public StoreTest {
protected:
  void SetUp() override {
    Configure(512);
    dir_ = home_ + "/shapes";
    std::filesystem::create_directories(dir_);
    savedInstance_ = AppInstance;
    AppInstance = TestAppInstance();
    MsgSetStartupMode(FALSE);
    MsgShowOverride = RecordStoreBox;
    Boxes().clear();
  }

  void TearDown() override {
    lv::FilesFailWritesAfter(-1);
    MsgShowOverride = nullptr;
    AppInstance = savedInstance_;
    StoreTest::TearDown();
  }

  std::string Linux(const std::string &name) const { return dir_ + "/" + name; }

  /* The DOS path of a file in the test's directory (drive C: is the root). */
  std::string Dos(const std::string &name) const {
    std::string d = "C:" + Linux(name);
    for (char &c : d)
      if (c == '/')
        c = '\\';
    return d;
  }

  /* A file of the header words, 8 reserved bytes and the given rows. */
  void Put(const std::string &name, std::vector<unsigned> words, const std::vector<BYTE> &rows) {
    std::string bytes;
    for (unsigned w : words) {
      bytes += (char)(w & 0xFF);
      bytes += (char)(w >> 8);
    }
    bytes += std::string(8, '\x5A');
    bytes.append(rows.begin(), rows.end());
    std::ofstream(Linux(name), std::ios::binary) << bytes;
  }

  static std::vector<BYTE> Rows(short id) {
    std::vector<BYTE> out;
    ROWCURSOR c;
    if (BufOpenRows(id, 0, BUF_READ, -1, &c) != 1)
      return out;
    for (short y = 0; y < c.height; y++) {
      LPBYTE row = BufNextRow(&c);
      out.insert(out.end(), row, row + c.width);
    }
    BufCloseRows(&c);
    return out;
  }

  /* A shape buffer whose pixel (x, y) is x * 3 + y. */
  static short Shape(short width, short height) {
    short id = BufCreate(8, width, height, 1, 1, 0);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
    for (short y = 0; y < height; y++) {
      LPBYTE row = BufNextRow(&c);
      for (short x = 0; x < width; x++)
        row[x] = (BYTE)(x * 3 + y);
    }
    BufCloseRows(&c);
    return id;
  }

  static short BuffersInUse() {
    short ids[512];
    return SlotListUsed(SlotBufTable, ids);
  }

  bool Cmp(const std::string &a, const std::string &b) const {
    return std::system(("cmp -s '" + Linux(a) + "' '" + Linux(b) + "'").c_str()) == 0;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(dir_))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir_;
  HINSTANCE savedInstance_ = 0;
};

TEST_F(BrushFile, CoverageLoadsAsBlackAndWhite) {
  Put("cov.shp", {0xAABB, 68, 4, 2}, {100, 200, 127, 128, 0, 255, 1, 254});
  short id = BrushShapeLoad(0, Dos("cov.shp").c_str());
  ASSERT_GT(id, 0);
  EXPECT_TRUE(Boxes().empty());
  short w, h, bpp;
  BufGetSize(id, &w, &h, &bpp);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(bpp, 1);
  EXPECT_EQ(BufGetInfo(id, 4), 1) << "rows aligned to one byte";
  EXPECT_EQ(Rows(id), (std::vector<BYTE>{0, 255, 0, 255, 0, 255, 0, 255}));
}

TEST_F(BrushFile, BadFilesAreRefusedWithTheirMessage) {
  struct Case {
    const char *what;
    std::vector<unsigned> words;
    size_t rowBytes;
    const char *message; /* null: refused quietly */
  } cases[] = {
      {"81 x 10", {0xAABB, 68, 81, 10}, 810, kTooLarge},
      {"10 x 81", {0xAABB, 68, 10, 81}, 810, kTooLarge},
      {"0 x 5", {0xAABB, 68, 0, 5}, 0, kTooLarge},
      {"bad signature", {0xBBAA, 68, 4, 4}, 16, "Unknown file type. [F009]"},
      {"bad version", {0xAABB, 69, 4, 4}, 16, "Unknown file type. [F009]"},
      {"short row", {0xAABB, 68, 4, 4}, 14, "Error reading file. [D005]"},
  };
  short before = BuffersInUse();
  for (const Case &c : cases) {
    Boxes().clear();
    Put("bad.shp", c.words, std::vector<BYTE>(c.rowBytes, 200));
    EXPECT_EQ(BrushShapeLoad(0, Dos("bad.shp").c_str()), 0) << c.what;
    ASSERT_EQ(Boxes().size(), 1u) << c.what;
    EXPECT_EQ(Boxes()[0], c.message) << c.what;
    EXPECT_EQ(BuffersInUse(), before) << c.what << ": nothing is left loaded";
  }

  Boxes().clear();
  std::ofstream(Linux("head.shp"), std::ios::binary) << std::string("\xBB\xAA\x44\x00\x04", 5);
  EXPECT_EQ(BrushShapeLoad(0, Dos("head.shp").c_str()), 0);
  EXPECT_TRUE(Boxes().empty()) << "a short header ends quietly";
  EXPECT_EQ(BrushShapeLoad(0, Dos("none.shp").c_str()), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Cannot open file. [F007]");
}

TEST_F(BrushFile, SaveWritesTheHeaderAndRowsAndReadsBack) {
  short id = Shape(5, 3);
  ASSERT_EQ(BrushShapeSave(0, Dos("out.shp").c_str(), id), 1);
  EXPECT_TRUE(Boxes().empty());
  std::vector<BYTE> rows;
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++)
      rows.push_back((BYTE)(x * 3 + y));
  std::string expected("\xBB\xAA\x44\x00\x05\x00\x03\x00", 8);
  expected += std::string(8, '\0');
  expected.append(rows.begin(), rows.end());
  std::ofstream(Linux("expected.shp"), std::ios::binary) << expected;
  EXPECT_TRUE(Cmp("out.shp", "expected.shp"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"expected.shp", "out.shp"})) << "no temporary is left";

  ASSERT_EQ(BrushShapeSave(0, Dos("out.shp").c_str(), Shape(80, 80)), 1) << "an existing file is replaced";
  std::vector<BYTE> shape = Rows(BrushShapeLoad(0, Dos("out.shp").c_str()));
  ASSERT_EQ(shape.size(), 6400u);
  for (int i = 0; i < 6400; i++)
    ASSERT_EQ(shape[i], (BYTE)((i % 80) * 3 + i / 80) > 127 ? 255 : 0) << "pixel " << i;
  EXPECT_EQ(BrushShapeSave(0, Dos("none.shp").c_str(), 0), 0) << "nothing without a shape";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(BrushFile, FailedSaveKeepsTheOldFile) {
  short id = Shape(80, 80);
  ASSERT_EQ(BrushShapeSave(0, Dos("old.shp").c_str(), Shape(3, 3)), 1);
  std::filesystem::copy_file(Linux("old.shp"), Linux("copy.shp"));
  struct Case {
    const char *what;
    long long writable; /* bytes written before the disk is full */
    const char *message;
  } cases[] = {
      {"a write failing half-way", 16 + 40 * 80, "Insufficient space on this drive. You may have problem saving "
                                                 "this file. Do you want to continue? [D006]"},
      {"the header failing", 5, "Insufficient space on this drive. You may have problem saving this file. Do "
                                "you want to continue? [D006]"},
  };
  for (const Case &c : cases) {
    Boxes().clear();
    lv::FilesFailWritesAfter(c.writable);
    EXPECT_EQ(BrushShapeSave(0, Dos("old.shp").c_str(), id), 0) << c.what;
    lv::FilesFailWritesAfter(-1);
    ASSERT_EQ(Boxes().size(), 1u) << c.what;
    EXPECT_EQ(Boxes()[0], c.message) << c.what;
    EXPECT_TRUE(Cmp("old.shp", "copy.shp")) << c.what << ": the old file is kept";
    EXPECT_EQ(Entries(), (std::vector<std::string>{"copy.shp", "old.shp"})) << c.what << ": no temporary";
  }

  Boxes().clear();
  EXPECT_EQ(BrushShapeSave(0, Dos("missing\\new.shp").c_str(), id), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("File creation error.", 0), 0u) << Boxes()[0];
}

} // namespace
