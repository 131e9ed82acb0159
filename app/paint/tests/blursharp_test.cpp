/* The blur and sharpen tools against a convolution written here from the
 * kernel table (edge rows and columns repeated, 0 for sums <= 0, 255 from
 * 255 x divisor up, else the truncated quotient), blended by the hard
 * tip's coverage: the ten kernels, the dot that blur 3 spreads to a
 * 3 x 3 block of 28, sharpen at the image's edges, a stroke passing the
 * same place filtering it once, joined and fresh second strokes, the
 * paint modes, a single-channel view, the refusals, Undo and Redo. */
#include "strokefixture.h"

#include "blursharp.h"
#include "bufstore.h"
#include "docfixture.h"
#include "paint.h"
#include "viewwnd.h"

#include <string>

namespace {

/* The kernel table: 3 x 3 as corner, edge, centre; 5 x 5 as w0..w6. */
struct Kernel {
  int size;
  int w[7];
  int divisor;
};
const Kernel kBlurs[5] = {{3, {0, 1, 4}, 8},
                          {3, {1, 2, 2}, 14},
                          {3, {1, 1, 1}, 9},
                          {5, {1, 1, 2, 1, 2, 3, 5}, 45},
                          {5, {1, 1, 1, 1, 1, 1, 1}, 25}};
const Kernel kSharpens[5] = {{3, {0, -1, 8}, 4},
                             {3, {-1, -1, 16}, 8},
                             {3, {-1, -2, 24}, 12},
                             {5, {-1, -1, -2, -1, -2, -3, 80}, 40},
                             {5, {0, -1, -2, -1, -5, -8, 128}, 60}};

/* The weight at vertical and horizontal distance dy, dx. */
int Weight(const Kernel &k, int dy, int dx) {
  if (k.size == 3) {
    const int d = dy + dx;
    return k.w[d == 2 ? 0 : d == 1 ? 1 : 2];
  }
  static const int place[3][3] = {{6, 5, 2}, {5, 4, 3}, {2, 1, 0}}; /* [dy][dx] */
  return k.w[place[dy][dx]];
}

/* The filtered image; channel -1 filters every byte. */
std::vector<BYTE> Convolve(const std::vector<BYTE> &img, int w, int h, int p, const Kernel &k, int channel = -1) {
  std::vector<BYTE> out = img;
  const int n = k.size / 2;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int b = 0; b < p; b++) {
        if (channel >= 0 && b != channel)
          continue;
        int s = 0;
        for (int j = -n; j <= n; j++)
          for (int i = -n; i <= n; i++) {
            const int yy = std::clamp(y + j, 0, h - 1), xx = std::clamp(x + i, 0, w - 1);
            s += Weight(k, std::abs(j), std::abs(i)) * img[((size_t)yy * w + xx) * p + b];
          }
        out[((size_t)y * w + x) * p + b] = (BYTE)(s <= 0 ? 0 : s >= 255 * k.divisor ? 255 : s / k.divisor);
      }
  return out;
}

/* The filtered bytes mixed in by coverage: (F c + v (255 - c)) / 255,
 * in mode 0 only where darker, in mode 1 only where lighter. */
std::vector<BYTE> Blend(const std::vector<BYTE> &orig, const std::vector<BYTE> &filtered, const std::vector<int> &cov,
                        int p, int mode = 2) {
  std::vector<BYTE> out = orig;
  for (size_t i = 0; i < cov.size(); i++)
    for (int b = 0; b < p; b++) {
      const size_t at = i * p + b;
      const int f = filtered[at], v = orig[at];
      if ((mode == 0 && f >= v) || (mode == 1 && f <= v))
        continue;
      out[at] = (BYTE)((f * cov[i] + v * (255 - cov[i])) / 255);
    }
  return out;
}

class BlurSharpenTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    kept_[0] = ToolOptions[OPT_SLOT_BLUR];
    kept_[1] = ToolOptions[OPT_SLOT_SHARPEN];
    ToolOptions[OPT_SLOT_BLUR] = &blur_;
    ToolOptions[OPT_SLOT_SHARPEN] = &sharpen_;
    blur_.blur = BlurOptions{3, 1, 2, 0, 5, 10, 10, {}};
    sharpen_.blur = BlurOptions{3, 1, 2, 0, 5, 10, 10, {}};
    keptTool_ = ToolCurrent.tool;
  }
  void TearDown() override {
    ToolCurrent.tool = keptTool_;
    ToolOptions[OPT_SLOT_BLUR] = kept_[0];
    ToolOptions[OPT_SLOT_SHARPEN] = kept_[1];
    StrokeTest::TearDown();
  }

  /* The client point over an image point of the view. */
  static POINT Client(HWND view, POINT image) {
    const POINT o = ToImage(view, POINT{40, 40});
    return POINT{image.x + 40 - o.x, image.y + 40 - o.y};
  }

  /* A stroke of the tool through image points. */
  void Run(HWND view, short tool, const std::vector<POINT> &image) {
    ToolCurrent.tool = tool;
    std::vector<POINT> client;
    for (POINT q : image)
      client.push_back(Client(view, q));
    Stroke(view, BlurSharpenToolMouse, client);
  }

  /* The coverage of the hard dabs of a stroke through the points, spaced
   * as the engine spaces them. */
  std::vector<int> Coverage(const BlurOptions &o, int w, int h, const std::vector<POINT> &dabs) {
    const short strength = BrushTipSetHard(o.width, o.height, (WORD)o.shape, 100);
    StrokeReference ref(w, h, 1, PaintWork()->tip, o.width, o.height, strength);
    const short spacing = std::max<short>(StrokeSpacing(o.width, o.height), o.spacing);
    ref.Stroke(dabs, o.spacing, spacing);
    return ref.cov;
  }

  ToolOptionRecord blur_{}, sharpen_{};

private:
  ToolOptionRecord FAR *kept_[2]{};
  short keptTool_ = 0;
};

TEST_F(BlurSharpenTest, TheTenKernelsFilterTheSavedCopyWithEdgesRepeated) {
  HWND view = OpenPattern(DOC_RGB, 30, 20);
  ViewWnd.active = view;
  const short image = Image(view);
  const std::vector<BYTE> before = ReadAll(image);
  struct Rect {
    short x, y, w, h;
  } rects[] = {{0, 0, 12, 9}, {22, 14, 8, 6}, {9, 5, 7, 7}, {25, 0, 24, 24}};
  for (int sharpen = 0; sharpen < 2; sharpen++)
    for (short s = 1; s <= 5; s++) {
      const std::vector<BYTE> want = Convolve(before, 30, 20, 3, (sharpen ? kSharpens : kBlurs)[s - 1]);
      for (const Rect &r : rects) {
        std::vector<BYTE> tile((size_t)r.w * r.h * 3, 0xCD);
        ASSERT_EQ(RetouchFilter(image, r.x, r.y, r.w, r.h, sharpen, s, tile.data()), 1);
        const int cw = std::min<int>(r.w, 30 - r.x), ch = std::min<int>(r.h, 20 - r.y);
        for (int j = 0; j < ch; j++)
          for (int i = 0; i < cw * 3; i++)
            ASSERT_EQ(tile[(size_t)j * r.w * 3 + i], want[((size_t)(r.y + j) * 30 + r.x) * 3 + i])
                << (sharpen ? "sharpen " : "blur ") << s << " at " << r.x << "," << r.y << " row " << j << " byte " << i;
      }
    }
  BYTE tile[16];
  EXPECT_EQ(RetouchFilter(image, 0, 0, 2, 2, FALSE, 0, tile), 0) << "strength 0";
  EXPECT_EQ(RetouchFilter(image, 0, 0, 2, 2, TRUE, 6, tile), 0) << "strength 6";
}

TEST_F(BlurSharpenTest, StrokesBlendTheFilteredCopyByCoverage) {
  struct Case {
    const char *what;
    short tool, type, strength, mode;
    std::vector<POINT> points;
    bool dot;   /* a white dot at (20, 15) on black, else the pattern */
  } cases[] = {
      {"blur 3 over a white dot", TOOL_BLUR, DOC_GRAY, 3, 2, {{20, 15}}, true},
      {"blur 3 passing the dot three times", TOOL_BLUR, DOC_GRAY, 3, 2, {{20, 15}, {22, 15}, {20, 15}, {21, 16}}, true},
      {"blur 3 if darker keeps only the darker centre", TOOL_BLUR, DOC_GRAY, 3, 0, {{20, 15}}, true},
      {"blur 3 if lighter keeps only the lighter ring", TOOL_BLUR, DOC_GRAY, 3, 1, {{20, 15}}, true},
      {"blur 5 on RGB", TOOL_BLUR, DOC_RGB, 5, 2, {{12, 10}, {16, 11}, {20, 12}}, false},
      {"sharpen 5 at the top-left edge", TOOL_SHARPEN, DOC_RGB, 5, 2, {{1, 1}}, false},
      {"sharpen 5 at the bottom-right edge", TOOL_SHARPEN, DOC_GRAY, 5, 2, {{38, 28}}, false},
      {"sharpen 4 on CMYK", TOOL_SHARPEN, DOC_CMYK, 4, 2, {{10, 20}, {14, 18}}, false},
      {"sharpen 1 on gray", TOOL_SHARPEN, DOC_GRAY, 1, 2, {{25, 5}}, false},
  };
  for (const Case &c : cases) {
    ToolOptionRecord &rec = c.tool == TOOL_BLUR ? blur_ : sharpen_;
    rec.blur.strength = c.strength;
    rec.blur.brushMode = c.mode;
    HWND view = OpenPattern(c.type, 40, 30);
    ViewWnd.active = view;
    const short image = Image(view);
    if (c.dot) {
      BufFillByte(image, 0);
      const BYTE white = 255;
      StrokeWritePixels(image, 20, 15, &white, 1, 1);
    }
    const std::vector<BYTE> before = ReadAll(image);
    const int p = (int)(before.size() / (40 * 30));
    Run(view, c.tool, c.points);
    const std::vector<BYTE> filtered = Convolve(before, 40, 30, p, (c.tool == TOOL_BLUR ? kBlurs : kSharpens)[c.strength - 1]);
    const std::vector<BYTE> want = Blend(before, filtered, Coverage(rec.blur, 40, 30, c.points), p, c.mode);
    const std::vector<BYTE> after = ReadAll(image);
    EXPECT_EQ(after, want) << c.what;
    if (c.dot && c.mode == 2) {
      for (int y = 13; y <= 17; y++)
        for (int x = 18; x <= 22; x++) {
          EXPECT_EQ(after[(size_t)y * 40 + x], std::abs(x - 20) <= 1 && std::abs(y - 15) <= 1 ? 28 : 0)
              << c.what << " at " << x << "," << y;
        }
    }
    DocUndoSwap();
    EXPECT_EQ(ReadAll(image), before) << c.what << ": undo";
    DocUndoSwap();
    EXPECT_EQ(ReadAll(image), want) << c.what << ": redo";
    StrokeFreeBuffers();
  }
}

TEST_F(BlurSharpenTest, AFlatEdgeStaysUnderSharpen) {
  HWND view = OpenPattern(DOC_RGB, 40, 30);
  ViewWnd.active = view;
  const short image = Image(view);
  BufFillByte(image, 90);
  const std::vector<BYTE> before = ReadAll(image);
  sharpen_.blur.strength = 5;
  Run(view, TOOL_SHARPEN, {{0, 0}, {39, 0}, {39, 29}});
  EXPECT_EQ(ReadAll(image), before);
}

TEST_F(BlurSharpenTest, ASecondStrokeFiltersAgainUnlessItJoinsTheFirst) {
  for (short key : {0, 7}) {
    blur_.blur.continuous = key;
    HWND view = OpenPattern(DOC_GRAY, 40, 30);
    ViewWnd.active = view;
    const short image = Image(view);
    BufFillByte(image, 0);
    const BYTE white = 255;
    StrokeWritePixels(image, 20, 15, &white, 1, 1);
    const std::vector<BYTE> before = ReadAll(image);
    Run(view, TOOL_BLUR, {{20, 15}});
    Run(view, TOOL_BLUR, {{20, 15}});
    const std::vector<BYTE> once = Convolve(before, 40, 30, 1, kBlurs[2]);
    const std::vector<int> cov = Coverage(blur_.blur, 40, 30, {{20, 15}});
    const std::vector<BYTE> first = Blend(before, once, cov, 1);
    const std::vector<BYTE> want = key ? first : Blend(first, Convolve(first, 40, 30, 1, kBlurs[2]), cov, 1);
    EXPECT_EQ(ReadAll(image), want) << "join key " << key;
    StrokeFreeBuffers();
  }
}

TEST_F(BlurSharpenTest, AOneChannelViewFiltersOnlyThatChannel) {
  HWND view = OpenPattern(DOC_RGB, 40, 30);
  ViewWnd.active = view;
  ViewSetChannel(view, (short)(VIEW_CH_RED + 1));
  ASSERT_EQ(ViewGetChannel(view), 1);
  const short image = Image(view);
  const std::vector<BYTE> before = ReadAll(image);
  sharpen_.blur.strength = 2;
  Run(view, TOOL_SHARPEN, {{15, 12}, {19, 14}});
  const std::vector<BYTE> filtered = Convolve(before, 40, 30, 3, kSharpens[1], 1);
  std::vector<int> cov = Coverage(sharpen_.blur, 40, 30, {{15, 12}, {19, 14}});
  EXPECT_EQ(ReadAll(image), Blend(before, filtered, cov, 3));
}

TEST_F(BlurSharpenTest, IndexedAndBlackAndWhiteImagesAreRefused) {
  for (short type : {DOC_INDEXED, DOC_INDEXED16, DOC_BW}) {
    HWND view = OpenPattern(type, 40, 30);
    const std::vector<BYTE> before = ReadAll(Image(view));
    Shown().clear();
    Run(view, TOOL_BLUR, {{20, 15}, {25, 18}});
    EXPECT_EQ(ReadAll(Image(view)), before) << type;
    EXPECT_NE(LastBoxText().find(type == DOC_BW ? "[C004]" : "[C003]"), std::string::npos) << LastBoxText();
    EXPECT_FALSE(ToolDragActive);
  }
  EXPECT_EQ(ToolSlotProcs[17], (TOOLSLOTPROC)BlurSharpenToolMouse);
  EXPECT_EQ(ToolSlotProcs[18], (TOOLSLOTPROC)BlurSharpenToolMouse);
}

} // namespace
