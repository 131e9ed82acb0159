/* The feedback drawing of strokes: right after a stroke the paint window
 * shows, pixel for pixel, what the renderer draws when the view is
 * repainted, on 256-colour, true-colour and hi-colour screens, for each
 * image type and one channel, across tile seams. Zoomed views and
 * 16-colour screens draw nothing directly and invalidate instead. */
#include "strokefixture.h"

#include "disp.h"
#include "prefsettings.h"

namespace {

struct FeedbackCase {
  const char *name;
  int bits;
  short type;
  short channel;
};

const FeedbackCase kFeedback[] = {
    {"palette_rgb", 8, DOC_RGB, -1},        {"palette_gray", 8, DOC_GRAY, -1},
    {"palette_cmyk", 8, DOC_CMYK, -1},      {"palette_bw", 8, DOC_BW, -1},
    {"palette_channel", 8, DOC_RGB, 2},     {"true_rgb", 24, DOC_RGB, -1},
    {"true_gray", 24, DOC_GRAY, -1},        {"true_cmyk_channel", 24, DOC_CMYK, 3},
    {"true_bw", 24, DOC_BW, -1},            {"hicolor_rgb", 16, DOC_RGB, -1},
    {"hicolor_gray", 16, DOC_GRAY, -1},     {"hicolor_cmyk", 16, DOC_CMYK, -1},
};

class FeedbackTiles : public StrokeTest, public ::testing::WithParamInterface<FeedbackCase> {};

TEST_P(FeedbackTiles, EqualTheRenderer) {
  const FeedbackCase &c = GetParam();
  ASSERT_TRUE(RenderScreen(1024, 768, c.bits));
  PrefsBlock.dither = 1;
  HWND view = OpenPattern(c.type, 200, 150);
  if (c.channel >= 0)
    ViewSetChannel(view, (short)((c.type == DOC_CMYK ? VIEW_CH_CYAN : VIEW_CH_RED) + c.channel));
  ViewActivate(view, VIEW_ACTIVATE);
  HWND canvas = Canvas(view);
  PaintWhole(canvas);
  const lvt::Pixels before = lvt::WindowPixels(canvas);
  brush_.brush.opacity = c.type == DOC_BW ? 100 : 70;
  /* Across the seams at 24 and 48 both ways. */
  Stroke(view, PaintbrushToolMouse, {{10, 15}, {70, 60}, {20, 100}});
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(canvas, &pending, FALSE));
  const lvt::Pixels shown = lvt::WindowPixels(canvas);
  EXPECT_NE(shown.px, before.px);
  InvalidateRect(canvas, nullptr, FALSE);
  PaintWhole(canvas);
  const lvt::Pixels rendered = lvt::WindowPixels(canvas);
  ASSERT_EQ(shown.px.size(), rendered.px.size());
  int differ = 0;
  size_t first = 0;
  for (size_t i = 0; i < shown.px.size(); i++)
    if (shown.px[i] != rendered.px[i] && !differ++)
      first = i;
  EXPECT_EQ(differ, 0) << "first at " << first % shown.w << "," << first / shown.w << ": " << std::hex
                       << shown.px[first] << " drawn, " << rendered.px[first] << " rendered";
}

INSTANTIATE_TEST_SUITE_P(Screens, FeedbackTiles, ::testing::ValuesIn(kFeedback),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StrokeTest, ZoomedViewsAndSixteenColourScreensInvalidate) {
  for (int bits : {24, 4}) {
    ASSERT_TRUE(RenderScreen(1024, 768, bits));
    HWND view = OpenPattern(DOC_RGB, 200, 150, bits == 24 ? 2 : 1);
    HWND canvas = Canvas(view);
    PaintWhole(canvas);
    HWND c = canvas;
    POINT a{10, 10}, b{40, 30};
    POINT ia = ToImage(view, a), ib = ToImage(view, b);
    PaintbrushToolMouse(c, WM_LBUTTONDOWN, 0, 10, 10, MAKELONG(ia.x, ia.y));
    EXPECT_EQ(StrokeState.feedback, 0) << bits;
    PaintbrushToolMouse(c, WM_MOUSEMOVE, 0, 40, 30, MAKELONG(ib.x, ib.y));
    PaintbrushToolMouse(c, WM_LBUTTONUP, 0, 40, 30, MAKELONG(ib.x, ib.y));
    Close(view);
    lvt::RunUntilIdle();
  }
}

TEST(FeedbackTile, OddPackedRowsArePadded) {
  /* 9 pixels a row pack to 2 bytes (even), 17 to 3 (odd): both drawn. */
  BYTE rows[3 * 4];
  memset(rows, 0xAA, sizeof rows);
  BYTE pad[4 * 4];
  EXPECT_EQ(RowsPadOdd(pad, rows, 2, 4), 0);
  EXPECT_EQ(RowsPadOdd(pad, rows, 3, 4), 1);
  EXPECT_EQ(pad[3], 0);
  EXPECT_EQ(pad[4], 0xAA);
}

} // namespace
