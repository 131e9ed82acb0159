/* Color Balance: the wheel colour through the Highlights, Midtones and
 * Shadows boxes into the red, green and blue levels and midtones (the
 * worked table cases), the Out colour, the direction buttons, which never
 * move the point off the wheel, and dialog 801 at its centre and toward
 * red. */
#include "levelfixture.h"
#include "tunefixture.h"

#include "kvui.h"
#include "undo.h"

namespace {

using ColorBal = LevelTest;

// Slots 1 to 3 hold the three boxes as 0 or 1.
void Boxes(short h, short m, short s) {
  TuneParamsA[1] = h;
  TuneParamsA[2] = m;
  TuneParamsA[3] = s;
}

// For pure red, Highlights pulls red's input highlight down to 156 and Shadows lifts green's input
// shadow to 99, the same distance from the other end (255 - 156 = 99). Either box alone also moves
// the midtones, to 152 and 103, while Midtones alone moves red to 157 and leaves green at 128.
TEST_F(ColorBal, WheelColourSetsLevelsAndMidtones) {
  struct Case {
    BYTE wheel[3];
    short h, m, s;
    std::array<BYTE, 4> red, green;
    short redMid, greenMid;
  } cases[] = {
      {{127, 127, 127}, 1, 1, 1, {0, 255, 0, 255}, {0, 255, 0, 255}, 128, 128},
      {{254, 0, 0}, 1, 1, 1, {0, 156, 0, 255}, {99, 255, 0, 255}, 187, 68},
      {{254, 0, 0}, 0, 1, 0, {0, 255, 0, 255}, {0, 255, 0, 255}, 157, 128},
      {{254, 0, 0}, 0, 0, 0, {0, 255, 0, 255}, {0, 255, 0, 255}, 128, 128},
      {{254, 0, 0}, 1, 0, 0, {0, 156, 0, 255}, {0, 255, 0, 255}, 152, 103},
      {{254, 0, 0}, 0, 0, 1, {0, 255, 0, 255}, {99, 255, 0, 255}, 152, 103},
      {{254, 0, 0}, 1, 0, 1, {0, 156, 0, 255}, {99, 255, 0, 255}, 167, 88},
  };
  for (const Case &c : cases) {
    Tables(DOC_RGB, TRUE);
    Boxes(c.h, c.m, c.s);
    TuneColorBalanceTables(c.wheel);
    EXPECT_EQ(Levels(1), c.red) << c.h << c.m << c.s;
    EXPECT_EQ(Levels(2), c.green) << c.h << c.m << c.s;
    // The wheel colours used here have equal green and blue bytes, so blue must match green.
    EXPECT_EQ(Levels(3), c.green);
    EXPECT_EQ(TuneMidtone[1], c.redMid) << c.h << c.m << c.s;
    EXPECT_EQ(TuneMidtone[2], c.greenMid) << c.h << c.m << c.s;
    double e;
    MidtoneToGamma(c.redMid, &e);
    EXPECT_EQ(Table(MapLutSet, 1), Reference(c.red[0], c.red[1], 0, 255, e));
    EXPECT_EQ(Table(MapLutSet, 0), Identity()) << "the master stays";
    // Both table sets are released so that the next case's Tables call starts from nothing.
    LutFreeWork();
    LutFreeMap();
  }
}

TEST_F(ColorBal, OutColourIsTheInColourThroughTheTables) {
  Tables(DOC_RGB, TRUE);
  Boxes(1, 1, 1);
  const BYTE wheel[3] = {254, 0, 0}, in[3] = {200, 100, 50};
  TuneColorBalanceTables(wheel);
  SyncWorkLut(FALSE);
  BYTE out[3];
  TuneColorBalanceOutColor(in, out);
  // Table 0 is the master, so colour byte k goes through table k + 1.
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(out[k], Table(MapLutSet, k + 1)[in[k]]) << k;
}

// The distance is cut to whole pixels, which decides what counts as on the rim: (107, 92) lies 7
// and 8 from the centre, sqrt(113) = 10.6, and still passes for a radius of 10.
short TruncatedDistance(POINT p, POINT c) {
  const long dx = p.x - c.x, dy = p.y - c.y;
  return (short)std::sqrt((double)(dx * dx + dy * dy));
}

TEST_F(ColorBal, DirectionButtonsNeverLeaveTheWheel) {
  const POINT centre{100, 100};
  const WORD buttons[] = {CBAL_UPLEFT, CBAL_UP, CBAL_UPRIGHT, CBAL_LEFT, CBAL_RIGHT,
                          CBAL_DOWNLEFT, CBAL_DOWN, CBAL_DOWNRIGHT};
  const POINT starts[] = {{107, 92}, {100, 90}, {90, 100}, {110, 100}, {93, 107}, {107, 107}, {100, 100}};
  // A step of 30 is three times the radius, so a single press from the centre would already leave
  // the wheel.
  for (short step : {1, 5, 30})
    for (POINT start : starts)
      for (WORD b : buttons) {
        POINT p = start;
        // The point is fed back in, so later presses start from wherever the earlier ones left it.
        for (int press = 0; press < 4; press++) {
          TuneWheelMove(b, step, centre, 10, &p);
          ASSERT_LE(TruncatedDistance(p, centre), 10)
              << "button " << b << " step " << step << " from " << start.x << "," << start.y;
        }
      }
}

TEST_F(ColorBal, DirectionButtonsMoveByTheStepUntilTheRim) {
  const POINT centre{100, 100};
  // A move that would end outside is dropped whole, not shortened to the rim: UPLEFT from (107,
  // 92) by 5 would reach (102, 87), 13 from the centre, so the point stays. y falls going up.
  const struct {
    WORD button;
    POINT from, to;
  } cases[] = {
      {CBAL_UP, {100, 100}, {100, 97}},        {CBAL_DOWNRIGHT, {100, 100}, {103, 103}},
      {CBAL_UP, {100, 90}, {100, 90}},         {CBAL_LEFT, {90, 100}, {90, 100}},
      {CBAL_UPLEFT, {107, 92}, {107, 92}},     {CBAL_DOWNRIGHT, {107, 92}, {107, 92}},
      {CBAL_CENTRE, {107, 92}, {100, 100}},    {CBAL_RIGHT, {108, 106}, {108, 106}},
  };
  for (const auto &c : cases) {
    POINT p = c.from;
    // Cases from the centre move by 3, the others by 5.
    TuneWheelMove(c.button, c.from.x == 100 && c.from.y == 100 ? 3 : 5, centre, 10, &p);
    EXPECT_EQ(p.x, c.to.x) << c.button << " from " << c.from.x << "," << c.from.y;
    EXPECT_EQ(p.y, c.to.y) << c.button << " from " << c.from.x << "," << c.from.y;
  }
  // A diagonal press moves the full step on both axes. Here it covers about 42 pixels, well inside
  // the radius of 120.
  POINT p{200, 200};
  TuneWheelMove(CBAL_UPRIGHT, 30, POINT{200, 200}, 120, &p);
  EXPECT_EQ(p.x, 230);
  EXPECT_EQ(p.y, 170);
}

} // namespace

namespace {

class ColorBalDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Color Balance";
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
};

TEST_F(ColorBalDialog, TheCentreKeepsTheImageAndARedPointWarmsIt) {
  const std::vector<BYTE> px = Picture(48, 36, 3);
  HWND view = Open(DOC_RGB, 48, 36, px);
  answer = [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); };
  TuneRunCommand(TUNE_CMD_COLORBAL);
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(Image(view), px) << "the centre's gray keeps every table the identity";
  // OK records an undo step even though no pixel changed.
  EXPECT_EQ(UndoRec.label, TUNE_CMD_COLORBAL);
  answer = [](HWND dialog) {
    // Setting the position from code is followed by the slider's command, so that the dialog takes
    // up the new value.
    SETSLIDERPOS(GetDlgItem(dialog, 151), 0, 30, 0);
    SendMessage(dialog, WM_COMMAND, 151, 0);
    for (int i = 0; i < 5; i++)
      SendMessage(dialog, WM_COMMAND, CBAL_RIGHT, 0);
    EXPECT_GT(TuneMidtone[1], 128) << "red brightened";
    EXPECT_LT(TuneMidtone[2], 128);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_COLORBAL);
  const std::vector<BYTE> got = Image(view);
  long red = 0, green = 0;
  // The signed changes are summed over the image because single pixels may stay put, as those
  // already at 0 or 255 can; only the overall drift toward red is required.
  for (size_t i = 0; i < px.size(); i += 3)
    red += got[i] - px[i], green += got[i + 1] - px[i + 1];
  EXPECT_GT(red, 0);
  EXPECT_LT(green, 0);
  Close(view);
}

} // namespace
