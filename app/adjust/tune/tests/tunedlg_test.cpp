/* The adjustment dialog framework through the tests' dialog 7001: one
 * setting (an amount added to every byte, a table effect) computed into
 * the Test views and, by the Effects Preview, into the image. Test
 * buttons, validation, the real-time refresh on the virtual clock, the
 * folding and its settings, the Preview's keep-or-restore rule, small
 * images; the fit of reduced samples and the read-out line's texts. */
#include "tunefixture.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "inihelpers.h"
#include "renderfixture.h"
#include "viewctl.h"

#include <lvtest/desktop.h>

#include <cstring>
#include <fstream>

namespace {

enum : int { DLG_TEST = 7001, ID_AMOUNT = 200 };

/* The test dialog's state: its amount, how often it computed. */
struct TestDialogRec {
  // The last valid amount. An invalid field leaves it unchanged.
  short amount;
  // Raised by each Compute, which lets a test tell a real computation from a button press that was
  // ignored.
  int computed;
};
TestDialogRec TestDialog;

// Accepts 0 to 255 and writes *amount only then, so after "x" or 256 the caller keeps its earlier
// value.
BOOL ReadAmount(HWND dialog, short *amount) {
  BOOL ok = FALSE;
  UINT v = GetDlgItemInt(dialog, ID_AMOUNT, &ok, FALSE);
  if (!ok || v > 255)
    return FALSE;
  *amount = (short)v;
  return TRUE;
}

/* The effect of the amount computed into the record's document. */
void Compute(LPTESTRECORD record, short amount) {
  TestDialog.computed++;
  // While these two are set, GetTuneContext describes the record's document instead of the view's
  // own. They are set before that call and the flag is cleared at the end, so later calls see the
  // view again.
  TuneTestActive = 1;
  TuneTestDoc = record->doc;
  TUNECONTEXT c{};
  GetTuneContext(ViewActiveWindow(), &c);
  // Without a mask the effect covers the whole document image, even when there is a selection.
  c.mask = 0;
  // The global context is borrowed for the table work and put back whole afterwards; its type must
  // match the document before the work table is allocated and applied.
  TUNECONTEXT saved = TuneContext;
  TuneContext.type = c.type;
  LutAllocWork(FALSE);
  LPBYTE t = (LPBYTE)GlobalLock(WorkLut);
  // Each 256-byte table gets the same saturating ramp, and the block's last four bytes are left
  // alone. With amount 10, entry 240 becomes 250 and entry 250 stops at 255.
  for (DWORD i = 0; i + 4 < GlobalSize(WorkLut); i++)
    t[i] = (BYTE)((i % 256) + amount > 255 ? 255 : (i % 256) + amount);
  GlobalUnlock(WorkLut);
  TuneContext.image = 0;
  short before = c.image;
  ApplyTuneLut(1014, 4390, &c);
  TuneContext = saved;
  // ApplyTuneLut may put its result into a new buffer. The document then takes the new one before
  // the old is freed, so its record never names a freed buffer. If the handle is unchanged, the
  // image is still in use and nothing may be freed.
  if (c.image != before) {
    LPDOCRECORD d = DocLock(record->doc);
    short old = d->image;
    d->image = c.image;
    DocUnlock(record->doc);
    BufFree(old);
  }
  record->result = 0;
  TuneTestActive = 0;
}

BOOL CALLBACK TestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework sees each message first, and what it handles goes no further. It comes back with
  // WM_COMMAND messages that carry a record in lParam when it wants the effect computed or the
  // settings restored.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  if (message == WM_INITDIALOG) {
    SetDlgItemInt(dialog, ID_AMOUNT, (UINT)TestDialog.amount, FALSE);
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  WORD id = LOWORD(wParam);
  switch (id) {
  case IDOK:
    // While TuneValidating is 1, IDOK is only a question: are the fields valid? The answer is -1
    // for no, and the dialog must stay open either way.
    if (TuneValidating == 1) {
      if (!ReadAmount(dialog, &TestDialog.amount))
        TuneValidating = -1;
      return TRUE;
    }
    EndDialog(dialog, 1);
    return TRUE;
  case IDCANCEL:
    EndDialog(dialog, 0);
    return TRUE;
  case 101:
  case 102: {
    LPTESTRECORD r = (LPTESTRECORD)lParam;
    // A plain button click carries no record, so there is nothing to compute.
    if (!r)
      return TRUE;
    short amount = TestDialog.amount;
    // In mode 1 the current amount is stored in the record and computed. Otherwise the amount
    // already stored there is used, so a view can be computed again with its own settings: one
    // made with 30 stays at 30 even if the field now says 50.
    if (r->mode == 1)
      memcpy(r->settings, &amount, sizeof amount);
    else
      memcpy(&amount, r->settings, sizeof amount);
    Compute(r, amount);
    return TRUE;
  }
  case 111:
  case 112:
    if (lParam) {
      short amount;
      memcpy(&amount, ((LPTESTRECORD)lParam)->settings, sizeof amount);
      // Setting the field raises EN_CHANGE, which brings TestDialog.amount into line with the
      // restored settings.
      SetDlgItemInt(dialog, ID_AMOUNT, (UINT)amount, FALSE);
    }
    return TRUE;
  case ID_AMOUNT:
    // The code is read from the high word of lParam, the 16-bit layout. An unreadable amount is
    // not reported as a change.
    if (HIWORD(lParam) == EN_CHANGE && ReadAmount(dialog, &TestDialog.amount))
      TuneDlgSettingsChanged(&TestDialog.amount);
    return TRUE;
  default:
    return FALSE;
  }
}

// Run opens the dialog over the active view and lets the given steps press its buttons. Each test
// starts with amount 10, no computations, the sample area unfolded and the real-time refresh off.
// The last two are globals that outlive a dialog, so a test that changes them has to set them
// back.
class TuneDlgTest : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Test Adjustment";
    TestDialog = TestDialogRec{10, 0};
    BAWindow = TRUE;
    BaRTP = FALSE;
    // Timers run only when a test advances this clock, which makes the refresh repeatable without
    // waiting.
    lvt::UseVirtualClock();
  }
  /* Runs the dialog over the active view; steps answers it. */
  int Run(std::function<void(HWND)> steps) {
    answer = std::move(steps);
    // The size of the settings the framework keeps for each view: one short, the same amount that
    // TestDlgProc copies in and out of a record.
    EXPECT_EQ(TuneDlgBegin(sizeof(short)), 1);
    TuneDlg.command = 4390;
    int r = DlgRunModal(AppInstance, DLG_TEST, frame_, TestDlgProc);
    TuneDlgEnd();
    return r;
  }
  static BOOL Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  static RECT Place(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Screen corners become client coordinates of the dialog, so places can be compared before and
    // after folding even if the dialog itself has moved.
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
    return r;
  }
  static void Command(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, id, 0); }
  static void Amount(HWND dialog, const char *text) { SetDlgItemText(dialog, ID_AMOUNT, text); }
};

TEST_F(TuneDlgTest, TestButtonsFollowTheSettingsAndAnInvalidFieldBlocksAll) {
  HWND view = Open(DOC_GRAY, 200, 150, Picture(200, 150, 1));
  int result = Run([](HWND dialog) {
    EXPECT_TRUE(Enabled(dialog, 101));
    Command(dialog, 101);
    EXPECT_EQ(TestDialog.computed, 1);
    EXPECT_FALSE(Enabled(dialog, 101)) << "the view shows these settings";
    EXPECT_EQ(TuneDlg.current, 111);
    // What counts is the value, not the act of editing: typing the same 10 keeps the button
    // disabled, while 30 enables it.
    Amount(dialog, "10");
    EXPECT_FALSE(Enabled(dialog, 101)) << "the same settings";
    Amount(dialog, "30");
    EXPECT_TRUE(Enabled(dialog, 101));
    // The last valid amount is still 30, so only validation can stop the next three commands from
    // computing with it.
    Amount(dialog, "x");
    Command(dialog, 102);
    Command(dialog, 175);
    Command(dialog, 171);
    EXPECT_EQ(TestDialog.computed, 1) << "an invalid field computes nothing";
    Command(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog)) << "OK stays";
    Command(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  Close(view);
}

TEST_F(TuneDlgTest, RealTimeRefreshRunsOnTheClockAndNotWhenFolded) {
  HWND view = Open(DOC_RGB, 200, 150, Picture(200, 150, 3));
  Run([](HWND dialog) {
    // Gives the refresh a computed view to keep up to date before it is switched on by 171.
    Command(dialog, 101);
    Command(dialog, 171);
    EXPECT_TRUE(BaRTP);
    Amount(dialog, "40");
    // Taken after the edit, since a change alone computes nothing; the refresh waits for the
    // clock.
    int before = TestDialog.computed;
    lvt::AdvanceClock(900);
    EXPECT_EQ(TestDialog.computed, before + 1) << "recomputed after 900 ms";
    lvt::AdvanceClock(1800);
    EXPECT_EQ(TestDialog.computed, before + 1) << "nothing pending, nothing computed";
    Command(dialog, 960);
    EXPECT_FALSE(BAWindow);
    Amount(dialog, "50");
    lvt::AdvanceClock(1800);
    EXPECT_EQ(TestDialog.computed, before + 1) << "nothing while folded";
    // Switches the refresh off and unfolds the area again, because both states last beyond this
    // dialog.
    Command(dialog, 171);
    EXPECT_FALSE(BaRTP);
    Command(dialog, 960);
    Command(dialog, IDCANCEL);
  });
  Close(view);
}

TEST_F(TuneDlgTest, FoldingMovesTheControlsAndKeepsTheSize) {
  HWND view = Open(DOC_RGB, 200, 150, Picture(200, 150, 3));
  Run([](HWND dialog) {
    RECT window, ok = Place(dialog, IDOK), fold = Place(dialog, 960), marker = Place(dialog, 961);
    GetWindowRect(dialog, &window);
    // The height of the foldable area, from the top of the fold button to the bottom of the
    // marker. Controls below move up by this much and the window shrinks by the same.
    int h = marker.bottom - fold.top;
    Command(dialog, 960);
    EXPECT_EQ(Place(dialog, IDOK).top, ok.top - h);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 113)));
    char text[32];
    GetDlgItemText(dialog, 961, text, sizeof text);
    char want[32];
    // Item 961 keeps the unfolded width and height as five digits each, so a window of 420 x 380
    // would read "00420 00380".
    snprintf(want, sizeof want, "%05u %05u", (unsigned)(window.right - window.left),
             (unsigned)(window.bottom - window.top));
    EXPECT_STREQ(text, want);
    RECT folded;
    GetWindowRect(dialog, &folded);
    EXPECT_EQ(folded.bottom - folded.top, window.bottom - window.top - h);
    Command(dialog, 960);
    EXPECT_EQ(Place(dialog, IDOK).top, ok.top);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 113)));
    // Left folded on purpose: the saved settings and the reopened dialog below depend on it.
    Command(dialog, 960);
    Command(dialog, IDCANCEL);
  });
  UsePrivate("[UI]\r\n");
  PreviewSaveSettings();
  // The default 7 can be told from a stored value, so a 0 proves that the setting was written.
  EXPECT_EQ(IniReadUiInt("BAWindow", 7, 0, 9), 0);
  EXPECT_EQ(IniReadUiInt("BaRTP", 7, 0, 9), 0);
  /* Reopened folded: controls below the area moved up at once. */
  Run([](HWND dialog) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 113)));
    EXPECT_LT(Place(dialog, IDOK).top, Place(dialog, 961).bottom);
    Command(dialog, IDCANCEL);
  });
  BAWindow = TRUE;
  Close(view);
}

TEST_F(TuneDlgTest, PreviewThenOkKeepsItAsOneStepAndCancelRestores) {
  std::vector<BYTE> px = Picture(200, 150, 1);
  HWND view = Open(DOC_GRAY, 200, 150, px);
  int result = Run([](HWND dialog) {
    Command(dialog, 175);
    EXPECT_EQ(TestDialog.computed, 1);
    EXPECT_FALSE(Enabled(dialog, 175));
    Command(dialog, IDOK);
  });
  // OK was pressed, but the previewed image already holds the effect. The dialog therefore ends
  // with 0, and its caller has nothing left to apply.
  EXPECT_EQ(result, 0) << "ended through Cancel, keeping the preview";
  EXPECT_EQ(TestDialog.computed, 1) << "nothing computed again";
  std::vector<BYTE> want = px;
  // The whole image gets the amount of 10, and bytes from 245 upwards stop at 255.
  for (BYTE &b : want)
    b = (BYTE)(b + 10 > 255 ? 255 : b + 10);
  EXPECT_EQ(Image(view), want);
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  DocUndoSwap();
  EXPECT_EQ(Image(view), px) << "undone in one step";
  DocUndoSetState(UNDO_OP_BEGIN);
  Run([](HWND dialog) {
    Command(dialog, 175);
    Command(dialog, IDCANCEL);
  });
  EXPECT_EQ(Image(view), px) << "Cancel restores";
  Close(view);
}

/* The whole image as the sample, with a shaped selection: the Test
 * documents hold the new Source's mask and surroundings, never the freed
 * ones, and Test 1 is computed again. */
TEST_F(TuneDlgTest, TheWholeImageHandsTheTestDocumentsLiveBuffers) {
  HWND view = Open(DOC_GRAY, 300, 200, Picture(300, 200, 1));
  std::vector<BYTE> ellipse(200 * 150);
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 200; x++)
      ellipse[y * 200 + x] = (x - 100) * (x - 100) * 75 * 75 + (y - 75) * (y - 75) * 100 * 100 <= 100 * 100 * 75 * 75
                                 ? 255 : 0;
  Select(view, 50, 25, 200, 150, ellipse);
  Run([](HWND dialog) {
    Command(dialog, 101);
    int computed = TestDialog.computed;
    Command(dialog, 104);
    EXPECT_TRUE(TuneSample.whole);
    EXPECT_EQ(TestDialog.computed, computed + 1) << "Test 1 computed again";
    DOCRECORD source, test;
    // Document 0 is the Source, and 1 and 2 are the Test documents, which share its mask and
    // surroundings by handle.
    ASSERT_TRUE(DocCopyRecord(TuneSample.docs[0], &source));
    for (int i = 1; i <= 2; i++) {
      ASSERT_TRUE(DocCopyRecord(TuneSample.docs[i], &test));
      EXPECT_EQ(test.mask, source.mask) << i;
      EXPECT_EQ(test.floating, source.floating) << i;
      // Equal handles could both be stale, so BufGetSize must also find each buffer alive.
      EXPECT_EQ(BufGetSize(test.mask, nullptr, nullptr, nullptr), 1) << i;
      EXPECT_EQ(BufGetSize(test.floating, nullptr, nullptr, nullptr), 1) << i;
    }
    Command(dialog, IDCANCEL);
  });
  Close(view);
}

/* A view that shows much less than its image previews on a temporary
 * document of the visible part, in the view's place; OK and Cancel take
 * it away, OK leaving the effect to be computed on the whole image. */
TEST_F(TuneDlgTest, APreviewOfALargeImageWorksOnTheVisiblePart) {
  std::vector<BYTE> px = Picture(1200, 900, 1);
  HWND view = Open(DOC_GRAY, 1200, 900, px);
  short doc = ViewGetDocId(view);
  for (WORD end : {(WORD)IDOK, (WORD)IDCANCEL}) {
    int result = Run([view, doc, end](HWND dialog) {
      EXPECT_TRUE(TuneTempDocQualifies(view));
      Command(dialog, 175);
      // The preview runs on a document of its own, so the whole image is neither computed nor
      // changed.
      EXPECT_GT(TuneDlg.tempDoc, 0);
      EXPECT_EQ(ViewGetDocId(view), TuneDlg.tempDoc) << "shown in the view's place";
      short w = 0, h = 0;
      BufGetSize(DocGetAttr(TuneDlg.tempDoc, 16), &w, &h, nullptr);
      RECT client;
      GetClientRect((HWND)ViewGetInfo(view, 7), &client);
      // The temporary image may be at most one pixel larger than the client area each way.
      EXPECT_LE(w, client.right + 1);
      EXPECT_LE(h, client.bottom + 1);
      EXPECT_EQ(TestDialog.computed, 1);
      Command(dialog, end);
      // Checked while the dialog's steps are still running, so the document must be back as soon
      // as the button is handled.
      EXPECT_EQ(ViewGetDocId(view), doc) << "the document back";
    });
    // OK returns 1 here, unlike after a preview of the full image: only the visible part was
    // computed, so the caller still has to apply the effect.
    EXPECT_EQ(result, end == IDOK ? 1 : 0);
    EXPECT_EQ(Image(view), px) << "the image itself untouched";
    EXPECT_EQ(ViewGetDocId(view), doc);
    // The second pass also expects exactly one computation, so the count starts again.
    TestDialog.computed = 0;
  }
  Close(view);
}

TEST_F(TuneDlgTest, SmallImagesDisablePickAndWhole) {
  HWND small = Open(DOC_GRAY, 20, 10, Picture(20, 10, 1));
  Run([](HWND dialog) {
    EXPECT_FALSE(Enabled(dialog, 103));
    EXPECT_FALSE(Enabled(dialog, 104));
    Command(dialog, IDCANCEL);
  });
  Close(small);
  HWND large = Open(DOC_GRAY, 300, 200, Picture(300, 200, 1));
  Run([](HWND dialog) {
    EXPECT_TRUE(Enabled(dialog, 103));
    Command(dialog, IDCANCEL);
  });
  Close(large);
}

/* Shots of the dialog at 24 and 8 bits: the Sample area shown with Test 1
 * computed and the crosshair dragged in the Source view, the read-out in
 * each colour model and layout, then folded. */
TEST_F(TuneDlgTest, ShotsOfTheSampleAreaAtBothDepths) {
  // These are static so that the lambda passed to Run can use them without capturing; lines is
  // cleared because a static survives a repeated run of the test.
  static std::string dir;
  dir = ScratchDir("tune-shots");
  static std::vector<std::string> lines;
  lines.clear();
  for (int bits : {24, 8}) {
    ASSERT_TRUE(RenderScreen(1024, 768, bits));
    std::vector<BYTE> px(300 * 200 * 3);
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 300; x++) {
        BYTE *p = &px[(y * 300 + x) * 3];
        // Red rises from 0 to 255 across the width, green down the height, and blue falls as red
        // rises, so each position has its own read-out.
        p[0] = (BYTE)(x * 255 / 299), p[1] = (BYTE)(y * 255 / 199), p[2] = (BYTE)(255 - x * 255 / 299);
      }
    HWND view = Open(DOC_RGB, 300, 200, px);
    static int depth;
    depth = bits;
    Run([](HWND dialog) {
      Command(dialog, 101);
      // The mouse has to go to the paint window inside the view control, not to the control
      // itself.
      HWND canvas = GetDlgItem(GetDlgItem(dialog, 113), VIEWCTL_PAINT_ID);
      RECT c;
      GetClientRect(canvas, &c);
      POINT from{c.right / 4, c.bottom / 4}, to{c.right / 2, c.bottom / 2};
      // The points are computed in client coordinates, but the drag takes screen positions.
      ClientToScreen(canvas, &from);
      ClientToScreen(canvas, &to);
      lvt::Drag(from, to);
      EXPECT_EQ(TuneSample.crossView, GetDlgItem(dialog, 113));
      std::string tag = std::to_string(depth);
      // Lets pending painting finish before the picture is saved.
      lvt::RunUntilIdle();
      EXPECT_TRUE(lvt::SaveWindowPng(dialog, dir + "/shown" + tag + ".png"));
      for (WORD layout : {(WORD)500, (WORD)0})
        for (WORD model : {(WORD)451, (WORD)452, (WORD)453, (WORD)454}) {
          // Command 500 switches between the two layouts, so it is sent only when the other one is
          // active.
          if (TuneSample.layout != layout)
            Command(dialog, 500);
          Command(dialog, model);
          char text[160];
          GetDlgItemText(dialog, 173, text, sizeof text);
          lines.push_back(tag + " " + std::to_string(model) + "/" + std::to_string(layout) + ": " + text);
          EXPECT_NE(text[0], 0) << model;
        }
      Command(dialog, 960);
      lvt::RunUntilIdle();
      EXPECT_TRUE(lvt::SaveWindowPng(dialog, dir + "/folded" + tag + ".png"));
      // Unfolds again, since the folded state would carry over to the next depth and to later
      // tests.
      Command(dialog, 960);
      Command(dialog, IDCANCEL);
    });
    Close(view);
  }
  std::ofstream(dir + "/readout.txt") << [] {
    std::string all;
    for (const std::string &l : lines)
      all += l + "\n";
    return all;
  }();
  // Puts the screen back to 24 bits after the 8-bit pass.
  ASSERT_TRUE(RenderScreen(1024, 768, 24));
}

TEST(TuneSampleFit, KeepsTheAspectAndAtLeastOnePixel) {
  struct Case {
    // The tighter side decides: 400 x 200 in a box of 100 x 80 is scaled by a quarter to 100 x 50.
    // Part pixels round up, so 333 x 100 gives 100 x 31 from 30.03, and 3000 x 1 keeps a height of
    // 1 instead of vanishing.
    short sw, sh, bw, bh, w, h;
  } cases[] = {{400, 200, 100, 80, 100, 50}, {200, 400, 100, 80, 40, 80}, {100, 100, 100, 80, 80, 80},
               {3000, 1, 100, 80, 100, 1},   {1, 3000, 100, 80, 1, 80},   {333, 100, 100, 80, 100, 31}};
  for (const Case &c : cases) {
    // The box goes in and the fitted size comes out through the same two variables.
    short w = c.bw, h = c.bh;
    TuneFitBox(c.sw, c.sh, &w, &h);
    EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
    EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
  }
}

class ReadoutTest : public TuneTest {};

TEST_F(ReadoutTest, TheLinesOfEachModelAndLayout) {
  // One row for each of the three views, one column for each component. The fourth column is used
  // by the four-component model only.
  const short v[3][4] = {{10, 20, 30, 40}, {11, 21, 31, 41}, {12, 22, 32, 42}};
  // A view without a known value is shown as a star, and the others keep their places.
  const BOOL all[3] = {TRUE, TRUE, TRUE}, source[3] = {TRUE, FALSE, TRUE};
  char out[160];
  struct Case {
    short model;
    WORD layout;
    BOOL single;
    const BOOL *known;
    const char *want;
  } cases[] = {
      {451, 500, FALSE, all, "rgb: (10,20,30)  (11,21,31)  (12,22,32)"},
      {452, 500, FALSE, source, "hsb: (10,20,30)  (*)  (12,22,32)"},
      {454, 500, FALSE, all, "cmyk: (10,20,30,40)  (11,21,31,41)  (12,22,32,42)"},
      {453, 0, FALSE, all, "h: 10,11,12   l: 20,21,22   s: 30,31,32"},
      {451, 0, FALSE, source, "r: 10,*,12   g: 20,*,22   b: 30,*,32"},
      {451, 500, TRUE, source, "10,*,12"},
  };
  for (const Case &c : cases) {
    TuneReadoutText(out, sizeof out, c.model, c.layout, c.single, v, c.known);
    EXPECT_STREQ(out, c.want);
  }
}

} // namespace
