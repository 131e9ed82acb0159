/* Dialog 441, Brightness & Contrast, over real views: typed values into
 * the Test views, a Test view's click bringing its values back, OK
 * applying the levels of the formula through the master table with one
 * undo step, Cancel leaving the image, and the fields' refusals. */
#include "levelref.h"
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include "bufstore.h"
#include "undo.h"

#include "kvui.h"

#include <array>

namespace {

// Runs each test against a live modal dialog. The steps stored in answer run while TuneRunCommand
// has the dialog open, so they must end with OK or Cancel before the command can return and the
// image can be checked. Type sets an edit's text, which raises the same change notice as typing.
class BcDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Brightness & Contrast";
    BAWindow = TRUE;
    BaRTP = FALSE;
  }
  static void Type(HWND dialog, int id, const char *text) { SetDlgItemText(dialog, id, text); }
  static std::string Text(HWND dialog, int id) {
    char s[32];
    GetDlgItemText(dialog, id, s, sizeof s);
    return s;
  }
  static std::vector<BYTE> DocPixels(short doc) { return Read(DocGetAttr(doc, 16)); }
  /* The table of brightness 30 and contrast 25: b 38, c 32, D 191. */
  static std::array<BYTE, 256> Table30x25() { return LevelReference(0, 185, (95 + 6 * 255) / 191, 255); }
};

TEST_F(BcDialog, TestViewsOkAndUndoFollowTheLevels) {
  const short w = 160, h = 120;
  const std::vector<BYTE> px = Picture(w, h, 1);
  HWND view = Open(DOC_GRAY, w, h, px);
  answer = [](HWND dialog) {
    Type(dialog, 71, "30");
    Type(dialog, 72, "25");
    EXPECT_EQ(GETSLIDERPOS(GetDlgItem(dialog, 151), 0), 30) << "the slider follows its edit";
    SendMessage(dialog, WM_COMMAND, 101, 0);
    // The table shifts by b - c = 6 before it stretches over D = 191. Value 0 gives (95 + 6 * 255)
    // / 191 = 8, where 95 is half of 191 for rounding, and 185 reaches 255 because 185 + 6 = 191.
    const std::array<BYTE, 256> t = Table30x25();
    const std::vector<BYTE> source = DocPixels(TuneSample.docs[0]), test = DocPixels(TuneSample.docs[1]);
    ASSERT_EQ(source.size(), test.size());
    for (size_t i = 0; i < source.size(); i++)
      ASSERT_EQ(test[i], t[source[i]]) << "Test 1 pixel " << i;
    // Moving contrast to 40 makes Test 2 differ from Test 1 and also takes the fields away from 30
    // and 25, so the recall below has something to restore.
    Type(dialog, 72, "40");
    SendMessage(dialog, WM_COMMAND, 102, 0);
    EXPECT_NE(DocPixels(TuneSample.docs[2]), test);
    // The record lives in a global memory block and has an address only while locked. SendMessage
    // returns after the handler is done, so the unlock can follow directly.
    LPTESTRECORD r = (LPTESTRECORD)GlobalLock(TuneDlg.test[0]);
    SendMessage(dialog, WM_COMMAND, 111, (LPARAM)r);
    GlobalUnlock(TuneDlg.test[0]);
    EXPECT_EQ(Text(dialog, 71), "30");
    EXPECT_EQ(Text(dialog, 72), "25") << "Test 1's values are back";
    // OK comes after the recall, so the image check below also shows that 25, not the 40 typed
    // last, is what gets applied.
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_BRIGHTNESS);
  const std::array<BYTE, 256> t = Table30x25();
  const std::vector<BYTE> got = Image(view);
  for (size_t i = 0; i < px.size(); i++)
    ASSERT_EQ(got[i], t[px[i]]) << "pixel " << i;
  EXPECT_EQ(UndoRec.label, TUNE_CMD_BRIGHTNESS);
  DocUndoSwap();
  EXPECT_EQ(Image(view), px) << "undone";
  Close(view);
}

TEST_F(BcDialog, ColourChannelsAndCancel) {
  const short w = 90, h = 70;
  const std::vector<BYTE> px = Picture(w, h, 3);
  HWND view = Open(DOC_RGB, w, h, px);
  answer = [](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, 81, CB_GETCOUNT, 0, 0), 4);
    Type(dialog, 71, "-40");
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TuneRunCommand(TUNE_CMD_BRIGHTNESS);
  // The function is empty once its steps have run. Without this check a dialog that failed to open
  // would pass as a Cancel that changed nothing.
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(Image(view), px) << "Cancel changes nothing";
  answer = [](HWND dialog) {
    SendDlgItemMessage(dialog, 81, CB_SETCURSEL, 3, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notice is sent by hand.
    SendMessage(dialog, WM_COMMAND, MAKELONG(81, 0), MAKELONG(GetDlgItem(dialog, 81), CBN_SELCHANGE));
    Type(dialog, 72, "100");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_BRIGHTNESS);
  const std::vector<BYTE> got = Image(view);
  for (size_t i = 0; i < px.size(); i++)
    ASSERT_EQ(got[i], i % 3 == 2 ? (px[i] < 128 ? 0 : 255) : px[i]) << "blue alone a threshold at 128, " << i;
  Close(view);
}

TEST_F(BcDialog, BadFieldsStopOkWithTheirMessages) {
  HWND view = Open(DOC_GRAY, 60, 40, Picture(60, 40, 1));
  const struct {
    int item;
    const char *text;
    std::string message;
  } cases[] = {
      {71, "101", "The value must be within range (-100..100). [M004]"},
      {72, "x", "Invalid number. [I003]"},
      {73, "9", "The value must be within range (0.01..7.99). [F013]"},
  };
  // A dialog is opened afresh for each case, so one bad field cannot hide another.
  for (const auto &c : cases) {
    answer = [&c](HWND dialog) {
      Type(dialog, c.item, c.text);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(IsWindow(dialog)) << c.text << " keeps the dialog";
      EXPECT_EQ(LastBoxText(), c.message);
      // The refused OK leaves the modal loop running; Cancel ends it.
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    TuneRunCommand(TUNE_CMD_BRIGHTNESS);
    EXPECT_FALSE(answer) << "the dialog ran";
  }
  Close(view);
}

} // namespace
