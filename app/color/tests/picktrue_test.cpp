/* The true-colour picker: strip and field pixels by radio (the HSB ones
 * against a floating-point HSV conversion), cells, marker positions and
 * variations; and the dialog played: typed values applied after 600 ms,
 * an out-of-range hue, cell mode snapping, single-colour mode, and the
 * picker's component kept by ColorRgbToHsbPicker while it is open. */
#include "pickfixture.h"

#include "cmstable.h"
#include "color.h"
#include "picktrueint.h"
#include "prefsettings.h"
#include "renderfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <initializer_list>

namespace {

/* HSV with hue in degrees and s, v in 0..1, as floating point. */
void Hsv(double h, double s, double v, int rgb[3]) {
  // c is the spread between the largest and smallest channel, x the middle channel's share and m
  // the amount added to all three. For H 210, S 204/255, V 200/255: c = 160/255, x = 80/255, m =
  // 40/255, and sector 3 puts x in green and c in blue, giving (40, 120, 200).
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  int sector = (int)(h / 60) % 6;
  switch (sector) {
  case 0: r = c, g = x; break;
  case 1: r = x, g = c; break;
  case 2: g = c, b = x; break;
  case 3: g = x, b = c; break;
  case 4: r = x, b = c; break;
  default: r = c, b = x; break;
  }
  rgb[0] = (int)std::lround((r + m) * 255), rgb[1] = (int)std::lround((g + m) * 255);
  rgb[2] = (int)std::lround((b + m) * 255);
}

void ExpectNear(const BYTE *px, const int want[3], int slack, const char *what, int x) {
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(px[i], want[i], slack) << what << " at " << x << " channel " << i;
}

PickColorRec Working(BYTE r, BYTE g, BYTE b) {
  PickColorRec c{};
  PickLoadColor(&c, RGB(r, g, b), FALSE);
  return c;
}

TEST(PickPixels, StripAndContinuousFieldByRadio) {
  BYTE row[3 * 256];
  // The loops and the >= tests need the radio constants to be consecutive in the order R, G, B, H,
  // S, V. An R, G or B strip ramps its own channel with the others at 0; S and V both show a gray
  // ramp.
  for (short radio = PICK_RADIO_R; radio <= PICK_RADIO_V; radio++) {
    PickMakeStripRow(row, radio);
    for (int x : {0, 1, 100, 128, 200, 255}) {
      int want[3] = {radio == PICK_RADIO_R || radio >= PICK_RADIO_S ? x : 0,
                     radio == PICK_RADIO_G || radio >= PICK_RADIO_S ? x : 0,
                     radio == PICK_RADIO_B || radio >= PICK_RADIO_S ? x : 0};
      // A strip position becomes whole degrees, rounded: 100 gives (35900 + 127) / 255 = 141, and
      // 255 gives 359, so the strip's end does not wrap round to 0.
      if (radio == PICK_RADIO_H)
        Hsv((x * 359 + 127) / 255, 1, 1, want);
      ExpectNear(row + 3 * x, want, radio == PICK_RADIO_H ? 1 : 0, "strip", x);
    }
  }
  const PickColorRec c = Working(40, 120, 200); /* H 210, S 204, B 200 */
  ASSERT_EQ(c.hsb.hue, 210);
  for (short radio = PICK_RADIO_R; radio <= PICK_RADIO_V; radio++) {
    for (short y : {0, 55, 255}) {
      PickMakeFieldRow(row, y, radio, &c, 0);
      const int v = 255 - y;
      for (int x : {0, 64, 127, 128, 255}) {
        // The hue axis is mapped in two halves, 0..127 to 0..179 and 128..255 to 180..359, so x 64
        // is 90 degrees and x 128 exactly 180. One scale over the whole width would give other
        // hues in between.
        const int hue = x < 128 ? x * 179 / 127 : 180 + (x - 128) * 179 / 127;
        int want[3];
        switch (radio) {
        case PICK_RADIO_R: want[0] = 40, want[1] = x, want[2] = v; break;
        case PICK_RADIO_G: want[0] = x, want[1] = 120, want[2] = v; break;
        case PICK_RADIO_B: want[0] = x, want[1] = v, want[2] = 200; break;
        case PICK_RADIO_H: Hsv(210, x / 255.0, v / 255.0, want); break;
        case PICK_RADIO_S: Hsv(hue, 204 / 255.0, v / 255.0, want); break;
        default: Hsv(hue, v / 255.0, 200 / 255.0, want); break;
        }
        // RGB fields copy coordinates and must match exactly; the HSB ones may differ by 2 from
        // the floating-point reference through rounding.
        ExpectNear(row + 3 * x, want, radio >= PICK_RADIO_H ? 2 : 0, "field", x);
      }
    }
  }
}

TEST(PickPixels, CellsOfSixteenHoldTheCellsLastValues) {
  const PickColorRec c = Working(77, 0, 0);
  BYTE row[3 * 256];
  std::vector<int> greens, blues;
  for (short y = 0; y < 256; y++) {
    PickMakeFieldRow(row, y, PICK_RADIO_R, &c, 16);
    // The white lines are not symmetrical: across, a line takes the last column of a cell (15, 31,
    // up to 239), while down it takes the first row of a cell (16, 32, up to 240). The outer edges
    // have no line, so row 0 and column 0 can be sampled below.
    const bool whiteRow = y > 0 && (256 - y) % 16 == 0;
    for (int x = 0; x < 256; x++) {
      const BYTE *px = row + 3 * x;
      const bool whiteColumn = x % 16 == 15 && x != 255;
      if (whiteRow || whiteColumn) {
        ASSERT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255) << x << "," << y;
        continue;
      }
      ASSERT_EQ(px[0], 77);
      if (y == 0)
        greens.push_back(px[1]);
      if (x == 0)
        blues.push_back(px[2]);
    }
  }
  // Greens stay unsorted, so the comparison also proves that they rise from left to right. Blues
  // were gathered from the top, where the value is highest, and are sorted to match want.
  greens.erase(std::unique(greens.begin(), greens.end()), greens.end());
  std::sort(blues.begin(), blues.end());
  blues.erase(std::unique(blues.begin(), blues.end()), blues.end());
  std::vector<int> want;
  for (int k = 15; k <= 255; k += 16)
    want.push_back(k);
  EXPECT_EQ(greens, want);
  EXPECT_EQ(blues, want);
}

TEST(PickPixels, MarkersByRadio) {
  const PickColorRec c = Working(200, 100, 50); /* H 20, S 191, B 200 */
  ASSERT_EQ(c.hsb.hue, 20);
  // Degrees to strip position, the inverse of the strip's mapping: 5279 / 359 = 14, and position
  // 14 maps back to hue 20.
  const short hueByte = (20 * 255 + 179) / 359;
  // The vertical axis is upside down, y = 255 - value, so blue 50 lies at 205. With a cell size of
  // 32, which makes 8 cells a side, both coordinates drop to the cell's corner: 100 becomes 96 and
  // 205 becomes 192.
  struct {
    short radio, strip;
    POINT field, cell8;
  } cases[] = {
      {PICK_RADIO_R, 200, {100, 205}, {96, 192}},
      {PICK_RADIO_G, 100, {200, 205}, {192, 192}},
      {PICK_RADIO_B, 50, {200, 155}, {192, 128}},
      {PICK_RADIO_H, hueByte, {c.hsb.sat, 55}, {160, 32}},
      {PICK_RADIO_S, c.hsb.sat, {hueByte, 55}, {0, 32}},
      {PICK_RADIO_V, 200, {hueByte, 255 - c.hsb.sat}, {0, 64}},
  };
  for (auto &k : cases) {
    EXPECT_EQ(PickStripValue(k.radio, &c), k.strip) << k.radio;
    POINT f = PickFieldPoint(k.radio, &c, 0), s = PickFieldPoint(k.radio, &c, 32);
    EXPECT_EQ(f.x, k.field.x) << k.radio;
    EXPECT_EQ(f.y, k.field.y) << k.radio;
    EXPECT_EQ(s.x, k.cell8.x) << k.radio;
    EXPECT_EQ(s.y, k.cell8.y) << k.radio;
  }
}

// i runs down and j across, with 4, 4 the unchanged colour; each step away adds or takes 8. For
// the red radio i = 0 gives blue 128 + 32 = 160 and j = 0 gives green 5 - 32, held at 0, while
// red, the selected component, stays 250.
TEST(PickPixels, VariationsAtStepEightClamp) {
  const PickColorRec c = Working(250, 5, 128);
  struct {
    short radio, i, j;
    BYTE rgb[3];
  } cases[] = {
      {PICK_RADIO_R, 0, 0, {250, 0, 160}},  {PICK_RADIO_R, 8, 8, {250, 37, 96}},
      {PICK_RADIO_G, 0, 8, {255, 5, 160}},  {PICK_RADIO_B, 8, 0, {218, 0, 128}},
      {PICK_RADIO_R, 4, 4, {250, 5, 128}},
  };
  for (auto &k : cases) {
    BYTE out[3];
    PickVariationColor(k.radio, &c, k.i, k.j, 8, out);
    EXPECT_EQ(out[0], k.rgb[0]) << k.radio << " " << k.i << "," << k.j;
    EXPECT_EQ(out[1], k.rgb[1]);
    EXPECT_EQ(out[2], k.rgb[2]);
  }
  /* The hue clamps to 0..359: H 0 less 32 stays 0. */
  const PickColorRec red = Working(255, 0, 0);
  BYTE a[3], b[3];
  PickVariationColor(PICK_RADIO_S, &red, 4, 0, 8, a);
  // A hue that wrapped to 344 instead would bring in blue of about 68, which the last check would
  // catch.
  PickVariationColor(PICK_RADIO_S, &red, 4, 2, 8, b);
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(b[2], 0) << "hue 0 less 16 clamps too";
  /* Grid lines are black on a light colour, white on a dark one. */
  BYTE row[3 * 152];
  // Cells are 16 pixels with a one-pixel line between them, so 9 cells and 8 lines make the 152 of
  // a row. Row 16 is thus the first horizontal line, and column 16, read from row 0 below, the
  // first vertical one.
  PickMakeVariationRow(row, 16, PICK_RADIO_R, &c, 8);
  EXPECT_EQ(row[0], 255) << "luminance of (250, 5, 128) is 92";
  const PickColorRec light = Working(250, 250, 128);
  PickMakeVariationRow(row, 0, PICK_RADIO_R, &light, 8);
  EXPECT_EQ(row[3 * 16], 0);
  EXPECT_EQ(row[0], 250);
}

TEST_F(PickTest, TypedValuesWaitSixHundredMillisecondsAndOutOfRangeIsReset) {
  lvt::UseVirtualClock(10000);
  PickSettings.radio = PICK_RADIO_S;
  ActiveImage(DOC_RGB);
  Play({[](HWND d) {
          EXPECT_EQ(Caption(d), "Color Picker - True Color");
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 305)));
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 301))) << "the other model's edits are off";
          SetDlgItemText(d, 305, "50");
          // 590 ms falls just short of the 600 ms wait; the 20 ms of the next step carry it past.
          lvt::AdvanceClock(590);
        },
        [](HWND) {
          EXPECT_EQ(PickTrue.color.hsb.sat, 255) << "not yet";
          lvt::AdvanceClock(20);
        },
        [](HWND d) {
          // Saturation is typed in percent but kept as 0..255: 50 * 255 / 100 = 127.5, rounded to
          // 128. At hue 0 and full brightness that leaves green and blue at 255 - 128 = 127.
          EXPECT_EQ(PickTrue.color.hsb.sat, 128);
          EXPECT_EQ(GetDlgItemInt(d, 305, nullptr, FALSE), 50u);
          EXPECT_EQ(GetDlgItemInt(d, 301, nullptr, FALSE), 255u);
          EXPECT_EQ(GetDlgItemInt(d, 302, nullptr, FALSE), 127u);
          SetDlgItemText(d, 304, "360");
          EXPECT_NE(LastBoxText().find("[H002]"), std::string::npos) << LastBoxText();
          EXPECT_EQ(GetDlgItemInt(d, 304, nullptr, FALSE), 359u);
          EXPECT_EQ(PickTrue.color.hsb.hue, 0) << "the colour is not changed";
          UpdateWindow(d);
          lvt::SaveWindowPng(d, "truepicker.png");
          PressItem(d, IDOK);
        }});
  EXPECT_EQ(PickRunChooser(frame_, DOC_RGB, 0, RGB(255, 0, 0), RGB(0, 0, 255), 1, 0), 1);
  EXPECT_EQ(PickState.result, 1);
  // Green and blue are equal because the hue is still 0. Had the 359 put into the edit been
  // applied on OK, blue would come out near 129.
  EXPECT_EQ(PickState.chosenFg, RGB(255, 127, 127));
  EXPECT_EQ(PickState.chosenBg, RGB(0, 0, 255));
  ExpectAllPlayed();
}

TEST_F(PickTest, CellModeSnapsToTheMarkedCellAndOkKeepsTheSettings) {
  PickSettings.radio = PICK_RADIO_R;
  ActiveImage(DOC_RGB);
  Play({[](HWND d) {
    PressItem(d, 360);
    EXPECT_TRUE(PickTrue.cellMode);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 301))) << "cell mode disables every edit";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 364)));
    // The fixture's cells are 16 wide and a cell stands for its last value: green 100 lies in
    // 96..111 and gives 111, blue 50 lies in 48..63 and gives 63. Red belongs to the strip and is
    // not snapped.
    EXPECT_EQ(GetDlgItemInt(d, 302, nullptr, FALSE), 111u);
    EXPECT_EQ(GetDlgItemInt(d, 303, nullptr, FALSE), 63u);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(PickRunChooser(frame_, DOC_RGB, 0, RGB(200, 100, 50), 0, 1, 0), 1);
  EXPECT_EQ(PickState.chosenFg, RGB(200, 111, 63));
  EXPECT_EQ(PickSettings.cellMode, 1);
  EXPECT_EQ(PickSettings.radio, PICK_RADIO_R);
  ExpectAllPlayed();
}

TEST_F(PickTest, AStripClickSetsTheSelectedComponentAndRebuildsTheField) {
  PickSettings.radio = PICK_RADIO_R;
  ActiveImage(DOC_RGB);
  Play({[](HWND d) {
    SendMessage(PickTrue.stripInner, WM_LBUTTONUP, 0, MAKELONG(100, 5));
    EXPECT_EQ(GetDlgItemInt(d, 301, nullptr, FALSE), 100u);
    EXPECT_EQ(PickTrue.stripValue, 100);
    ROWCURSOR c;
    // Row 7 of the field's image holds blue 255 - 7 = 248, and column 9 holds green 9; only red
    // comes from the strip, so a field left from the old red of 10 would fail here.
    ASSERT_EQ(BufOpenRows(DocGetAttr(PickFieldDoc, 16), 7, BUF_READ, -1, &c), 1);
    LPBYTE row = BufNextRow(&c);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[3 * 9], 100) << "the field's red is the strip's";
    EXPECT_EQ(row[3 * 9 + 1], 9);
    EXPECT_EQ(row[3 * 9 + 2], 248);
    BufCloseRows(&c);
    PressItem(d, IDOK);
  }});
  PickRunChooser(frame_, DOC_RGB, 0, RGB(10, 20, 30), 0, 1, 0);
  EXPECT_EQ(PickState.chosenFg, RGB(100, 20, 30));
  ExpectAllPlayed();
}

/* With the colour kit started, for the CMYK values. */
class PickKitTest : public PickTest {
protected:
  void SetUp() override {
    PickTest::SetUp();
    // These globals outlive a test, so they are reset before the kit starts.
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    CmsResetDeviceLists();
    ASSERT_EQ(CmsStartup(), 1);
  }
  void TearDown() override {
    // The transform is released while the kit is still open, the reverse of the order in SetUp.
    CmsReleaseMonitorXform();
    CmsKitClose();
    PickTest::TearDown();
  }
  /* Pillow's soft proof (ImageCms through the press) of packed RGB pixels,
   * as the monitor transform shows them. */
  std::vector<BYTE> PillowProof(const std::vector<BYTE> &rgb) {
    const std::string kcms = home_ + "/kcms/", in = home_ + "/form_in.raw", out = home_ + "/form_out.raw";
    Put(in, std::string((const char *)rgb.data(), rgb.size()));
    // The pixels go to the script as a single row, size / 3 wide and 1 high.
    const std::string cmd = "/usr/bin/python3 " LV_SOURCE_DIR "/app/color/tests/imageproof.py " + kcms + "SRGB.ICC " +
                            kcms + "LVPRESS.ICC " + std::to_string(rgb.size() / 3) + " 1 " + in + " " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "python3 with python3-pil is needed: " << cmd;
    const std::string b = Bytes(out);
    return std::vector<BYTE>(b.begin(), b.end());
  }
};

TEST_F(PickKitTest, CmykValuesShowInkAndNoInkTypedMakesWhite) {
  lvt::UseVirtualClock(10000);
  PickSettings.radio = PICK_RADIO_R;
  PickSettings.cmyk = 1;
  ActiveImage(DOC_RGB);
  Play({[](HWND d) {
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 327)));
          EXPECT_GE(GetDlgItemInt(d, 330, nullptr, FALSE), 90u) << "black is nearly full black ink";
          SetDlgItemText(d, 327, "101");
          EXPECT_NE(LastBoxText().find("[C008]"), std::string::npos) << LastBoxText();
          EXPECT_EQ(GetDlgItemInt(d, 327, nullptr, FALSE), 100u);
          // All four inks are typed before the clock moves, so one wait of 600 ms applies them
          // together. The reset to 100 above is overwritten here.
          for (int id = 327; id <= 330; id++)
            SetDlgItemText(d, id, "0");
          lvt::AdvanceClock(600);
        },
        [](HWND d) {
          for (int id = 301; id <= 303; id++)
            EXPECT_GE(GetDlgItemInt(d, id, nullptr, FALSE), 240u) << id;
          PressItem(d, 51);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 327)));
          EXPECT_EQ(GetWindowTextLength(GetDlgItem(d, 327)), 0);
          PressItem(d, IDOK);
        }});
  PickRunChooser(frame_, DOC_RGB, 0, RGB(0, 0, 0), 0, 1, 0);
  EXPECT_EQ(PickSettings.cmyk, 0) << "the check box is kept at once";
  ExpectAllPlayed();
}

/* The field's colour forms on screen: for an RGB image its own pixels,
 * for a CMYK image those pixels as the press prints them (ImageCms). */
TEST_F(PickKitTest, ACmykImagesFieldShowsThePressColours) {
  ASSERT_TRUE(RenderScreen(1024, 768, 24));
  PrefsSettings.screenGamma = 0;
  PickSettings.radio = PICK_RADIO_R;
  PickSettings.cellMode = 0;
  for (short type : {DOC_RGB, DOC_CMYK}) {
    ActiveImage(type);
    std::vector<BYTE> shown, want;
    Play({[&](HWND d) {
      UpdateWindow(PickTrue.fieldInner);
      const lvt::Pixels p = lvt::WindowPixels(PickTrue.fieldInner);
      ASSERT_GE(p.w, 256);
      ASSERT_GE(p.h, 256);
      BYTE row[3 * 256];
      for (short y : {0, 77, 200}) {
        PickMakeFieldRow(row, y, PICK_RADIO_R, &PickTrue.color, 0);
        for (int x : {0, 31, 128, 250}) {
          /* Away from the marker's squares. */
          const POINT m = PickFieldPoint(PICK_RADIO_R, &PickTrue.color, 0);
          // For (90, 160, 30) the marker sits at (160, 225), so none of the 12 sample points is
          // skipped. Another colour may lose some, which is why want is checked for being empty
          // afterwards.
          if (std::abs(x - m.x) <= 6 && std::abs(y - m.y) <= 6)
            continue;
          want.insert(want.end(), row + 3 * x, row + 3 * x + 3);
          // The captured pixel has red in the high byte, the reverse of RGB(), so it is split by
          // hand into the R, G, B order of the row.
          const uint32_t c = p.At(x, y);
          shown.insert(shown.end(), {(BYTE)(c >> 16), (BYTE)(c >> 8), (BYTE)c});
        }
      }
      PressItem(d, IDCANCEL);
    }});
    PickRunChooser(frame_, type, 0, RGB(90, 160, 30), 0, 1, 0);
    ExpectAllPlayed();
    ASSERT_FALSE(want.empty());
    if (type == DOC_CMYK)
      want = PillowProof(want);
    int worst = 0;
    for (size_t i = 0; i < want.size(); i++)
      worst = std::max(worst, std::abs(shown[i] - want[i]));
    EXPECT_LE(worst, 1) << "type " << type;
  }
  DispFreeDisplay();
}

TEST_F(PickTest, SingleColourModeHidesTheBackgroundAndReturnsTheForeground) {
  PickSettings.radio = PICK_RADIO_G;
  ActiveImage(DOC_CMYK);
  Play({[](HWND d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 111)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 113)));
    // The press is sent although the well is hidden, so the picker itself must refuse it: the
    // edited well stays 114.
    PressItem(d, 113);
    EXPECT_EQ(PickTrue.well, 114) << "the background cannot be edited";
    SetDlgItemText(d, 302, "10");
    // The clock is not advanced after typing, so green 10 can reach the result only through OK
    // itself.
    PressItem(d, IDOK);
  }});
  DWORD out = 0;
  EXPECT_EQ(PickChooseColor(RGB(30, 40, 50), &out), 1);
  EXPECT_EQ(out, RGB(30, 10, 50)) << "OK applies the pending edit";
  EXPECT_EQ(PickState.chosenBg, RGB(255, 255, 255));
  ExpectAllPlayed();
}

TEST_F(PickTest, TheOpenPickerKeepsItsHueForGrays) {
  PickSettings.radio = PICK_RADIO_H;
  ActiveImage(DOC_RGB);
  HSBPIXEL before{};
  BYTE gray[3] = {90, 90, 90};
  // A gray has no hue of its own, so the conversion has to supply one. The same gray is converted
  // before and during the dialog: first it gets HSB_GRAY_HUE, then 120, the hue of the green the
  // picker was opened with.
  ColorRgbToHsbPicker(gray, &before);
  Play({[&](HWND d) {
    HSBPIXEL h{};
    ColorRgbToHsbPicker(gray, &h);
    EXPECT_EQ(h.hue, 120) << "the picker's hue";
    PressItem(d, IDCANCEL);
  }});
  PickRunChooser(frame_, DOC_RGB, 0, RGB(0, 255, 0), 0, 1, 0);
  EXPECT_EQ(before.hue, HSB_GRAY_HUE) << "no picker open";
  ExpectAllPlayed();
}

} // namespace
