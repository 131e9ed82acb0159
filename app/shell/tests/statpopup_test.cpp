/* The information popups: placement at the screen's right edge with the
 * shadow inside, closing at a click or a key (keys kept by the diagnostic
 * panels), the image panel with and without a selection and for an image
 * under 1 KB, the system panel shortened to one swap directory, and the
 * buffer list without buffers. */
#include "statusfixture.h"

#include "statpopup.h"

#include "docfixture.h"
#include "viewwnd.h"

#include <functional>

namespace {

// Runs checks while a popup is up. StatusPopupShow returns only after the popup has closed, so the
// checks cannot simply follow the call. Show posts WM_USER to a hidden probe window first; the
// popup's own message handling delivers it, and ProbeProc then runs the stored checks and closes
// the popup with a click.
class StatusPopupTest : public StatusBarTest {
protected:
  void SetUp() override {
    StatusBarTest::SetUp();
    // SetUp runs for each test but a window class can be registered only once per process, so the
    // flag is static.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = ProbeProc;
      wc.lpszClassName = "PopupProbe";
      RegisterClass(&wc);
      registered = true;
    }
    probe_ = CreateWindow("PopupProbe", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    // Tests store a window of their local TestDocs here; it is cleared before the base fixture is
    // taken down.
    ViewWnd.active = 0;
    DestroyWindow(probe_);
    StatusBarTest::TearDown();
  }
  static std::function<void()> &Inside() {
    // Static because the window procedure has no fixture object through which to reach the checks.
    static std::function<void()> f;
    return f;
  }
  static LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) {
      Inside()();
      // The checks may have closed the popup themselves, as the key test does, so the click is
      // sent only if it still exists.
      if (IsWindow(StatusPopup.popup))
        SendMessage(StatusPopup.popup, WM_LBUTTONDOWN, 0, 0);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  }
  /* Shows the panel; inside runs while it is up, then a click closes it. */
  void Show(short templateId, std::function<void()> inside, int x = 100, int y = 5) {
    Inside() = std::move(inside);
    HWND active = GetActiveWindow();
    // Posted, not sent: a sent message would run the checks at once, before there is a popup.
    PostMessage(probe_, WM_USER, 0, 0);
    StatusPopupShow(x, y, templateId == STATPOP_IMAGE ? DLGPROCSTATUSIMAGEINFO : DLGPROCSTATUSSYSTEMINFO,
                    templateId);
    EXPECT_FALSE(IsWindow(StatusPopup.popup));
    EXPECT_EQ(GetActiveWindow(), active) << "the window active before is active again";
  }
  static std::string Field(int id) {
    // Starts empty, so a control that does not exist reads as an empty string. Longer texts are
    // cut to 199 characters.
    char t[200] = "";
    GetDlgItemText(StatusPopup.dialog, id, t, sizeof t);
    return t;
  }
  /* How far the dialog reaches below a control's bottom, in pixels: the
   * control shows whole when this is not negative. */
  static int Below(int id) {
    RECT d, c;
    GetWindowRect(StatusPopup.dialog, &d);
    GetWindowRect(GetDlgItem(StatusPopup.dialog, id), &c);
    // Both rectangles are in screen coordinates, so the result does not depend on where the dialog
    // stands. A negative value means that the control reaches past the dialog's bottom edge.
    return d.bottom - c.bottom;
  }
  HWND probe_ = 0;
};

TEST_F(StatusPopupTest, AtTheRightEdgeItsShadowEndsInsideTheScreen) {
  int screen = GetSystemMetrics(SM_CXSCREEN);
  Show(STATPOP_SYSTEM, [&] {
    RECT p, d;
    GetWindowRect(StatusPopup.popup, &p);
    GetWindowRect(StatusPopup.dialog, &d);
    // The popup was asked for 200 pixels beyond the screen and has to be moved back to the left.
    EXPECT_EQ(p.right, screen - 1);
    EXPECT_EQ(p.right - p.left, d.right - d.left + 6) << "the shadow's six pixels";
    EXPECT_EQ(GetCapture(), StatusPopup.popup);
    EXPECT_TRUE(ToolDragActive) << "the idle work pauses";
  }, screen + 200);
  EXPECT_FALSE(ToolDragActive);
}

TEST_F(StatusPopupTest, AKeyClosesItExceptInTheDiagnosticPanels) {
  struct Case {
    short templateId;
    bool keyCloses;
  } cases[] = {{STATPOP_SYSTEM, true}, {STATPOP_BUFFERS, false}, {STATPOP_EMPTY, false}};
  for (const Case &c : cases)
    Show(c.templateId, [&] {
      // SendMessage returns after the key has been handled, so the window can be tested right
      // away. Where the key is kept, ProbeProc's click ends the popup.
      SendMessage(StatusPopup.popup, WM_KEYDOWN, VK_SPACE, 0);
      EXPECT_EQ(!IsWindow(StatusPopup.popup), c.keyCloses) << c.templateId;
    });
}

TEST_F(StatusPopupTest, TheImagePanelWithAndWithoutASelection) {
  TestDocs docs;
  short doc = docs.Make(DOC_GRAY, 16, 16); /* 256 bytes */
  ViewWnd.active = docs.Window(doc);
  Show(STATPOP_IMAGE, [&] {
    EXPECT_EQ(Field(121), "Grayscale (8-bit)");
    EXPECT_EQ(Field(123), "16 Pixels");
    EXPECT_EQ(Field(125), "72.00 Pixels/Inch");
    EXPECT_EQ(Field(126), "No");
    EXPECT_EQ(Field(127), "None");
    EXPECT_EQ(Field(129), "100% in Memory, 0% in File") << "an image under 1 KB";
    EXPECT_EQ(Field(130), "No Selection");
    EXPECT_LT(Below(131), 0) << "the panel ends above the selection rectangle";
  });
  short mask = BufCreate(8, 16, 16, 1, 4, BUF_CREATE_UNIFORM);
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.mask = mask;
    d.selKind = 1;
    d.selX = 2, d.selY = 3, d.selWidth = 5, d.selHeight = 4;
  });
  Show(STATPOP_IMAGE, [&] {
    EXPECT_EQ(Field(130), "Rectangle selection");
    // The second corner is the last pixel inside: 2 + 5 - 1 = 6 across and 3 + 4 - 1 = 6 down.
    EXPECT_EQ(Field(131), "(2, 3)-(6, 6)");
    EXPECT_EQ(Field(134), "No");
    EXPECT_GE(Below(134), 0);
  });
  // The document must let go of the mask before the buffer is freed, since docs lives until the
  // end of the test.
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.mask = -1; });
  BufFree(mask);
}

TEST_F(StatusPopupTest, TheSystemPanelShowsOneRowPerSwapDirectory) {
  Put(WinDir() + "/KORVA.INI", "[VirMem]\nVM0=" + Dos(home_) + "\nVM1=\nVM2=\nVM3=\n");
  // Drops cached INI contents, so the file just written is the one read.
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  char dirs[4][128] = {};
  lstrcpy(dirs[0], Dos(home_).c_str());
  VmSwapDirs(1, dirs[0]);
  Show(STATPOP_SYSTEM, [&] {
    EXPECT_EQ(Field(124), "2.0");
    EXPECT_EQ(Field(125), "None");
    EXPECT_EQ(Field(126), "None");
    EXPECT_EQ(Field(127), Dos(home_));
    EXPECT_NE(Field(131), "");
    EXPECT_EQ(Field(128), "");
    EXPECT_GE(Below(127), 0);
    // The control for a second directory is empty and lies below the dialog's end, while the first
    // one above shows whole.
    EXPECT_LT(Below(128), 0) << "shortened under the one row";
  });
}

TEST_F(StatusPopupTest, TheBufferListWithoutBuffers) {
  Show(STATPOP_BUFFERS, [&] {
    EXPECT_EQ(Field(121), "No Buffers");
    EXPECT_LT(Below(122), 0);
  });
  short b = BufCreate(8, 10, 20, 1, 4, BUF_CREATE_UNIFORM);
  Show(STATPOP_BUFFERS, [&] {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and text after it is free to vary. The 240 bytes are 20 rows of 12, each 10-byte row being
    // rounded up to a multiple of four.
    EXPECT_EQ(Field(121).rfind("[1] hBuf=" + std::to_string(b) + ", w=10, h=20, BitsPerPixel=8, lSize 240 (100% in RAM)", 0), 0u)
        << Field(121);
  });
  BufFree(b);
}

} // namespace
