/* The modal dialog runner with real dialogs over a frame window and an MDI
 * client, the frame's WM_ENTERIDLE playing the user one step at a time:
 * nesting up to ten dialogs, the temporary-buffer flag, the special ids,
 * the colours, the F2 collapse and F5 to F8 docking; and the placement
 * and number-check helpers. */
#include "paint.h"
#include "shellfixture.h"

#include "appstate.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "fsaveas.h"
#include "docfixture.h"
#include "status.h"
#include "lvtest/desktop.h"
#include "viewwnd.h"
#include "select.h"
#include "seltools.h"

namespace {

// The dialogs by template id. Each test picks one for what it has or lacks: the bare one gives F2
// no OK or Cancel to work with, and the listed one turns on the temporary-buffer flag by its id
// alone.
const int kDlgFull = 900;     /* OK, Cancel, edit 101, combo 102, scroll bar 103 */
const int kDlgBare = 901;     /* no OK, no Cancel */
const int kDlgListed = 411;   /* a dialog of the temporary-buffer list */
const UINT kNest = WM_USER + 1;

using Step = std::function<void(HWND dialog)>;
std::vector<Step> gSteps;
// Index of the next step to play. Run sets it to 0 before the dialog starts and compares it with
// the number of steps afterwards.
size_t gNext;

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    // In the 16-bit message layout the low word of lParam is the handle of the idle dialog.
    HWND dialog = (HWND)LOWORD(l);
    if (gNext < gSteps.size()) {
      // The index moves on before the step is called, so a step that makes the dialog idle again
      // plays the next step and not itself.
      gSteps[gNext++](dialog);
    } else {
      ADD_FAILURE() << "the dialog is still open after the last step";
      // With no step left nobody would close the dialog and the modal loop would wait forever, so
      // the test fails here instead of hanging.
      EndDialog(dialog, -5);
    }
    // The idle message comes when the dialog's queue has run empty. This empty message gives the
    // loop something to fetch, after which it goes idle again and the next step is played.
    PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

/* The caller's procedure: OK and Cancel end the dialog with 1 and 2. */
BOOL CALLBACK TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG)
    return TRUE;
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, wParam == IDOK ? 1 : 2);
    return TRUE;
  }
  return FALSE;
}

/* Nesting: each dialog opens the next one once it is up and ends with
 * what that one answered. */
struct NestRecord {
  // Highest ModalDepth and highest number of occupied slots seen by any of the nested dialogs. The
  // results are in order of return, so the innermost answer comes first.
  int deepestDepth = 0;
  int slotsTaken = 0;
  std::vector<int> results;
};
NestRecord gNestRec;

BOOL CALLBACK NestProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    // Posted, so the next dialog is opened from this one's running message loop and not from the
    // middle of its own creation.
    PostMessage(dialog, kNest, 0, 0);
    return TRUE;
  case kNest: {
    // Measured before the next dialog is opened, so the counts cover this dialog and those around
    // it.
    gNestRec.deepestDepth = std::max<int>(gNestRec.deepestDepth, ModalDepth);
    int taken = 0;
    for (const ModalSlotRec &s : ModalSlot)
      taken += s.dialog != 0;
    gNestRec.slotsTaken = std::max(gNestRec.slotsTaken, taken);
    // The recursion has no limit of its own and ends when the runner refuses. The eleventh call
    // gives 0, the tenth dialog then ends with 1, the ninth with 2, and so on up to the first,
    // which ends with 10.
    int r = DlgRunModal(AppInstance, kDlgBare, 0, NestProc);
    gNestRec.results.push_back(r);
    EndDialog(dialog, r + 1);
    return TRUE;
  }
  }
  return FALSE;
}

BOOL gTempInApply;
BOOL CALLBACK ApplyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Command 175 records the flag as the caller's procedure sees it. Everything else goes to
  // TestProc, so Cancel still ends the dialog with 2.
  if (message == WM_COMMAND && wParam == 175) {
    gTempInApply = VmTempBuffers;
    return TRUE;
  }
  return TestProc(dialog, message, wParam, lParam);
}

void Press(HWND dialog, int id) {
  // Sent and not posted, so what the button does is finished when this returns. The low word of
  // lParam is the button's handle and the high word the notification.
  SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}

RECT WindowRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

bool Same(const RECT &a, const RECT &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The pictures go to the tests directory beside the one named by LV_BIN_DIR, which must be set in
// the environment.
std::string Shot(const char *name) { return std::string(getenv("LV_BIN_DIR")) + "/../tests/" + name; }

class DlgRunTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    MsgSetStartupMode(FALSE);
    UiSettings.showStatus = 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "RunnerTestFrame";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
    // The frame stands at 20, 10 and not in the screen's corner, so a mix-up of client and screen
    // coordinates shows in the docking tests.
    frame_ = CreateWindow("RunnerTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 10, 700, 500, 0, 0,
                          0, nullptr);
    client_ = CreateWindow("RunnerTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 680, 420, frame_, 0, 0, nullptr);
    /* The status bar below the client, for the runner's hints. */
    wc.lpfnWndProc = WNDPROCSTATUS;
    wc.lpszClassName = "Status";
    RegisterClass(&wc);
    HDC screen = GetDC(0);
    ASSERT_EQ(StatusCreate(screen), 1);
    ReleaseDC(0, screen);
    AppStatusWindow = CreateWindow("Status", "", WS_CHILD | WS_VISIBLE, 0, 420, 680, StatusBarHeight, frame_,
                                   (HMENU)3, 0, nullptr);
    AppSetFrameWindow(frame_);
    AppMdiClient = client_;
    lvt::RunUntilIdle();
    // Beeps made during the set-up are dropped, so a test counts its own.
    lvt::TakeBeeps();
  }

  void TearDown() override {
    // Takes the client and the status bar with it, as both are its children; the handles kept in
    // globals are cleared after it.
    DestroyWindow(frame_);
    AppStatusWindow = 0;
    StatusDestroy();
    AppSetFrameWindow(0);
    AppMdiClient = 0;
    MsgSetStartupMode(TRUE);
    // These switches are globals that outlive a test. They are reset here and not just in the
    // tests, because a failed ASSERT leaves a test early.
    DlgAllTemporary = FALSE;
    DlgAllowDuringScan = FALSE;
    AppSetCompanionBusy(FALSE);
    // The steps hold references to locals of the test body, which are gone by now. They may be
    // destroyed but not called.
    gSteps.clear();
    ShellTest::TearDown();
  }

  int Run(int id, std::vector<Step> steps, DLGPROC proc = TestProc, LPARAM init = 0) {
    gSteps = std::move(steps);
    gNext = 0;
    // Returns when the dialog has ended, so whatever the steps stored through their references can
    // be checked right after Run.
    int r = DlgRunModalEx(AppInstance, id, 0, proc, init);
    EXPECT_EQ(gNext, gSteps.size()) << "every step ran";
    return r;
  }

  /* The MDI client's client area on the screen. */
  RECT ClientOnScreen() const {
    RECT r;
    GetClientRect(client_, &r);
    // The rectangle is passed as two points, so both corners are converted.
    MapWindowPoints(client_, 0, (POINT *)&r, 2);
    return r;
  }

  HWND frame_ = 0, client_ = 0;
};

TEST_F(DlgRunTest, TenDialogsNestAndTheEleventhIsRefusedSilently) {
  gNestRec = NestRecord{};
  int r = DlgRunModal(AppInstance, kDlgBare, 0, NestProc);
  EXPECT_EQ(gNestRec.deepestDepth, 10);
  EXPECT_EQ(gNestRec.slotsTaken, 10);
  ASSERT_EQ(gNestRec.results.size(), 10u);
  // Index 0 is what the tenth dialog got from the refused call; index 9 is what the outermost got
  // from the second.
  EXPECT_EQ(gNestRec.results[0], 0) << "the eleventh is refused with 0";
  EXPECT_EQ(gNestRec.results[9], 9) << "each ends with the inner result + 1";
  EXPECT_EQ(r, 10);
  EXPECT_TRUE(Shown().empty()) << "the refusal shows no message";
  EXPECT_EQ(ModalDepth, 0);
  for (const ModalSlotRec &s : ModalSlot)
    EXPECT_EQ(s.dialog, 0) << "every slot is free again";
  EXPECT_FALSE(ModalStateFlag1);
  EXPECT_FALSE(ModalStateFlag2);
  EXPECT_EQ(StatusState->messageId, 1001) << "the idle text once the outermost closed";
}

TEST_F(DlgRunTest, ListedDialogsMakeTemporaryBuffersAndTheFlagComesBack) {
  // The flag's value before the call, the switch for all dialogs, and the flag expected while the
  // dialog is up. The third row starts with TRUE and expects FALSE during an unlisted dialog, so
  // the runner has to assign the flag both ways, and then TRUE again afterwards.
  const struct {
    const char *name;
    int id;
    BOOL before, allTemporary;
    BOOL during;
  } cases[] = {
      {"listed id", kDlgListed, FALSE, FALSE, TRUE},
      {"unlisted id", kDlgFull, FALSE, FALSE, FALSE},
      {"unlisted id clears a set flag", kDlgFull, TRUE, FALSE, FALSE},
      {"all dialogs temporary", kDlgFull, FALSE, TRUE, TRUE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    VmTempBuffers = c.before;
    DlgAllTemporary = c.allTemporary;
    // 9 is neither TRUE nor FALSE, so a step that did not run cannot pass for a right answer.
    BOOL during = 9, flags = FALSE;
    short hint = 0;
    int depth = 0;
    int r = Run(c.id, {[&](HWND d) {
      during = VmTempBuffers;
      // Read at idle time, when the dialog's pending paint has already been handled.
      flags = ModalStateFlag1 || ModalStateFlag2;
      hint = StatusState->messageId;
      depth = ModalDepth;
      Press(d, IDCANCEL);
    }});
    EXPECT_EQ(r, 2);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(VmTempBuffers, c.before) << "restored afterwards";
    EXPECT_EQ(hint, 1231);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(flags) << "the first paint cleared both modal-state flags";
  }
  VmTempBuffers = FALSE;

  /* The adjustment dialogs' result image is an ordinary buffer. */
  DlgAllTemporary = TRUE;
  // Starts non-zero, so the check for FALSE also fails when command 175 does not reach ApplyProc.
  gTempInApply = 9;
  Run(kDlgFull, {[&](HWND d) {
        SendMessage(d, WM_COMMAND, 175, 0);
        Press(d, IDCANCEL);
      }},
      ApplyProc);
  EXPECT_FALSE(gTempInApply);
  EXPECT_FALSE(VmTempBuffers);
}

/* The caller's procedure of the Save As dialog: counts the dialogs that
 * reach it and ends each at once. */
int gSaveAsSeen;
BOOL CALLBACK EndAtInit(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG)
    return FALSE;
  gSaveAsSeen++;
  // Ending the dialog during its initialisation means that it needs no step from the frame. The
  // answer 0 is also what a refusal gives, so the tests tell the two apart by the counter.
  EndDialog(dialog, 0);
  return TRUE;
}

/* The same for the system's file dialogs, which end by their Cancel. */
BOOL CALLBACK CancelAtInit(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG)
    return FALSE;
  gSaveAsSeen++;
  // Posted, so the file dialog finishes its initialisation before Cancel reaches it.
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

TEST_F(DlgRunTest, SpecialIdsStartTheFileDialogsThroughTheCommonProcedure) {
  TestDocs docs;
  const short doc = docs.Make(DOC_GRAY);
  // Save As takes its document from the active view, so the view has to be bound to one first.
  ViewWnd.active = docs.Window(doc);
  for (int id : {DLG_CLIPLOAD, DLG_CLIPSAVE}) {
    SCOPED_TRACE(id);
    gSaveAsSeen = 0;
    EXPECT_EQ(DlgRunModalEx(AppInstance, id, 0, CancelAtInit, 0), 0);
    EXPECT_EQ(gSaveAsSeen, 1) << "the clipboard's file dialog reaches the caller's procedure";
    EXPECT_EQ(ModalDepth, 0);
  }
  gSaveAsSeen = 0;
  // Cleared, so the document found afterwards was set by this call.
  FileSaveAsDlg.doc = 0;
  EXPECT_EQ(DlgRunModalEx(AppInstance, DLG_FILESAVEAS, 0, EndAtInit, 0), 0);
  EXPECT_EQ(gSaveAsSeen, 1) << "the Save As dialog reaches the caller's procedure";
  EXPECT_EQ(FileSaveAsDlg.doc, doc) << "Save As for the active view's document";
  EXPECT_EQ(ModalDepth, 0);

  /* While a companion program works nothing runs, unless the scanner
   * processing allows it. */
  AppSetCompanionBusy(TRUE);
  // The result 0 alone would prove nothing, as EndAtInit answers 0 too; the counter staying at 1
  // shows that no dialog was started.
  EXPECT_EQ(DlgRunModal(AppInstance, DLG_FILESAVEAS, 0, EndAtInit), 0);
  EXPECT_EQ(gSaveAsSeen, 1);
  DlgAllowDuringScan = TRUE;
  DlgRunModal(AppInstance, DLG_FILESAVEAS, 0, EndAtInit);
  EXPECT_EQ(gSaveAsSeen, 2);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DlgRunTest, DialogsGetTheLightGrayGround) {
  // The control type, the stock brush expected as the answer, and the background colour set in the
  // device context. A stock of -1 marks the type that must not get the gray.
  const struct {
    WORD type;
    int stock;
    COLORREF bk;
  } cases[] = {{CTLCOLOR_DLG, LTGRAY_BRUSH, RGB(192, 192, 192)},
               {CTLCOLOR_STATIC, LTGRAY_BRUSH, RGB(192, 192, 192)},
               {CTLCOLOR_BTN, LTGRAY_BRUSH, RGB(192, 192, 192)},
               {CTLCOLOR_SCROLLBAR, WHITE_BRUSH, RGB(255, 255, 255)},
               {CTLCOLOR_EDIT, -1, 0}};
  int r = Run(kDlgFull, {[&](HWND d) {
    HDC dc = GetDC(d);
    for (const auto &c : cases) {
      SCOPED_TRACE(c.type);
      // An odd colour before each type, so the colour left by the type before cannot satisfy the
      // check.
      SetBkColor(dc, RGB(1, 2, 3));
      // The 16-bit message carries the control's handle in the low word of lParam and the type in
      // the high word. The type is what varies here; the handle is that of the edit throughout.
      LRESULT brush = SendMessage(d, WM_CTLCOLOR, (WPARAM)dc, MAKELONG(GetDlgItem(d, 101), c.type));
      if (c.stock < 0) {
        EXPECT_NE((HBRUSH)brush, (HBRUSH)GetStockObject(LTGRAY_BRUSH)) << "an edit keeps its own colours";
        EXPECT_NE(GetBkColor(dc), RGB(192, 192, 192));
      } else {
        EXPECT_EQ((HBRUSH)brush, (HBRUSH)GetStockObject(c.stock));
        EXPECT_EQ(GetBkColor(dc), c.bk);
      }
    }
    ReleaseDC(d, dc);
    EXPECT_TRUE(lvt::SaveWindowPng(d, Shot("dlgrun_dialog.png")));
    // Checks the ground as painted, beyond the answers to the messages.
    EXPECT_EQ(lvt::PixelAt(d, 4, 4), RGB(192, 192, 192));
    Press(d, IDOK);
  }});
  EXPECT_EQ(r, 1);
}

TEST_F(DlgRunTest, F2CollapsesAndRestoresAndCancelFreesTheRecord) {
  RECT before{}, collapsed{}, restored{};
  // Each starts as the opposite of what is expected after the collapse, so values that were not
  // filled in fail.
  bool editShown = true, editEnabled = true, restoreShown = false;
  HWND focus = 0, restoreButton = 0;
  int r = Run(kDlgFull, {
      [&](HWND d) {
        before = WindowRect(d);
        // The call names no window; the runner has to find the dialog by itself.
        DlgHotKey(VK_F2);
        collapsed = WindowRect(d);
        restoreButton = GetDlgItem(d, DLG_RESTORE_ID);
        restoreShown = restoreButton && IsWindowVisible(restoreButton);
        focus = GetFocus();
        editShown = IsWindowVisible(GetDlgItem(d, 101));
        editEnabled = IsWindowEnabled(GetDlgItem(d, 101));
        EXPECT_EQ(DlgCollapsedWindow(), d);
      },
      [&](HWND d) {
        EXPECT_TRUE(lvt::SaveScreenPng(Shot("dlgrun_collapsed.png")));
        DlgHotKey(VK_F2);
        restored = WindowRect(d);
        EXPECT_EQ(DlgCollapsedWindow(), 0);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 101)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 101)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, DLG_RESTORE_ID)));
      },
      [&](HWND d) {
        /* The Restore button does what the second F2 does. */
        DlgHotKey(VK_F2);
        Press(d, DLG_RESTORE_ID);
        EXPECT_EQ(DlgCollapsedWindow(), 0);
        EXPECT_TRUE(Same(WindowRect(d), before));
        // Collapsed once more, so that Cancel arrives in that state. The result 2 shows that it
        // still gets through to TestProc.
        DlgHotKey(VK_F2);
        EXPECT_EQ(DlgCollapsedWindow(), d);
        Press(d, IDCANCEL);
      },
  });
  EXPECT_EQ(r, 2) << "Cancel while collapsed closes the dialog";
  EXPECT_EQ(DlgCollapsedWindow(), 0) << "and frees the record";

  RECT client = ClientOnScreen();
  EXPECT_TRUE(restoreShown);
  EXPECT_EQ(focus, restoreButton);
  EXPECT_FALSE(editShown);
  EXPECT_FALSE(editEnabled);
  EXPECT_EQ(collapsed.right - collapsed.left, before.right - before.left);
  // The width stays and the height shrinks to less than half.
  EXPECT_LT(collapsed.bottom - collapsed.top, (before.bottom - before.top) / 2);
  EXPECT_EQ(collapsed.right, client.right) << "docked into the bottom-right corner";
  EXPECT_EQ(collapsed.bottom, client.bottom);
  EXPECT_TRUE(Same(restored, before));

  /* Without OK and Cancel F2 does nothing. */
  RECT bare{}, after{};
  Run(kDlgBare, {[&](HWND d) {
    bare = WindowRect(d);
    DlgHotKey(VK_F2);
    after = WindowRect(d);
    EXPECT_EQ(DlgCollapsedWindow(), 0);
    EXPECT_EQ(GetDlgItem(d, DLG_RESTORE_ID), 0);
    // This dialog has no Cancel to press, so the step ends it directly.
    EndDialog(d, 3);
  }});
  EXPECT_TRUE(Same(bare, after));
}

TEST_F(DlgRunTest, F5ToF8DockTheDialogAndOnlyBeepOverTheFrame) {
  RECT client = ClientOnScreen(), frame = WindowRect(frame_);
  const struct {
    UINT key;
    bool right, bottom;
  } cases[] = {{VK_F5, false, false}, {VK_F6, false, true}, {VK_F7, true, false}, {VK_F8, true, true}};
  Run(kDlgFull, {[&](HWND d) {
    RECT size = WindowRect(d);
    int w = size.right - size.left, h = size.bottom - size.top;
    for (const auto &c : cases) {
      SCOPED_TRACE(c.key);
      DlgHotKey(c.key);
      RECT r = WindowRect(d);
      EXPECT_EQ(r.right - r.left, w);
      EXPECT_EQ(r.bottom - r.top, h);
      EXPECT_EQ(r.left, c.right ? client.right - w : client.left);
      // At the top the dialog lines up with the frame's own edge, here 10, and not with the
      // client's. The other three edges are the client's.
      EXPECT_EQ(r.top, c.bottom ? client.bottom - h : frame.top);
    }
    EXPECT_TRUE(lvt::TakeBeeps().empty());
    /* A menu open inside the dialog: only a beep. */
    RECT at = WindowRect(d);
    // The last key, F8, left the dialog at the bottom right, so F5 would visibly move it if it
    // were obeyed.
    DlgMenuInDialog = TRUE;
    DlgHotKey(VK_F5);
    DlgMenuInDialog = FALSE;
    EXPECT_TRUE(Same(WindowRect(d), at));
    EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
    Press(d, IDCANCEL);
  }});

  // No dialog is up now and the frame is active, so each of the four keys gives one beep and the
  // frame stays where it is.
  SetActiveWindow(frame_);
  RECT f = WindowRect(frame_);
  for (const auto &c : cases)
    DlgHotKey(c.key);
  EXPECT_EQ(lvt::TakeBeeps().size(), 4u);
  EXPECT_TRUE(Same(WindowRect(frame_), f));
}

TEST_F(DlgRunTest, NumberTextsAreBlanksThenDigits) {
  // The separator comes from the locale settings. With a point set here, "1.5" passes when
  // decimals are allowed and "1,5" does not.
  lstrcpy(LocaleSettings.decimal, ".");
  // An empty text passes. A trailing blank, a sign or a second separator fails.
  const struct {
    const char *text;
    BOOL decimals;
    short result;
  } cases[] = {
      {"  12", FALSE, 1}, {"1.5", TRUE, 1},  {"", FALSE, 1},     {"1.5", FALSE, 0},
      {"1.5.", TRUE, 0},  {"12 ", FALSE, 0}, {"-3", FALSE, 0},   {"1,5", TRUE, 0},
  };
  Run(kDlgFull, {[&](HWND d) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      Shown().clear();
      // The focus starts on OK, so finding it on 101 after a refusal shows that the check moved
      // it.
      SetFocus(GetDlgItem(d, IDOK));
      EXPECT_EQ(DlgCheckNumberText(d, 101, c.text, c.decimals), c.result);
      if (c.result) {
        EXPECT_TRUE(Shown().empty());
      } else {
        EXPECT_EQ(LastBoxText(), "Invalid number. [I003]");
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 101)) << "the item has the focus back";
      }
    }
    // A missing item and a null dialog are both answered with 0.
    EXPECT_EQ(DlgFocusItem(d, 555), 0);
    EXPECT_EQ(DlgFocusItem(0, 101), 0);
    Press(d, IDCANCEL);
  }});
}

TEST_F(DlgRunTest, PopupsArePlacedInsideTheScreenAndAboveTheStatusBar) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT mdi = WindowRect(client_);
  HWND bar = AppStatusWindow;
  // Without a status bar the whole screen height counts, which the bottom placements below expect.
  // The real handle is put back at the end.
  AppStatusWindow = 0;
  // Centred means over the MDI client, not the screen: in a client 680 by 420, a popup of 200 by
  // 100 lands 240 right of and 160 below its corner. A popup larger than the screen goes to 0, 0.
  const struct {
    const char *name;
    short placement;
    int w, h;
    int x, y;
  } cases[] = {
      {"larger than the screen", POPUP_CENTRE, sw + 100, sh + 50, 0, 0},
      {"centred", POPUP_CENTRE, 200, 100, (int)(mdi.left + (mdi.right - mdi.left - 200) / 2),
       (int)(mdi.top + (mdi.bottom - mdi.top - 100) / 2)},
      {"client's corner", POPUP_CLIENTTL, 200, 100, (int)mdi.left, (int)mdi.top},
      {"bottom-left", POPUP_SCREENBL, 200, 100, 0, sh - 100},
      {"top-right", POPUP_SCREENTR, 200, 100, sw - 200, 0},
      {"bottom-right", POPUP_SCREENBR, 200, 100, sw - 200, sh - 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HWND popup = CreateWindow("RunnerTestFrame", "", WS_POPUP, 5, 5, c.w, c.h, 0, 0, 0, nullptr);
    WndCenterPopup(popup, c.placement);
    RECT r = WindowRect(popup);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    DestroyWindow(popup);
  }

  /* A visible status bar keeps a popup's bottom above its top. */
  HWND status = CreateWindow("RunnerTestFrame", "", WS_POPUP | WS_VISIBLE, 0, sh - 30, sw, 30, 0, 0, 0, nullptr);
  // A plain window stands in for the bar. It is 30 high at the bottom of the screen, so a popup
  // 100 high has to start at 130 above the screen's bottom edge.
  AppStatusWindow = status;
  HWND popup = CreateWindow("RunnerTestFrame", "", WS_POPUP, 5, 5, 200, 100, 0, 0, 0, nullptr);
  WndCenterPopup(popup, POPUP_SCREENBR);
  EXPECT_EQ(WindowRect(popup).bottom, sh - 30);
  DestroyWindow(popup);
  DestroyWindow(status);
  AppStatusWindow = bar;
}

int gMarqueeTicks;
LRESULT CALLBACK CanvasProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && w == DLG_MARQUEE_TIMER)
    gMarqueeTicks++;
  return DefWindowProc(h, m, w, l);
}

TEST_F(DlgRunTest, TheMarqueeMovesBehindTheDialogAndTheToolCursorFollows) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CanvasProc;
  wc.lpszClassName = "RunnerTestCanvas";
  RegisterClass(&wc);
  TestDocs docs;
  short doc = docs.Make(DOC_GRAY);
  HWND view = docs.Window(doc);
  HWND canvas = CreateWindow("RunnerTestCanvas", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 200, view, 0, 0, nullptr);
  LPVIEWRECORD v = ViewLock(view);
  // The view's record names the canvas, and the canvas is the window whose timer messages are
  // counted.
  v->canvas = canvas;
  ViewUnlock(view);
  ViewWnd.active = view;
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.selKind = 1; });
  ToolCurrent.tool = 3;
  SelSetRibbonMode(2);
  // Set to a value that differs from the ribbon's mode 2, so finding 2 at the end means it was
  // refreshed.
  SelInput.effectiveMode = -1;
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.selWidth = d.selHeight = 1; });
  // On the virtual clock the count is exact: 350 ms at 100 ms each give ticks at 100, 200 and 300.
  lvt::UseVirtualClock(1000);
  gMarqueeTicks = 0;
  int during = 0;
  Run(kDlgFull, {[&](HWND d) {
    lvt::AdvanceClock(350);
    during = gMarqueeTicks;
    Press(d, IDCANCEL);
  }});
  // A timer still running would add five ticks here.
  lvt::AdvanceClock(500);
  EXPECT_EQ(during, 3) << "every 100 ms while the dialog is up";
  EXPECT_EQ(gMarqueeTicks, during) << "and no more after it";
  EXPECT_EQ(SelInput.effectiveMode, 2) << "the selection tool's mode and cursor were refreshed";

  /* No selection, no timer; a tool that is not a selection tool, no cursor. */
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.selKind = 0; });
  ToolCurrent.tool = 17;
  SelInput.effectiveMode = 2;
  Run(kDlgFull, {[&](HWND d) {
    lvt::AdvanceClock(350);
    Press(d, IDCANCEL);
  }});
  // The count is still the 3 of the first part, as no timer ran without a selection.
  EXPECT_EQ(gMarqueeTicks, during);
  EXPECT_EQ(SelInput.effectiveMode, 2);
  // The ribbon's mode is a global, so it is set back for the tests that follow.
  SelSetRibbonMode(0);
  DestroyWindow(canvas);
}

TEST_F(DlgRunTest, TheTopModalComesForward) {
  HWND active = 0, answered = 0;
  Run(kDlgFull, {[&](HWND d) {
    // The frame is made active first, so the dialog has to be brought forward to become the active
    // window.
    SetActiveWindow(frame_);
    answered = WndActivateTopModal();
    active = GetActiveWindow();
    EXPECT_EQ(active, d);
    Press(d, IDCANCEL);
  }});
  EXPECT_EQ(answered, active);
}

} // namespace
