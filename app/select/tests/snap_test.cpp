/* Snap to Edge: the edge strength of every pixel (borders clamped) against
 * a Python Sobel on gray, RGB and indexed images, the indexed bytes past
 * the palette reading black; corners pulled within windows of 3, 4 and 5
 * pixels; a segment following an edge two pixels below it and staying
 * straight over a flat area; an indexed image without a palette. */
#include "lasso.h"
#include "paint.h"
#include "select.h"

#include "viewfixture.h"
#include "wandint.h"

#include "toolopts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

class SnapTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    RibbonLassoOptions = LassoOptionsRec{1, 4};
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    dir_ = std::filesystem::temp_directory_path() / ("snap" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    EdgeSearchClose();
    LassoFreePoints();
    std::filesystem::remove_all(dir_);
    ToolCurrent.tool = 0;
    ViewFrameTest::TearDown();
  }

  /* A view of a document of the type holding the pixels (bytes of the
   * type's layout, row after row); an indexed one with the palette. */
  HWND View(short type, int w, int h, const std::vector<BYTE> &px, const std::vector<PALETTEENTRY> &palette = {}) {
    const int bpp = type == DOC_RGB ? 3 : 1;
    short doc = DocCreateWithBuffer((short)(bpp * 8), (short)w, (short)h, 1, 4, 0, 72, 72, 0, type);
    EXPECT_GT(doc, 0);
    LPDOCRECORD d = DocLock(doc);
    const short image = d->image;
    if (!palette.empty()) {
      std::vector<BYTE> lp(4 + palette.size() * sizeof(PALETTEENTRY));
      const WORD head[2] = {0x300, (WORD)palette.size()};
      memcpy(lp.data(), head, 4);
      memcpy(lp.data() + 4, palette.data(), palette.size() * sizeof(PALETTEENTRY));
      d->palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(lp.data()));
    }
    DocUnlock(doc);
    ROWCURSOR c;
    BufOpenRows(image, 0, BUF_READWRITE, -1, &c);
    for (int y = 0; y < h; y++)
      memcpy(BufNextRow(&c), &px[(size_t)y * w * bpp], (size_t)w * bpp);
    BufCloseRows(&c);
    HWND view = OpenDoc(doc);
    ViewWnd.active = view;
    return view;
  }

  /* The Python Sobel of a PGM (channels 1) or PPM (3) of the pixels. */
  std::vector<long> Sobel(int w, int h, int channels, const std::vector<BYTE> &px) {
    const std::string in = (dir_ / "in.pnm").string(), out = (dir_ / "out.txt").string();
    {
      std::ofstream f(in, std::ios::binary);
      f << (channels == 3 ? "P6\n" : "P5\n") << w << " " << h << "\n255\n";
      f.write((const char *)px.data(), (std::streamsize)px.size());
    }
    const std::string cmd = "/usr/bin/python3 " LV_SELECT_SCRIPTS "/sobelref.py " + in + " " + out;
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out);
    std::vector<long> v;
    long x;
    while (f >> x)
      v.push_back(x);
    return v;
  }

  static std::vector<BYTE> Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<BYTE> v(n);
    for (BYTE &b : v)
      b = (BYTE)(rng() & 255);
    return v;
  }

  /* The strength of every pixel as the search reads it. */
  static std::vector<long> Strengths(HWND view, int w, int h) {
    short type, display, channel, bpp;
    ViewGetPixelLayout(view, &type, &display, &channel, &bpp);
    EXPECT_EQ(EdgeSearchOpen(POINT{0, 0}), 1);
    std::vector<long> v;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        EXPECT_EQ(EdgeSample3x3((short)x, (short)y, (short)w, (short)h, display, channel, bpp,
                                display == DOC_INDEXED ? WandState.palette : nullptr),
                  1);
        v.push_back(EdgeStrength(display));
      }
    EdgeSearchClose();
    return v;
  }

  /* The chain EdgeTraceSegment adds from a to b (a already in the list). */
  static std::vector<POINT> Trace(POINT a, POINT b) {
    LassoFreePoints();
    LassoPoints.lassoTool = TRUE;
    EXPECT_EQ(EdgeSearchOpen(a), 1);
    LassoAddPoint(a, TRUE);
    LassoTool.start = LassoTool.corner = LassoTool.cursor = a;
    LassoTool.closing = FALSE;
    EXPECT_EQ(EdgeTraceSegment(a, b, TRUE), 1);
    std::vector<POINT> out;
    for (long i = 0; i < LassoPoints.count; i++)
      out.push_back(LassoPointAt(i));
    EdgeSearchClose();
    return out;
  }

  std::filesystem::path dir_;
};

TEST_F(SnapTest, StrengthIsTheSobelOfEveryPixelWithClampedBorders) {
  const int w = 23, h = 17;
  const std::vector<PALETTEENTRY> palette = {{0, 0, 0, 0},     {255, 0, 0, 0},   {0, 255, 0, 0},
                                             {0, 0, 255, 0},   {90, 90, 90, 0},  {255, 255, 255, 0},
                                             {20, 200, 120, 0}, {250, 10, 190, 0}};
  {
    const auto px = Noise((size_t)w * h, 1);
    View(DOC_GRAY, w, h, px);
    EXPECT_EQ(Strengths(ViewWnd.active, w, h), Sobel(w, h, 1, px)) << "gray";
  }
  {
    const auto px = Noise((size_t)w * h * 3, 2);
    View(DOC_RGB, w, h, px);
    EXPECT_EQ(Strengths(ViewWnd.active, w, h), Sobel(w, h, 3, px)) << "RGB";
  }
  {
    /* Bytes 0..15: half of them past the eight entries, which read black. */
    auto px = Noise((size_t)w * h, 3);
    for (BYTE &b : px)
      b = (BYTE)(b % 16);
    std::vector<BYTE> rgb;
    for (BYTE b : px) {
      const PALETTEENTRY e = b < palette.size() ? palette[b] : PALETTEENTRY{0, 0, 0, 0};
      rgb.insert(rgb.end(), {e.peRed, e.peGreen, e.peBlue});
    }
    View(DOC_INDEXED, w, h, px, palette);
    EXPECT_EQ(Strengths(ViewWnd.active, w, h), Sobel(w, h, 3, rgb)) << "indexed";
  }
  {
    /* A byte of 255 on an eight-entry palette reads the copy's zeros. */
    std::vector<BYTE> px((size_t)w * h, 255);
    View(DOC_INDEXED, w, h, px, palette);
    const auto s = Strengths(ViewWnd.active, w, h);
    EXPECT_EQ(s, std::vector<long>(s.size(), 0));
  }
}

TEST_F(SnapTest, CornersMoveToTheStrongestPixelOfTheirWindow) {
  /* Columns 50 and on are 200, the rest 0: columns 49 and 50 are the
   * strongest, equally. */
  const int w = 100, h = 60;
  std::vector<BYTE> px((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[(size_t)y * w + x] = x >= 50 ? 200 : 0;
  View(DOC_GRAY, w, h, px);
  struct Case {
    short width;
    long x, want;
  } cases[] = {
      {4, 48, 49}, {4, 47, 47}, {4, 52, 52}, {1, 48, 49},  {5, 51, 50},
      {5, 52, 50}, {5, 47, 47}, {6, 47, 49}, {10, 53, 53}, {10, 30, 30},
  };
  for (const Case &c : cases) {
    RibbonLassoOptions.distance = c.width;
    POINT p = {(int)c.x, 30};
    ASSERT_EQ(EdgeSearchOpen(p), 1);
    EXPECT_EQ(EdgeSnapPoint(&p), 1);
    EdgeSearchClose();
    EXPECT_EQ(p.x, c.want) << "width " << c.width << " from " << c.x;
    EXPECT_EQ(p.y, 30);
  }
}

TEST_F(SnapTest, SegmentsFollowANearEdgeAndStayStraightOnAFlatArea) {
  const int w = 120, h = 60;
  std::vector<BYTE> px((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[(size_t)y * w + x] = y >= 32 ? 30 : 200;
  View(DOC_GRAY, w, h, px);
  const auto edge = Trace(POINT{10, 30}, POINT{100, 30});
  ASSERT_EQ(edge.size(), 47u);
  for (size_t i = 1; i < edge.size(); i++) {
    EXPECT_EQ(edge[i].x, (long)(10 + 2 * (i - 1))) << i;
    EXPECT_EQ(edge[i].y, 31) << "on the edge's upper side, point " << i;
  }

  const auto flat = Trace(POINT{10, 5}, POINT{40, 20});
  POINT line[64];
  long n;
  LinePoints(10, 5, 40, 20, line, &n);
  ASSERT_EQ(n, 31);
  ASSERT_EQ(flat.size(), 16u);
  for (size_t i = 0; i < flat.size(); i++) {
    EXPECT_EQ(flat[i].x, line[2 * i].x) << i;
    EXPECT_EQ(flat[i].y, line[2 * i].y) << i;
  }
}

TEST_F(SnapTest, AnIndexedImageWithoutPaletteStartsNoOutline) {
  HWND view = View(DOC_INDEXED, 20, 20, std::vector<BYTE>(400, 1));
  const short doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(doc);
  const HPALETTE palette = d->palette;
  d->palette = 0;
  DocUnlock(doc);
  EXPECT_EQ(EdgeSearchOpen(POINT{5, 5}), EDGE_ERR_NOPALETTE);
  ToolCurrent.tool = TOOL_LASSO;
  HWND canvas = Canvas(ViewWnd.active);
  SelLassoToolMouse(canvas, WM_LBUTTONDOWN, 0, 5, 5, MAKELONG(5, 5));
  EXPECT_FALSE(LassoTool.active);
  EXPECT_FALSE(ToolDragActive);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].text.find("[I010]"), std::string::npos) << Shown()[0].text;
  d = DocLock(doc);
  d->palette = palette;
  DocUnlock(doc);
}

} // namespace
