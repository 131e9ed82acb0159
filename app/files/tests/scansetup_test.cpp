/* Scanner setup: [LVS] read and written, the scan submenu and Help >
 * Scanner per kind, the post-process positions (outside 1 to 9 none),
 * post-processing in order with the focus step only where it suits, the
 * driver window sent WM_CLOSE only, and no source at all. */
#include "scanfixture.h"

#include "filter.h"

#include <filesystem>
#include <sstream>

namespace {

// Adds two readers of the rebuilt menu to the scanning fixture, so that a test can compare the
// scan submenu and the Help entry with what the settings should give.
class ScanSetup : public ScanTest {
protected:
  // Reads the submenu by position. An item whose command ID is 0 is given as "-", which makes
  // separators count in the comparison. When no submenu is found the loop does not start and the
  // list stays empty.
  std::vector<std::string> ScanItems(void) {
    HMENU parent = 0;
    short pos = 0;
    HMENU scan = MenuGetSubmenu(MENU_SCAN, &parent, &pos);
    std::vector<std::string> items;
    for (int i = 0; scan && i < GetMenuItemCount(scan); i++) {
      char text[64] = "";
      GetMenuString(scan, (UINT)i, text, sizeof text, MF_BYPOSITION);
      items.push_back(GetMenuItemID(scan, i) == 0 ? "-" : text);
    }
    return items;
  }
  BOOL HelpScannerGreyed(void) { return (GetMenuState(menu_, 32837, MF_BYCOMMAND) & MF_GRAYED) != 0; }
};

// The cases share one menu, so each load must also undo what the one before it built. The last
// case follows a configured scanner and expects the bare submenu and the greyed Help entry again.
TEST_F(ScanSetup, SettingsGiveTheSubmenuOfTheirKind) {
  struct Case {
    const char *ini;
    short kind;
    std::vector<std::string> items;
    BOOL helpGreyed;
  };
  // A kind needs its CtlFile: in the last case Type=1 stands alone and still gives SCAN_KIND_NONE.
  // The own kind gets two separators in a row, and both are expected.
  const Case cases[] = {
      {"", SCAN_KIND_NONE, {"&Select Scanner..."}, TRUE},
      {"[LVS]\nCtlFile=test:0\nType=1\n", SCAN_KIND_TWAIN, {"&Select Scanner...", "-", "&Acquire..."}, FALSE},
      {"[LVS]\nCtlFile=C:\\SCAN\\OWN.LVS\nType=0\n", SCAN_KIND_OWN,
       {"&Select Scanner...", "-", "-", "Sho&w Scanning"}, FALSE},
      {"[LVS]\nType=1\n", SCAN_KIND_NONE, {"&Select Scanner..."}, TRUE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ini);
    UsePrivate(c.ini);
    ScanLoadSettings();
    EXPECT_EQ(ScanSettings.kind, c.kind);
    EXPECT_EQ(ScanItems(), c.items);
    EXPECT_EQ(HelpScannerGreyed(), c.helpGreyed);
  }
}

// The entry replaces just CtlFile and Type. The other keys go back as they were read, so the
// positions 12 and -3, which stand for no command, must survive the save unclamped.
TEST_F(ScanSetup, SavingWritesEveryKeyAndRebuildsTheMenu) {
  UsePrivate("[LVS]\nClib=7\nPost=1\nPost0=8\nPost1=0\nPost2=1\nPost3=12\nPost4=-3\n");
  ScanLoadSettings();
  EXPECT_EQ(ScanSettings.clib, 7);
  const ScanSourceEntry entry{SCAN_KIND_TWAIN, "test:1"};
  ScanSaveSettings(&entry);
  // Reads the file itself and looks for the lines as substrings, so neither their order nor other
  // sections matter.
  std::ifstream in(progDir_ + "/LUMIVEX.INI");
  std::stringstream text;
  text << in.rdbuf();
  for (const char *line : {"CtlFile=test:1", "Type=1", "Clib=7", "Post=1", "Post0=8", "Post1=0", "Post2=1",
                           "Post3=12", "Post4=-3"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
  // Saving must bring the settings in memory and the menu up to date too, since nothing is loaded
  // again before these checks.
  EXPECT_EQ(ScanSettings.kind, SCAN_KIND_TWAIN);
  EXPECT_EQ(ScanItems().back(), "&Acquire...");
}

// Both edges are covered: 1 and 9 give commands, while 0 and 10 give 0. Negative positions and the
// largest short must also end as 0 and not index past the list.
TEST_F(ScanSetup, PositionsOutsideTheListAreNone) {
  const std::pair<short, WORD> cases[] = {{-1, 0},      {0, 0},      {1, 4394},  {2, 16401}, {8, 16405},
                                          {9, 16512}, {10, 0},     {12, 0},    {32767, 0}};
  for (auto [position, command] : cases)
    EXPECT_EQ(ScanPostCommand(position), command) << position;
}

// Compares post-processing with the same steps done by hand on a second document, then repeats it
// on a black and white one, where the focus step does not apply.
TEST_F(ScanSetup, PostProcessInvertsThenFocusesWhereFocusSuits) {
  ScanSettings.post = 1;
  // Position 8 comes first and 1 later, so the picture is inverted before it is focused. The two
  // zeros and the 12 are steps without a command and must be passed over without ending the run.
  const short order[SCAN_POST_COUNT] = {8, 0, 1, 12, 0};
  std::copy(order, order + SCAN_POST_COUNT, ScanSettings.postCmd);
  const short w = 24, h = 16;
  std::vector<BYTE> px = Picture(w, h, 3);

  /* The reference: Negative, then Focus answered with its default. */
  HWND reference = Open(DOC_RGB, w, h, Complement(px));
  caption = "Focus";
  // OK is posted, not sent, so the answer returns before the dialog handles it and closes.
  auto strongest = [](HWND d) {
    SetDlgItemText(d, 71, "5");
    PostMessage(d, WM_COMMAND, IDOK, 0);
  };
  answer = strongest;
  FilterRunCommand(FILTER_CMD_FOCUS);
  std::vector<BYTE> want = Image(reference);
  // If focusing left this picture alone, the comparison further down would pass with the focus
  // step missing.
  ASSERT_NE(want, Complement(px)) << "the focus step changes the picture";

  HWND scanned = Open(DOC_RGB, w, h, px);
  // Marking sets scanPending on the document. ScanPostProcessAcquired then finds the work to do,
  // so the two calls must come in this order.
  ScanMarkAcquired(scanned);
  EXPECT_EQ(Rec(scanned).scanPending, 1);
  // The first focus run used the answer up, so it is set again. An answer still set after the call
  // would mean that no dialog opened.
  answer = strongest;
  ScanPostProcessAcquired(frame_, 0);
  EXPECT_FALSE(answer) << "the focus dialog ran";
  EXPECT_EQ(Image(scanned), want);

  /* Black and white: inverted, the focus step skipped without a word. */
  std::vector<BYTE> bits(8 * 4);
  // Sets the pixels whose index is a multiple of 3: index 3 gives 15 % 3 = 0 and so 1, index 4
  // gives 20 % 3 = 2 and so 0.
  for (size_t i = 0; i < bits.size(); i++)
    bits[i] = (BYTE)((i * 5) % 3 == 0);
  HWND bw = Open(DOC_BW, 8, 4, bits);
  Shown().clear();
  // No answer is prepared, because no dialog may open here. The order of steps is still the one
  // set above, with the focus position in it.
  answer = nullptr;
  ScanMarkAcquired(bw);
  ScanPostProcessAcquired(frame_, 0);
  std::vector<BYTE> inverted = Bits(bits);
  for (BYTE &b : inverted)
    b = (BYTE)!b;
  EXPECT_EQ(Bits(Image(bw)), inverted);
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

// The fixture leaves post at 0 and the scanner slot at 255, so neither a step nor a transform is
// due. The command is posted all the same, and handling it clears the posted flag and leaves the
// pixels alone.
TEST_F(ScanSetup, WithPostProcessingOffNothingIsPending) {
  HWND v = Open(DOC_GRAY, 2, 1, {1, 2});
  ScanMarkAcquired(v);
  EXPECT_EQ(Rec(v).scanPending, 0);
  EXPECT_TRUE(ScanPostState.posted);
  ScanPostProcessAcquired(frame_, 0);
  EXPECT_EQ(Image(v), (std::vector<BYTE>{1, 2}));
  EXPECT_FALSE(ScanPostState.posted);
}

std::vector<UINT> DriverMessages;
// Swallows WM_CLOSE, because DefWindowProc would answer it by destroying the window. A WM_DESTROY
// in the list would therefore mean that the caller destroyed the window itself.
LRESULT CALLBACK DriverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLOSE || m == WM_DESTROY)
    DriverMessages.push_back(m);
  return m == WM_CLOSE ? 0 : DefWindowProc(h, m, w, l);
}

// The window is looked up by the class and title in the settings. The result is 1 when it was
// found and asked, and 0 at the end, when the window is gone and the title names another.
TEST_F(ScanSetup, TheDriversWindowIsAskedToCloseOnly) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DriverProc;
  wc.lpszClassName = "LvScanDriver";
  RegisterClass(&wc);
  HWND driver = CreateWindow("LvScanDriver", "Own Scanner", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  lstrcpy(ScanSettings.driverClass, "LvScanDriver");
  lstrcpy(ScanSettings.driverTitle, "Own Scanner");
  DriverMessages.clear();
  EXPECT_EQ(ScanCloseHelperWindow(), 1);
  EXPECT_EQ(DriverMessages, std::vector<UINT>{WM_CLOSE});
  EXPECT_TRUE(IsWindow(driver)) << "the driver decides whether to go";
  DestroyWindow(driver);
  lstrcpy(ScanSettings.driverTitle, "Another");
  EXPECT_EQ(ScanCloseHelperWindow(), 0);
}

TEST_F(ScanSetup, WithoutAManagerNoScannerIsFound) {
  std::filesystem::remove(WinDir() + "/TWAIN.DLL");
  EXPECT_EQ(ScanSelectScannerDialog(frame_), 0);
  EXPECT_EQ(LastBoxText(), "No scanner driver found. [S005]");
}

} // namespace

/* Through TWAIN.DLL of the Windows directory, SANE limited to its test
 * backend and TWAIN.INI adding a scripted source. */
class ScanSetupManager : public ScanSetup {
protected:
  // The base resets ScanSettings, so it runs first. Both INI files must be in place before the
  // settings are loaded and the tests open the dialog.
  void SetUp() override {
    ScanSetup::SetUp();
    Put(WinDir() + "/TWAIN.INI", "[Table:Alpha]\nManufacturer=Alpha Works\n");
    UsePrivate("[LVS]\nCtlFile=test:0\nType=1\nPost=0\nPost0=8\n");
    ScanLoadSettings();
  }
  static std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> items;
    for (int i = 0; i < (int)SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0); i++) {
      char text[100] = "";
      SendDlgItemMessage(dialog, id, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)text);
      items.push_back(text);
    }
    return items;
  }
  // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand. Without it the
  // dialog would not learn of the choice. The control and the code share lParam, as in 16-bit
  // Windows.
  static void Choose(HWND dialog, int id, int index) {
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELPARAM(GetDlgItem(dialog, id), CBN_SELCHANGE));
  }
  std::string Ini(const char *section, const char *key) {
    char text[100] = "";
    GetPrivateProfileString(section, key, "", text, sizeof text, IniPaths.privateIni);
    return text;
  }
};

// The checks inside the answer run while the dialog is open, and those on the INI file after it
// has closed.
TEST_F(ScanSetupManager, TheDialogListsTheSourcesAndWritesTheChoice) {
  caption = "Scanner Setup";
  answer = [](HWND d) {
    EXPECT_EQ(ComboItems(d, 81), (std::vector<std::string>{"test:0", "test:1", "Alpha"}));
    EXPECT_EQ(SendDlgItemMessage(d, 81, CB_GETCURSEL, 0, 0), 0) << "CtlFile chosen";
    std::vector<std::string> post = ComboItems(d, 82);
    // Nine commands and "None" make ten items. Position p stands at index p - 1, so Post0 = 8
    // selects index 7, and 0 selects "None" at index 9.
    ASSERT_EQ(post.size(), 10u);
    EXPECT_EQ(post.back(), "None");
    EXPECT_EQ(SendDlgItemMessage(d, 82, CB_GETCURSEL, 0, 0), 7) << "Post0 = 8";
    EXPECT_EQ(SendDlgItemMessage(d, 83, CB_GETCURSEL, 0, 0), 9) << "Post1 = 0 is None";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 82))) << "post-processing off";
    // Command 52 switches post-processing on, which enables the step lists and is saved as Post=1.
    SendMessage(d, WM_COMMAND, 52, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 86)));
    Choose(d, 81, 1);
    EXPECT_EQ(WindowText(GetDlgItem(d, 121)), "TWAIN Data Source");
    // List 84 belongs to Post2, two after 82 for Post0. Index 0 is position 1, hence Post2=1 in
    // the file.
    Choose(d, 84, 0);
    PostMessage(d, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(ScanSelectScannerDialog(frame_), 1);
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(Ini("LVS", "CtlFile"), "test:1");
  EXPECT_EQ(Ini("LVS", "Type"), "1");
  EXPECT_EQ(Ini("LVS", "Post"), "1");
  EXPECT_EQ(Ini("LVS", "Post2"), "1");
  EXPECT_EQ(Ini("SCAN", "ActiveDS"), "test:1");

  /* The same source again: a product name is never a file, so both
   * sections are written once more. */
  WritePrivateProfileString("LVS", nullptr, nullptr, IniPaths.privateIni);
  // A null key removes the whole section, so the values read below can only come from the second
  // run of the dialog.
  WritePrivateProfileString("SCAN", nullptr, nullptr, IniPaths.privateIni);
  answer = [](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); };
  EXPECT_EQ(ScanSelectScannerDialog(frame_), 1);
  EXPECT_EQ(Ini("LVS", "CtlFile"), "test:1");
  EXPECT_EQ(Ini("SCAN", "ActiveDS"), "test:1");

  /* Cancel keeps everything. */
  answer = [](HWND d) {
    // Picks Alpha before cancelling, so a choice written too early would show up in ActiveDS.
    Choose(d, 81, 2);
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(ScanSelectScannerDialog(frame_), 0);
  EXPECT_EQ(Ini("SCAN", "ActiveDS"), "test:1");
  EXPECT_FALSE(TwainState.managerOpen) << "listing and choosing close the manager again";
}

/* The colour kit started in the test's home, its scanner device chosen
 * by default (whose transform keeps these colours: the test follows the
 * kit's own answer for the palette's line). */
class ScanTransform : public ScanSetup {
protected:
  void SetUp() override {
    ScanSetup::SetUp();
    // With all slots at 255 no device is chosen, so a scanner slot other than 255 after the start
    // is the kit's own default.
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
  }
  // The kit was started last and is closed first, while the fixture's windows and directories
  // still exist.
  void TearDown() override {
    CmsKitClose();
    ScanSetup::TearDown();
  }
};

TEST_F(ScanTransform, IndexedImagesKeepTheirIndicesAndTakeTransformedColours) {
  ASSERT_NE(CmsDeviceSlots.scanner, 255) << "a scanner transform is configured";
  KCMXFORM xform = 0;
  ASSERT_EQ(_KCMGETCONFIGUREDXFORM(KCM_KIND_SCANNER_TO_STORAGE, CmsDeviceSlots.scanner, &xform), KCM_SUCCESS);
  ASSERT_EQ(_KCMACTIVATEXFORM(xform), KCM_SUCCESS);
  /* The reference: the palette's colours as one line through the kit. */
  std::vector<BYTE> line(3 * 16);
  // Entry i is (16i, 255 - 13i, 7i), from (0, 255, 0) to (240, 60, 105) for i = 15, so no value
  // leaves the byte range.
  for (int i = 0; i < 16; i++)
    line[3 * i] = (BYTE)(i * 16), line[3 * i + 1] = (BYTE)(255 - i * 13), line[3 * i + 2] = (BYTE)(i * 7);
  // The three pointers start one byte apart in the same interleaved line of 16 triplets, 48 bytes
  // in all. The layout is both source and target, so the result replaces the colours in place.
  KCMLAYOUT l{KCM_SAMPLE_8, 3, 8, 3, 48, 1, 16, {{line.data()}, {line.data() + 1}, {line.data() + 2}}};
  ASSERT_EQ(_KCMEVALUATEXFORM(xform, &l, &l), KCM_SUCCESS);
  _KCMDEACTIVATEXFORM(xform);
  _KCMFREEXFORM(xform);

  std::vector<BYTE> px(8 * 2);
  // Sixteen pixels use the indices 0 to 15 once each, so a change to any of them would show.
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)(i % 16);
  HWND v = Open(DOC_INDEXED, 8, 2, px, Palette16());
  // The transform may leave the colours equal, so comparing them cannot show that a new palette
  // was set. The handle kept here can.
  const HPALETTE original = Rec(v).palette;
  ScanMarkAcquired(v);
  // Post-processing is off in this test, so the transform alone makes the document pending.
  EXPECT_EQ(Rec(v).scanPending, 1) << "a transform is due";
  ScanPostProcessAcquired(frame_, 0);
  EXPECT_EQ(Image(v), px) << "the indices stay";
  std::vector<PALETTEENTRY> e = Entries(Rec(v).palette);
  ASSERT_EQ(e.size(), 16u);
  std::vector<BYTE> got;
  for (const PALETTEENTRY &p : e)
    got.insert(got.end(), {p.peRed, p.peGreen, p.peBlue});
  EXPECT_EQ(got, line);
  EXPECT_NE(Rec(v).palette, original) << "the document took the transformed palette";
}
