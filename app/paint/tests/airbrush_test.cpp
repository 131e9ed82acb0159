/* The airbrush and the spray can through their handlers on the virtual
 * clock: the coverage of a resting stroke against a reference that lays
 * the generated tip once per dab (rates 0, 5 and 100, fade 10), the
 * click that gives the airbrush two dabs and the spray can one, Shift at
 * button-down and while moving, undo and redo of the pixels, and Undo
 * Last Stroke after continued strokes of the airbrush, smudge and clone. */
#include "strokefixture.h"

#include "airbrush.h"
#include "clone.h"
#include "smudge.h"
#include "lvtest/desktop.h"

#include <string>

namespace {

constexpr short kSize = 16, kOpacity = 50, kSoft = 60;

class AirbrushTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    lvt::UseVirtualClock(0);
    for (int i = 0; i < 2; i++) {
      kept_[i] = ToolOptions[OPT_SLOT_AIRBRUSH + i];
      ToolOptions[OPT_SLOT_AIRBRUSH + i] = &rec_[i];
      memset(&rec_[i], 0, sizeof rec_[i]);
      rec_[i].air = AirbrushOptions{kOpacity, 1, kSoft, 0, 0, 2, 0, 1, kSize, kSize, 0, 1, 0, {}};
    }
  }
  void TearDown() override {
    for (int i = 0; i < 2; i++)
      ToolOptions[OPT_SLOT_AIRBRUSH + i] = kept_[i];
    StrokeTest::TearDown();
  }

  /* The tip of a kind as the engine generates it. */
  static std::vector<BYTE> Tip(short kind) {
    std::vector<BYTE> tip(kSize * kSize);
    BrushTipGenerate(tip.data(), kSize, kSize, kind, 1, kOpacity, kSoft);
    return tip;
  }
  static int Strength() { return kOpacity * 255 / 100; }

  void Send(TOOLSLOTPROC tool, UINT message, POINT at, WPARAM keys = 0) {
    tool(Canvas(view_), message, keys, (short)at.x, (short)at.y, MAKELONG(at.x, at.y));
  }
  std::vector<int> Coverage() const {
    std::vector<BYTE> c = ReadAll(StrokeState.coverage);
    return std::vector<int>(c.begin(), c.end());
  }

  HWND view_ = 0;
  ToolOptionRecord rec_[2]{};
  ToolOptionRecord FAR *kept_[2]{};
};

TEST_F(AirbrushTest, RestingDabsFollowTheRateAndTheFade) {
  struct Case {
    const char *what;
    short rate, length;
  } cases[] = {
      {"rate 0 only flushes", 0, 0},
      {"rate 5: a dab every 21 ticks", 5, 0},
      {"rate 100: a dab every 2 ticks", 100, 0},
      {"rate 100, fade over 10 dabs", 100, 10},
  };
  for (const Case &c : cases) {
    rec_[0].air.flow = c.rate;
    rec_[0].air.strokeLength = c.length;
    view_ = OpenPattern(DOC_RGB, 60, 40);
    const std::vector<BYTE> before = ReadAll(Image(view_));
    const POINT p = ToImage(view_, POINT{30, 20});
    Send(AirbrushToolMouse, WM_LBUTTONDOWN, p);
    Send(AirbrushToolMouse, WM_MOUSEMOVE, p);
    lvt::AdvanceClock(1960); /* 24 ticks of 80 ms */
    Send(AirbrushToolMouse, WM_LBUTTONUP, p);

    std::vector<BYTE> tip = Tip(0);
    StrokeReference ref(60, 40, 3, tip.data(), kSize, kSize, Strength());
    ref.Dab(p);
    const int period = c.rate > 0 ? 22 - c.rate / 5 : 0;
    int largest = *std::max_element(tip.begin(), tip.end()), level = largest, fade = c.length;
    for (int tick = 1; period && tick <= 24; tick++) {
      if (tick % period)
        continue;
      if (c.length) {
        if (fade == 0)
          break;
        const int next = (largest * --fade + c.length - 1) / c.length;
        if (next == level)
          continue;
        for (BYTE &b : ref.tip)
          if (b)
            b = (BYTE)std::max(0, b - (level - next));
        level = next;
      }
      ref.Dab(p);
    }
    EXPECT_EQ(Coverage(), ref.cov) << c.what;
    const BYTE fg[3] = {200, 40, 90};
    const std::vector<BYTE> after = ReadAll(Image(view_));
    EXPECT_EQ(after, ref.Apply(before, fg)) << c.what;
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view_)), before) << c.what << ": undo";
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view_)), after) << c.what << ": redo";
    StrokeFreeBuffers();
  }
}

TEST_F(AirbrushTest, AClickGivesTheAirbrushTwoDabsAndTheSprayCanOne) {
  struct Case {
    const char *what;
    TOOLSLOTPROC tool;
    WPARAM keys;
    std::vector<short> kinds; /* the tips laid, in order */
  } cases[] = {
      {"airbrush: its tip, then the harder one", AirbrushToolMouse, 0, {0, 5}},
      {"airbrush with Shift: the harder tip twice", AirbrushToolMouse, MK_SHIFT, {5, 5}},
      {"spray can: its fainter tip once", SprayCanToolMouse, 0, {1}},
  };
  for (const Case &c : cases) {
    view_ = OpenPattern(DOC_GRAY, 60, 40);
    const POINT p = ToImage(view_, POINT{24, 24});
    Send(c.tool, WM_LBUTTONDOWN, p, c.keys);
    Send(c.tool, WM_LBUTTONUP, p);
    std::vector<BYTE> first = Tip(c.kinds[0]);
    StrokeReference ref(60, 40, 1, first.data(), kSize, kSize, Strength());
    for (short kind : c.kinds) {
      ref.tip = Tip(kind);
      ref.Dab(p);
    }
    EXPECT_EQ(Coverage(), ref.cov) << c.what;
    StrokeFreeBuffers();
  }
}

TEST_F(AirbrushTest, ShiftWhileMovingHoldsTheBrush) {
  view_ = OpenPattern(DOC_RGB, 60, 40);
  const POINT p = ToImage(view_, POINT{20, 20}), q = ToImage(view_, POINT{44, 20});
  Send(AirbrushToolMouse, WM_LBUTTONDOWN, p);
  Send(AirbrushToolMouse, WM_MOUSEMOVE, q, MK_SHIFT);
  EXPECT_EQ(StrokeState.last.x, p.x) << "the brush stays where it was";
  Send(AirbrushToolMouse, WM_MOUSEMOVE, q);
  Send(AirbrushToolMouse, WM_LBUTTONUP, q);
  std::vector<BYTE> tip = Tip(0);
  StrokeReference ref(60, 40, 3, tip.data(), kSize, kSize, Strength());
  ref.Dab(p);
  ref.Walk(p, q, StrokeSpacing(kSize, kSize));
  EXPECT_EQ(Coverage(), ref.cov) << "released, the move continues from the held point";
}

TEST_F(AirbrushTest, IndexedImagesAreRefused) {
  view_ = OpenPattern(DOC_INDEXED, 40, 30);
  const std::vector<BYTE> before = ReadAll(Image(view_));
  Send(SprayCanToolMouse, WM_LBUTTONDOWN, POINT{20, 20});
  Send(SprayCanToolMouse, WM_LBUTTONUP, POINT{20, 20});
  EXPECT_EQ(ReadAll(Image(view_)), before);
  EXPECT_NE(LastBoxText().find("[C003]"), std::string::npos) << LastBoxText();
  EXPECT_FALSE(ToolDragActive);
  EXPECT_EQ(ToolSlotMouseProc(TOOL_AIRBRUSH), (TOOLSLOTPROC)AirbrushToolMouse);
  EXPECT_EQ(ToolSlotMouseProc(TOOL_SPRAY), (TOOLSLOTPROC)SprayCanToolMouse);
}

TEST_F(AirbrushTest, UndoLastStrokeTakesBackOnlyTheLastOfContinuedStrokes) {
  ToolOptionRecord smudge{}, clone{};
  smudge.smudge = SmudgeOptions{60, 0, 2, 40, 1, 1, 10, 10, {}};
  clone.clone = CloneOptions{100, 1, 0, 2, 0, 0, 0, 0, 1, 1, 12, 12, {0, 0}, {}};
  ToolOptionRecord FAR *kept[2] = {ToolOptions[OPT_SLOT_SMUDGE], ToolOptions[OPT_SLOT_CLONE]};
  ToolOptions[OPT_SLOT_SMUDGE] = &smudge;
  ToolOptions[OPT_SLOT_CLONE] = &clone;
  rec_[0].air.continuous = 1;
  struct Case {
    const char *what;
    TOOLSLOTPROC tool;
  } cases[] = {{"airbrush", AirbrushToolMouse}, {"smudge", SmudgeToolMouse}, {"clone", CloneToolMouse}};
  for (const Case &c : cases) {
    view_ = OpenPattern(DOC_RGB, 80, 60);
    if (c.tool == CloneToolMouse) {
      Send(c.tool, WM_LBUTTONDOWN, POINT{10, 10}, MK_SHIFT);
      Send(c.tool, WM_LBUTTONUP, POINT{10, 10}, MK_SHIFT);
    }
    const std::vector<BYTE> before = ReadAll(Image(view_));
    Stroke(view_, c.tool, {POINT{30, 20}, POINT{34, 22}, POINT{38, 24}});
    const std::vector<BYTE> first = ReadAll(Image(view_));
    Stroke(view_, c.tool, {POINT{50, 40}, POINT{46, 36}, POINT{42, 32}});
    ASSERT_NE(ReadAll(Image(view_)), first) << c.what;
    StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
    EXPECT_EQ(ReadAll(Image(view_)), first) << c.what << ": only the second stroke is taken back";
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view_)), before) << c.what << ": Edit > Undo takes back the chain";
    StrokeFreeBuffers();
    CloneStopForImage(CloneSource.doc);
  }
  ToolOptions[OPT_SLOT_SMUDGE] = kept[0];
  ToolOptions[OPT_SLOT_CLONE] = kept[1];
}

} // namespace
