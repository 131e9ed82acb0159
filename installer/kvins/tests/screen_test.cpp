/* Screens and controls in a main window of their own: style codes and
 * alignment of the laid-out runs, pictures placed, emptied and checked
 * against their headers, the no-pictures option, the installer's own
 * control classes and the input screens' values. */
#include "insfixture.h"

#include "lvtest/desktop.h"

#include <cstring>

namespace {

// With a main window, Run no longer steps through the lines itself: it posts WM_INSRUNNEXT and
// handles messages until none are left. The checks therefore see the screen as the window
// procedure left it.
class ScreenTest : public InsTest {
protected:
  void SetUp() override {
    InsTest::SetUp();
    ASSERT_TRUE(InsCreateMainWindow(KvinsTestInstance()));
    InsMeasureScreen();
    ShowWindow(Ins.main, SW_SHOWNORMAL);
    // Showing the window leaves messages behind; they are dealt with here, so that they do not mix
    // with those of the script.
    lvt::RunUntilIdle();
  }
  void TearDown() override {
    // The base destroys the controls and the main window first; Windows refuses to unregister a
    // class while a window of it exists.
    InsTest::TearDown();
    InsUnregisterControls();
  }
  /* Runs a script that stops at its last line's PAUSE, so that the window
   * stays. */
  bool Show(const std::string &source) { return Run(source + "PAUSE OK\n"); }
  InsRun *RunAt(int i) { return INS_AT(Ins.runs, InsRun, i); }
  // A run stores an offset into the shared text block and not a pointer; the text there ends with
  // a zero byte.
  std::string RunText(int i) { return (const char *)Ins.runText.ptr + RunAt(i)->text; }
  /* A BMP of one colour, scrambled for PUT. */
  void Picture(const std::string &name, const std::string &args) {
    // An ASSERT leaves the function it stands in and not the test, so after a failure here the
    // calling test still goes on.
    ASSERT_EQ(Tool("/usr/bin/convert " + args + " BMP3:" + dir + name + ".bmp"), 0);
    ASSERT_EQ(Tool(std::string(LV_BIN_DIR) + "/inscomp --picture " + dir + name + ".bmp " + dir + name + ".bm~"), 0);
  }
};

// The code `b switches bold on and off. The two at the start cancel each other, so "plain " is
// normal and the text after the third is bold.
TEST_F(ScreenTest, StyleCodesAndAlignment) {
  ASSERT_TRUE(Show("DISPLAY \"`b`bplain `bbold`b\" NOW\n"
                  "SELECT STYLE PARA5\n"
                  "DISPLAY \"right\" NOW\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  ASSERT_GE(Ins.runs.count, 3);
  EXPECT_EQ(RunText(0), "plain ");
  // Bit 2 of a run's style is the bold bit.
  EXPECT_EQ(RunAt(0)->style & 2, 0);
  EXPECT_EQ(RunText(1), "bold");
  EXPECT_EQ(RunAt(1)->style & 2, 2);
  InsRun *right = RunAt(Ins.runs.count - 1);
  EXPECT_EQ(RunText(Ins.runs.count - 1), "right");
  // Right-aligned text ends one unitU before the right edge of the text area, so its place follows
  // from its width.
  EXPECT_EQ(right->x + right->width, (Ins.textArea.right - Ins.textArea.left) - Ins.unitU);
}

// No window is needed: the code is refused while the DISPLAY line is carried out.
TEST_F(InsTest, AnUnknownStyleCodeIsAnError) {
  ASSERT_TRUE(Run("DISPLAY \"bad `q code\"\n"));
  EXPECT_NE(LastBox().find("Error id:6021"), std::string::npos) << LastBox();
}

// One window goes through three states: pictures put up, one taken away, and one loaded while
// drawing is switched off. The same pixel is looked at in each.
TEST_F(ScreenTest, PicturesArePlacedEmptiedAndChecked) {
  Picture("red", "-size 40x30 xc:red -type TrueColor");
  Picture("gray", "-size 16x8 gradient:black-white -colors 256 -type Palette");
  ASSERT_TRUE(Show("PUT \"red.bm~\" AT LEFT_TOP NOW\nPUT \"gray.bm~\" AT RIGHT_TOP\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_NE(Ins.slots[0].bits, (HGLOBAL)0);
  // A true-colour picture needs no palette, while the 256-colour one in the next slot has to bring
  // its own.
  EXPECT_EQ(Ins.slots[0].palette, (HPALETTE)0);
  EXPECT_NE(Ins.slots[1].palette, (HPALETTE)0);
  lvt::RunUntilIdle();
  RECT a = Ins.textArea;
  // A slot's position is relative to the text area, so its origin is added for window coordinates.
  // Five pixels further lie well inside the 40 by 30 picture.
  int x = a.left + Ins.slots[0].x + 5, y = a.top + Ins.slots[0].y + 5;
  RECT cr;
  GetClientRect(Ins.main, &cr);
  EXPECT_EQ(lvt::PixelAt(Ins.main, x, y), RGB(255, 0, 0)) << x << "," << y << " in " << cr.right << "x" << cr.bottom;
  ASSERT_TRUE(Show("PUT NULL AT LEFT_TOP\n"));
  EXPECT_EQ(Ins.slots[0].bits, (HGLOBAL)0);
  lvt::RunUntilIdle();
  // Taking the picture away has to repaint its place in the grey of the background, not just free
  // its bits.
  EXPECT_EQ(lvt::PixelAt(Ins.main, x, y), RGB(192, 192, 192));
  /* With the no-pictures option the picture is loaded and placed, not drawn. */
  Ins.noPictures = TRUE;
  ASSERT_TRUE(Show("PUT \"red.bm~\" AT LEFT_TOP NOW\n"));
  EXPECT_NE(Ins.slots[0].bits, (HGLOBAL)0);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(Ins.main, x, y), RGB(192, 192, 192));
}

// A sound picture is damaged in one place per row, and PUT has to refuse it before anything
// reaches the slot.
TEST_F(InsTest, PictureHeadersThatLieAreReadFailures) {
  // This test runs without a main window and so has no access to the helper of the window fixture.
  auto Picture = [&](const std::string &name, const std::string &args) {
    ASSERT_EQ(Tool("/usr/bin/convert " + args + " BMP3:" + dir + name + ".bmp"), 0);
    ASSERT_EQ(Tool(std::string(LV_BIN_DIR) + "/inscomp --picture " + dir + name + ".bmp " + dir + name + ".bm~"), 0);
  };
  Picture("ok", "-size 8x8 gradient:blue-red -colors 16 -type Palette");
  std::string good = ReadFile(dir + "ok.bm~");
  // put32 returns a string unchanged when it is too short, so a small file would turn the rows
  // into tests of a good picture.
  ASSERT_GT(good.size(), 100u);
  // Writes a 32-bit value with the low byte first, as BMP headers have it: 300 becomes 44, 1, 0,
  // 0. The string comes in by value, so good stays whole for the next row.
  auto put32 = [](std::string s, size_t at, unsigned v) {
    if (s.size() < at + 4)
      return s;
    for (int i = 0; i < 4; ++i)
      s[at + i] = (char)((v >> (8 * i)) & 255);
    return s;
  };
  const struct {
    const char *what;
    std::string file;
  } cases[] = {
      {"24 bits with a colour table of 2^24 entries", put32(put32(good, 28, 24), 46, 1u << 24)},
      {"a colour table past its bits", put32(good, 46, 300)},
      {"rows past the file", put32(good, 22, 5000)},
      {"a header of another size", put32(good, 14, 12)},
      {"a cut file", good.substr(0, 60)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    WriteFile(dir + "bad.bm~", c.file);
    ASSERT_TRUE(Run("PUT \"bad.bm~\" AT CENTER\n"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Line(1): Reading '" + dos + "bad.bm~' failed");
    // AT CENTER is slot 4; after a failed read it has to be empty, with no half-loaded picture
    // left in it.
    EXPECT_EQ(Ins.slots[4].bits, (HGLOBAL)0);
  }
}

// Creating the main window in SetUp has registered the classes once, and the call here makes it
// two. The first removal therefore leaves the class in place and the second takes it away.
TEST_F(ScreenTest, ControlClassesCountTheirRegistrations) {
  WNDCLASS wc;
  ASSERT_TRUE(InsRegisterControls(KvinsTestInstance()));
  InsUnregisterControls();
  EXPECT_TRUE(GetClassInfo(KvinsTestInstance(), "F_CHECKBOX", &wc));
  InsUnregisterControls();
  EXPECT_FALSE(GetClassInfo(KvinsTestInstance(), "F_CHECKBOX", &wc));
  // Registers once more so that the removal in TearDown has its counterpart.
  ASSERT_TRUE(InsRegisterControls(KvinsTestInstance()));
}

// The two buttons are alike in size, font and text except for the "&", so a difference between
// their pictures can come from the underline alone.
TEST_F(ScreenTest, AMnemonicIsUnderlined) {
  HWND a = CreateWindow("F_PUSHBUTTON", "&Skip", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, Ins.main, (HMENU)300,
                        KvinsTestInstance(), nullptr);
  HWND b = CreateWindow("F_PUSHBUTTON", "Skip", WS_CHILD | WS_VISIBLE, 10, 40, 80, 24, Ins.main, (HMENU)301,
                        KvinsTestInstance(), nullptr);
  for (HWND w : {a, b})
    SendMessage(w, WM_SETFONT, (WPARAM)Ins.smallFont, TRUE);
  lvt::RunUntilIdle();
  lvt::Pixels pa = lvt::WindowPixels(a), pb = lvt::WindowPixels(b);
  ASSERT_EQ(pa.w, pb.w);
  int differ = 0, firstX = pa.w, lastX = -1;
  // Three pixels at each edge are left out, which keeps the frame out of the comparison.
  for (int y = 3; y < pa.h - 3; ++y)
    for (int x = 3; x < pa.w - 3; ++x)
      if (pa.At(x, y) != pb.At(x, y)) {
        ++differ;
        firstX = std::min(firstX, x);
        lastX = std::max(lastX, x);
      }
  /* Only a short line under the first letter differs. */
  EXPECT_GT(differ, 2);
  EXPECT_LT(lastX - firstX, pa.w / 4);
}

TEST_F(ScreenTest, ARequiredNameKeepsOkDisabled) {
  ASSERT_TRUE(Show("INQUIRE NAME\nPAUSE OK\n"));
  HWND ok = GetDlgItem(Ins.main, IDOK), edit = Ins.controls[0].wnd;
  ASSERT_TRUE(edit);
  EXPECT_FALSE(IsWindowEnabled(ok));
  SetWindowText(edit, "Ann `Lee");
  // The parent is told of the change by hand, with the control's id in wParam and the window and
  // code packed in lParam; its handler decides anew whether OK is enabled.
  SendMessage(Ins.main, WM_COMMAND, IDC_SCRIPT, MAKELONG(edit, EN_CHANGE));
  EXPECT_TRUE(IsWindowEnabled(ok));
  EXPECT_TRUE(InsCollectValues(IDOK));
  // A backtick starts a code in script text, so one typed by the user is stored doubled and stands
  // for itself.
  EXPECT_EQ(Var("USERNAME"), "Ann ``Lee");
}

// A selection's variable has one digit per button: "0010" checks the third at the start, and the
// same string comes back when nothing was touched.
TEST_F(ScreenTest, SelectionsTakeAndGiveTheirValues) {
  ASSERT_TRUE(Show("V = \"0010\"\nINQUIRE SELECTION RADIOBUTTON OF \"a\" \"b\" \"c\" \"d\" INTO V\nPAUSE OK\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  ASSERT_TRUE(InsCollectValues(IDOK));
  EXPECT_EQ(Var("V"), "0010");
  /* Clicking the first radio button checks it and clears the others. */
  HWND first = Ins.controls[0].wnd;
  // The message is sent twice to show that a second click on a checked radio button does not clear
  // it.
  SendMessage(first, WM_USER + 99, 0, 0);
  SendMessage(first, WM_USER + 99, 0, 0);
  ASSERT_TRUE(InsCollectValues(IDOK));
  EXPECT_EQ(Var("V"), "1000");
  // CLEAR CONTROL takes the radio buttons away first, so that the collecting below deals with the
  // check boxes. These may have several digits set at once.
  ASSERT_TRUE(Show("CLEAR CONTROL\nW = \"101\"\nINQUIRE SELECTION CHECKBOX OF \"x\" \"y\" \"z\" INTO W\n"));
  ASSERT_TRUE(InsCollectValues(IDOK));
  EXPECT_EQ(Var("W"), "101");
  ASSERT_TRUE(Run("INQUIRE SELECTION LISTBOX OF \"p\" INTO L\n"));
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes()[0].find("Error id:6007"), std::string::npos) << Boxes()[0];
}

// A directory field checks its text when the values are collected. A bare drive is refused with a
// message and false, so the screen can stay up for a correction.
TEST_F(ScreenTest, ADirectoryFieldWantsAFullPath) {
  ASSERT_TRUE(Show("INQUIRE STRING INTO TARGETDIR AS DIRECTORY\nPAUSE OK\n"));
  SetWindowText(Ins.controls[0].wnd, "C:");
  EXPECT_FALSE(InsCollectValues(IDOK));
  EXPECT_EQ(LastBox(), "'C:' is not a legal full pathname.");
  SetWindowText(Ins.controls[0].wnd, "  C:\\APP");
  EXPECT_TRUE(InsCollectValues(IDOK));
  // Leading blanks are dropped and a backslash is added, because scripts join a file name directly
  // to TARGETDIR.
  EXPECT_EQ(Var("TARGETDIR"), "C:\\APP\\");
}

} // namespace

namespace {

// Builds a small group file: the signature, the offset of the name as a 16-bit value at byte 22,
// low byte first, and the name at that offset. A size of 0 leaves the file as long as its name
// needs; another size cuts or fills it.
std::string GroupFile(const std::string &name, unsigned nameAt, size_t size) {
  std::string g(std::max(size, (size_t)nameAt + name.size() + 1), '\0');
  std::memcpy(g.data(), "PMCC", 4);
  g[22] = (char)(nameAt & 255);
  g[23] = (char)(nameAt >> 8);
  if (nameAt + name.size() < g.size())
    std::memcpy(g.data() + nameAt, name.data(), name.size());
  // The cut comes last so that an offset can point past the end: with nameAt 500 and size 60 the
  // name is written at 500 and then cut off.
  return g.substr(0, size ? size : g.size());
}

TEST_F(ScreenTest, GroupsComeFromGroupFilesWhoseNamesFit) {
  std::string win = lv::DosToLinux(InsVarValue(VAR_WINDIR));
  WriteFile(dir + "good.grp", GroupFile("Games", 30, 0));
  WriteFile(dir + "main.grp", GroupFile("Main", 40, 0));
  WriteFile(dir + "past.grp", GroupFile("Past", 500, 60));
  // The file ends right after the 128 characters, at 30 + 128 = 158 bytes, so the name has no
  // closing zero and has to be refused.
  WriteFile(dir + "long.grp", GroupFile(std::string(128, 'L'), 30, 0).substr(0, 30 + 128));
  WriteFile(win + "/PROGMAN.INI", "[Groups]\r\nGroup1=" + dos + "good.grp\r\nGroup2=" + dos + "past.grp\r\nGroup3=" +
                                      dos + "none.grp\r\nGroup4=" + dos + "long.grp\r\nGroup5=" + dos + "main.grp\r\n");
  ASSERT_TRUE(Show("INQUIRE SELECTION LISTBOX OF GROUPS \"Main\" INTO G\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  HWND list = Ins.controls[0].wnd;
  ASSERT_TRUE(list);
  std::vector<std::string> items;
  for (int i = 0, n = (int)SendMessage(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
    char text[256];
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    items.push_back(text);
  }
  // The groups whose file is missing or whose name does not fit are left out without a message.
  // "Main" is the last entry in PROGMAN.INI but comes first here, as the script names it as the
  // default.
  EXPECT_EQ(items, (std::vector<std::string>{"Main", "Games"}));
  ASSERT_TRUE(InsCollectValues(IDOK));
  // No item was clicked, so the default has to be selected from the start.
  EXPECT_EQ(Var("G"), "Main");
}

// The list has to have a drive selected by itself, as the values are collected without a click.
TEST_F(ScreenTest, ShowListsTheFixedDrives) {
  ASSERT_TRUE(Show("SHOW THE DRIVES D 1 \"Not enough space\"\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  ASSERT_TRUE(InsCollectValues(IDOK));
  EXPECT_EQ(Var("D"), "C:");
}

} // namespace
