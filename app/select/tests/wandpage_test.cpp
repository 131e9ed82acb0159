/* The magic wand's page and range dialogs: the models listed for each image
 * class, the slider's range by model, the range texts, the similarity
 * field's check, and the four range dialogs keeping the settings only
 * when every field is valid. */
#include "editfixture.h"

#include "paint.h"
#include "selmask.h"
#include "seltools.h"
#include "wandtool.h"

#include "kvui.h"
#include "msgbox.h"

#include <lvtest/desktop.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Texts of the message boxes in the order they are raised. RecordBox takes the place of the real
// box through MsgShowOverride and answers OK at once, so a failed check cannot stop the test at a
// modal window.
std::vector<std::string> Boxes;
short RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Boxes.push_back(text);
  return IDOK;
}

std::vector<std::function<void(HWND)>> Steps;
size_t NextStep;
// Plays one step for each call of the dialog hook. The index moves on before the step runs, so a
// step that brings another hook call gets the next one. When the steps are used up the dialog is
// ended with -5, a result the tests do not expect, so a dialog left open cannot hang the run.
void PlayStep(HWND dialog) {
  if (NextStep < Steps.size())
    Steps[NextStep++](dialog);
  else
    EndDialog(dialog, -5);
}

class WandPageTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    saved_ = WandSettings;
    savedTool_ = ToolCurrent.tool;
    ToolCurrent.tool = TOOL_WAND;
    Boxes.clear();
    MsgShowOverride = RecordBox;
    Steps.clear();
    NextStep = 0;
    DialogHook = PlayStep;
  }
  void TearDown() override {
    if (page_)
      DestroyWindow(page_);
    MsgShowOverride = nullptr;
    WandSettings = saved_;
    ToolCurrent.tool = savedTool_;
    EditTest::TearDown();
  }
  // Opens an 8 by 8 image with every byte 100 and then creates the page, so the page finds a
  // document of the wanted class. The page is shown because IsWindowVisible, on which Visible
  // relies, is false for the controls of a hidden parent.
  HWND Page(short type) {
    Open(type, 8, 8, std::vector<BYTE>((size_t)64 * Bytes(type), 100));
    page_ = CreateDialog(AppInstance, MAKEINTRESOURCE(WAND_PAGE_ID), frame_, (DLGPROC)WandPageProc);
    EXPECT_NE(page_, 0);
    ShowWindow(page_, SW_SHOWNA);
    return page_;
  }
  static std::string Text(HWND d, int id) {
    char s[64];
    GetDlgItemText(d, id, s, sizeof s);
    return s;
  }
  static std::vector<std::string> Entries(HWND d) {
    std::vector<std::string> out;
    HWND combo = GetDlgItem(d, 81);
    const int n = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char s[64] = "";
      SendMessage(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)s);
      out.push_back(s);
    }
    return out;
  }
  static BOOL Visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)); }
  // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE of a user's choice is sent by hand.
  // The message has the 16-bit layout: the id alone in wParam, the control in the low word of
  // lParam and the code in the high word.
  static void Choose(HWND d, int index) {
    SendDlgItemMessage(d, 81, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessage(d, WM_COMMAND, 81, MAKELONG(GetDlgItem(d, 81), CBN_SELCHANGE));
  }
  static void Press(HWND d, int id) { SendMessage(d, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(d, id), BN_CLICKED)); }

  WANDSETTINGS saved_{};
  short savedTool_ = 0;
  HWND page_ = 0;
};

TEST_F(WandPageTest, EachClassListsItsModels) {
  const struct {
    short type;
    std::vector<std::string> entries;
    BOOL update, samples;
  } cases[] = {
      {DOC_GRAY, {"Gray", "Gray Range"}, TRUE, TRUE},
      {DOC_CMYK, {"CMYK", "CMYK Range"}, TRUE, TRUE},
      {DOC_RGB,
       {"RGB", "HSB", "Hue Only", "Saturation Only", "Brightness Only", "RGB Range", "HSB Range"},
       TRUE,
       TRUE},
      {DOC_BW, {}, FALSE, FALSE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    HWND d = Page(c.type);
    EXPECT_EQ(Entries(d), c.entries);
    EXPECT_EQ(Visible(d, WAND_PAGE_UPDATE), c.update);
    EXPECT_EQ(Visible(d, 151), c.samples) << "no similarity on black and white";
    for (int id = 36; id <= 38; id++)
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, id)), c.samples);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 51)), c.type != DOC_BW);
    // Page opens another document on each call, so this page and its document go before the next
    // class. Clearing page_ keeps TearDown from destroying the same window again.
    DestroyWindow(d);
    page_ = 0;
    DocClose(Doc(ViewWnd.active));
  }
}

// The cases go from a single tolerance to the two range models and back, so the slider is seen to
// hide and then to return with another maximum: 359 for index 2 before the ranges, 100 and 255
// after them.
TEST_F(WandPageTest, TheModelSetsTheSliderOrTheRangeTexts) {
  HWND d = Page(DOC_RGB);
  const struct {
    int index;
    BOOL range;
    short maximum;
    std::vector<std::string> texts;
  } cases[] = {
      {2, FALSE, 359, {}},
      {5, TRUE, 0, {"R:-20,+20", "G:-20,+20", "B:-20,+20"}},
      {6, TRUE, 0, {"H:-20,+20", "S:-20,+20", "B:-20,+20"}},
      {1, FALSE, 100, {}},
      {0, FALSE, 255, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    Choose(d, c.index);
    EXPECT_EQ(WandSettings.colorComparedBy, c.index);
    EXPECT_EQ(Visible(d, 151), !c.range);
    EXPECT_EQ(Visible(d, 71), !c.range);
    EXPECT_EQ(Visible(d, 102), c.range);
    if (!c.range) {
      EXPECT_EQ(GETSLIDERRANGE(GetDlgItem(d, 151)), MAKELONG(0, c.maximum));
      EXPECT_EQ(Text(d, 71), "20");
    }
    if (c.index == 5 || c.index == 2) {
      ShowWindow(AppMdiClient, SW_HIDE);
      lvt::RunUntilIdle();
      EXPECT_TRUE(lvt::SaveWindowPng(d, lv::HomeDir() + "/wandpage" + std::to_string(c.index) + ".png"));
      ShowWindow(AppMdiClient, SW_SHOWNA);
    }
    // There are four text controls, 123 to 126. A model with three components must leave 126
    // hidden, and a model without ranges hides them all.
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(Visible(d, 123 + i), i < (int)c.texts.size());
      if (i < (int)c.texts.size()) {
        EXPECT_EQ(Text(d, 123 + i), c.texts[i]);
      }
    }
  }
}

TEST_F(WandPageTest, RangeTextsFollowTheSettings) {
  WandSettings.grayRange[0] = 5, WandSettings.grayRange[1] = 7;
  // A range array holds the lower offsets first and then the upper ones, so component c of n pairs
  // entry c with entry c + n. CMYK component 3 uses entries 3 and 7 and gives K:-0,+100; RGB
  // component 1 uses entries 1 and 4 and gives G:-255,+3.
  WandSettings.cmykRange[3] = 0, WandSettings.cmykRange[7] = 100;
  WandSettings.colorComparedBy = WAND_CMP_RGBRANGE;
  WandSettings.rgbRange[1] = 255, WandSettings.rgbRange[4] = 3;
  const struct {
    short cls, component;
    const char *text;
  } cases[] = {{DOC_GRAY, 0, "-5,+7"},      {DOC_CMYK, 0, "C:-10,+10"}, {DOC_CMYK, 3, "K:-0,+100"},
               {DOC_RGB, 1, "G:-255,+3"},   {DOC_INDEXED, 2, "B:-20,+20"}, {DOC_BW, 0, ""},
               {DOC_CMYK, 4, ""}};
  for (const auto &c : cases) {
    char text[32];
    WandRangeText(c.cls, c.component, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.cls << " " << c.component;
  }
}

TEST_F(WandPageTest, TheSimilarityFieldIsChecked) {
  HWND d = Page(DOC_RGB);
  const struct {
    const char *text;
    BOOL valid;
    const char *message;
  } cases[] = {{"400", 0, "The value must be within range (0..255). [M004]"},
               {"", 0, "Invalid number. [I003]"},
               {"1x", 0, "Invalid number. [I003]"},
               {"12", 1, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    Boxes.clear();
    SetDlgItemText(d, 71, c.text);
    // Emptied again after the text is set, so that only a message raised by the IDOK check below
    // is counted.
    Boxes.clear();
    EXPECT_EQ(WandPageProc(d, WM_COMMAND, IDOK, 0), c.valid);
    EXPECT_EQ(Boxes, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  EXPECT_EQ(WandSettings.rgbTolerance, 12);
  /* A slider drag ends in the field. */
  SETSLIDERPOS(GetDlgItem(d, 151), 0, 37, 0);
  SendMessage(d, WM_COMMAND, 151, MAKELONG(GetDlgItem(d, 151), 0));
  EXPECT_EQ(Text(d, 71), "37");
  EXPECT_EQ(WandSettings.rgbTolerance, 37);
}

TEST_F(WandPageTest, TheRangeDialogKeepsOnlyValidFields) {
  HWND d = Page(DOC_RGB);
  Choose(d, WAND_CMP_RGBRANGE);
  Steps = {[](HWND dlg) {
             char caption[32];
             GetWindowText(dlg, caption, sizeof caption);
             EXPECT_STREQ(caption, "RGB Range");
             EXPECT_EQ(Text(dlg, 71), "20");
             SetDlgItemText(dlg, 71, "4");
             // The dialog's fields alternate lower and upper offsets: 71 and 72 for R, 73 and 74
             // for G. The 4 in field 71 is valid, yet the bad 300 for G must keep it from being
             // stored too.
             SetDlgItemText(dlg, 74, "300");
             Press(dlg, IDOK);
           },
           [](HWND dlg) {
             EXPECT_EQ(Boxes, std::vector<std::string>{"The value must be within range (0..255). [M004]"});
             EXPECT_EQ(WandSettings.rgbRange[0], 20) << "nothing stored while a field is bad";
             SetDlgItemText(dlg, 74, "30");
             Press(dlg, IDOK);
           }};
  Press(d, 102);
  EXPECT_EQ(NextStep, 2u);
  EXPECT_EQ(WandSettings.rgbRange[0], 4);
  EXPECT_EQ(WandSettings.rgbRange[4], 30);
  EXPECT_EQ(Text(d, 123), "R:-4,+20");
  EXPECT_EQ(Text(d, 124), "G:-20,+30");
}

TEST_F(WandPageTest, EachRangeDialogShowsAndStoresItsFields) {
  const struct {
    int id;
    DLGPROC proc;
    const char *caption;
    int fields;
    short *minus, *plus;
    int plusOffset;
  } cases[] = {
      {761, WandRgbRangeProc, "RGB Range", 6, WandSettings.rgbRange, WandSettings.rgbRange, 3},
      {762, WandHsbRangeProc, "HSB Range", 6, WandSettings.hsbRange, WandSettings.hsbRange, 3},
      {763, WandCmykRangeProc, "CMYK Range", 8, WandSettings.cmykRange, WandSettings.cmykRange, 4},
      {764, WandGrayRangeProc, "Gray Range", 2, WandSettings.grayRange, WandSettings.grayRange, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caption);
    const int fields = c.fields;
    Steps = {[&](HWND dlg) {
               char caption[32];
               GetWindowText(dlg, caption, sizeof caption);
               EXPECT_STREQ(caption, c.caption);
               // Field f gets f + 1, so component i must store 2i + 1 as its lower and 2i + 2 as
               // its upper offset. In the CMYK dialog fields 73 and 74 get 3 and 4, which land in
               // cmykRange[1] and cmykRange[5].
               for (int f = 0; f < fields; f++)
                 SetDlgItemInt(dlg, 71 + f, (UINT)(f + 1), FALSE);
               Press(dlg, IDOK);
             }};
    NextStep = 0;
    // OK ends the dialog with 1 and Cancel with 0, so the -5 of PlayStep fails either check.
    EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(c.id), frame_, c.proc), 1);
    for (int i = 0; i < fields / 2; i++) {
      EXPECT_EQ(c.minus[i], 2 * i + 1);
      EXPECT_EQ(c.plus[c.plusOffset + i], 2 * i + 2);
    }
    /* Cancel keeps them. */
    Steps = {[](HWND dlg) {
      SetDlgItemInt(dlg, 71, 9, FALSE);
      Press(dlg, IDCANCEL);
    }};
    NextStep = 0;
    EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(c.id), frame_, c.proc), 0);
    EXPECT_EQ(c.minus[0], 1);
  }
}

} // namespace
