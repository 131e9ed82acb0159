/* The smudge tool through its handler against the carried-colour rule
 * written out here: at every dab the carried patch is mixed into the
 * image by the tip, then takes up the image as it was, with the effect h:
 * u = ((100 - h) t + h u) / 100, one more when the division leaves a
 * remainder and t >= u. Effects 100 and 1, the right button painting the
 * saved pixels back, a click changing nothing, undo and redo. */
#include "strokefixture.h"

#include "smudge.h"

namespace {

constexpr short kSize = 10, kSoft = 40;

class SmudgeTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    kept_ = ToolOptions[OPT_SLOT_SMUDGE];
    ToolOptions[OPT_SLOT_SMUDGE] = &rec_;
    memset(&rec_, 0, sizeof rec_);
    rec_.smudge = SmudgeOptions{50, 0, 2, kSoft, 0, 1, kSize, kSize, {}};
  }
  void TearDown() override {
    ToolOptions[OPT_SLOT_SMUDGE] = kept_;
    StrokeTest::TearDown();
  }

  /* The reference: p bytes a pixel over a w-wide image, dabs at the
   * points after the first. */
  static std::vector<BYTE> Smear(std::vector<BYTE> img, int w, int p, const std::vector<POINT> &pts, short effect,
                                 std::vector<BYTE> original, bool right) {
    std::vector<BYTE> tip(kSize * kSize);
    BrushTipGenerate(tip.data(), kSize, kSize, 3, 1, effect, kSoft);
    auto at = [&](std::vector<BYTE> &v, POINT c, int i, int j, int k) -> BYTE & {
      return v[((size_t)(c.y - kSize / 2 + j) * w + (c.x - kSize / 2 + i)) * p + k];
    };
    std::vector<BYTE> carried((size_t)kSize * kSize * p);
    for (int j = 0; j < kSize; j++)
      for (int i = 0; i < kSize; i++)
        for (int k = 0; k < p; k++)
          carried[((size_t)j * kSize + i) * p + k] = at(img, pts[0], i, j, k);
    for (size_t n = 1; n < pts.size(); n++)
      for (int j = 0; j < kSize; j++)
        for (int i = 0; i < kSize; i++)
          for (int k = 0; k < p; k++) {
            BYTE &u = carried[((size_t)j * kSize + i) * p + k];
            if (right)
              u = at(original, pts[n], i, j, k);
            BYTE &d = at(img, pts[n], i, j, k);
            const int t = d, a = tip[(size_t)j * kSize + i];
            if (a)
              d = (BYTE)((u * a + t * (255 - a)) / 255);
            if (!right) {
              const int v = (100 - effect) * t + effect * u;
              u = (BYTE)(v / 100 + (v % 100 != 0 && t >= u ? 1 : 0));
            }
          }
    return img;
  }
  ToolOptionRecord rec_{};
  ToolOptionRecord FAR *kept_ = nullptr;
};

TEST_F(SmudgeTest, TheCarriedColourFollowsTheRule) {
  struct Case {
    const char *what;
    short type, effect;
    int p;
    bool right;
  } cases[] = {
      {"RGB at effect 100 drags the first patch along", DOC_RGB, 100, 3, false},
      {"RGB at effect 1: a short smear", DOC_RGB, 1, 3, false},
      {"gray at effect 50", DOC_GRAY, 50, 1, false},
      {"CMYK at effect 70", DOC_CMYK, 70, 4, false},
      {"the right button paints the saved pixels back", DOC_RGB, 60, 3, true},
  };
  for (const Case &c : cases) {
    rec_.smudge.effect = c.effect;
    HWND view = OpenPattern(c.type, 60, 40);
    const std::vector<BYTE> before = ReadAll(Image(view));
    std::vector<POINT> client = {{20, 20}, {23, 21}, {27, 22}, {31, 24}, {36, 24}};
    std::vector<POINT> image;
    for (POINT q : client)
      image.push_back(ToImage(view, q));
    Stroke(view, SmudgeToolMouse, client);
    if (c.right) {
      const std::vector<BYTE> smeared = ReadAll(Image(view));
      Stroke(view, SmudgeToolMouse, client, TRUE);
      EXPECT_EQ(ReadAll(Image(view)), Smear(smeared, 60, c.p, image, c.effect, before, true)) << c.what;
    } else {
      const std::vector<BYTE> want = Smear(before, 60, c.p, image, c.effect, before, false);
      EXPECT_EQ(ReadAll(Image(view)), want) << c.what;
      DocUndoSwap();
      EXPECT_EQ(ReadAll(Image(view)), before) << c.what << ": undo";
      DocUndoSwap();
      EXPECT_EQ(ReadAll(Image(view)), want) << c.what << ": redo";
    }
    StrokeFreeBuffers();
  }
}

TEST_F(SmudgeTest, WithoutSoftEdgeTheTipIsHardAndSmears) {
  std::vector<BYTE> tip(kSize * kSize);
  BrushTipGenerate(tip.data(), kSize, kSize, 3, 1, 80, 0);
  EXPECT_EQ(tip[(kSize / 2) * kSize + kSize / 2], 80 * 255 / 100) << "the effect's share of 255 at the centre";
  rec_.smudge.softEdge = 0;
  HWND view = OpenPattern(DOC_GRAY, 60, 40);
  const std::vector<BYTE> before = ReadAll(Image(view));
  Stroke(view, SmudgeToolMouse, {POINT{20, 20}, POINT{30, 20}});
  EXPECT_NE(ReadAll(Image(view)), before);
}

TEST_F(SmudgeTest, AClickChangesNothingButOpensTheStep) {
  HWND view = OpenPattern(DOC_RGB, 60, 40);
  const std::vector<BYTE> before = ReadAll(Image(view));
  Stroke(view, SmudgeToolMouse, {POINT{30, 20}});
  EXPECT_EQ(ReadAll(Image(view)), before);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(ToolSlotMouseProc(TOOL_SMUDGE), (TOOLSLOTPROC)SmudgeToolMouse);
}

} // namespace
