/* The map editor: its curve operations against their formulas, the gamma
 * text, the Gray/Color Map dialog over real views (an operation applied
 * with OK against ImageMagick and undone, piecewise mode, 5 to 10 points,
 * the Gamma sub-dialog), and the printer calibration on sets of 4 and 5
 * tables with plain In and Out values and no Test views. */
#include "tunedlgs.h"
#include "tunefixture.h"

#include "doc.h"
#include "localesettings.h"
#include "undo.h"

#include <cmath>

namespace {

// Tests the map editor at two levels: curve operations called directly on MapLutSet, and the
// dialog driven by messages over views or over a calibration set. The main dialog runs the script
// in answer; a dialog opened from it runs the script given to Then, which must be set before the
// command that opens it. Operations act on the table of the current channel and build on what it
// already holds, and OK applies the tables to the image. Globals such as MapPointCount, MapGamma
// and MapCalibrating outlive a dialog, so fixture and tests put them back.
enum : WORD { CMD_PIECEWISE = 420, CMD_GAMMA = 425, CMD_NEGATIVE = 441, CMD_POINTS = 442, CMD_SMOOTH = 423 };

class MapDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Gray/Color Map";
    BAWindow = TRUE;
    BaRTP = FALSE;
    // The count is the index of the last point, so 4 means five points.
    MapPointCount = 4;
  }
  void TearDown() override {
    // The saved procedure belongs to a dialog that is gone by now. Left set, it would keep Then
    // from subclassing the dialog of the next test.
    mapProc = nullptr;
    nested = nullptr;
    MapCalibrating = 0;
    TuneTest::TearDown();
  }
  // Copies the 256 entries of one table while the block is locked, so the result stays valid after
  // the set is changed or freed. The channel must be below the set's table count.
  static std::vector<BYTE> Table(int channel) {
    const BYTE *t = (const BYTE *)GlobalLock(MapLutSet);
    std::vector<BYTE> v(t + 256 * channel, t + 256 * channel + 256);
    GlobalUnlock(MapLutSet);
    return v;
  }
  // Frees the old set before it allocates the new one, so a test can call this again for another
  // type.
  static void Identity(short type, BOOL single) {
    TuneContext.type = type;
    LutFreeMap();
    ASSERT_EQ(LutAllocMap(single), 1);
  }
  /* A dialog opened from within the map dialog sends its idle messages
   * to the map dialog, not to the frame: the map dialog is subclassed to
   * answer it. */
  static inline std::function<void(HWND)> nested;
  static inline std::string nestedCaption;
  static inline WNDPROC mapProc;
  static LRESULT CALLBACK Idle(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The low word of lParam is the dialog that has gone idle. Its title is compared because other
    // boxes can idle under the map dialog too, and they must not use up the script.
    if (m == WM_ENTERIDLE && wp == MSGF_DIALOGBOX && nested && WindowText((HWND)LOWORD(lp)) == nestedCaption) {
      // The script is taken out of nested before it runs. It may open a box that idles through
      // here again, and it must not start a second time; a moved-from function is not sure to be
      // empty, hence the explicit nullptr.
      auto a = std::move(nested);
      nested = nullptr;
      a((HWND)LOWORD(lp));
      return 0;
    }
    return CallWindowProc(mapProc, w, m, wp, lp);
  }
  static void Then(HWND dialog, const char *title, std::function<void(HWND)> a) {
    nestedCaption = title;
    nested = std::move(a);
    // Subclasses only once per dialog. A second time, Idle itself would be saved as mapProc and
    // CallWindowProc would call it without end.
    if (!mapProc)
      mapProc = SetWindowProc(dialog, Idle);
  }
};

TEST_F(MapDialog, CurveOperationsFollowTheirFormulas) {
  Identity(DOC_GRAY, TRUE);
  TuneChannel = 0;
  // On the straight line smoothing only pulls in the ends, 0 to 2 and 255 to 253, while entries
  // 60..199 keep their values.
  MapSmooth(0);
  std::vector<BYTE> t = Table(0);
  EXPECT_EQ(t[0], 2);
  EXPECT_EQ(t[255], 253);
  for (int v = 60; v < 200; v++)
    EXPECT_EQ(t[v], v) << "the middle of a line stays";
  MapNegative(0);
  MapNegative(0);
  EXPECT_EQ(Table(0), t) << "negative twice";
  // Operations work on the present curve, so the table goes back to the straight line before each
  // new formula.
  MapResetChannel(0);
  MapApplyLog(0);
  t = Table(0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  // Entry v becomes log(v + 1) / log(256) of 255. For 15 that is half of 255, cut to 127.
  EXPECT_EQ(t[15], (int)(std::log(16.0) / std::log(256.0) * 255.0));
  MapResetChannel(0);
  // The exponent is 1 / gamma: entry 64 becomes 255 * sqrt(64 / 255) = 127.7, cut to 127. The
  // second call starts from that 127 and gives 179.
  MapApplyGamma(2.0, 0);
  EXPECT_EQ(Table(0)[64], 127);
  MapApplyGamma(2.0, 0);
  EXPECT_EQ(Table(0)[64], (int)(std::pow(127 / 255.0, 0.5) * 255.0)) << "operations compose";
  MapResetChannel(0);
  // MapPosterize takes its number of levels from here. Two levels split the range at 128 into 0
  // and 255.
  TuneLevels[0][0] = 2;
  MapPosterize();
  t = Table(0);
  for (int v = 0; v < 256; v++)
    EXPECT_EQ(t[v], v < 128 ? 0 : 255) << v;
  BYTE p[256];
  LutBuildPosterize(p, 5);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[255], 255);
  // Five bands are about 51 entries wide, so 52 falls in band 1 of 0..4. The added 2 rounds the
  // division: 257 / 4 is 64.
  EXPECT_EQ(p[52], 64) << "((4 / 2 + 1 * 255) / 4)";
}

TEST(MapGamma, TextAsHundredths) {
  LocaleSettings.decimal[0] = '.';
  // Digits after the hundredths are cut, so 1.234 gives 123. Empty text, a stray letter or a
  // second point gives 0, and a value too large for a short stops at 32767.
  const struct {
    const char *text;
    short value;
  } cases[] = {{"1.4", 140}, {"1.234", 123}, {"0.5", 50}, {"", 0},     {"1x", 0},    {"2", 200},
               {"  007.99", 799}, {"1.", 100}, {".25", 25}, {"1.2.3", 0}, {"65537", 32767}, {"9999999999999999999", 32767}};
  for (const auto &c : cases)
    EXPECT_EQ(MapParseGamma(c.text), c.value) << '"' << c.text << '"';
  EXPECT_GT(MapParseGamma("65537"), 799) << "a wrapped 65537 must not pass as 1.00";
  // The point is still accepted when the locale's decimal sign is a comma.
  LocaleSettings.decimal[0] = ',';
  EXPECT_EQ(MapParseGamma("1,5"), 150);
  EXPECT_EQ(MapParseGamma("1.5"), 150);
  LocaleSettings.decimal[0] = '.';
}

TEST_F(MapDialog, NegativeWithOkNegatesTheImageInOneUndoStep) {
  const short w = 64, h = 48;
  const std::vector<BYTE> px = Picture(w, h, 3);
  HWND view = Open(DOC_RGB, w, h, px);
  answer = [](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, 82, CB_GETCOUNT, 0, 0), 4) << "RGB, Red, Green, Blue";
    EXPECT_TRUE(GetDlgItem(dialog, 124)) << "the curve window";
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 2, 0);
    // CB_SETCURSEL does not notify the parent, so the script sends CBN_SELCHANGE itself. Without
    // it TuneChannel would stay on the old channel.
    SendMessage(dialog, WM_COMMAND, 82, MAKELPARAM(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    EXPECT_EQ(TuneChannel, 2);
    SendMessage(dialog, WM_COMMAND, CMD_NEGATIVE, 0);
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 0, 0);
    SendMessage(dialog, WM_COMMAND, 82, MAKELPARAM(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    EXPECT_EQ(TuneChannelChanged[2], 1) << "green's curve is drawn under the master's";
    EXPECT_EQ(TuneChannelChanged[1], 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_MAP);
  std::vector<BYTE> want = px;
  // Starts at 1 and steps by 3, so only the green bytes are negated, as channel 2 of the list is
  // green.
  for (size_t i = 1; i < want.size(); i += 3)
    want[i] = (BYTE)(255 - want[i]);
  std::vector<BYTE> magick = Magick(px, w, h, 3, {"-channel", "G", "-negate"});
  // An empty result means there is no ImageMagick output to compare; the test then relies on its
  // own reference.
  if (!magick.empty()) {
    EXPECT_EQ(magick, want) << "ImageMagick agrees with the reference";
  }
  EXPECT_EQ(Image(view), want) << "green negated";
  EXPECT_EQ(UndoRec.label, TUNE_CMD_MAP);
  DocUndoSwap();
  EXPECT_EQ(Image(view), px);
  Close(view);
}

TEST_F(MapDialog, PiecewiseModeAndTheNumberOfPoints) {
  const std::vector<BYTE> px = Picture(40, 30, 1);
  HWND view = Open(DOC_GRAY, 40, 30, px);
  answer = [](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 82))) << "one gray channel";
    SendMessage(dialog, WM_COMMAND, CMD_SMOOTH, 0);
    SendMessage(dialog, WM_COMMAND, CMD_PIECEWISE, 0);
    EXPECT_EQ(MapPiecewise, 1);
    // The spacing is 255 / 4 = 63 in whole numbers. The last point is set to 255 and not to 4 * 63
    // = 252, so the curve reaches the end of the range.
    const short at[] = {0, 63, 126, 189, 255};
    for (int i = 0; i < 5; i++)
      EXPECT_EQ(MapPoints[0][i].x, at[i]);
    const std::vector<BYTE> t = Table(0);
    // Entry 31 lies 31/63 of the way from the first point to the second; the tolerance of 1 allows
    // for whole-number rounding.
    EXPECT_NEAR(t[31], t[0] + (t[63] - t[0]) * 31.0 / 63.0, 1.0) << "straight between points";
    // Typed values 5 to 10 are accepted and stored less one. The refused ones come last and must
    // leave the 4 that the accepted 5 has set.
    const struct {
      const char *typed;
      short count;
      bool accepted;
    } cases[] = {{"10", 9, true}, {"5", 4, true}, {"11", 4, false}, {"4", 4, false}, {"x", 4, false}};
    for (const auto &c : cases) {
      // Emptied for each case, so that a box shown for an earlier value does not count as a
      // refusal of this one.
      Shown().clear();
      Then(dialog, "Map Control Point", [&c](HWND sub) {
        SetDlgItemText(sub, 71, c.typed);
        SendMessage(sub, WM_COMMAND, IDOK, 0);
        // A refused value leaves the sub-dialog open, so the script has to cancel it or the
        // command below would not return.
        if (!Shown().empty())
          SendMessage(sub, WM_COMMAND, IDCANCEL, 0);
      });
      SendMessage(dialog, WM_COMMAND, CMD_POINTS, 0);
      EXPECT_EQ(MapPointCount, c.count) << c.typed;
      EXPECT_EQ(Shown().empty(), c.accepted) << c.typed << ": " << LastBoxText();
      if (c.accepted) {
        EXPECT_EQ(MapPoints[0][c.count].x, 255) << "points remade: " << c.typed << " piecewise " << MapPiecewise;
      }
    }
    SendMessage(dialog, WM_COMMAND, CMD_NEGATIVE, 0);
    EXPECT_EQ(MapPiecewise, 0) << "an operation ends piecewise mode";
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_MAP);
  EXPECT_EQ(Image(view), px) << "Cancel";
  EXPECT_EQ(MapPointCount, 4) << "the next run starts with 5 points";
  Close(view);
}

TEST_F(MapDialog, GammaSubDialogAppliesToTheCurve) {
  const std::vector<BYTE> px = Picture(40, 30, 1);
  HWND view = Open(DOC_GRAY, 40, 30, px);
  answer = [](HWND dialog) {
    Shown().clear();
    Then(dialog, "Gamma", [](HWND sub) {
      SetDlgItemText(sub, 71, "8");
      SendMessage(sub, WM_COMMAND, IDOK, 0);
      // The refusal keeps the same sub-dialog open, and the next entry is typed into it.
      EXPECT_EQ(Shown().size(), 1u) << "8 is out of range";
      SetDlgItemText(sub, 71, "2.00");
      SendMessage(sub, WM_COMMAND, IDOK, 0);
    });
    SendMessage(dialog, WM_COMMAND, CMD_GAMMA, 0);
    EXPECT_EQ(MapGamma, 200);
    EXPECT_EQ(Table(0)[64], 127);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_MAP);
  std::vector<BYTE> got = Image(view);
  // The result is cut and not rounded, as in the table, so the comparison can be exact.
  for (size_t i = 0; i < px.size(); i++)
    ASSERT_EQ(got[i], (BYTE)(std::pow(px[i] / 255.0, 0.5) * 255.0)) << i;
  // MapGamma keeps its value after the dialog, so 140 is put back for later tests.
  MapGamma = 140;
  Close(view);
}

TEST_F(MapDialog, PrinterCalibrationOnFourAndFiveTables) {
  const struct {
    short type, tables;
  } cases[] = {{DOC_RGB, 4}, {DOC_CMYK, 5}};
  for (const auto &c : cases) {
    // The set is made for the case's type first, and only then is the context switched to gray, so
    // the two disagree on purpose.
    Identity(c.type, FALSE);
    TuneContext.type = DOC_GRAY; /* the printer's set decides, not the image */
    MapCalibrating = 1;
    caption = "Printer Calibration";
    answer = [&c](HWND dialog) {
      EXPECT_EQ(SendDlgItemMessage(dialog, 82, CB_GETCOUNT, 0, 0), c.tables);
      EXPECT_FALSE(GetDlgItem(dialog, 111)) << "no Test views";
      EXPECT_FALSE(GetDlgItem(dialog, 404)) << "no Preview";
      EXPECT_EQ(MapFileType, c.tables == 5 ? MAP_FILE_CMYK : MAP_FILE_RGB);
      HWND curve = GetDlgItem(dialog, 124);
      POINT p;
      // Turns the curve value into client coordinates of the curve window, so the mouse message
      // points at In 255 whatever the window's size.
      MapValueToPixel(255, 255, &p);
      SendMessage(curve, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
      BOOL ok = FALSE;
      EXPECT_EQ(GetDlgItemInt(dialog, 121, &ok, FALSE), 255u) << "plain In, also for CMYK";
      // Selects the last table, index 3 or 4. Only that one is negated, so its entry 10 must read
      // 245 while the other tables keep 10.
      SendDlgItemMessage(dialog, 82, CB_SETCURSEL, c.tables - 1, 0);
      SendMessage(dialog, WM_COMMAND, 82, MAKELPARAM(GetDlgItem(dialog, 82), CBN_SELCHANGE));
      SendMessage(dialog, WM_COMMAND, CMD_NEGATIVE, 0);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(MapRunDialog(AppFrameWindow, MAP_RUN_CALIBRATE), 1);
    EXPECT_EQ(TuneContext.type, DOC_GRAY) << "the context is left as it was";
    for (int k = 0; k < c.tables; k++) {
      const std::vector<BYTE> t = Table(k);
      EXPECT_EQ(t[10], k == c.tables - 1 ? 245 : 10) << "table " << k;
    }
    LutFreeMap();
  }
}

} // namespace

namespace {

/* Dialog 446 after an edit and the Gamma dialog 447 over it, saved as
 * map446.png and gamma447.png in the tests' scratch folder "map-shots":
 * the New strip shows the edited curve, the Old strip the plain ramp. */
TEST_F(MapDialog, ShotsOfTheMapAndGammaDialogs) {
  const std::string dir = ScratchDir("map-shots");
  HWND view = Open(DOC_RGB, 160, 120, Picture(160, 120, 3));
  answer = [&dir](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, CMD_PIECEWISE, 0);
    HWND curve = GetDlgItem(dialog, 124);
    POINT from, to;
    // Point 2 of the five sits in the middle at 126. Dragging it up to 200 lightens the middle of
    // the curve and leaves the ends alone.
    MapValueToPixel(MapPoints[0][2].x, MapPoints[0][2].y, &from);
    MapValueToPixel(126, 200, &to);
    SendMessage(curve, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessage(curve, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessage(curve, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    // The script runs inside a message, so the repaint is forced here; otherwise the pixels read
    // below could still show the strips from before the drag.
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    RECT oldStrip, newStrip;
    TuneGetItemClientRect(dialog, 127, &oldStrip);
    TuneGetItemClientRect(dialog, 128, &newStrip);
    const int x = (oldStrip.right - oldStrip.left) / 2;
    const COLORREF o = lvt::PixelAt(dialog, oldStrip.left + x, oldStrip.top + 1),
                   n = lvt::PixelAt(dialog, newStrip.left + x, newStrip.top + 1);
    // The drag lifts the middle from about 126 to about 200. A margin of 40 is well below that
    // difference of 74 and leaves room for the strips' rounding.
    EXPECT_GT(GetRValue(n), GetRValue(o) + 40) << "the middle of the New strip is lighter";
    EXPECT_TRUE(lvt::SaveWindowPng(dialog, dir + "/map446.png"));
    Then(dialog, "Gamma", [&dir](HWND sub) {
      EXPECT_TRUE(lvt::SaveWindowPng(sub, dir + "/gamma447.png"));
      SendMessage(sub, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(dialog, WM_COMMAND, CMD_GAMMA, 0);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_MAP);
  std::cout << "shots in " << dir << "\n";
  Close(view);
}

} // namespace
