/* Acquiring through TWAIN.DLL: SANE's test backend scanned from its
 * source window into "Untitled - n", equal pixel for pixel to scanimage at
 * the same options, by every transfer; command 4181 closes the session; a
 * scripted source of the quirk maker's version 2.0 closes after one image;
 * the error box's texts. */
#include "scanfixture.h"

#include "fhost.h"
#include "toolrun.h"

#include "internal/background.h"

namespace {

/* The manager's entry with every transfer mechanism but one refused, as a
 * source offering only that one answers. */
DSMENTRYPROC Real;
// The one mechanism OnlyMechanism lets through. It must be set before that entry point is
// installed.
TW_UINT16 Only;
// Steps in only when the program sets ICAP_XFERMECH, and hands the other calls to Real unchanged.
// A refusal makes the program try another mechanism, until it asks for the one in Only.
TW_UINT16 FAR PASCAL OnlyMechanism(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                                   TW_UINT16 msg, TW_MEMREF data) {
  if (dat == DAT_CAPABILITY && msg == MSG_SET && ((pTW_CAPABILITY)data)->Cap == ICAP_XFERMECH) {
    // The value lies in a global memory container that belongs to the caller, so it is copied out
    // and the handle unlocked before either return.
    auto *one = (pTW_ONEVALUE)GlobalLock(((pTW_CAPABILITY)data)->hContainer);
    const TW_UINT32 asked = one->Item;
    GlobalUnlock(((pTW_CAPABILITY)data)->hContainer);
    if (asked != Only)
      return TWRC_FAILURE;
  }
  return Real(origin, dest, dg, dat, msg, data);
}

// Scans from the test backend with the real manager, and stands in for the main loop while a
// transfer runs.
class TwainSane : public ScanTest {
protected:
  void SetUp() override {
    ScanTest::SetUp();
    UsePrivate("[SCAN]\nActiveDS=test:0\n");
    ASSERT_EQ(ScanInitTwainIdentity(), 1);
  }
  // Closes the session first, so a test stopped by a failed ASSERT leaves no source open. The base
  // then clears TwainState and destroys the menu, which closing may still need.
  void TearDown() override {
    ScanTwainCloseSession();
    ScanTest::TearDown();
  }

  /* Messages through the program's filter, as the main loop hands them,
   * until done or nothing is left to wait for. */
  bool Pump(const std::function<bool()> &done) {
    // Once the queue is empty and no background work is left, one WM_NULL gives the filter a last
    // message to act on. If that changes nothing the wait has failed, and the flag stops a second
    // try.
    bool nudged = false;
    // The limit ends a wait whose messages or background work never run dry.
    for (int round = 0; round < 10000; round++) {
      MSG m;
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        // A message the filter has taken belongs to the source and must not be dispatched a second
        // time.
        if (!ScanTwainFilterMessage(frame_, &m)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
        // Checked after each message, so pumping stops as soon as the state is reached and later
        // messages stay in the queue.
        if (done())
          return true;
      }
      if (done())
        return true;
      if (lv::BackgroundWait())
        continue;
      if (nudged)
        return false;
      PostMessage(frame_, WM_NULL, 0, 0);
      nudged = true;
    }
    return false;
  }

  /* The source window's fields set and Scan clicked. */
  static void Scan(HWND dialog, const char *mode) {
    const int at = (int)SendDlgItemMessage(dialog, 101, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)mode);
    SendDlgItemMessage(dialog, 101, CB_SETCURSEL, (WPARAM)at, 0);
    // The same resolution, origin and size that Scanimage passes on its command line. The two must
    // be changed together or the pictures no longer match.
    const std::pair<int, const char *> fields[] = {{102, "100"}, {103, "0"}, {104, "0"}, {105, "60"}, {106, "45"}};
    for (auto [id, text] : fields)
      SetDlgItemText(dialog, id, text);
    RECT r;
    GetWindowRect(GetDlgItem(dialog, IDOK), &r);
    // Clicks the middle of the button in screen coordinates, which is what GetWindowRect gives.
    lvt::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  /* scanimage's image of test:0 at the options. */
  static Pnm Scanimage(const std::vector<std::string> &options) {
    // Without the tool the picture is empty, and the caller's check of the width stops the test
    // there.
    if (!NeedTool("scanimage"))
      return {};
    std::vector<std::string> argv = {"scanimage", "-d", "test:0", "--format=pnm", "--test-picture", "Color pattern",
                                     "--resolution", "100", "-l", "0", "-t", "0", "-x", "60", "-y", "45"};
    // The case's own options come after the common ones, which hold no mode or depth.
    argv.insert(argv.end(), options.begin(), options.end());
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string path = ScratchDir("scanimage") + "/ref.pnm";
    WriteBytes(path, r.out);
    return ReadPnm(path);
  }
};

// Runs a full session per case: open, scan, compare with scanimage, close. The cases share the
// frame, its menu and the list of views, so each must leave them as it found them.
TEST_F(TwainSane, ScansEqualScanimageThroughEveryTransfer) {
  // Names the plug-in directory before FioHostInit starts the host.
  WritePrivateProfileString("Library", "FIOPATH", Dos(LV_BUILD_PLUGINS).c_str(),
                            Dos(WinDir() + "/KORVA.INI").c_str());
  ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);
  const struct {
    const char *mode, *ini;
    TW_UINT16 mechanism; /* 0xFFFF: the program's own choice */
    std::vector<std::string> scanimage;
  } cases[] = {
      {"Color", "", 0xFFFF, {"--mode", "Color"}},
      {"Gray", "", 0xFFFF, {"--mode", "Gray"}},
      {"Lineart", "", 0xFFFF, {"--mode", "Gray", "--depth", "1"}},
      {"Color", "three-pass=yes\n", 0xFFFF, {"--mode", "Color", "--three-pass=yes"}},
      {"Color", "", TWSX_NATIVE, {"--mode", "Color"}},
      {"Gray", "", TWSX_NATIVE, {"--mode", "Gray"}},
      {"Color", "three-pass=yes\n", TWSX_FILE, {"--mode", "Color", "--three-pass=yes"}},
      {"Lineart", "", TWSX_FILE, {"--mode", "Gray", "--depth", "1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.ini + " mechanism " + std::to_string(c.mechanism));
    Shown().clear();
    // Rewritten before the manager opens, so that the source starts with this case's options and
    // none from the case before.
    Put(WinDir() + "/TWAIN.INI", std::string("[test:0]\ntest-picture=Color pattern\nmode=Color\n") + c.ini);
    Only = c.mechanism;
    // The manager is opened early because there is no entry point to wrap until then.
    // ScanAcquireCommand goes on with the open manager and so calls OnlyMechanism.
    if (c.mechanism != 0xFFFF) {
      ASSERT_EQ(TwainOpenManager(), 1);
      Real = TwainState.entry;
      TwainState.entry = OnlyMechanism;
    }
    ScanAcquireCommand(frame_);
    ASSERT_TRUE(TwainState.sourceEnabled) << LastBoxText();
    HWND source = TwainState.sourceWindow;
    ASSERT_TRUE(IsWindow(source));
    EXPECT_EQ(WindowText(source), "test:0");
    EXPECT_EQ(GetMenuState(menu_, 4166, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED) << "no choosing while scanning";
    Scan(source, c.mode);
    ASSERT_TRUE(Pump([&] { return Views().size() == 1; })) << LastBoxText();
    HWND view = Views()[0];
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // number free.
    EXPECT_EQ(WindowText(view).rfind("Untitled - ", 0), 0u) << WindowText(view);
    DOCRECORD d = Rec(view);
    // 100 dpi is stored as 3937 pixels per metre, which reads back as 99.9998. Without the added
    // half the cast would give 99.
    EXPECT_EQ((int)(d.xRes + 0.5f), 100) << "a file carries it in pixels per metre";
    Pnm want = Scanimage(c.scanimage);
    // 60 mm at 100 dpi is 236.2 pixels and 45 mm is 177.2, both cut to whole pixels.
    ASSERT_EQ(want.w, 236);
    ASSERT_EQ(want.h, 177);
    std::vector<BYTE> got = Image(view);
    if (want.bits) {
      EXPECT_EQ(d.type, DOC_BW);
      got = Bits(got);
      for (BYTE &b : want.px)
        b = (BYTE)!b; /* netpbm's 1 is black */
    } else {
      /* An 8-bit DIB comes through the clipboard reader, which keeps it
       * indexed on its gray palette. */
      EXPECT_TRUE(d.type == (want.ch == 3 ? DOC_RGB : DOC_GRAY) ||
                  (c.mechanism == TWSX_NATIVE && want.ch == 1 && d.type == DOC_INDEXED))
          << d.type;
      // The indices are compared with scanimage's gray values below, which holds only if entry n
      // is the gray n. Entry 77 is taken as the sample.
      if (d.type == DOC_INDEXED) {
        std::vector<PALETTEENTRY> e = Entries(d.palette);
        ASSERT_EQ(e.size(), 256u);
        EXPECT_TRUE(e[77].peRed == 77 && e[77].peGreen == 77 && e[77].peBlue == 77) << "a gray ramp";
      }
    }
    EXPECT_TRUE(got == want.px) << "the document differs from scanimage";
    EXPECT_TRUE(Shown().empty()) << LastBoxText();
    /* Command 4181 closes the connection and gives Select Scanner back. */
    ScanPostProcessAcquired(frame_, 0);
    EXPECT_FALSE(TwainState.managerOpen);
    EXPECT_FALSE(IsWindow(source));
    EXPECT_EQ(GetMenuState(menu_, 4166, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The next case waits for exactly one view, so this one's must go first.
    CloseViews();
  }
  FioFreeCachedLibrary();
}

// Closing is posted and takes effect in the pump. The session must end without a view, as nothing
// was scanned.
TEST_F(TwainSane, CloseOnTheSourceWindowEndsTheSession) {
  Put(WinDir() + "/TWAIN.INI", "[test:0]\nmode=Gray\n");
  ScanAcquireCommand(frame_);
  HWND source = TwainState.sourceWindow;
  ASSERT_TRUE(IsWindow(source));
  ScanAcquireCommand(frame_);
  EXPECT_EQ(TwainState.sourceWindow, source) << "a second Acquire only activates the window";
  PostMessage(source, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Pump([] { return !TwainState.managerOpen; }));
  EXPECT_FALSE(IsWindow(source));
  EXPECT_TRUE(Views().empty());
}

// The source offers two images of the same 4 x 2 gray picture, so a single view shows that the
// second was not fetched.
TEST_F(TwainSane, TheQuirkMakersVersionTwoClosesAfterOneImage) {
  const std::string gray = ScratchDir("quirk") + "/g.pgm";
  WriteBytes(gray, std::string("P5\n4 2\n255\n") + std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  Put(WinDir() + "/TWAIN.INI", "[Table:Quirk]\nManufacturer=Logitech Inc.\nVersion=2.0\nMechanisms=memory\n"
                               "Images=2\nPixelType=gray\nBitsPerPixel=8\nSource=" + Dos(gray) + "\n");
  UsePrivate("[SCAN]\nActiveDS=Quirk\n");
  ScanAcquireCommand(frame_);
  EXPECT_EQ(TwainState.quirk, 2);
  // The test does not run command 4181 itself here. It waits for the program to close the manager
  // on its own after the image.
  ASSERT_TRUE(Pump([] { return !TwainState.managerOpen; })) << LastBoxText();
  ASSERT_EQ(Views().size(), 1u) << "the transfer count was set to 1";
  EXPECT_EQ(Image(Views()[0]), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The text has three parts: the heading T009, the step that failed and the condition the source
// reports. The table varies the last two.
TEST_F(TwainSane, TheErrorBoxNamesStepAndCondition) {
  /* A scripted manager: the status call answers the condition. */
  UseFake();
  const struct {
    short step;
    TW_UINT16 condition;
    BOOL statusFails;
    const char *text;
  } cases[] = {
      {TWAIN_STEP_OPENDSM, TWCC_LOWMEMORY, FALSE,
       "TWAIN error. [T009] Error opening TWAIN source manager. [T010] Not enough memory to perform TWAIN "
       "operation. [T028]"},
      {TWAIN_STEP_ENABLE, TWCC_SEQERROR, FALSE,
       "TWAIN error. [T009] Error enabling TWAIN data source. [T020] DG DAT MSG out of expected sequence. [T025]"},
      {TWAIN_STEP_SETPIXEL, TWCC_BADDEST, FALSE,
       "TWAIN error. [T009] Error setting pixel type capability. [T014] Unknown destination App/Src in "
       "DSM_Entry. [T026]"},
      {TWAIN_STEP_CLOSEDS, 7, FALSE, "TWAIN error. [T009] Error closing TWAIN data source. [T016] Unknown error "
                                     "code. [T033]"},
      {TWAIN_STEP_NEXT, TWCC_BUMMER, TRUE,
       "TWAIN error. [T009] Error getting next TWAIN data source. [T022] Unknown TWAIN error code. [T027]"},
      {TWAIN_STEP_FIRST, 99, FALSE,
       "TWAIN error. [T009] Error getting first TWAIN data source. [T021] Unknown TWAIN error code. [T027]"},
  };
  for (const auto &c : cases) {
    // FakeEntry reads both fields when asked for DAT_STATUS. A failed status call and the
    // condition 99 give the same T027, while 7 has the separate text T033.
    Fake.condition = c.condition;
    Fake.statusFails = c.statusFails;
    Shown().clear();
    TwainReportError(c.step);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, c.text);
  }
  // Without an entry point no status can be asked for, so the last part must come from the load
  // step itself.
  TwainState.entry = nullptr;
  Shown().clear();
  TwainReportError(TWAIN_STEP_LOAD);
  EXPECT_EQ(LastBoxText(), "TWAIN error. [T009] Error loading TWAIN.DLL. [T012] Could not find the TWAIN source "
                           "manager (TWAIN.DLL). Please copy the TWAIN.DLL file from your source disk to your "
                           "Windows directory. [T039]");
}

} // namespace
