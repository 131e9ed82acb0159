/* Dodge and burn through its handler: each byte under the stroke becomes
 * (T[v] x c + v x (255 - c)) / 255 with T the highlight/midtone/shadow
 * table and c the coverage of the spacing walk; all-zero settings leave
 * the image unchanged; one channel of a view alone changes; a change of
 * Midtone between strokes breaks the join; undo and redo byte-exact, and
 * Undo Last Stroke after continued strokes of dodge and burn and lighten. */
#include "strokefixture.h"

#include "dodge.h"
#include "paint.h"
#include "tunedlgs.h"

#include <string>
#include <utility>

namespace {

// Paints short strokes by calling the tools' mouse handlers directly and compares the image bytes
// with a model or with earlier states. The model lays the press dab and the spacing walk into a
// coverage map, then mixes each covered byte with its value from the tone table. The handler takes
// its settings from the global option slot, which SetUp points at rec_, so a test changes the tool
// by writing that record. Strokes with continuous set may join into one undo step, and
// StrokeJoin.recordTiles tells whether the last one did.
constexpr short kSize = 24;

class DodgeTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    kept_ = ToolOptions[OPT_SLOT_DODGE];
    ToolOptions[OPT_SLOT_DODGE] = &rec_;
    memset(&rec_, 0, sizeof rec_);
    rec_.dodge = DodgeOptions{0, 0, 0, 0, 1, 0, 5, kSize, kSize};
  }
  void TearDown() override {
    // rec_ ends with the fixture, so the slot must not go on pointing at it.
    ToolOptions[OPT_SLOT_DODGE] = kept_;
    StrokeTest::TearDown();
  }

  // Sends a press at p, one move to q and a release at q; the release adds no length, so the
  // stroke is the single line from p to q. The point is passed both as two shorts and packed into
  // one long.
  static void Drag(HWND view, POINT p, POINT q, TOOLSLOTPROC tool = DodgeBurnToolMouse) {
    for (auto [m, at] : {std::pair{WM_LBUTTONDOWN, p}, std::pair{WM_MOUSEMOVE, q}, std::pair{WM_LBUTTONUP, q}})
      tool(Canvas(view), m, 0, (short)at.x, (short)at.y, MAKELONG(at.x, at.y));
  }

  ToolOptionRecord rec_{};
  ToolOptionRecord FAR *kept_ = nullptr;
};

TEST_F(DodgeTest, AStrokeMixesTheToneTableByCoverage) {
  struct Case {
    const char *what;
    // A channel of -1 leaves the composite shown; 0 and up select one colour plane counted from
    // VIEW_CH_RED. The p below is the number of bytes in a pixel.
    short type, channel, h, m, s, soft;
    int p;
  } cases[] = {
      {"increase contrast on RGB", DOC_RGB, -1, 10, 0, -10, 0, 3},
      {"threshold on gray", DOC_GRAY, -1, 50, 0, -50, 0, 1},
      {"increase exposure, soft, on RGB", DOC_RGB, -1, 12, 20, 20, 50, 3},
      {"darken midtone on CMYK", DOC_CMYK, -1, 0, -10, 0, 25, 4},
      {"lighten shadow on the blue channel only", DOC_RGB, 2, 0, -5, 10, 0, 3},
      {"all zero leaves the image unchanged", DOC_RGB, -1, 0, 0, 0, 50, 3},
  };
  for (const Case &c : cases) {
    rec_.dodge.highlight = c.h;
    rec_.dodge.midtone = c.m;
    rec_.dodge.shadow = c.s;
    rec_.dodge.softEdge = c.soft;
    HWND view = OpenPattern(c.type, 60, 40);
    if (c.channel >= 0)
      ViewSetChannel(view, (short)(VIEW_CH_RED + c.channel));
    const std::vector<BYTE> before = ReadAll(Image(view));
    const POINT p = {18, 20}, q = {40, 17};
    Drag(view, p, q);

    // The model needs the very tip the handler paints with, or the coverage would differ at the
    // rim: the plain round table for a hard edge, a generated one when soft is above 0.
    std::vector<BYTE> tip(kSize * kSize);
    if (c.soft)
      BrushTipGenerate(tip.data(), kSize, kSize, 4, 5, 100, c.soft);
    else
      FillRoundTable(tip.data());
    StrokeReference ref(60, 40, c.p, tip.data(), kSize, kSize, 255);
    // The press leaves a dab of its own at p, and the walk then continues from there at the
    // stroke's spacing.
    ref.Dab(p);
    ref.Walk(p, q, StrokeSpacing(kSize, kSize));
    BYTE table[256];
    LutBuildHms(c.h, c.m, c.s, table);
    std::vector<BYTE> want = before;
    for (size_t i = 0; i < ref.cov.size(); i++)
      for (int k = 0; k < c.p; k++) {
        if (c.channel >= 0 && k != c.channel)
          continue;
        BYTE &v = want[i * c.p + k];
        // With v = 100, a table value of 140 and a coverage of 51 this gives (7140 + 20400) / 255
        // = 108. Coverage 0 keeps v and 255 takes the table value whole. The division truncates,
        // so a rounding version would miss by one on some bytes.
        v = (BYTE)((table[v] * ref.cov[i] + v * (255 - ref.cov[i])) / 255);
      }
    const std::vector<BYTE> after = ReadAll(Image(view));
    EXPECT_EQ(after, want) << c.what;
    // Agreement with the model alone would also hold if neither side did anything, so settings
    // other than zero must be seen to change the image.
    if (c.h == 0 && c.m == 0 && c.s == 0) {
      EXPECT_EQ(after, before) << c.what;
    } else {
      EXPECT_NE(after, before) << c.what;
    }
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view)), before) << c.what << ": undo";
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view)), want) << c.what << ": redo";
    StrokeFreeBuffers();
  }
}

TEST_F(DodgeTest, AChangedMidtoneNeverJoinsTheLastStroke) {
  rec_.dodge.continuous = 1;
  rec_.dodge.midtone = 20;
  HWND view = OpenPattern(DOC_RGB, 60, 40);
  Drag(view, POINT{15, 15}, POINT{20, 15});
  // This stroke starts well away from the end of the first, at (35, 25) after (20, 15), so joining
  // does not need the strokes to touch. The third stroke repeats it exactly, which leaves the
  // Midtone as the only reason for the join to break.
  Drag(view, POINT{35, 25}, POINT{40, 25});
  EXPECT_TRUE(StrokeJoin.recordTiles) << "the same settings and key join";
  rec_.dodge.midtone = -20;
  Drag(view, POINT{35, 25}, POINT{40, 25});
  EXPECT_FALSE(StrokeJoin.recordTiles) << "a changed Midtone starts afresh";
}

TEST_F(DodgeTest, UndoLastStrokeTakesBackOnlyTheLastOfContinuedStrokes) {
  ToolOptionRecord lighten{};
  lighten.lighten = LightenOptions{30, 1, 40, 1, 5, 12, 12, {}};
  // The fixture looks after the dodge slot only, so the lighten slot and the current tool are kept
  // here and put back at the end.
  ToolOptionRecord FAR *kept = ToolOptions[OPT_SLOT_LIGHTEN];
  const short keptTool = ToolCurrent.tool;
  ToolOptions[OPT_SLOT_LIGHTEN] = &lighten;
  rec_.dodge = DodgeOptions{20, 10, -20, 30, 1, 1, 5, 12, 12};
  struct Case {
    const char *what;
    TOOLSLOTPROC tool;
    short current;
  } cases[] = {{"dodge and burn", DodgeBurnToolMouse, TOOL_DODGE_BURN}, {"lighten", LightenDarkenMouse, TOOL_LIGHTEN}};
  for (const Case &c : cases) {
    ToolCurrent.tool = c.current;
    HWND view = OpenPattern(DOC_RGB, 80, 60);
    const std::vector<BYTE> before = ReadAll(Image(view));
    Drag(view, POINT{20, 20}, POINT{30, 24}, c.tool);
    const std::vector<BYTE> first = ReadAll(Image(view));
    Drag(view, POINT{50, 40}, POINT{40, 30}, c.tool);
    // If the second stroke changed nothing, the checks after it would pass without anything being
    // taken back.
    ASSERT_NE(ReadAll(Image(view)), first) << c.what;
    EXPECT_TRUE(StrokeJoin.recordTiles) << c.what << ": the second stroke continues the first";
    // There are two depths of undo: this returns to the state between the strokes, and the swap
    // after it goes back past both, because joined strokes share one document undo step.
    StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
    EXPECT_EQ(ReadAll(Image(view)), first) << c.what << ": only the second stroke is taken back";
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view)), before) << c.what << ": Edit > Undo takes back the chain";
    StrokeFreeBuffers();
  }
  ToolOptions[OPT_SLOT_LIGHTEN] = kept;
  ToolCurrent.tool = keptTool;
}

TEST_F(DodgeTest, IndexedAndBlackAndWhiteImagesAreRefused) {
  struct Case {
    short type;
    const char *code;
  } cases[] = {{DOC_INDEXED, "[C003]"}, {DOC_INDEXED16, "[C003]"}, {DOC_BW, "[C004]"}};
  rec_.dodge.midtone = 30;
  for (const Case &c : cases) {
    HWND view = OpenPattern(c.type, 40, 30);
    const std::vector<BYTE> before = ReadAll(Image(view));
    // Messages of earlier cases are dropped, so the code looked for below can only come from this
    // press. The drag must not become active either, or the move and release that follow would
    // count as a stroke.
    Shown().clear();
    Drag(view, POINT{20, 15}, POINT{25, 15});
    EXPECT_EQ(ReadAll(Image(view)), before) << c.code;
    EXPECT_NE(LastBoxText().find(c.code), std::string::npos) << LastBoxText();
    EXPECT_FALSE(ToolDragActive);
  }
  EXPECT_EQ(ToolSlotMouseProc(TOOL_DODGE_BURN), (TOOLSLOTPROC)DodgeBurnToolMouse);
}

} // namespace
