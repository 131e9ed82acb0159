/* The acquire host running the test acquire module LVTACQ: each slot's
 * image against its formula (bands, planes in tiles, a transposed
 * delivery, two images in one run), titles, resolutions and the modified
 * mark, the record fields the module logs, and the deliveries that
 * misbehave: a rectangle above the image and planes past the plane map,
 * rectangles and planes the host refuses. */
#include "plugfixture.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "docfixture.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"

#include <functional>
#include <sstream>

namespace {

class AcquireHostTest : public PluginScanTest {
protected:
  void SetUp() override {
    PluginScanTest::SetUp();
    CopyModule("LVTACQ.8BA");
    StartWithDir();
    Shown().clear();
  }
  /* Runs the item; the views it made, oldest first. */
  std::vector<HWND> Invoke(const std::string &text) {
    std::filesystem::remove(WinDir() + "/LVTACQ.LOG");
    std::vector<HWND> before = Views();
    PluginInvoke(AppFrameWindow, PluginFindCommand(IdOf(text)));
    std::vector<HWND> made;
    for (HWND v : Views())
      if (std::find(before.begin(), before.end(), v) == before.end())
        made.push_back(v);
    return made;
  }
  std::vector<HWND> Views() {
    std::vector<HWND> v;
    for (HWND w = GetWindow(AppMdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (ViewGetDocId(w) > 0)
        v.insert(v.begin(), w);
    return v;
  }
  std::string Log() { return Bytes(WinDir() + "/LVTACQ.LOG"); }
};

/* The view's title without its zoom suffix. */
std::string Title(HWND w) {
  char t[128] = "";
  GetWindowText(w, t, sizeof t);
  std::string s = t;
  return s.substr(0, s.find(" ("));
}

DOCRECORD Record(HWND view) {
  DOCRECORD d{};
  DocCopyRecord(ViewGetDocId(view), &d);
  return d;
}

BYTE Rgb(int x, int y, int p) { return (BYTE)(p == 0 ? 2 * x : p == 1 ? 3 * y : x + y); }

/* Pixels that differ from the formula (a count, and the first). */
std::string Differences(short image, int rows, const std::function<BYTE(int, int, int)> &want) {
  int w = BufGetInfo(image, 1), n = BufGetInfo(image, 0) / 8, bad = 0;
  std::string first;
  std::vector<BYTE> row((size_t)w * n);
  for (int y = 0; y < BufGetInfo(image, 2); y++) {
    BufReadRect(image, 0, (short)y, (short)w, 1, row.data(), nullptr, 1);
    for (int x = 0; x < w; x++)
      for (int p = 0; p < n; p++) {
        BYTE expect = y < rows ? want(x, y, p) : 0;
        if (row[(size_t)x * n + p] != expect && bad++ == 0)
          first = " first at " + std::to_string(x) + "," + std::to_string(y) + " plane " + std::to_string(p);
      }
  }
  return std::to_string(bad) + first;
}

/* Each image slot: size, title, resolution and pixels from its formula. */
TEST_F(AcquireHostTest, ImagesFollowTheirFormulas) {
  auto rgb = [](int x, int y, int p) { return Rgb(x, y, p); };
  auto gray = [](int x, int y, int) { return (BYTE)(5 * x + 7 * y); };
  struct Case {
    const char *item, *title;
    short type, width, height;
    float res;
    std::function<BYTE(int, int, int)> want;
    size_t continues; /* continue calls, the last giving no data */
  } cases[] = {
      {"Acquire RGB", "Test RGB", DOC_RGB, 97, 61, 150.0f, rgb, 7 + 1},
      {"Acquire Gray", "Test Gray", DOC_GRAY, 131, 45, 72.0f, gray, 7 + 1},
      {"Acquire Planar", "Test RGB", DOC_RGB, 97, 61, 150.0f, rgb, 3 * 4 * 4 + 1},
      {"Acquire Transposed", "Test RGB", DOC_RGB, 97, 61, 150.0f, rgb, 10 + 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item);
    Shown().clear();
    std::vector<HWND> made = Invoke(c.item);
    EXPECT_TRUE(Shown().empty()) << LastBoxText();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Title(made[0]), c.title);
    DOCRECORD d = Record(made[0]);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(BufGetInfo(d.image, 1), c.width);
    EXPECT_EQ(BufGetInfo(d.image, 2), c.height);
    EXPECT_FLOAT_EQ(d.xRes, c.res);
    EXPECT_FLOAT_EQ(d.yRes, c.res);
    EXPECT_EQ(Differences(d.image, c.height, c.want), "0");
    WORD tag = 0;
    BufTag(d.image, 2, &tag);
    EXPECT_EQ(tag, 1) << "dirty marks the image modified";
    std::istringstream in(Log());
    size_t continues = 0;
    for (std::string line; std::getline(in, line);)
      continues += line.find(" selector 2 ") != std::string::npos;
    EXPECT_EQ(continues, c.continues);
    EXPECT_NE(Log().find(" selector 3 "), std::string::npos) << "finish is called";
  }
  EXPECT_NE(Log().find("sig KVLX modes 30 canTranspose 1 diskSpace -1"), std::string::npos) << Log();
  EXPECT_NE(Log().find("dirty 1 map 0 1 15"), std::string::npos) << "planeMap the identity, dirty set";
}

/* acquireAgain gives a second start call and a second document. */
TEST_F(AcquireHostTest, TwoImagesInOneRun) {
  std::vector<HWND> made = Invoke("Acquire Two");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(Title(made[0]), "Test Gray");
  EXPECT_EQ(Title(made[1]), "Test RGB");
  EXPECT_EQ(Record(made[0]).type, DOC_GRAY);
  EXPECT_EQ(Differences(Record(made[1]).image, 61, [](int x, int y, int p) { return Rgb(x, y, p); }), "0");
}

/* A band from top -2 with hiPlane 17: the rows inside land, the rest of
 * the image stays 0, the planes past the map and the image are skipped. */
TEST_F(AcquireHostTest, ADeliveryPastTheImageIsClipped) {
  std::vector<HWND> made = Invoke("Acquire Outside");
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Differences(Record(made[0]).image, 10, [](int x, int y, int p) { return Rgb(x, y, p); }), "0");
}

/* Rectangles the host refuses, and an announced image it has no type for. */
TEST_F(AcquireHostTest, BadRectanglesAndPlanesAreRefused) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 20, 10);
  DOCRECORD d{};
  ASSERT_TRUE(DocCopyRecord(doc, &d));
  std::vector<BYTE> block(4096, 9);
  PluginAcquireRecord &a = PluginAcquire;
  struct Case {
    PSRECT16 rect;
    int16_t lo, hi;
    short result;
  } cases[] = {
      {{0, 0, 10, 20}, 0, 2, 0},       {{10, 0, 12, 20}, 0, 2, -30000}, {{0, 20, 10, 25}, 0, 2, -30000},
      {{-5, 0, -1, 20}, 0, 2, -30000}, {{3, 0, 3, 20}, 0, 2, -30000},   {{0, 5, 10, 2}, 0, 2, -30000},
      {{0, 0, 10, 20}, 2, 1, -30000},  {{-3, -4, 4, 30}, 0, 2, 0},      {{0, 0, 1, 1}, -3, 40, 0},
  };
  for (const Case &c : cases) {
    a.theRect = c.rect;
    a.loPlane = c.lo;
    a.hiPlane = c.hi;
    a.colBytes = 3;
    a.rowBytes = 64;
    a.planeBytes = 1;
    a.depth = 8;
    a.data = block.data() + 1024;
    for (short p = 0; p < 16; p++)
      a.planeMap[p] = p;
    EXPECT_EQ(PluginAcquireStoreRect(&d), c.result) << c.rect.top << " " << c.rect.left << " " << c.lo;
  }
}

} // namespace
