/* The Color Table: the range edits by their formulas, text palette files
 * loaded into the entries (never past the target range), matching with
 * ties to the colour listed first, and both dialogs over real indexed
 * views: selections by mouse, rotation by a click and by a held button on
 * the virtual clock, Undo and Undo again, OK as one undoable step. */
#include "palfilefixture.h"

#include "coltable.h"
#include "prefsettings.h"
#include "undo.h"

#include <lvtest/desktop.h>

#include <functional>

namespace {

using ColTableTest = PalTest;

// The edits work in place on an inclusive range and are checked against a copy of the start
// entries. Inverting twice, or rotating there and back, has to restore that copy exactly.
TEST_F(ColTableTest, RangeEdits) {
  std::vector<PALETTEENTRY> e = Ramp(256), before = e;
  ColTableRamp(e.data(), 40, 41);
  EXPECT_TRUE(std::equal(e.begin(), e.end(), before.begin(), Same)) << "a ramp over 2 entries changes nothing";
  // With black and white at the ends of 256 entries each step is exactly 1, so entry i must become
  // i in all three channels.
  e[0] = PALETTEENTRY{0, 0, 0, 0};
  e[255] = PALETTEENTRY{255, 255, 255, 0};
  ColTableRamp(e.data(), 0, 255);
  for (int i = 0; i < 256; i++)
    ASSERT_TRUE(Same(e[(size_t)i], PALETTEENTRY{(BYTE)i, (BYTE)i, (BYTE)i, 0})) << i;
  e = before;
  ColTableInvert(e.data(), 0, 255);
  // Ramp's entry 10 is 10, 245, 5, and each channel becomes 255 minus itself.
  EXPECT_TRUE(Same(e[10], PALETTEENTRY{245, 10, 250, 0}));
  ColTableInvert(e.data(), 0, 255);
  EXPECT_TRUE(std::equal(e.begin(), e.end(), before.begin(), Same)) << "inverted twice";
  // TRUE moves every entry one place down, and the first one wraps round to the end of the range;
  // the neighbours 15 and 32 show that nothing outside is touched.
  ColTableRotate(e.data(), 16, 31, TRUE);
  EXPECT_TRUE(Same(e[16], before[17]));
  EXPECT_TRUE(Same(e[31], before[16]));
  EXPECT_TRUE(Same(e[15], before[15]) && Same(e[32], before[32]));
  ColTableRotate(e.data(), 16, 31, FALSE);
  EXPECT_TRUE(std::equal(e.begin(), e.end(), before.begin(), Same));
}

TEST_F(ColTableTest, LoadingIntoEntries) {
  // Writes a text palette: the header line, a line with 100, the number of colours, then one line
  // of red, green and blue for each, all ended by CR LF. Returns the path in DOS form for the
  // loader.
  auto file = [&](const std::string &name, const std::vector<std::string> &colours) {
    std::string s = "ZWPAL\r\n100\r\n" + std::to_string(colours.size()) + "\r\n";
    for (const std::string &c : colours)
      s += c + "\r\n";
    Put(Path(name), s);
    return DosPath(name);
  };
  std::vector<std::string> ten;
  for (int i = 0; i < 10; i++)
    ten.push_back("200 " + std::to_string(i) + " 1");
  std::string tenFile = file("ten.pal", ten);
  // Both options are globals that outlive a load, so each part of the test sets those it depends
  // on.
  ColTableMatchExisting = ColTableIntoSelection = FALSE;

  HPALETTE p16 = MakePalette(Ramp(16));
  // A range of -1 to -1 means no selection, and loading then starts at entry 0.
  EXPECT_EQ(PalLoadIntoTable(frame_, tenFile.c_str(), 16, p16, -1, -1), 1);
  std::vector<PALETTEENTRY> got = Entries(p16), want = Ramp(16);
  for (int i = 0; i < 10; i++)
    want[(size_t)i] = PALETTEENTRY{200, (BYTE)i, 1, 0};
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), Same)) << "entries 0 to 9 only";
  DeleteObject(p16);

  /* 256 file colours into a selection of 10 entries: the rest stay. */
  std::vector<std::string> many;
  for (int i = 0; i < 256; i++)
    many.push_back("1 2 " + std::to_string(i));
  std::string manyFile = file("many.pal", many);
  HPALETTE p = MakePalette(Ramp(256));
  ColTableIntoSelection = TRUE;
  EXPECT_EQ(PalLoadIntoTable(frame_, manyFile.c_str(), 256, p, 100, 109), 1);
  got = Entries(p);
  want = Ramp(256);
  for (int i = 0; i < 10; i++)
    want[(size_t)(100 + i)] = PALETTEENTRY{1, 2, (BYTE)i, 0};
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), Same));

  /* Match Existing Color: black or white by the sum of differences, and
   * between two colours as near the one listed first. */
  std::string bw = file("bw.pal", {"255 255 255", "0 0 0"});
  // Sums of differences to black and to white: 60 and 705, 550 and 215, then 382 and 383, and 383
  // and 382. The last two entries are decided by a single level.
  HPALETTE g = MakePalette(std::vector<PALETTEENTRY>{{10, 20, 30, 0}, {200, 250, 100, 0}, {127, 128, 127, 0},
                                                     {128, 127, 128, 0}});
  ColTableMatchExisting = TRUE;
  ColTableIntoSelection = FALSE;
  EXPECT_EQ(PalLoadIntoTable(frame_, bw.c_str(), 256, g, -1, -1), 1);
  got = Entries(g);
  const BYTE want4[] = {0, 255, 0, 255};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(got[(size_t)i].peRed, want4[i]) << i;
  struct Tie {
    const char *a, *b;
    BYTE red;
  } ties[] = {{"20 0 0", "0 20 0", 20}, {"0 20 0", "20 0 0", 0}};
  for (const Tie &t : ties) {
    // 10, 10, 0 is 10 + 10 = 20 away from either file colour, so only their order in the file
    // decides.
    HPALETTE one = MakePalette(std::vector<PALETTEENTRY>{{10, 10, 0, 0}});
    std::string tie = file("tie.pal", {t.a, t.b});
    EXPECT_EQ(PalLoadIntoTable(frame_, tie.c_str(), 256, one, -1, -1), 1);
    EXPECT_EQ(Entries(one)[0].peRed, t.red) << t.a;
    DeleteObject(one);
  }
  ColTableMatchExisting = FALSE;

  /* A binary palette image file is refused. */
  short doc = DocCreateWithBuffer(24, 4, 4, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
  ASSERT_EQ(PalSaveImageFile(frame_, DosPath("img.pal").c_str(), doc, 0), 1);
  // What the last load left in the palette; the refused file must not change one entry of it.
  const std::vector<PALETTEENTRY> kept = Entries(p);
  Shown().clear();
  EXPECT_EQ(PalLoadIntoTable(frame_, DosPath("img.pal").c_str(), 256, p, -1, -1), 0);
  EXPECT_EQ(LastBoxText(), "Cannot load a binary palette file into color table. [B060]");
  got = Entries(p);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), kept.begin(), Same));
  DocClose(doc);
  DeleteObject(p);
  DeleteObject(g);
}

// A test sets answer, and caption if it is not the 256-colour dialog, before it calls
// ColorTableDialog, which does not return until the dialog closes. The helpers read the layout and
// the palette from ColTable, so they are meant for use inside answer, while the dialog is up.
class ColTableDialog : public PalTest {
protected:
  void SetUp() override {
    PalTest::SetUp();
    caption = "Color Table - Indexed 256 Colors";
    ColTablePreview = FALSE;
  }
  /* A client point in the middle of cell (column, row). */
  static LPARAM CellPoint(int column, int row) {
    return MAKELONG(ColTable.originX + column * ColTable.cellWidth + ColTable.cellWidth / 2,
                    ColTable.originY + row * ColTable.cellHeight + ColTable.cellHeight / 2);
  }
  // Press, drag and release as the mouse would send them. The same cell given twice selects that
  // single entry.
  static void SelectCells(HWND d, int c0, int r0, int c1, int r1) {
    SendMessage(d, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(c0, r0));
    SendMessage(d, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(c1, r1));
    SendMessage(d, WM_LBUTTONUP, 0, CellPoint(c1, r1));
  }
  // The dialog's working copy. The document's own palette is replaced only by OK.
  static std::vector<PALETTEENTRY> Edited() { return Entries(ColTable.edited); }
  /* The indexed view of 16 x 16 pixels, pixel i of index i. */
  HWND OpenIndexed(short type, int entries) {
    std::vector<BYTE> px(16 * 16);
    // The remainder keeps each index inside the palette: with 16 entries, pixel 17 has index 1.
    for (int i = 0; i < 256; i++)
      px[(size_t)i] = (BYTE)(i % entries);
    return Open(type, 16, 16, px, MakePalette(Ramp(entries)));
  }
};

TEST_F(ColTableDialog, SelectRotateInvertUndoAndOk) {
  HWND view = OpenIndexed(DOC_INDEXED, 256);
  const std::vector<PALETTEENTRY> ramp = Ramp(256);
  answer = [&](HWND d) {
    EXPECT_EQ(ColTable.columns, 16);
    EXPECT_GT(ColTable.cellWidth, 4);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 104))) << "Preview waits for a change";
    // Row 1 of a table 16 columns wide holds entries 16 to 31.
    SelectCells(d, 0, 1, 15, 1);
    short first, last;
    ColTableRange(&first, &last);
    EXPECT_EQ(first, 16);
    EXPECT_EQ(last, 31);
    PressItem(d, 105);
    std::vector<PALETTEENTRY> e = Edited();
    EXPECT_TRUE(Same(e[16], ramp[17]));
    EXPECT_TRUE(Same(e[31], ramp[16]));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 104)));
    SendMessage(d, WM_COMMAND, 581, 0);
    e = Edited();
    // After the rotation entry 20 holds ramp entry 21, which is 21, 234, 10; inverting that gives
    // 234, 21, 245.
    EXPECT_TRUE(Same(e[20], PALETTEENTRY{(BYTE)(255 - 21), 21, (BYTE)(255 - 10), 0})) << "inverted after rotating";
    EXPECT_TRUE(Same(e[15], ramp[15]));
    SendMessage(d, WM_COMMAND, 580, 0);
    EXPECT_TRUE(Same(Edited()[20], ramp[21])) << "Undo";
    // Undo swaps the entries with those before the last edit, so a second press brings the
    // inversion back.
    SendMessage(d, WM_COMMAND, 580, 0);
    EXPECT_TRUE(Same(Edited()[20], PALETTEENTRY{(BYTE)(255 - 21), 21, (BYTE)(255 - 10), 0})) << "Undo again";
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "/tmp/lvt-palfile/coltable256.png");
    SendMessage(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(1, 1));
    SendMessage(d, WM_LBUTTONUP, 0, MAKELONG(1, 1));
    EXPECT_FALSE(ColTable.selected) << "a press outside the cells clears the selection";
    // With no selection the ramp runs over the whole table, between entry 0 (0, 255, 0) and entry
    // 255 (255, 0, 127). Blue at entry 128 is 127 * 128 / 255 = 63.7, cut to 63.
    SendMessage(d, WM_COMMAND, 582, 0);
    EXPECT_TRUE(Same(Edited()[128], PALETTEENTRY{128, 127, 63, 0})) << "a ramp over all 256 entries";
    PressItem(d, IDOK);
  };
  EXPECT_EQ(ColorTableDialog(), 1);
  std::vector<PALETTEENTRY> now = Entries(Rec(view).palette);
  // Blue tells the two palettes apart here: the start palette has 20 / 2 = 10 in this entry, the
  // ramp 127 * 20 / 255 = 9.96, cut to 9.
  EXPECT_TRUE(Same(now[20], PALETTEENTRY{20, 235, 9, 0})) << "the ramped palette is the document's";
  EXPECT_EQ(UndoRec.label, 24659);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  DocUndoSwap();
  now = Entries(Rec(view).palette);
  EXPECT_TRUE(std::equal(now.begin(), now.end(), ramp.begin(), Same)) << "Edit > Undo restores the palette";
  Close(view);
}

TEST_F(ColTableDialog, AHeldRotateButtonRepeatsAndAClickRotatesOnce) {
  // Time moves only when the test advances it, so the number of repeats does not depend on the
  // speed of the machine.
  lvt::UseVirtualClock(1000);
  HWND view = OpenIndexed(DOC_INDEXED, 256);
  const std::vector<PALETTEENTRY> ramp = Ramp(256);
  int turns = -1;
  answer = [&](HWND d) {
    SelectCells(d, 0, 1, 15, 1);
    RECT r;
    GetWindowRect(GetDlgItem(d, 105), &r);
    // The mouse is really moved and held over the button, because PressItem gives a single click
    // and would not start the repeat.
    lvt::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    lvt::MouseDown(MK_LBUTTON);
    lvt::AdvanceClock(2000);
    lvt::MouseUp(MK_LBUTTON);
    lvt::RunUntilIdle();
    std::vector<PALETTEENTRY> e = Edited();
    // After k rotations entry 16 holds the start entry 16 + k, and the first match gives the
    // count. A full circle of 16 would read as 0, so the count is good only below that; the limits
    // checked at the end stay well within it.
    for (int k = 0; k < 16 && turns < 0; k++)
      if (Same(e[16], ramp[(size_t)(16 + k)]))
        turns = k;
    int held = turns;
    PressItem(d, 106);
    EXPECT_TRUE(Same(Edited()[16], ramp[(size_t)(16 + held - 1)])) << "one click, one place back";
    PressItem(d, IDCANCEL);
  };
  EXPECT_EQ(ColorTableDialog(), 0);
  EXPECT_GE(turns, 2) << "held for two seconds, the rotation repeats";
  EXPECT_LE(turns, 10) << "at most once a tick";
  std::vector<PALETTEENTRY> now = Entries(Rec(view).palette);
  EXPECT_TRUE(std::equal(now.begin(), now.end(), ramp.begin(), Same)) << "Cancel keeps the palette";
  Close(view);
}

TEST_F(ColTableDialog, SixteenColoursUseTheSmallDialog) {
  HWND view = OpenIndexed(DOC_INDEXED16, 16);
  HPALETTE before = Rec(view).palette;
  caption = "Color Table - Indexed 16 Colors";
  answer = [&](HWND d) {
    EXPECT_EQ(ColTable.columns, 4);
    EXPECT_EQ(ColTable.rows, 4);
    POINT cell;
    // One pixel into the fourth column of the top row, which is index 3; one pixel left of the
    // origin, below, belongs to no cell.
    EXPECT_TRUE(ColTableCellAt(POINT{ColTable.originX + 3 * ColTable.cellWidth + 1, ColTable.originY + 1}, &cell));
    EXPECT_EQ(ColTableIndex(cell), 3);
    EXPECT_FALSE(ColTableCellAt(POINT{ColTable.originX - 1, ColTable.originY}, &cell));
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "/tmp/lvt-palfile/coltable16.png");
    PressItem(d, IDCANCEL);
  };
  EXPECT_EQ(ColorTableDialog(), 0);
  // The handles are compared, not the entries: Cancel must leave the very same palette object in
  // the document.
  EXPECT_EQ(Rec(view).palette, before);
  Close(view);
}

/* The chooser the Color Table runs is owned by the Color Table, which
 * the frame's idle hook does not see: a message posted to a window of
 * the test's own answers it from the chooser's modal loop (posted again
 * until the chooser is up). */
std::function<void(HWND)> gPickerAnswer;
// Counts the repeated posts for one answer and stops them short of 1000, so a chooser that does
// not open cannot keep the message loop busy for ever.
int gPickerTries;
LRESULT CALLBACK AnswererProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_USER)
    return DefWindowProc(h, m, w, l);
  HWND active = GetActiveWindow();
  // The chooser is recognised by its caption. Until it is the active window the message posts
  // itself again, as long as an answer is waiting.
  if (WindowText(active) != "Color Picker - True Color") {
    if (gPickerAnswer && ++gPickerTries < 1000)
      PostMessage(h, WM_USER, 0, 0);
    return 0;
  }
  // The answer is taken out and cleared before it runs, because it presses OK and may let further
  // messages in; they then find nothing left to do. The test also reads the empty slot as proof
  // that the answer was used.
  auto a = gPickerAnswer;
  gPickerAnswer = nullptr;
  if (a)
    a(active);
  return 0;
}
// One hidden window serves all answers. IsWindow makes a new one if the old has been destroyed in
// the meantime.
HWND Answerer() {
  static HWND h;
  if (!IsWindow(h)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = AnswererProc;
    wc.lpszClassName = "PickerAnswerer";
    RegisterClass(&wc);
    h = CreateWindow("PickerAnswerer", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  }
  return h;
}
// Call this before the step that opens the chooser, since that step does not return until the
// chooser closes. The message is posted, not sent, so it waits in the queue for the chooser's
// loop.
void AnswerPicker(std::function<void(HWND)> a) {
  gPickerAnswer = std::move(a);
  gPickerTries = 0;
  PostMessage(Answerer(), WM_USER, 0, 0);
}

TEST_F(ColTableDialog, ADoubleClickAndChangeColorRunTheChooser) {
  HWND view = OpenIndexed(DOC_INDEXED, 256);
  const std::vector<PALETTEENTRY> ramp = Ramp(256);
  PrefsBlock.colorPicker = 0;
  answer = [&](HWND d) {
    SelectCells(d, 3, 0, 3, 0);
    AnswerPicker([](HWND picker) {
      SetDlgItemText(picker, 301, "200");
      PressItem(picker, IDOK);
    });
    // The cell was already pressed once by SelectCells. This second plain press on it counts as
    // the double click, without any WM_LBUTTONDBLCLK.
    SendMessage(d, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(3, 0));
    SendMessage(d, WM_LBUTTONUP, 0, CellPoint(3, 0));
    std::vector<PALETTEENTRY> e = Edited();
    // Only the red field was typed over; green and blue stay those of entry 3.
    EXPECT_TRUE(Same(e[3], PALETTEENTRY{200, ramp[3].peGreen, ramp[3].peBlue, 0})) << "the entry double-clicked";
    EXPECT_TRUE(Same(e[4], ramp[4]));
    SelectCells(d, 0, 1, 2, 1);
    AnswerPicker([](HWND picker) {
      SetDlgItemText(picker, 302, "5");
      PressItem(picker, IDOK);
    });
    // The chooser starts from the first selected entry, 16, 239, 8. With green typed as 5 the
    // result 16, 5, 8 goes to all three selected entries, and one Undo takes them all back.
    SendMessage(d, WM_COMMAND, 585, 0);
    e = Edited();
    for (int i = 16; i <= 18; i++)
      EXPECT_TRUE(Same(e[(size_t)i], PALETTEENTRY{16, 5, 8, 0})) << "Change Color: entry " << i;
    EXPECT_TRUE(Same(e[19], ramp[19]));
    SendMessage(d, WM_COMMAND, 580, 0);
    EXPECT_TRUE(Same(Edited()[17], ramp[17])) << "Undo";
    PressItem(d, IDCANCEL);
  };
  EXPECT_EQ(ColorTableDialog(), 0);
  EXPECT_FALSE(gPickerAnswer) << "every chooser was answered";
  Close(view);
}

} // namespace
