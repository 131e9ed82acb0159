/* Highlight/Midtone/Shadow: the per cents turned into levels and
 * exponent by the three set operations (the worked cases, the output
 * range's limits), the dodge-and-burn tool's tone table against the
 * level formula, and dialog 449's Auto and channels. */
#include "levelfixture.h"
#include "tunefixture.h"

namespace {

using Hms = LevelTest;

// The sign chooses which end moves. A positive Highlight lowers the input highlight and a negative
// one the output highlight; a negative Shadow raises the input shadow and a positive one the
// output shadow. Ten per cent is 25.5 cut to 25, giving 230 or 25. At -100 the output highlight
// stops at the default output shadow, 10 in the ninth-from-limit range 10..240, not at 0.
TEST_F(Hms, PerCentsBecomeLevels) {
  struct Case {
    short highlight, shadow;
    BYTE outShadow, outHighlight; /* the default output range */
    std::array<BYTE, 4> levels;
  } cases[] = {
      {0, 0, 0, 255, {0, 255, 0, 255}},       {100, 0, 0, 255, {0, 0, 0, 255}},
      {-100, 0, 0, 255, {0, 255, 0, 0}},      {10, 0, 0, 255, {0, 230, 0, 255}},
      {-10, 0, 0, 255, {0, 255, 0, 230}},     {0, -10, 0, 255, {25, 255, 0, 255}},
      {0, 10, 0, 255, {0, 255, 25, 255}},     {-100, 0, 10, 240, {0, 255, 10, 10}},
      {0, 0, 10, 240, {0, 255, 10, 240}},     {0, 100, 0, 255, {0, 255, 255, 255}},
  };
  for (const Case &c : cases) {
    Tables(DOC_GRAY, TRUE);
    TuneOutShadow = c.outShadow;
    TuneOutHighlight = c.outHighlight;
    // Channel 0's output ends are set to the default range as well, so levels and defaults agree
    // before the set operations run.
    TuneLevels[0][2] = c.outShadow;
    TuneLevels[0][3] = c.outHighlight;
    TuneParamsA[0] = c.highlight;
    TuneParamsC[0] = c.shadow;
    TuneHmsSetHighlight();
    TuneHmsSetShadow();
    EXPECT_EQ(Levels(0), c.levels) << c.highlight << " " << c.shadow << " " << (int)c.outShadow;
    EXPECT_EQ(Table(MapLutSet, 0), Reference(c.levels[0], c.levels[1], c.levels[2], c.levels[3]));
    LutFreeWork();
    LutFreeMap();
  }
}

TEST_F(Hms, MidtonePerCentSetsMidtoneAndExponent) {
  Tables(DOC_GRAY, TRUE);
  // No change sits at 128, and 50 per cent moves 63 to either side. The ends are held at 1 and
  // 254.
  const struct {
    short percent, midtone;
  } cases[] = {{-100, 1}, {0, 128}, {50, 191}, {100, 254}, {-50, 65}};
  for (auto c : cases) {
    TuneParamsB[0] = c.percent;
    TuneHmsSetMidtone();
    EXPECT_EQ(TuneMidtone[0], c.midtone) << c.percent;
  }
  TuneParamsB[0] = 50;
  TuneHmsSetMidtone();
  // A midtone of 191 means that the input 255 - 191 = 64 comes out at half: the exponent is about
  // 0.50, and 64 / 255 raised to it is 0.5.
  EXPECT_NEAR(TuneGamma[0], std::log(0.5) / std::log(64.0 / 255.0), 1e-12);
  EXPECT_EQ(Table(WorkLut, 0), Reference(0, 255, 0, 255, TuneGamma[0]));
  // Going back to 0 must give exactly 1.0, with nothing left over from the logarithms.
  TuneParamsB[0] = 0;
  TuneHmsSetMidtone();
  EXPECT_EQ(TuneGamma[0], 1.0);
}

TEST_F(Hms, ToneTableOfTheDodgeAndBurnTool) {
  // A narrowed output range is set on purpose, so a table that used it would differ from the
  // references below.
  TuneOutShadow = 10;
  TuneOutHighlight = 240;
  const struct {
    short h, m, s;
    std::array<BYTE, 256> table;
  } cases[] = {
      {0, 0, 0, Identity()},
      {10, 0, -10, Reference(25, 230, 0, 255)},
      {-10, 0, 10, Reference(0, 255, 25, 230)},
      {0, 50, 0, Reference(0, 255, 0, 255, std::log(0.5) / std::log(64.0 / 255.0))},
      {-100, 0, 0, Reference(0, 255, 0, 0)},
  };
  for (const auto &c : cases) {
    std::array<BYTE, 256> out{};
    LutBuildHms(c.h, c.m, c.s, out.data());
    EXPECT_EQ(out, c.table) << c.h << " " << c.m << " " << c.s << ": the output range plays no part";
  }
  // The table is built into the caller's array, and the shared table sets must be left unallocated
  // afterwards.
  EXPECT_EQ(MapLutSet, (HGLOBAL)0);
  EXPECT_EQ(WorkLut, (HGLOBAL)0);
  EXPECT_FALSE(LutKeepSecondSet);
}

} // namespace

namespace {

class HmsDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Highlight/Midtone/Shadow";
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
  static short Number(HWND dialog, int id) { return (short)GetDlgItemInt(dialog, id, nullptr, TRUE); }
};

/* Values 40..200: Auto takes the range and shows it as per cents, which
 * the set operations turn back into levels. */
TEST_F(HmsDialog, AutoAndChannelsReadTheirPerCentsBack) {
  std::vector<BYTE> px(64 * 48 * 3);
  // 3 shares no factor with 161, so the values run through the whole of 40..200, and they do so
  // within each colour channel too.
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)(40 + (i * 3) % 161);
  HWND view = Open(DOC_RGB, 64, 48, px);
  answer = [](HWND dialog) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 405)));
    SendMessage(dialog, WM_COMMAND, 405, 0);
    // The per cents are cut to whole numbers, 22 and -15, so the levels made from them are 199 and
    // 38 instead of the image's own 200 and 40.
    EXPECT_EQ(Number(dialog, 71), 100 - 100 * 200 / 255);
    EXPECT_EQ(Number(dialog, 73), -(100 * 40) / 255);
    EXPECT_EQ(TuneLevels[0][1], 255 - 22 * 255 / 100);
    EXPECT_EQ(TuneLevels[0][0], 15 * 255 / 100);
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 2, 0);
    SendMessage(dialog, WM_COMMAND, 82, MAKELONG(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    EXPECT_EQ(TuneChannel, 2);
    EXPECT_EQ(Number(dialog, 71), 0) << "green untouched";
    SetDlgItemText(dialog, 73, "10");
    EXPECT_EQ(TuneLevels[2][2], 25);
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 0, 0);
    SendMessage(dialog, WM_COMMAND, 82, MAKELONG(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    // Level 199 is 56 below 255, or 21.96 per cent, so the reading has to round; cutting it off
    // would show 21 and drift with each channel change.
    EXPECT_EQ(Number(dialog, 71), 22) << "the master's Highlight read back from its levels";
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_HMS);
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(Image(view), px);
  Close(view);
}

} // namespace
