/* The eyedropper's outline samples dragged through its handler on a real
 * view: a polygon averages the pixels inside it and on its edge, a
 * freehand outline those on the outline, a line those on the line; the
 * means are computed here over the pixel sets those shapes cover. A drag
 * that stays on one pixel picks that pixel. The colour pickers' samples
 * of a view and of a bare buffer: RGB as it is, CMYK as RGB or kept as
 * its stored bytes, points beyond the image limited to its edge. */
#include "strokefixture.h"

#include "colorcache.h"
#include "eyedrop.h"
#include "toolopts.h"
#include "viewwnd.h"

#include <functional>

namespace {

class EyedropAreaTest : public StrokeTest {
protected:
  void TearDown() override {
    RibbonEyedropOptions = EyedropOptionsRec{};
    ViewWnd.active = 0;
    StrokeTest::TearDown();
  }
  static void Drag(HWND view, const std::vector<POINT> &pts) {
    HWND canvas = Canvas(view);
    auto send = [&](UINT m, POINT p) { EyedropToolMouse(canvas, m, 0, (short)p.x, (short)p.y, MAKELONG(p.x, p.y)); };
    send(WM_LBUTTONDOWN, pts[0]);
    for (size_t i = 1; i < pts.size(); i++)
      send(WM_MOUSEMOVE, pts[i]);
    send(WM_LBUTTONUP, pts.back());
  }
};

TEST_F(EyedropAreaTest, OutlinesAverageThePixelsTheyCover) {
  struct Case {
    const char *what;
    short kind;
    std::vector<POINT> drag;
    std::function<bool(int, int)> in; /* the pixels averaged */
  } cases[] = {
      {"polygon: inside and on the edge", 2, {{5, 5}, {20, 5}, {20, 15}, {5, 15}},
       [](int x, int y) { return x >= 5 && x <= 20 && y >= 5 && y <= 15; }},
      {"freehand: on the outline only", 3, {{5, 5}, {20, 5}, {20, 15}, {5, 15}, {5, 5}},
       [](int x, int y) {
         return x >= 5 && x <= 20 && y >= 5 && y <= 15 && (x == 5 || x == 20 || y == 5 || y == 15);
       }},
      {"horizontal line", 4, {{4, 8}, {25, 8}}, [](int x, int y) { return y == 8 && x >= 4 && x <= 25; }},
      {"diagonal line", 4, {{3, 2}, {14, 13}}, [](int x, int y) { return x - y == 1 && x >= 3 && x <= 14; }},
      {"a drag on one pixel picks it", 2, {{9, 9}, {9, 9}}, [](int x, int y) { return x == 9 && y == 9; }},
  };
  for (const Case &c : cases) {
    HWND view = OpenPattern(DOC_RGB, 40, 30);
    ViewWnd.active = view;
    const std::vector<BYTE> px = ReadAll(Image(view));
    RibbonEyedropOptions.sampleSize = c.kind;
    RibbonEyedropOptions.target = EYEDROP_TARGET_FG;
    ColorState.fg = 0;
    Drag(view, c.drag);
    long sum[3] = {0, 0, 0}, n = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++)
        if (c.in(x, y)) {
          for (int k = 0; k < 3; k++)
            sum[k] += px[((size_t)y * 40 + x) * 3 + k];
          n++;
        }
    const DWORD want = (DWORD)(sum[0] / n) | (DWORD)(sum[1] / n) << 8 | (DWORD)(sum[2] / n) << 16;
    EXPECT_EQ(ColorState.fg & 0xFFFFFF, want) << c.what << " over " << n << " pixels";
    EXPECT_FALSE(ToolDragActive) << c.what;
  }
}

TEST_F(EyedropAreaTest, AClickPicksFromTheWindowClickedNotTheActiveView) {
  HWND active = OpenPattern(DOC_RGB, 40, 30), other = OpenPattern(DOC_GRAY, 40, 30);
  ViewWnd.active = active;
  RibbonEyedropOptions = EyedropOptionsRec{EYEDROP_TARGET_FG, 0};
  const BYTE g = ReadAll(Image(other))[5 * 40 + 7];
  EyedropToolMouse(Canvas(other), WM_LBUTTONDOWN, 0, 7, 5, MAKELONG(7, 5));
  EXPECT_EQ(ColorState.fg & 0xFFFFFF, (DWORD)g * 0x010101u);
}

TEST_F(EyedropAreaTest, TheColourPickersSamplesFillTheRecord) {
  HWND rgb = OpenPattern(DOC_RGB, 40, 30), cmyk = OpenPattern(DOC_CMYK, 40, 30);
  const std::vector<BYTE> rp = ReadAll(Image(rgb)), cp = ReadAll(Image(cmyk));
  ColorSample s{};
  ASSERT_EQ(EyedropSampleViewPixel(rgb, DOC_RGB, 7, 5, &s), 1);
  EXPECT_EQ(s.type, DOC_RGB);
  EXPECT_EQ(std::vector<BYTE>(s.color, s.color + 4),
            (std::vector<BYTE>{rp[(5 * 40 + 7) * 3], rp[(5 * 40 + 7) * 3 + 1], rp[(5 * 40 + 7) * 3 + 2], 0}));
  ColorSample edge{};
  ASSERT_EQ(EyedropSampleImagePixel(Image(rgb), DOC_RGB, 0, 99, 99, &edge), 1) << "beyond the image: its corner";
  EXPECT_EQ(edge.color[0], rp[(29 * 40 + 39) * 3]);
  EXPECT_EQ(EyedropSampleImagePixel(Image(rgb), DOC_RGB, 0, -1, 3, &edge), 0);
  EXPECT_EQ(EyedropSampleViewPixel(0, DOC_RGB, 1, 1, &edge), 0);

  const BYTE *stored = &cp[(5 * 40 + 7) * 4];
  EyedropPickerCmyk = TRUE;
  ASSERT_EQ(EyedropSampleViewPixel(cmyk, DOC_CMYK, 7, 5, &s), 1);
  EXPECT_EQ(std::vector<BYTE>(s.color, s.color + 4), std::vector<BYTE>(stored, stored + 4)) << "kept as stored";
  EyedropPickerCmyk = FALSE;
  ASSERT_EQ(EyedropSampleViewPixel(cmyk, DOC_CMYK, 7, 5, &s), 1);
  EXPECT_EQ(s.type, DOC_CMYK) << "the type stays CMYK";
  const BYTE ink[4] = {(BYTE)~stored[0], (BYTE)~stored[1], (BYTE)~stored[2], (BYTE)~stored[3]};
  const DWORD rgbOf = EyedropCmykToRgbCached(FALSE, ink);
  EXPECT_EQ(std::vector<BYTE>(s.color, s.color + 4),
            (std::vector<BYTE>{(BYTE)rgbOf, (BYTE)(rgbOf >> 8), (BYTE)(rgbOf >> 16), 0}))
      << "given as RGB through the cache";
}

} // namespace
