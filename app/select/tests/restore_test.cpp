/* File > Restore's dialog on files written by ImageMagick and opened
 * through the plug-ins of the build: only the choices the file on disk can
 * still serve are offered, a file that is gone is named, and a choice is
 * offered again at the next opening. */
#include "openfixture.h"

#include "docrows.h"
#include "dlgrun.h"
#include "fopen.h"
#include "toolrun.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Runs RestoreDialogProc as a real modal dialog and answers it from inside its own message loop.
// Run stores a callback here and opens the dialog; when the dialog goes idle, its owner window
// gets WM_ENTERIDLE and OwnerProc calls the callback with the dialog's handle. The callback checks
// the buttons and posts OK or Cancel, which ends the loop and lets Run return. A test first writes
// a TIFF and opens it, then may change or delete the file before running the dialog.
std::function<void(HWND)> gAnswer;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX && gAnswer) {
    // The callback is taken out before it is called, since WM_ENTERIDLE comes again whenever the
    // dialog's queue runs empty, also while the callback itself is running. Each Run is thus
    // answered once.
    auto a = gAnswer;
    gAnswer = nullptr;
    a((HWND)LOWORD(l));
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class RestoreTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    StartHost();
    dir_ = ScratchDir("restore");
    // A window class name can be registered only once in a process, while SetUp runs for every
    // test.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.lpszClassName = "RestoreTestOwner";
      RegisterClass(&wc);
      registered = true;
    }
    owner_ = CreateWindow("RestoreTestOwner", "Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    // A callback that was never called may still refer to local variables of the finished test, so
    // it is dropped before the owner window gets its last messages.
    gAnswer = nullptr;
    DestroyWindow(owner_);
    OpenViewTest::TearDown();
  }
  std::string Path(const char *name) const { return dir_ + "/" + name; }
  /* A plasma TIFF of the size, written by ImageMagick (with an alpha
   * channel when asked). */
  void Write(const char *name, const char *size, bool alpha = false) {
    // The fixed seed makes the plasma picture the same on every run.
    std::vector<std::string> argv{"/usr/bin/convert", "-seed", "5", "-size", size, "plasma:", "-depth", "8"};
    if (alpha)
      argv.insert(argv.end(), {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"});
    argv.push_back(Path(name));
    RunResult r = RunTool(argv);
    ASSERT_EQ(r.status, 0) << "ImageMagick's convert is needed: " << r.err;
  }
  HWND OpenView(const char *name) {
    HWND view = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, Dos(Path(name)).c_str());
    EXPECT_TRUE(IsWindow(view)) << LastBoxText();
    ViewWnd.active = view;
    return view;
  }
  /* Runs the dialog (its owner, the frame the runner takes, is the
   * test's window); the answer sees it and chooses. */
  short Run(std::function<void(HWND)> answer) {
    gAnswer = std::move(answer);
    AppFrameWindow = owner_;
    short r = (short)DlgRunModal(AppInstance, 428, owner_, (DLGPROC)RestoreDialogProc);
    AppFrameWindow = main_;
    return r;
  }
  static bool On(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
  std::string dir_;
  HWND owner_ = 0;
};

TEST_F(RestoreTest, AFileWithoutMaskOffersTheWholeImageOnly) {
  Write("a.tif", "40x30");
  OpenView("a.tif");
  bool seen = false;
  short r = Run([&](HWND dialog) {
    seen = true;
    EXPECT_TRUE(On(dialog, 31));
    EXPECT_FALSE(On(dialog, 32)) << "no selection";
    EXPECT_FALSE(On(dialog, 33)) << "no mask channel";
    EXPECT_FALSE(On(dialog, 34));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 31));
    // Posted, not sent: the callback is still inside the dialog's idle message, and the loop picks
    // OK up after it has returned. The result is then the id of the checked choice, 31.
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(r, 31);
}

TEST_F(RestoreTest, AFileOfAnotherSizeKeepsOnlyTheWholeImageChoices) {
  Write("b.tif", "40x30", true);
  HWND view = OpenView("b.tif");
  short doc = ViewGetDocId(view);
  short mask = BufCreate(8, 10, 10, 1, 4, 0);
  const BYTE full = 255;
  BufFill(mask, &full);
  LPDOCRECORD d = DocLock(doc);
  // The document gives up its earlier mask before taking the new one, whose 10 x 10 size has to
  // agree with selWidth and selHeight.
  if (d->mask > 0)
    BufFree(d->mask);
  d->mask = mask, d->selX = d->selY = 2, d->selWidth = d->selHeight = 10, d->selKind = 1;
  DocUnlock(doc);
  bool hasMask = false;
  Run([&](HWND dialog) {
    EXPECT_TRUE(On(dialog, 32)) << "the file is as it was opened";
    // Only noted here, because whether the alpha counts as a mask channel depends on the TIFF
    // reader; the second run has to agree with it.
    hasMask = On(dialog, 34);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The file is now 50 wide while the open document is still 40, so the selection no longer has
  // matching pixels on disk.
  Write("b.tif", "50x30", true);
  short r = Run([&](HWND dialog) {
    EXPECT_TRUE(On(dialog, 31));
    EXPECT_FALSE(On(dialog, 32));
    EXPECT_FALSE(On(dialog, 33));
    EXPECT_EQ(On(dialog, 34), hasMask) << "the mask channel is still there";
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(r, 0);
}

TEST_F(RestoreTest, AChoiceIsOfferedAgainWhenNothingRefusesIt) {
  Write("c.tif", "40x30", true);
  OpenView("c.tif");
  bool maskChannel = false;
  Run([&](HWND dialog) {
    maskChannel = On(dialog, 34);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  if (!maskChannel)
    GTEST_SKIP() << "the TIFF reader reports no mask channel for ImageMagick's alpha";
  EXPECT_EQ(Run([](HWND dialog) {
              SendMessage(dialog, WM_COMMAND, 34, 0);
              PostMessage(dialog, WM_COMMAND, IDOK, 0);
            }),
            34);
  // Nothing is chosen in this run, so a checked 34 can only come from the run before.
  Run([](HWND dialog) {
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 34));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(RestoreTest, AFileThatIsGoneIsNamed) {
  Write("d.tif", "20x20");
  OpenView("d.tif");
  std::filesystem::remove(Path("d.tif"));
  Shown().clear();
  EXPECT_EQ(Run([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); }), 0);
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(LastBoxText().find("not found. [F010]"), std::string::npos) << LastBoxText();
  std::string text = LastBoxText();
  // Lower case on both sides lets the name match however the message spells the path.
  std::transform(text.begin(), text.end(), text.begin(), ::tolower);
  EXPECT_NE(text.find("d.tif"), std::string::npos) << LastBoxText();
}

} // namespace
