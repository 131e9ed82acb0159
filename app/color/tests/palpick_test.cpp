/* Pick Palette from Selection: the three methods over known pixels (cell
 * averages checked against Pillow's), the switch to Continuous Pixels
 * when the step is too small, dialog 519's checks, the question when
 * fewer colours are found, and the swatch grid drawn from the picks. */
#include "palfilefixture.h"

#include "bufstore.h"
#include "colorsettings.h"
#include "kvui.h"
#include "palwin.h"
#include "undo.h"

#include <set>
#include <sstream>

namespace {

using PalPickTest = PalTest;

// A linear congruential generator: the same seed gives the same bytes on each run, so failures can
// be repeated. The unsigned arithmetic wraps by definition.
std::vector<BYTE> Noise(int n, int seed) {
  std::vector<BYTE> v((size_t)n);
  unsigned s = (unsigned)seed;
  for (BYTE &b : v) {
    s = s * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat after short periods.
    b = (BYTE)(s >> 16);
  }
  return v;
}

/* Cell means of an RGB image through Pillow: columns x rows cells of
 * the given edges, each channel's sum floor-divided by the pixel count. */
std::vector<BYTE> PillowCellMeans(const std::string &file, const std::vector<int> &xs, const std::vector<int> &ys) {
  // Cells go row by row as "left,top,right,bottom;", the first being "0,0,10,10;" in the test
  // below. The semicolon after the last cell leaves an empty piece, which the script cuts off with
  // [:-1].
  std::ostringstream boxes;
  for (size_t r = 0; r + 1 < ys.size(); r++)
    for (size_t c = 0; c + 1 < xs.size(); c++)
      boxes << xs[c] << "," << ys[r] << "," << xs[c + 1] << "," << ys[r + 1] << ";";
  RunResult run = RunTool({"/usr/bin/python3", "-c",
                           "import sys\n"
                           "from PIL import Image, ImageStat\n"
                           "im = Image.open(sys.argv[1]).convert('RGB')\n"
                           "out = bytearray()\n"
                           "for b in sys.argv[2].split(';')[:-1]:\n"
                           "  box = tuple(int(v) for v in b.split(','))\n"
                           "  st = ImageStat.Stat(im.crop(box))\n"
                           "  out += bytes(int(s) // c for s, c in zip(st.sum, st.count))\n"
                           "sys.stdout.buffer.write(out)\n",
                           file, boxes.str()});
  // A failed run is reported with the tool's error text, but the function still returns what it
  // got. The caller checks the size before using it.
  EXPECT_EQ(run.status, 0) << run.err;
  return std::vector<BYTE>(run.out.begin(), run.out.end());
}

TEST_F(PalPickTest, CellAveragesOfTenColoursMakeFourByThree) {
  // Without Python there is nothing to compare with, so the test ends here.
  if (!NeedTool("python3"))
    return;
  const short w = 40, h = 30;
  std::vector<BYTE> px = Noise(w * h * 3, 3);
  // The same bytes go to a file for Pillow and into an image buffer for the picker, so both
  // average identical pixels.
  Pnm pnm;
  pnm.w = w, pnm.h = h, pnm.ch = 3, pnm.px = px;
  WritePnm(Path("noise.ppm"), pnm);
  short image = Image(3, w, h, px);
  // Room for 256 colours of three bytes, the largest count these tests ask for.
  BYTE colours[256 * 3];
  short found = 0;
  ASSERT_EQ(PalPickColours(image, 10, PAL_PICK_AVERAGE, 0, colours, &found), 1);
  EXPECT_EQ(found, 10);
  // Ten colours need a 4 x 3 grid, and 40 / 4 and 30 / 3 both make cells 10 pixels wide and high.
  std::vector<BYTE> want = PillowCellMeans(Path("noise.ppm"), {0, 10, 20, 30, 40}, {0, 10, 20, 30});
  ASSERT_EQ(want.size(), 12u * 3);
  want.resize(10 * 3);
  EXPECT_EQ(std::vector<BYTE>(colours, colours + 30), want) << "the first 10 of 4 x 3 cells";
  BufFree(image);
}

TEST_F(PalPickTest, FixedDistanceAndContinuousPixels) {
  /* A gray image whose pixel k holds k / 4: 25 distinct values. */
  const short w = 20, h = 5;
  std::vector<BYTE> px(w * h);
  // Four neighbours share a value and the values lie 10 apart; the last is 99 / 4 * 10 = 240,
  // which still fits a byte.
  for (int k = 0; k < w * h; k++)
    px[(size_t)k] = (BYTE)(k / 4 * 10);
  short image = Image(1, w, h, px);
  BYTE c[256 * 3];
  short found = 0;
  ASSERT_EQ(PalPickColours(image, 10, PAL_PICK_FIXED, 0, c, &found), 1);
  ASSERT_EQ(found, 10);
  for (int k = 0; k < 10; k++) {
    // 100 pixels for 10 colours make a step of 10. Colour 1 is pixel 10, whose value is 10 / 4 *
    // 10 = 20; a gray pixel comes out as three equal bytes.
    BYTE v = px[(size_t)(k * 10)];
    EXPECT_EQ(std::vector<BYTE>(c + k * 3, c + k * 3 + 3), (std::vector<BYTE>{v, v, v})) << k;
  }
  // Finding fewer colours than asked for still returns 1, so a caller has to look at found.
  ASSERT_EQ(PalPickColours(image, 50, PAL_PICK_CONTINUOUS, 0, c, &found), 1);
  EXPECT_EQ(found, 25) << "every distinct value once";
  ASSERT_EQ(PalPickColours(image, 50, PAL_PICK_CONTINUOUS, 10, c, &found), 1);
  EXPECT_EQ(found, 13) << "values 10 apart are alike at similarity 10: 0, 20, 40, ...";
  // Byte 3 starts the second colour: 10 was dropped as too like 0, and 20 was kept.
  EXPECT_EQ(c[3], 20);
  /* 100 pixels, 256 asked: the step is 0, so Continuous with similarity 0. */
  ASSERT_EQ(PalPickColours(image, 256, PAL_PICK_FIXED, 50, c, &found), 1);
  // The similarity of 50 passed in is ignored. Had it counted, 0, 60, 120, 180 and 240 would leave
  // 5 colours.
  EXPECT_EQ(found, 25);
  ASSERT_EQ(PalPickColours(image, 256, PAL_PICK_AVERAGE, 50, c, &found), 1);
  EXPECT_EQ(found, 25);
  BufFree(image);
}

class PalPickDialog : public PalTest {
protected:
  void SetUp() override {
    PalTest::SetUp();
    caption = "Pick Palette from Selection";
    // The dialog writes the user's choices back into this global, so without the reset one test
    // would start from another's settings.
    PalPick = PalPickSettings{256, 0, PAL_PICK_AVERAGE, 0, 10};
  }
  static void Type(HWND d, int id, const char *text) { SetDlgItemText(d, id, text); }
  static void Radio(HWND d, int id) { SendDlgItemMessage(d, id, KVBM_SETCHECK, 1, 0); }
  static bool Checked(HWND d, int id) { return SendDlgItemMessage(d, id, KVBM_GETCHECK, 0, 0) != 0; }
};

// The picker is given a plain function, which can carry no state of its own, so the calls are
// counted at file level. Tests set it to 0 first.
int gPrepared;
void Prepare(void) { gPrepared++; }

TEST_F(PalPickDialog, FixedDistanceOnTenByTenAsksAndDrawsTheFound) {
  std::vector<BYTE> px(10 * 10 * 3);
  // Seven colours repeat along the pixels: pixel 8 has 8 % 7 = 1 and is (30, 225, 9). With 256
  // asked of 100 pixels the step is 0, so Continuous Pixels takes over and finds these seven.
  for (size_t i = 0; i < px.size(); i += 3) {
    BYTE v = (BYTE)((i / 3) % 7 * 30);
    px[i] = v, px[i + 1] = (BYTE)(255 - v), px[i + 2] = 9;
  }
  HWND view = Open(DOC_RGB, 10, 10, px);
  Select(view, 0, 0, 10, 10);
  // The fill (1, 1, 1) is no picked colour, so a pixel left undrawn would add a ninth entry to the
  // set below.
  short palette = Image(3, 16, 16, std::vector<BYTE>(16 * 16 * 3, 1));
  // Runs while the dialog is open. The two radio buttons come back below as method PAL_PICK_FIXED
  // and grid 2.
  answer = [](HWND d) {
    EXPECT_EQ(GetDlgItemInt(d, 71, nullptr, FALSE), 256u);
    Radio(d, 37);
    Radio(d, 33);
    PressItem(d, IDOK);
  };
  BoxAnswer() = IDYES;
  gPrepared = 0;
  EXPECT_EQ(PalPickToImage(Doc(view), palette, frame_, Prepare), 1);
  EXPECT_EQ(gPrepared, 1);
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back().text, "The picked colors will be less than the colors you specified. Continue?");
  // The switch to Continuous Pixels affects the picking alone and does not overwrite the user's
  // method.
  EXPECT_EQ(PalPick.method, PAL_PICK_FIXED) << "the settings are kept as chosen";
  EXPECT_EQ(PalPick.grid, 2);
  /* 7 colours on a 3 x 3 grid of 16 x 16 with white separators. */
  std::vector<BYTE> got = Read(palette);
  std::set<std::vector<BYTE>> seen;
  // Seven colours leave two of the nine cells over, and those bring in no further colour.
  for (size_t i = 0; i < got.size(); i += 3)
    seen.insert(std::vector<BYTE>(got.begin() + i, got.begin() + i + 3));
  EXPECT_EQ(seen.size(), 8u) << "7 picked colours and white";
  // The first cell shows the first pixel's colour, v = 0.
  EXPECT_EQ(std::vector<BYTE>(got.begin(), got.begin() + 3), (std::vector<BYTE>{0, 255, 9}));
  BufFree(palette);
  Close(view);
}

TEST_F(PalPickDialog, FieldChecksNoAndCancel) {
  HWND view = Open(DOC_GRAY, 12, 12, Picture(12, 12, 1));
  // The selection is x, y, width, height: 64 pixels. Asking for 200 colours later on must
  // therefore find fewer and raise the question.
  Select(view, 2, 2, 8, 8);
  short palette = Image(1, 8, 8, std::vector<BYTE>(64, 1));
  std::vector<std::string> boxes;
  answer = [&](HWND d) {
    // Setting an edit control's text sends the same change notice as typing, which is how the
    // radio button comes to move.
    Type(d, 72, "5");
    EXPECT_TRUE(Checked(d, 36)) << "typing a similarity chooses Continuous Pixels";
    Type(d, 71, "abc");
    // A refused field leaves the dialog open, so the steps that follow go on with the same window.
    PressItem(d, IDOK);
    boxes.push_back(LastBoxText());
    Type(d, 71, "7");
    PressItem(d, IDOK);
    boxes.push_back(LastBoxText());
    Type(d, 71, "200");
    // The count of 200 is now valid, so the message must be about the similarity, just past its
    // limit of 127.
    Type(d, 72, "128");
    PressItem(d, IDOK);
    boxes.push_back(LastBoxText());
    Type(d, 72, "0");
    // Has to be in place before OK is pressed: answering No opens the dialog a second time, and
    // this handler cancels it.
    answer = [](HWND again) {
      EXPECT_EQ(GetDlgItemInt(again, 71, nullptr, FALSE), 200u) << "No asks again with the same values";
      PressItem(again, IDCANCEL);
    };
    PressItem(d, IDOK);
  };
  BoxAnswer() = IDNO;
  gPrepared = 0;
  EXPECT_EQ(PalPickToImage(Doc(view), palette, frame_, Prepare), PAL_ERR_CANCEL);
  EXPECT_EQ(gPrepared, 1) << "the undo is prepared once";
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Invalid number. [I003]");
  EXPECT_EQ(boxes[1], "The value must be within range (8..256). [M004]");
  EXPECT_EQ(boxes[2], "The value must be within range (0..127). [M004]");
  EXPECT_EQ(Read(palette), std::vector<BYTE>(64, 1)) << "nothing drawn";

  /* Without a selection nothing happens. */
  HWND other = Open(DOC_GRAY, 4, 4, Picture(4, 4, 1));
  EXPECT_EQ(PalPickToImage(Doc(other), palette, frame_, Prepare), 0);
  BufFree(palette);
  Close(other);
  Close(view);
}

TEST_F(PalPickDialog, TheCommandDrawsIntoTheColorPaletteUnderItsUndo) {
  const short w = 64, h = 48;
  std::vector<BYTE> px = Noise(w * h * 3, 11);
  HWND view = Open(DOC_RGB, w, h, px);
  Select(view, 8, 8, 40, 30);
  ColorSettings.paletteLayout = 0;
  PalToggleWindow();
  ASSERT_TRUE(PalWindowExists());
  DOCRECORD palette{};
  ASSERT_TRUE(DocCopyRecord(ViewGetDocId(ColorPaletteView), &palette));
  // The bytes are copied before the command draws, as the state Undo has to restore.
  const std::vector<BYTE> spectrum = Read(palette.image);
  answer = [](HWND d) {
    Type(d, 71, "16");
    PressItem(d, IDOK);
  };
  EXPECT_EQ(PalPickFromSelection(0, Doc(view)), 1);
  /* The same colours picked straight from the selected pixels. */
  short part = Image(3, 40, 30, Crop(px, w, 3, 8, 8, 40, 30));
  BYTE want[16 * 3];
  short found = 0;
  ASSERT_EQ(PalPickColours(part, 16, PAL_PICK_AVERAGE, 0, want, &found), 1);
  ASSERT_EQ(found, 16);
  short pw, ph;
  BufGetSize(palette.image, &pw, &ph, nullptr);
  const std::vector<BYTE> got = Read(palette.image);
  for (int k = 0; k < 16; k++) {
    // Samples the middle of a cell, clear of its edges: k = 6 is column 2, row 1. Sixteen colours
    // make a 4 x 4 grid.
    int x = (k % 4) * pw / 4 + pw / 8, y = (k / 4) * ph / 4 + ph / 8;
    EXPECT_EQ(std::vector<BYTE>(got.begin() + (y * pw + x) * 3, got.begin() + (y * pw + x) * 3 + 3),
              std::vector<BYTE>(want + k * 3, want + k * 3 + 3))
        << "cell " << k;
  }
  WORD modified = 0;
  BufTag(palette.image, 2, &modified);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(UndoRec.label, 456);
  DocUndoSwap();
  // The record is fetched again rather than reusing the old image number, so the check follows
  // whatever image the document has after the swap.
  DOCRECORD after{};
  DocCopyRecord(ViewGetDocId(ColorPaletteView), &after);
  EXPECT_EQ(Read(after.image), spectrum) << "Undo brings the palette image back";
  BufFree(part);
  PalDestroyWindow();
  PalFreeResources(TRUE);
  Close(view);
}

} // namespace
