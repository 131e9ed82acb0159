/* Lighten and darken through their shared handler: a stroke against a
 * reference that lays the tip along the spacing walk with coverage held
 * at the dab strength (255 x amount / 100) and moves each byte by its
 * coverage, clamped; gray, RGB, CMYK (the stored bytes rise) and one
 * channel of RGB; undo and redo byte-exact; indexed images refused. */
#include "strokefixture.h"

#include "dodge.h"
#include "paint.h"

#include <string>

namespace {

constexpr short kSize = 24;

// Lends the lighten and darken slots two option records of its own, so a test can set amounts
// freely. The slots are global pointers and rec_ dies with the fixture, so TearDown has to put the
// kept pointers back.
class LightenTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    keptTool_ = ToolCurrent.tool;
    for (int i = 0; i < 2; i++) {
      kept_[i] = ToolOptions[OPT_SLOT_LIGHTEN + i];
      ToolOptions[OPT_SLOT_LIGHTEN + i] = &rec_[i];
      memset(&rec_[i], 0, sizeof rec_[i]);
      rec_[i].lighten = LightenOptions{20, 1, 0, 0, 5, kSize, kSize, {}};
    }
  }
  void TearDown() override {
    for (int i = 0; i < 2; i++)
      ToolOptions[OPT_SLOT_LIGHTEN + i] = kept_[i];
    ToolCurrent.tool = keptTool_;
    StrokeTest::TearDown();
  }

  // The same point goes in as the mouse position and as the packed image point, so tests state
  // positions directly in image pixels.
  void Send(HWND view, UINT message, POINT at) {
    LightenDarkenMouse(Canvas(view), message, 0, (short)at.x, (short)at.y, MAKELONG(at.x, at.y));
  }

  /* The hard round tip at the amount. */
  static std::vector<BYTE> HardTip(int amount) {
    // Scales the full round tip down by the amount with truncation, the same way as the strength
    // given to the reference: 255 at 20 % becomes 51.
    std::vector<BYTE> tip(kSize * kSize);
    FillRoundTable(tip.data());
    for (BYTE &b : tip)
      b = (BYTE)(b * amount / 100);
    return tip;
  }

  static std::vector<BYTE> Apply(const StrokeReference &ref, std::vector<BYTE> px, bool lighten, int channel) {
    // Coverage is applied once per byte, after the whole stroke is gathered, not once per dab.
    // Where dabs overlap at 20 %, a byte still moves by no more than 51.
    for (size_t i = 0; i < ref.cov.size(); i++)
      for (int k = 0; k < ref.p; k++) {
        if (channel >= 0 && k != channel)
          continue;
        BYTE &b = px[i * ref.p + k];
        b = (BYTE)std::clamp(lighten ? b + ref.cov[i] : b - ref.cov[i], 0, 255);
      }
    return px;
  }

  ToolOptionRecord rec_[2]{};
  ToolOptionRecord FAR *kept_[2]{};
  short keptTool_ = 0;
};

TEST_F(LightenTest, AStrokeMovesEachByteByItsCoverage) {
  struct Case {
    const char *what;
    short tool, type, channel, amount, soft;
    int p;
  } cases[] = {
      {"lighten 20 % on RGB", TOOL_LIGHTEN, DOC_RGB, -1, 20, 0, 3},
      {"darken 20 % on RGB", TOOL_DARKEN, DOC_RGB, -1, 20, 0, 3},
      {"lighten 100 % on gray", TOOL_LIGHTEN, DOC_GRAY, -1, 100, 0, 1},
      {"darken 100 % on gray", TOOL_DARKEN, DOC_GRAY, -1, 100, 0, 1},
      {"lighten 60 % on CMYK raises the stored bytes", TOOL_LIGHTEN, DOC_CMYK, -1, 60, 0, 4},
      {"darken 45 % soft on RGB", TOOL_DARKEN, DOC_RGB, -1, 45, 50, 3},
      {"lighten 70 % on the green channel only", TOOL_LIGHTEN, DOC_RGB, 1, 70, 0, 3},
  };
  for (const Case &c : cases) {
    ToolCurrent.tool = c.tool;
    // rec_ is indexed by the distance from TOOL_LIGHTEN, so this relies on darken being the next
    // tool id, just as its option slot is the next slot.
    LightenOptions &o = rec_[c.tool - TOOL_LIGHTEN].lighten;
    o.amount = c.amount;
    o.softEdge = c.soft;
    HWND view = OpenPattern(c.type, 60, 40);
    if (c.channel >= 0)
      ViewSetChannel(view, (short)(VIEW_CH_RED + c.channel));
    const std::vector<BYTE> before = ReadAll(Image(view));
    const POINT p = {20, 20}, q = {41, 22};
    // The press lays the dab at p and the move walks on to q. Releasing at the same q must add
    // nothing, because the reference has no dab for it.
    Send(view, WM_LBUTTONDOWN, p);
    Send(view, WM_MOUSEMOVE, q);
    Send(view, WM_LBUTTONUP, q);

    std::vector<BYTE> tip = HardTip(c.amount);
    // A soft edge changes the shape of the tip, so the hard one is replaced by a generated tip of
    // the same size and amount.
    if (c.soft)
      BrushTipGenerate(tip.data(), kSize, kSize, 4, 5, c.amount, c.soft);
    StrokeReference ref(60, 40, c.p, tip.data(), kSize, kSize, 255 * c.amount / 100);
    ref.Dab(p);
    ref.Walk(p, q, StrokeSpacing(kSize, kSize));
    const std::vector<BYTE> want = Apply(ref, before, c.tool == TOOL_LIGHTEN, c.channel);
    const std::vector<BYTE> after = ReadAll(Image(view));
    EXPECT_EQ(after, want) << c.what;
    if (c.amount == 100) {
      // Both cases with amount 100 are gray, one byte per pixel, so 20 * 60 + 20 is the pixel at
      // the stroke's start. A full-strength dab drives it to the limit whatever it held before.
      EXPECT_EQ(after[(size_t)20 * 60 + 20], c.tool == TOOL_LIGHTEN ? 255 : 0) << c.what << ": under the centre";
    }
    // One call swaps the stroke out and a second swaps it back in, so the same function serves for
    // undo and redo.
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view)), before) << c.what << ": undo";
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view)), want) << c.what << ": redo";
    StrokeFreeBuffers();
  }
}

TEST_F(LightenTest, IndexedImagesAreRefusedAndAZeroAmountIgnoresTheClick) {
  ToolCurrent.tool = TOOL_LIGHTEN;
  HWND view = OpenPattern(DOC_INDEXED, 40, 30);
  const std::vector<BYTE> before = ReadAll(Image(view));
  // Cleared so that the box text found below can only come from this click.
  Shown().clear();
  Send(view, WM_LBUTTONDOWN, POINT{20, 15});
  Send(view, WM_LBUTTONUP, POINT{20, 15});
  EXPECT_EQ(ReadAll(Image(view)), before);
  EXPECT_NE(LastBoxText().find("[C003]"), std::string::npos) << LastBoxText();
  EXPECT_FALSE(ToolDragActive);

  // An amount of 0 could not change a byte, so the press must not even start a drag.
  rec_[0].lighten.amount = 0;
  HWND gray = OpenPattern(DOC_GRAY, 40, 30);
  const std::vector<BYTE> kept = ReadAll(Image(gray));
  Send(gray, WM_LBUTTONDOWN, POINT{20, 15});
  EXPECT_FALSE(ToolDragActive);
  EXPECT_EQ(ReadAll(Image(gray)), kept);
  // Both tools share one handler, which has to tell lighten from darken by the current tool.
  EXPECT_EQ(ToolSlotMouseProc(TOOL_LIGHTEN), (TOOLSLOTPROC)LightenDarkenMouse);
  EXPECT_EQ(ToolSlotMouseProc(TOOL_DARKEN), (TOOLSLOTPROC)LightenDarkenMouse);
}

} // namespace
