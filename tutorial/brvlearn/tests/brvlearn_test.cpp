/* BRVLEARN on the test desktop: the display's scale at 358 and 359 pixels,
 * the placements and Folvary's palettes, a second tutorial giving way, the
 * program path's limit, the messages, the preferences, the removal kept to
 * the tutorial directory, and demonstrations with stand-ins for Folvary and
 * the tutorial player started by WinExec, their waits bounded. Message
 * boxes and dialogs are answered from their owner's WM_ENTERIDLE. */
#include "brvint.h"
#include "scratchdir.h"

#include "internal/clock.h"
#include "internal/task.h"
#include "lvtest/desktop.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> gBoxes;       /* the texts of each box shown */
std::deque<int> gAnswers;              /* the button to press, IDOK when none */
// While this is set, HostProc hands it each dialog and neither records texts nor uses gAnswers.
std::function<void(HWND)> gDialogTurn; /* for a dialog that is no message box */

std::string TextsOf(HWND box) {
  char buf[1024];
  GetWindowText(box, buf, sizeof buf);
  std::string all = buf;
  // The title comes first, then each child's text after a "|", so a search string ending in "|"
  // also checks where a text ends.
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    GetWindowText(c, buf, sizeof buf);
    all += std::string("|") + buf;
  }
  return all;
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // A modal dialog sends this to its owner when its queue runs empty, which lets one thread both
  // open a box and answer it. The dialog's handle is in the low word of lParam.
  if (m == WM_ENTERIDLE) {
    HWND box = (HWND)LOWORD(l);
    if (gDialogTurn) {
      gDialogTurn(box);
      return 0;
    }
    gBoxes.push_back(TextsOf(box));
    int id = IDOK;
    if (!gAnswers.empty()) {
      id = gAnswers.front();
      gAnswers.pop_front();
    }
    // Posted, not sent, so the dialog's own message loop takes up the answer after this handler
    // has returned.
    PostMessage(box, WM_COMMAND, id, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND Make(const char *cls, const char *title, DWORD style, HWND parent = 0, int w = 300, int h = 200) {
  WNDCLASS wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = cls;
  // Registering a name again is refused and the earlier class stays in use, so Make can be called
  // repeatedly with one class.
  RegisterClass(&wc);
  return CreateWindow(cls, title, style, 10, 10, w, h, parent, 0, 0, nullptr);
}

std::string Profile(const char *section, const char *key, const char *ini = nullptr) {
  char buf[512];
  if (ini)
    GetPrivateProfileString(section, key, "", buf, sizeof buf, ini);
  else
    GetProfileString(section, key, "", buf, sizeof buf);
  return buf;
}

std::string WinFile(const std::string &name) {
  char dir[260];
  GetWindowsDirectory(dir, sizeof dir);
  // The Windows directory is a DOS path; it is turned into a host path so that the standard file
  // functions can reach it.
  return lv::DosToLinux(dir) + "/" + name;
}

std::string Slurp(const std::string &host) {
  std::ifstream in(host, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

RECT Rect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

class Brvlearn : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(1000);
    gBoxes.clear();
    gAnswers.clear();
    gDialogTurn = nullptr;
    // With scales of 1 the measuring dialog doesn't run and the placements equal the table's
    // pixels.
    Brv.scaleX = Brv.scaleY = 1.0f;
    Brv.programPath[0] = 0;
    for (const char *f : {"PKWTUTOR.INI", "PKWFAKE.LOG", "FV5FAKE.LOG"})
      std::filesystem::remove(WinFile(f));
    // A null key removes the whole section, so directories set by an earlier test cannot leak into
    // this one.
    WriteProfileString("Brenvik", nullptr, nullptr);
    // Lower case on purpose: the font check must ignore case. The other entries below meet the
    // remaining display checks.
    WriteProfileString("Fonts", "Arial (TrueType)", "arial.fot");
    WriteProfileString("Fonts", "Times New Roman (TrueType)", "TIMES.FOT");
    // A null value removes the entry, which leaves the default of 1, TrueType enabled, in force.
    WriteProfileString("TrueType", "TTEnable", nullptr);
    WriteProfileString("Windows", "BorderWidth", "3");
  }
  void TearDown() override {
    // Closing is only posted, so the queues must run before the next search; otherwise the same
    // window would be found again.
    while (HWND h = FindWindow("VWClass500", nullptr)) {
      PostMessage(h, WM_CLOSE, 0, 0);
      lvt::RunUntilIdle();
    }
    // Uses the same registered message as PKWTUTOR. A player started by a test would otherwise be
    // found by the next one.
    if (HWND p = FindWindow("PKW_Tutor", nullptr))
      SendMessage(p, RegisterWindowMessage("PKW_Command"), 0, (LPARAM) "/X");
    lvt::RunUntilIdle();
  }
  /* The publisher's directory with its language folder, BRENVIK.INI and
   * the tutorial directory in it. */
  void Install(const ScratchDir &d) {
    // Gives the layout the lookups expect: WIN.INI names BRENVIK and its language folder,
    // BRENVIK.INI lies in that folder, and its Folvary5 entry names the tutorial directory. Tests
    // that move the tutorial rewrite that entry through ini_.
    std::filesystem::create_directories(d.Host("BRENVIK/ENGLISH"));
    std::filesystem::create_directories(d.Host("BRENVIK/LEARNFV5"));
    WriteProfileString("Brenvik", "BrenvikDirectory", d.Dos("BRENVIK").c_str());
    WriteProfileString("Brenvik", "FV5LangDir", "ENGLISH");
    ini_ = d.Dos("BRENVIK\\ENGLISH\\BRENVIK.INI");
    tutorialDir_ = d.Dos("BRENVIK\\LEARNFV5");
    WritePrivateProfileString("Folvary5", "LEARNFV5", tutorialDir_.c_str(), ini_.c_str());
  }
  void Copy(const char *fake, const std::string &host) {
    std::filesystem::copy_file(std::string(BRV_FAKES) + "/" + fake, host,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::string ini_, tutorialDir_;
};

// Each limit is tested on both sides, one dimension at a time around 341 by 219: widths 324 to 358
// and heights 209 to 229 suit, while 323, 359, 208 and 230 don't.
TEST_F(Brvlearn, ScalesOfTheMeasuringDialog) {
  const struct {
    int width, height;
    bool suit;
  } cases[] = {{341, 219, true}, {358, 219, true}, {359, 219, false}, {324, 219, true},
               {323, 219, false}, {341, 229, true}, {341, 230, false}, {341, 209, true}, {341, 208, false}};
  for (const auto &c : cases) {
    float x, y;
    BrvScalesOf(c.width, c.height, &x, &y);
    EXPECT_EQ(BrvScalesSuit(x, y), c.suit) << c.width << "x" << c.height;
  }
  /* Measured once, by the dialog itself, at the first placement: the
   * desktop's standard screen and fonts suit the demonstrations. */
  Brv.scaleX = Brv.scaleY = 0;
  HWND help = Make("MS_WINTOPIC_SECONDARY", "Help", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The call returns the window that had the focus before, which may be none; the measured scales
  // are what the next check looks at.
  EXPECT_NE(BRVDLGPROC(0, 1), (HWND)-1);
  EXPECT_TRUE(BrvScalesSuit(Brv.scaleX, Brv.scaleY)) << Brv.scaleX << " " << Brv.scaleY;
  DestroyWindow(help);
}

TEST_F(Brvlearn, PlacementsByKind) {
  // Expected positions are worked out from the actual screen width, so the test holds on a desktop
  // of another size.
  int screen = GetSystemMetrics(SM_CXSCREEN);
  HWND help = Make("MS_WINTOPIC_SECONDARY", "Help", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Kind 1 is given this child, and the expected result is that its parent, the help window,
  // moves.
  HWND tutorial = Make("Tutorial", "", WS_CHILD | WS_VISIBLE, help, 50, 50);
  HWND folvary = Make("VWClass500", "Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND grid = Make("GridClass", "Gridwell", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND winhelp = Make("MS_WINHELP", "Help Engine", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Maximized beforehand, so that the later IsZoomed check shows the placement brought it back to
  // normal.
  ShowWindow(folvary, SW_SHOWMAXIMIZED);
  const struct {
    HWND given;
    WORD kind;
    HWND placed;
    RECT r;
  } cases[] = {
      {tutorial, 1, help, {(screen - 591) / 2, 25, (screen - 591) / 2 + 591, 380}},
      {0, 2, help, {0, 0, 208, 479}},
      {0, 3, folvary, {(screen - 640) / 2, 0, (screen - 640) / 2 + 640, 409}},
      {0, 4, grid, {(screen - 640) / 2, 0, (screen - 640) / 2 + 640, 409}},
      {0, 5, winhelp, {0, 0, 615, 475}},
  };
  // On a 640 pixel screen, kind 1 expects a left edge of (640 - 591) / 2 = 24, a right edge of 615
  // and a bottom of 25 + 355 = 380. The focus must follow the placed window each time.
  for (const auto &c : cases) {
    EXPECT_NE(BRVDLGPROC(c.given, c.kind), (HWND)-1);
    RECT r = Rect(c.placed);
    EXPECT_EQ(r.left, c.r.left) << c.kind;
    EXPECT_EQ(r.top, c.r.top) << c.kind;
    EXPECT_EQ(r.right, c.r.right) << c.kind;
    EXPECT_EQ(r.bottom, c.r.bottom) << c.kind;
    EXPECT_EQ(GetFocus(), c.placed) << c.kind;
  }
  EXPECT_FALSE(IsZoomed(folvary));
  // Kinds outside 1 to 5 give 0 even with a valid window, and so does a kind whose window is gone.
  EXPECT_EQ(BRVDLGPROC(folvary, 6), 0);
  DestroyWindow(grid);
  EXPECT_EQ(BRVDLGPROC(0, 4), 0);
  for (HWND h : {help, folvary, winhelp})
    DestroyWindow(h);
}

TEST_F(Brvlearn, FolvarysPalettesAndToolWindows) {
  std::vector<std::pair<HWND, UINT>> posted;
  HWND frame = Make("VWClass500", "Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Command 0 marks a child that must get nothing: "Tools2" is not an exact title, the second
  // Styles is hidden already, 520 is not above the limit, 5210 has a digit too many and 52a ends
  // in a letter.
  struct Child {
    const char *cls, *title;
    bool visible;
    UINT command; /* posted to the frame, or SC_MINIMIZE to the child */
  } children[] = {{"VWClass504", "", true, 2056},  {"VWClass510", "Tools", false, 2053},
                  {"VWClass510", "Tools2", false, 0}, {"VWClass510", "Styles", true, 2054},
                  {"VWClass510", "Styles", false, 0}, {"VWClass510", "Colors", true, 2055},
                  {"VWClass521", "", true, SC_MINIMIZE}, {"VWClass520", "", true, 0},
                  {"VWClass5210", "", true, 0},        {"VWClass52a", "", true, 0}};
  std::vector<HWND> made;
  for (const Child &c : children)
    made.push_back(Make(c.cls, c.title, WS_CHILD | (c.visible ? WS_VISIBLE : 0), frame, 30, 30));
  // Messages left over from creating the windows are cleared first, so that only those from
  // FINDUSERWIN are collected.
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD))
    DispatchMessage(&m);
  EnumChildWindows(frame, FINDUSERWIN, 0);
  // WM_COMMAND and WM_SYSCOMMAND are neighbouring numbers, so this range takes just these two. The
  // low four bits of a system command are for Windows' own use and are masked off before
  // comparing.
  while (PeekMessage(&m, 0, WM_COMMAND, WM_SYSCOMMAND, PM_REMOVE | PM_NOYIELD))
    if (m.message == WM_COMMAND || m.message == WM_SYSCOMMAND)
      posted.push_back({m.hwnd, m.message == WM_COMMAND ? (UINT)m.wParam : (UINT)(m.wParam & 0xFFF0)});
  std::vector<std::pair<HWND, UINT>> want;
  for (size_t i = 0; i < std::size(children); ++i)
    if (children[i].command)
      want.push_back({children[i].command == SC_MINIMIZE ? made[i] : frame, children[i].command});
  // The enumeration follows the stacking of the children, not the order of the table, so both
  // lists are sorted.
  std::sort(posted.begin(), posted.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(posted, want);
  // Children are moved relative to the frame's client area but GetWindowRect gives screen
  // positions; subtracting the client origin brings back the table's numbers.
  POINT p = {0, 0};
  ClientToScreen(frame, &p);
  RECT styles = Rect(made[3]);
  EXPECT_EQ(styles.left - p.x, 500);
  EXPECT_EQ(styles.top - p.y, 117);
  EXPECT_EQ(styles.right - styles.left, 92);
  EXPECT_EQ(styles.bottom - styles.top, 128);
  EXPECT_EQ(Rect(made[0]).left - p.x, 56);
  DestroyWindow(frame);
}

TEST_F(Brvlearn, ASecondTutorialGivesWayToTheFirst) {
  ScratchDir d;
  Install(d);
  HWND first = Make("MS_WINTOPIC_SECONDARY", "Learning Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The first tutorial starts minimized, so the IsIconic check below proves that DUPE restored it.
  ShowWindow(first, SW_SHOWMINIMIZED);
  HWND second = Make("MS_WINTOPIC_SECONDARY", "Learning Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND tutorial = Make("Tutorial", "", WS_CHILD | WS_VISIBLE, second, 50, 50);
  EXPECT_EQ(STARTUP(tutorial, 0), 0);
  EXPECT_FALSE(IsIconic(first));
  // DUPE only posts WM_CLOSE to the newcomer, so the window is still there until the queue has
  // run.
  lvt::RunUntilIdle();
  EXPECT_FALSE(IsWindow(second)) << "told to close";
  DestroyWindow(first);
  // With the first one gone, the same title alone must not stop a start: DUPE passes over the
  // window it was given.
  HWND only = Make("MS_WINTOPIC_SECONDARY", "Learning Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  tutorial = Make("Tutorial", "", WS_CHILD | WS_VISIBLE, only, 50, 50);
  EXPECT_EQ(STARTUP(tutorial, 0), 1);
  // STARTUP also builds the program path, from the publisher's directory and the language folder
  // written by Install.
  EXPECT_EQ(std::string(Brv.programPath), d.Dos("BRENVIK") + "\\ENGLISH");
  EXPECT_TRUE(gBoxes.empty());
  DestroyWindow(only);
}

// The path is directory, separator and language folder: 200 + 1 + 54 = 255 still fits, 200 + 1 +
// 55 = 256 doesn't.
TEST_F(Brvlearn, TheProgramPathHoldsAt255Characters) {
  HWND owner = Make("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const struct {
    size_t dir, lang;
    bool ok;
  } cases[] = {{200, 54, true}, {200, 55, false}, {10, 0, true}};
  for (const auto &c : cases) {
    gBoxes.clear();
    // "C:\" already takes three characters, hence the 3 subtracted to reach the wanted length.
    WriteProfileString("Brenvik", "BrenvikDirectory", ("C:\\" + std::string(c.dir - 3, 'D')).c_str());
    WriteProfileString("Brenvik", "FV5LangDir", c.lang ? std::string(c.lang, 'L').c_str() : nullptr);
    EXPECT_EQ(BrvBuildProgramPath(owner, TRUE), c.ok) << c.dir + c.lang;
    // A path that is too long leaves programPath empty, not cut short. Without a language folder
    // the separator is still counted: 10 + 1 + 0 = 11.
    EXPECT_EQ(std::string(Brv.programPath).size(), c.ok ? c.dir + 1 + c.lang : 0u);
    if (!c.ok) {
      ASSERT_EQ(gBoxes.size(), 1u);
      EXPECT_NE(gBoxes[0].find("Cannot find section BrenvikDirectory in file WIN.INI."), std::string::npos);
    }
  }
  DestroyWindow(owner);
}

TEST_F(Brvlearn, MessagesAndTheirButtons) {
  HWND owner = Make("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // D1 and D2 stand for the two texts, so a row shows where each lands in the message; kind 9 puts
  // the second before the first. Kinds 3, 4 and 9 return 0 although OK was pressed, whereas 21 is
  // tried with both Yes and No to show that the button comes back.
  const struct {
    WORD kind;
    int press;
    short result;
    const char *text; /* the box's texts hold this */
  } cases[] = {
      {3, IDOK, 0, "Cannot find the directory D1.\r\nIf this directory has been moved return it to D2. If this "
                   "directory has been deleted run Brenvik Setup to reinstall.|"},
      {9, IDOK, 0, "Error D2.\r\nAn unexpected error has occurred launching D1."},
      {21, IDYES, IDYES, "Load D1 to continue?"},
      {21, IDNO, IDNO, "Load D1 to continue?"},
      {11, IDCANCEL, IDCANCEL, "Remove Learning Folvary 5.0 files|"},
      {4, IDOK, 0, "Learning Folvary 5.0|"},
  };
  for (const auto &c : cases) {
    gBoxes.clear();
    gAnswers = {c.press};
    EXPECT_EQ(FVERROR(owner, c.kind, "D1", "D2"), c.result) << c.kind;
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(c.text), std::string::npos) << gBoxes[0];
  }
  DestroyWindow(owner);
}

TEST_F(Brvlearn, PreferencesShowAndSaveTheSpeed) {
  HWND owner = Make("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Rows cover the ranges in Init: 5 shows medium and is saved as 4, 9 shows slow and is saved as
  // 7, 10 checks nothing and stays 10. Cancel keeps 1, and missing entries show medium with sound
  // on.
  const struct {
    const char *speed, *beep;
    int checked;  /* 0: none */
    int press;
    const char *saved; /* MouseSpeed afterwards */
  } cases[] = {
      {"5", "1", 112, IDOK, "4"}, {"2", "0", 113, IDOK, "2"}, {"1", "1", 113, IDCANCEL, "1"},
      {"7", "1", 111, IDOK, "7"}, {"9", "1", 111, IDOK, "7"}, {"10", "1", 0, IDOK, "10"},
      {nullptr, nullptr, 112, IDOK, "4"},
  };
  for (const auto &c : cases) {
    // The whole section goes first, so that no KeystrokeSpeed from the row before can satisfy the
    // check.
    WritePrivateProfileString("ProKey", nullptr, nullptr, "PKWTUTOR.INI");
    if (c.speed) {
      WritePrivateProfileString("ProKey", "MouseSpeed", c.speed, "PKWTUTOR.INI");
      WritePrivateProfileString("ProKey", "BeepAnimatedActions", c.beep, "PKWTUTOR.INI");
    }
    int checked = -1, soundOn = -1;
    bool answered = false;
    gDialogTurn = [&](HWND dlg) {
      // WM_ENTERIDLE can come more than once for one dialog; only the first is answered, so a
      // single button press is posted and the recorded state is the one shown at opening.
      if (answered)
        return;
      answered = true;
      checked = 0;
      for (int id = 111; id <= 113; ++id)
        if (IsDlgButtonChecked(dlg, id))
          checked = id;
      // 114 is the sound-on button of the preferences dialog.
      soundOn = IsDlgButtonChecked(dlg, 114);
      PostMessage(dlg, WM_COMMAND, c.press, 0);
    };
    LRNOPTIONS(owner);
    gDialogTurn = nullptr;
    EXPECT_EQ(checked, c.checked) << (c.speed ? c.speed : "none");
    EXPECT_EQ(soundOn, c.beep && *c.beep == '0' ? 0 : 1);
    // The saved value is expected only after OK with a button checked; otherwise the entry stays
    // as written, or stays missing.
    EXPECT_EQ(Profile("ProKey", "MouseSpeed", "PKWTUTOR.INI"), c.press == IDOK && c.checked ? c.saved : (c.speed ? c.speed : ""));
    if (c.press == IDOK && c.checked) {
      EXPECT_EQ(Profile("ProKey", "KeystrokeSpeed", "PKWTUTOR.INI"), c.saved);
    }
  }
  DestroyWindow(owner);
}

TEST_F(Brvlearn, RemovalStaysInTheTutorialDirectory) {
  ScratchDir d;
  Install(d);
  // A window with this title makes RemoveLocal skip starting WINHELP, so the test doesn't depend
  // on a help engine.
  HWND helpEngine = Make("MS_WINHELP", "Brenvik Folvary 5.0 Help", WS_OVERLAPPEDWINDOW);
  HWND help = Make("MS_WINTOPIC_SECONDARY", "Learning Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND tutorial = Make("Tutorial", "", WS_CHILD | WS_VISIBLE, help, 50, 50);
  // The same names as the library's own list. A file missing from that list would stay behind, and
  // its directory could then not be removed.
  const char *files[] = {"LEARNFV5.TRL", "LEARNFV5.PKW", "LEARNFV5.ICO", "X8.FT5", "X1.FT5", "X2.FT5", "X3.FT5",
                         "X4.FT5",       "X5.FT5",       "X6.FT5",       "X7.RTF", "X9.TBL", "X10.FT5", "TABLE.WMF"};
  auto plant = [&](const std::string &dir) {
    std::filesystem::create_directories(d.Host(dir));
    for (const char *f : files)
      d.Write(dir + "/" + f, "x");
  };
  // Removal posts WM_QUIT to the tutorial, and here also to the help engine's window; these are
  // taken out so that later message loops in this thread don't end on them.
  auto drain = [] {
    MSG m;
    while (PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD)) {
    }
  };
  /* The current directory (the scratch folder) holds the same names. */
  for (const char *f : files)
    d.Write(f, "keep");
  /* Cancel: nothing changes. */
  gAnswers = {IDCANCEL};
  // IDCANCEL is 2 and REMOVEFILES returns the answer less 1, hence 1.
  EXPECT_EQ(REMOVEFILES(tutorial, d.Dos("X\\LEARN.HLP").c_str(), 0), 1);
  EXPECT_EQ(Profile("Folvary5", "LEARNFV5", ini_.c_str()), tutorialDir_);

  /* The tutorial directory is C:\...\X, its help file C:\...\X\LEARN.HLP. */
  plant("X");
  d.Write("X/LEARN.HLP", "help");
  WritePrivateProfileString("Folvary5", "LEARNFV5", d.Dos("X").c_str(), ini_.c_str());
  gAnswers = {IDOK};
  EXPECT_EQ(REMOVEFILES(tutorial, d.Dos("X\\LEARN.HLP").c_str(), 0), 0);
  drain();
  // A directory can be removed only when empty, so its absence proves that the help file and all
  // the planted files were deleted.
  EXPECT_FALSE(std::filesystem::exists(d.Host("X")));
  // Files with the same names in the current directory must survive: deletions have to use full
  // paths, not bare names.
  for (const char *f : files)
    EXPECT_EQ(d.Read(f), "keep") << f;
  EXPECT_EQ(Profile("Folvary5", "LearnFV5", ini_.c_str()), "");

  /* A help file outside the tutorial directory is not deleted, nor is
   * anything beside it. */
  plant("T");
  plant("Y");
  d.Write("Y/LEARN.HLP", "help");
  WritePrivateProfileString("Folvary5", "LEARNFV5", d.Dos("T").c_str(), ini_.c_str());
  gAnswers = {IDOK};
  // The help file's directory Y differs from the tutorial directory T. T is emptied and removed
  // just the same, while Y keeps its help file and its planted files.
  REMOVEFILES(tutorial, d.Dos("Y\\LEARN.HLP").c_str(), 0);
  drain();
  EXPECT_FALSE(std::filesystem::exists(d.Host("T")));
  EXPECT_TRUE(std::filesystem::exists(d.Host("Y/LEARN.HLP")));
  EXPECT_TRUE(std::filesystem::exists(d.Host("Y/X1.FT5")));

  /* A network installation only blanks the entry and quits. */
  plant("N");
  WritePrivateProfileString("Folvary5", "LEARNFV5", d.Dos("N").c_str(), ini_.c_str());
  // A network directory that is neither empty nor "NONE" is what marks a network installation.
  WriteProfileString("Brenvik", "NetBrenvikDirectory", "S:\\BRENVIK");
  gAnswers = {IDOK};
  EXPECT_EQ(REMOVEFILES(tutorial, d.Dos("N\\LEARN.HLP").c_str(), 0), 0);
  MSG m;
  // Finds the posted WM_QUIT and takes it off the queue in the same step.
  EXPECT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD));
  EXPECT_TRUE(std::filesystem::exists(d.Host("N/X1.FT5")));
  EXPECT_EQ(Profile("Folvary5", "LearnFV5", ini_.c_str()), "");
  DestroyWindow(help);
  DestroyWindow(helpEngine);
}

/* The demonstration: FV5.EXE found by the module search (or, failing
 * that, in the tutorial's parent directory), the player started from the
 * publisher's directory, both by WinExec. */
TEST_F(Brvlearn, DemonstrationStartsFolvaryAndDrivesThePlayer) {
  // The first round puts FV5.EXE in the scratch folder, where WinExec finds the bare name; the
  // second puts it in BRENVIK, above LEARNFV5, where only SETUP's second attempt reaches it.
  for (bool inParent : {false, true}) {
    ScratchDir d;
    Install(d);
    Copy("PKWTUTOR.EXE", d.Host("BRENVIK/PKWTUTOR.EXE"));
    Copy("FV5.EXE", inParent ? d.Host("BRENVIK/FV5.EXE") : d.Host("FV5.EXE"));
    HWND help = Make("MS_WINTOPIC_SECONDARY", "Learning Folvary 5.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND tutorial = Make("Tutorial", "", WS_CHILD | WS_VISIBLE, help, 50, 50);
    gBoxes.clear();
    for (const char *f : {"PKWFAKE.LOG", "FV5FAKE.LOG"})
      std::filesystem::remove(WinFile(f));
    // One answer for the one question expected, whether to load FV5.EXE; the count of boxes below
    // confirms that no other message came up.
    gAnswers = {IDYES};
    EXPECT_EQ(FVDEMO(tutorial, 0, 0, "SCRIPT 1"), 1) << (gBoxes.empty() ? "" : gBoxes.back());
    lvt::RunUntilIdle();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find("Load FV5.EXE to continue?"), std::string::npos);
    EXPECT_EQ(Slurp(WinFile("PKWFAKE.LOG")), "/A FV5APP.EXE\n/Z " + tutorialDir_ + "\nSCRIPT 1\n");
    EXPECT_EQ(Profile("ProKey", "ScriptFile", "PKWTUTOR.INI"), tutorialDir_ + "\\LEARNFV5.PKW");
    EXPECT_EQ(Profile("ProKey", "LastDir", "PKWTUTOR.INI"), tutorialDir_ + "\\");
    EXPECT_EQ(Profile("ProKey", "ResourceLibFile", "PKWTUTOR.INI"), tutorialDir_ + "\\LEARNFV5.TRL");
    std::vector<std::string> fv5;
    std::istringstream log(Slurp(WinFile("FV5FAKE.LOG")));
    for (std::string line; std::getline(log, line);)
      fv5.push_back(line);
    // Sorted because the order in which the palettes are visited is not part of what is tested.
    std::sort(fv5.begin(), fv5.end());
    EXPECT_EQ(fv5, (std::vector<std::string>{"cmd 2053", "cmd 2054", "cmd 2055", "cmd 2056", "min VWClass521"}));
    /* A second demonstration finds both running: no question. */
    EXPECT_EQ(FVDEMO(tutorial, 0, 0, "SCRIPT 2"), 1);
    EXPECT_EQ(gBoxes.size(), 1u);
    // The library's exit routine is expected to end the player too, as the search for its window
    // below shows.
    WEP(0);
    lvt::RunUntilIdle();
    EXPECT_FALSE(FindWindow("PKW_Tutor", nullptr));
    DestroyWindow(help);
    TearDown();
  }
}

TEST_F(Brvlearn, DemonstrationRequirements) {
  ScratchDir d;
  Install(d);
  HWND owner = Make("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Each row departs from a suitable display in one point only, so the message must name that
  // point. The first row does it by the scale: 1.06 is too large, and its BorderWidth of 3 is the
  // normal value.
  const struct {
    float scale;
    const char *section, *key, *value;
    const char *text;
  } cases[] = {
      {1.06f, "Windows", "BorderWidth", "3", "standard VGA or SuperVGA"},
      {1.0f, "TrueType", "TTEnable", "0", "\"Arial\" and \"Times New Roman\" TrueType"},
      {1.0f, "Fonts", "Arial (TrueType)", "ARIAL.TTF", "\"Arial\" and \"Times New Roman\" TrueType"},
      {1.0f, "Windows", "BorderWidth", "4", "\"Border Width\" option"},
  };
  for (const auto &c : cases) {
    gBoxes.clear();
    // The suitable values are put back before the row's own entry is written; in the other order
    // they would overwrite it.
    WriteProfileString("Fonts", "Arial (TrueType)", "arial.fot");
    WriteProfileString("TrueType", "TTEnable", nullptr);
    WriteProfileString("Windows", "BorderWidth", "3");
    Brv.scaleX = Brv.scaleY = c.scale;
    WriteProfileString(c.section, c.key, c.value);
    EXPECT_EQ(FVDEMO(owner, 0, 0, "S"), 0) << c.text;
    ASSERT_EQ(gBoxes.size(), 1u) << c.text;
    EXPECT_NE(gBoxes[0].find(c.text), std::string::npos) << gBoxes[0];
    // The display is checked before SETUP, so a refused demonstration must not have started
    // Folvary.
    EXPECT_FALSE(FindWindow("VWClass500", nullptr));
  }
  DestroyWindow(owner);
}

/* A program whose window never comes, and a player that never shows
 * itself: each wait ends after 30 s of the clock with kind 9. */
TEST_F(Brvlearn, WaitsEndAfterThirtySeconds) {
  ScratchDir d;
  Install(d);
  Copy("FV5.EXE", d.Host("FV5.EXE"));
  Copy("FV5.EXE", d.Host("BRENVIK/PKWTUTOR.EXE"));
  HWND owner = Make("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The first row waits for a class that never appears and shows two boxes, the question and the
  // time-out. The second finds the VWClass500 window left by the first row's start, so no question
  // comes and only the wait for the player fails.
  const struct {
    const char *cls;
    int answers;
  } cases[] = {{"NoSuchClass", 1}, {"VWClass500", 0}};
  for (const auto &c : cases) {
    gBoxes.clear();
    gAnswers.clear();
    if (c.answers)
      gAnswers.push_back(IDYES);
    std::atomic<bool> done{false}, ended{false};
    // The clock is virtual and stands still by itself. This thread moves it on by 500 ms at a time
    // while SETUP waits, so 30 s take 60 steps and little real time.
    std::thread clock([&] {
      lv::DesktopEnter();
      while (!done) {
        lv::ClockAdvance(500);
        lv::TaskYield();
      }
      ended = true;
    });
    DWORD start = GetTickCount();
    EXPECT_EQ(SETUP(owner, c.cls, "FV5.EXE", 0, 0), 0) << c.cls;
    // Taken before the clock thread is told to stop, so that later steps don't count as waiting.
    DWORD waited = GetTickCount() - start;
    done = true;
    // Yielding gives the clock thread its turn to see done and finish; after that join has nothing
    // left to wait for.
    while (!ended)
      lv::TaskYield();
    clock.join();
    EXPECT_GE(waited, 30000u) << c.cls;
    ASSERT_EQ(gBoxes.size(), (size_t)c.answers + 1) << c.cls;
    EXPECT_NE(gBoxes.back().find("Error time-out."), std::string::npos) << gBoxes.back();
  }
  DestroyWindow(owner);
}

} // namespace
