/* The Virtual Memory Management dialog run modally as the program runs it,
 * the owner's WM_ENTERIDLE playing the user one step at a time: it opens
 * with the [VirMem] settings, OK writes them back and resizes the pool,
 * Cancel and the close box leave everything as it was, a refused field
 * keeps the dialog open with its message; and the DPMI memory report in a
 * list box. */
#include "storefixture.h"

#include "appinstance.h"
#include "appmodule.h"
#include "dlgrun.h"
#include "msgbox.h"
#include "standins.h"
#include "lvtest/desktop.h"
#include "../../res/resource.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* One thing the user does when the dialog is idle. */
using Step = std::function<void(HWND dialog)>;

// The script of one run: the steps, the next one to play and the dialog seen last. They are
// globals because the window procedure has no other way to reach the test.
std::vector<Step> gSteps;
size_t gNext;
HWND gDialog;

// The modal loop sends WM_ENTERIDLE to the owner when its queue runs empty, with the dialog's
// handle in the low word of lParam. One step is played per idle, so a step sees the finished
// effect of the one before.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    gDialog = dialog;
    if (gNext < gSteps.size()) {
      // The index moves on before the step runs, so an idle that comes while the step is still
      // busy would play the next step and not the same one again.
      gSteps[gNext++](dialog);
    } else {
      // Without steps left the dialog would stay open and the run would not end, so the failure is
      // recorded and the dialog told to close.
      ADD_FAILURE() << "the dialog is still open after the last step";
      PostMessage(dialog, WM_CLOSE, 0, 0);
    }
    /* The next idle comes after this message. */
    PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// One owner window serves the tests and is made again only if it has been destroyed. The class
// exists already by then, and the result of registering it is not looked at.
HWND Owner() {
  static HWND owner;
  if (owner && IsWindow(owner))
    return owner;
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "VmDialogOwner";
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  RegisterClass(&wc);
  owner = CreateWindow("VmDialogOwner", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                       nullptr);
  lvt::RunUntilIdle();
  return owner;
}

std::string Item(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

void Set(HWND dialog, int id, const std::string &text) { SetDlgItemText(dialog, id, text.c_str()); }

/* A click as the mouse gives it: the check box toggles and notifies. */
void Click(HWND dialog, int id) { SendDlgItemMessage(dialog, id, WM_USER + 99, 0, 0); }

/* A push button's command, sent at once. */
void Press(HWND dialog, int id) {
  // As in 16-bit Windows, wParam holds the id, and the control handle and notification code share
  // lParam. Because the message is sent, the command has been handled on return.
  SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// A test gives the user's actions to Run as steps, which save what they see in the test's locals,
// since the controls are gone once VmSettings returns.
class VmDialog : public StoreTest {
protected:
  void SetUp() override {
    Configure(1024); /* 16 blocks */
    savedInstance_ = AppInstance;
    AppInstance = TestAppInstance();
    MsgSetStartupMode(FALSE);
    MsgShowOverride = RecordStoreBox;
    Boxes().clear();
    // 7 is only a mark that lets a test see the help context put back when the dialog closes.
    HelpContext = 7;
    /* The template names the 3-D controls: KVUI is linked, as in the
     * program. */
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0, "KV_Check", &wc)) << "KVUI is not loaded";
    /* A second swap directory, on drive C: (the Linux root). */
    char name[32];
    // The hash of the home directory keeps runs with different homes apart. The two paths name one
    // directory, first for Linux and then for the program. It lies on another drive than the swap
    // directory because the dialog refuses two paths on one drive.
    snprintf(name, sizeof name, "LVVM%08X", (unsigned)std::hash<std::string>{}(home_));
    otherLinux_ = std::string("/tmp/") + name;
    otherDos_ = std::string("C:\\TMP\\") + name;
    std::filesystem::remove_all(otherLinux_);
    std::filesystem::create_directories(otherLinux_);
  }

  void TearDown() override {
    MsgShowOverride = nullptr;
    MsgSetStartupMode(TRUE);
    MsgRelease();
    AppInstance = savedInstance_;
    // The steps hold references to the locals of the finished test, so they are dropped here.
    gSteps.clear();
    StoreTest::TearDown();
    std::filesystem::remove_all(otherLinux_);
  }

  /* Runs the dialog through VmSettings with the user's steps. */
  short Run(std::vector<Step> steps) {
    // The result is that of VmSettings: 1 after OK, 2 after Cancel or the close box.
    gSteps = std::move(steps);
    gNext = 0;
    gDialog = 0;
    return VmSettings(Owner(), 4, nullptr);
  }

  std::string IniText() const {
    char ini[260];
    VmGetIniPath(ini);
    std::ifstream f(LinuxPath(ini));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::string Key(const char *key) const {
    // The default "(none)" tells a missing key from one that is there but empty.
    char ini[260], text[128];
    VmGetIniPath(ini);
    GetPrivateProfileString("VirMem", key, "(none)", text, sizeof text, ini);
    return text;
  }

  /* The range the dialog shows for the pool size. */
  static bool Range(HWND dialog, long *min, long *max) {
    return sscanf(Item(dialog, IDC_VMPOOLRANGE).c_str(), "K (%ld..%ld)", min, max) == 2;
  }

  HINSTANCE savedInstance_ = 0;
  std::string otherLinux_, otherDos_;
};

TEST_F(VmDialog, OpensWithTheSettingsOfVirMem) {
  // VMMaxSizeInK is in K and the field in MB, so 51200 / 1024 shows as 50. A stored 0 is replaced
  // by 102400, which shows as 100.
  struct Case {
    const char *name;
    const char *enable, *limit, *maxK;
    bool vm2Off;
    UINT disable, limitBox;
    const char *mb;
  } cases[] = {
      {"defaults", "1", "1", "102400", false, 0, 1, "100"},
      {"switched off, no limit", "0", "0", "51200", true, 1, 0, "50"},
      {"a limit of 0 reads as the default", "1", "1", "0", false, 0, 1, "100"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Ini("EnableVM", c.enable);
    Ini("LimitVMSize", c.limit);
    Ini("VMMaxSizeInK", c.maxK);
    Ini("VM1", otherDos_);
    Ini("VM2", c.vm2Off ? "*" + otherDos_ : "");
    Ini("VM3", "S:\\NOSUCHDIR");
    Reload();
    std::string swap[4];
    // 9 is no check box state, so a step that did not run cannot pass.
    UINT disable = 9, limitBox = 9;
    std::string mb, poolK;
    long min = 0, max = 0;
    bool swapOn = false, limitOn = false, mbOn = false, groupOn = false;
    WORD help = 0;
    short r = Run({[&](HWND d) {
      for (int i = 0; i < 4; i++)
        swap[i] = Item(d, IDC_VMSWAPDIR0 + i);
      disable = IsDlgButtonChecked(d, IDC_VMDISABLE);
      limitBox = IsDlgButtonChecked(d, IDC_VMLIMIT);
      mb = Item(d, IDC_VMLIMITMB);
      poolK = Item(d, IDC_VMPOOLKB);
      EXPECT_TRUE(Range(d, &min, &max)) << Item(d, IDC_VMPOOLRANGE);
      swapOn = Enabled(d, IDC_VMSWAPDIR0 + 1);
      groupOn = Enabled(d, IDC_VMSWAPGROUP);
      limitOn = Enabled(d, IDC_VMLIMIT);
      mbOn = Enabled(d, IDC_VMLIMITMB);
      help = HelpContext;
      Press(d, IDCANCEL);
    }});
    EXPECT_EQ(r, 2);
    EXPECT_EQ(swap[0], swapDos_);
    EXPECT_EQ(swap[1], otherDos_);
    EXPECT_EQ(swap[2], "") << "an entry switched off with * shows empty";
    EXPECT_EQ(swap[3], "") << "a directory that takes no file shows empty";
    EXPECT_EQ(disable, c.disable);
    EXPECT_EQ(limitBox, c.limitBox);
    EXPECT_EQ(mb, c.mb);
    EXPECT_EQ(poolK, "1024") << "the pool's own size";
    EXPECT_EQ(min, 512);
    EXPECT_GE(max, 1024);
    // The pool is made of blocks of 64 K, so the upper end is a multiple of that.
    EXPECT_EQ(max % 64, 0);
    EXPECT_EQ(swapOn, !c.disable);
    EXPECT_EQ(groupOn, !c.disable);
    EXPECT_EQ(limitOn, !c.disable);
    EXPECT_EQ(mbOn, !c.disable && c.limitBox);
    EXPECT_EQ(help, 45077);
    EXPECT_EQ(HelpContext, 7) << "the previous help context is back";
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(VmDialog, TheCheckBoxesGreyWhatTheyTurnOff) {
  std::vector<std::pair<bool, bool>> seen; /* swap paths, limit field */
  // Each step looks before it clicks, so an entry shows the state left by the click of the step
  // before. The last pair shows that switching virtual memory on again does not bring back a limit
  // the user had taken off.
  auto look = [&](HWND d) { seen.push_back({Enabled(d, IDC_VMSWAPDIR0), Enabled(d, IDC_VMLIMITMB)}); };
  short r = Run({
      [&](HWND d) {
        look(d);
        Click(d, IDC_VMLIMIT);
      },
      [&](HWND d) {
        look(d);
        Click(d, IDC_VMDISABLE);
      },
      [&](HWND d) {
        look(d);
        Click(d, IDC_VMDISABLE);
      },
      [&](HWND d) {
        look(d);
        Press(d, IDCANCEL);
      },
  });
  EXPECT_EQ(r, 2);
  const std::vector<std::pair<bool, bool>> expected = {{true, true}, {true, false}, {false, false}, {true, false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(VmDialog, OkWritesTheSettingsAndResizesThePool) {
  // In the first case 250 MB becomes 250 x 1024 = 256000 K, and 768 K becomes 768 / 64 = 12
  // blocks. An empty path is written as "*". In the third case the path typed is not written, and
  // "(none)" is what Key gives for a missing key.
  struct Case {
    const char *name;
    bool disable, limit;
    const char *mb, *poolK, *swap1;
    const char *enableKey, *limitKey, *maxKey, *vm1Key, *vm3Key;
    long blocks;
  } cases[] = {
      {"swap paths, limit and a smaller pool", false, true, "250", "768", "other", "1", "1", "256000", "other", "*",
       12},
      {"no limit: an unreadable limit is 100 MB", false, false, "x", "2048", "", "1", "0", "102400", "*", "*", 32},
      {"switched off: the swap paths stay", true, true, "7", "1024", "other", "0", "1", "7168", "(none)", "(none)",
       16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Ini("VM1", "");
    Ini("VM3", "");
    Reload();
    std::string swap1 = strcmp(c.swap1, "other") == 0 ? otherDos_ : c.swap1;
    short r = Run({[&](HWND d) {
      if (c.disable)
        CheckDlgButton(d, IDC_VMDISABLE, 1);
      // CheckDlgButton sets the mark without the notification a click gives, so OK has to go by
      // the state of the boxes and not by earlier clicks.
      CheckDlgButton(d, IDC_VMLIMIT, c.limit);
      Set(d, IDC_VMLIMITMB, c.mb);
      Set(d, IDC_VMPOOLKB, c.poolK);
      Set(d, IDC_VMSWAPDIR0 + 1, swap1);
      Press(d, IDOK);
    }});
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes()[0]);
    EXPECT_EQ(Key("EnableVM"), c.enableKey);
    EXPECT_EQ(Key("LimitVMSize"), c.limitKey);
    EXPECT_EQ(Key("VMMaxSizeInK"), c.maxKey);
    EXPECT_EQ(Key("VM0"), swapDos_);
    EXPECT_EQ(Key("VM1"), strcmp(c.vm1Key, "other") == 0 ? otherDos_ : c.vm1Key);
    EXPECT_EQ(Key("VM3"), c.vm3Key);
    EXPECT_EQ(VmPool.blocks, c.blocks);
    EXPECT_EQ(Key("ImgMemSize"), std::to_string(c.blocks * 64));
    BOOL enable, limit;
    DWORD maxK;
    VmGetSettings(&enable, &limit, &maxK);
    EXPECT_EQ(enable, !c.disable) << "the running store follows at once";
    EXPECT_EQ(std::string(VmConfig.dirs[1]), strcmp(c.vm1Key, "other") == 0 ? otherDos_
                                              : strcmp(c.vm1Key, "*") == 0 ? "*"
                                                                            : "");
    EXPECT_EQ((long)maxK, atol(c.maxKey));
    /* Reset for the next case. */
    VmResizePoolKb(1024, FALSE);
    Ini("EnableVM", "1");
  }
}

TEST_F(VmDialog, CancelAndTheCloseBoxLeaveEverything) {
  for (int close = 0; close < 2; close++) {
    SCOPED_TRACE(close ? "close box" : "Cancel");
    std::string before = IniText();
    short r = Run({[&](HWND d) {
      Click(d, IDC_VMDISABLE);
      Set(d, IDC_VMPOOLKB, "2048");
      Set(d, IDC_VMLIMITMB, "3");
      Set(d, IDC_VMSWAPDIR0 + 1, otherDos_);
      // The close is posted and so arrives through the dialog's own loop after the step, while the
      // Cancel command is handled within it.
      if (close)
        PostMessage(d, WM_CLOSE, 0, 0);
      else
        Press(d, IDCANCEL);
    }});
    EXPECT_EQ(r, 2);
    EXPECT_EQ(IniText(), before);
    EXPECT_EQ(VmPool.blocks, 16);
    BOOL enable;
    VmGetSettings(&enable, nullptr, nullptr);
    EXPECT_TRUE(enable);
  }
}

TEST_F(VmDialog, RefusedFieldsShowTheirMessageAndKeepTheDialog) {
  // The second directory really exists, so only its drive can be the reason for the refusal.
  std::string sameDrive = swapDos_ + "B";
  std::filesystem::create_directories(swapLinux_ + "B");
  // "range" and "max+1" are filled in by the first step, as the upper end is known only from the
  // open dialog. The last text has leading blanks and a small drive letter, so the comparison of
  // drives has to see through both.
  struct Case {
    const char *name;
    int item;
    std::string text;
    bool limitOff;
    std::string message;
  } cases[] = {
      {"limit not a number", IDC_VMLIMITMB, "12a", false, "Invalid number. [I003]"},
      {"limit 0", IDC_VMLIMITMB, "0", false, "The value must be within range (1..999999). [M005]"},
      {"limit too large", IDC_VMLIMITMB, "1000000", false, "The value must be within range (1..999999). [M005]"},
      {"pool below 512 K", IDC_VMPOOLKB, "511", false, "range"},
      {"pool above the range", IDC_VMPOOLKB, "max+1", false, "range"},
      {"pool empty", IDC_VMPOOLKB, "", true, "Invalid number. [I003]"},
      {"a path that takes no file", IDC_VMSWAPDIR0 + 2, "S:\\NOSUCHDIR", false,
       "Invalid full path name - S:\\NOSUCHDIR. [E004]"},
      {"two paths on one drive", IDC_VMSWAPDIR0 + 3, "  s" + sameDrive.substr(1), false,
       "Please enter a different hard drive for each Swap Path. [F095]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Boxes().clear();
    std::string before = IniText();
    std::string message = c.message;
    HWND focus = 0, expectedFocus = 0;
    bool written = true, kept = false;
    std::string goodText;
    short r = Run({[&](HWND d) {
      long min, max;
      ASSERT_TRUE(Range(d, &min, &max));
      if (message == "range")
        message = "The value must be within range (512.." + std::to_string(max) + "). [M005]";
      goodText = Item(d, c.item);
      Set(d, c.item, c.text == "max+1" ? std::to_string(max + 1) : c.text);
      if (c.limitOff)
        CheckDlgButton(d, IDC_VMLIMIT, 0);
      // The focus is moved to OK first; finding it on the refused field afterwards is then the
      // dialog's doing.
      SetFocus(GetDlgItem(d, IDOK));
      Press(d, IDOK);
      focus = GetFocus();
      expectedFocus = GetDlgItem(d, c.item);
      // This is compared before the second step, because the mended OK does write the settings.
      written = IniText() != before;
    },
    [&](HWND d) {
      /* Still open at the next idle: the user mends the field and OK now
       * closes the dialog. */
      kept = true;
      Set(d, c.item, goodText);
      Press(d, IDOK);
    }});
    EXPECT_TRUE(kept) << "the refused OK kept the dialog open";
    EXPECT_EQ(r, 1);
    // There is one box for two presses of OK: the mended values raise none.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], message);
    EXPECT_EQ(focus, expectedFocus) << "the refused field has the focus";
    EXPECT_FALSE(written) << "nothing written while a field is refused";
    EXPECT_EQ(VmPool.blocks, 16);
  }
}

TEST_F(VmDialog, DefaultOffersTheEstimateWithinTheRange) {
  Ini("VM1", otherDos_);
  Reload();
  long min = 0, max = 0, poolK = 0;
  short r = Run({[&](HWND d) {
                   EXPECT_TRUE(Range(d, &min, &max));
                   // 600 is not a multiple of 64, so it cannot be taken for an estimate the button
                   // offers.
                   Set(d, IDC_VMPOOLKB, "600");
                   Press(d, IDC_VMDEFAULT);
                   poolK = atol(Item(d, IDC_VMPOOLKB).c_str());
                 },
                 [&](HWND d) {
                   EXPECT_TRUE(lvt::SaveWindowPng(d, std::string(getenv("LV_BIN_DIR")) + "/../tests/vmdialog.png"));
                   Press(d, IDCANCEL);
                 }});
  EXPECT_EQ(r, 2);
  EXPECT_GE(poolK, min);
  EXPECT_LE(poolK, max);
  EXPECT_EQ(poolK % 64, 0);
  EXPECT_NE(poolK, 600);
}

TEST_F(VmDialog, DpmiReportFillsTheList) {
  HWND list = CreateWindow("ListBox", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
  ASSERT_NE(list, 0);
  ASSERT_EQ(VmPoolCreate(), 1);
  char text[2048];
  DWORD physical = 0;
  ASSERT_EQ(VmListDpmiInfo(list, text, sizeof text, &physical), 1);
  std::vector<std::string> lines;
  // Each line must end in CR LF, the last one too; the pieces are then compared one by one with
  // the list items.
  for (const char *p = text; *p;) {
    const char *end = strstr(p, "\r\n");
    ASSERT_NE(end, nullptr);
    lines.emplace_back(p, end);
    p = end + 2;
  }
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), (LRESULT)lines.size());
  for (size_t i = 0; i < lines.size(); i++) {
    char item[260] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)item);
    EXPECT_EQ(lines[i], item) << "item " << i;
  }
  ASSERT_EQ(lines.size(), 16u) << "title, page size, nine figures, two RAM sizes, blank, two paths";
  EXPECT_EQ(lines[0], "[DPMI Memory Info]");
  EXPECT_EQ(lines[12], "Minimal RAM size = 1024 K");
  EXPECT_NE(lines[15].find("\\"), std::string::npos) << "the module path";

  /* Without a text the list alone gets the report. */
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  ASSERT_EQ(VmListDpmiInfo(list, nullptr, 0, nullptr), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), (LRESULT)lines.size());
  DestroyWindow(list);
}

} // namespace
