/* The Enter Text dialog: OK takes the edit's text (none when it has no
 * visible character), Cancel keeps the old text, the stored text comes
 * back into the edit, and a font too large for the sample is refused with
 * its message and the dialog cancelled. */
#include "fdlgfixture.h"

#include "texttool.h"

#include <string>

namespace {

// The enumeration passes a std::string through data, and the empty check makes the first
// non-raster face win. Returning 1 lets the enumeration run on, so later faces are visited but
// ignored.
int CALLBACK FirstScalable(const LOGFONT *lf, const TEXTMETRIC *, int type, LPARAM data) {
  auto *face = (std::string *)data;
  if (face->empty() && !(type & RASTER_FONTTYPE))
    *face = lf->lfFaceName;
  return 1;
}

class TextDialogTest : public fdlg::DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    saved_ = RibbonTextOptions;
    std::string face;
    HDC dc = GetDC(0);
    EnumFontFamilies(dc, nullptr, FirstScalable, (LPARAM)&face);
    ReleaseDC(0, dc);
    RibbonTextOptions = TextOptionsRec{};
    RibbonTextOptions.size = 24;
    lstrcpyn(RibbonTextOptions.face, face.c_str(), TEXT_FACE_SIZE);
    TextState.font = LOGFONT{};
    lstrcpyn(TextState.font.lfFaceName, face.c_str(), LF_FACESIZE);
    TextState.resolution = 72.0f;
    Shown().clear();
  }
  void TearDown() override {
    TextFreeKeptImage();
    RibbonTextOptions = saved_;
    DialogTest::TearDown();
  }
  static std::string Stored() {
    if (!TextState.text)
      return "<none>";
    std::string s = (LPCSTR)GlobalLock(TextState.text);
    GlobalUnlock(TextState.text);
    return s;
  }
  // The returned step fills edit 408 and then sends the button's WM_COMMAND itself, so no real
  // click is needed. It captures only the pointer, so the string must outlive the dialog run, as
  // literals do.
  static fdlg::Step Type(const char *text, int button) {
    return [text, button](HWND d) {
      SetDlgItemText(d, 408, text);
      SendMessage(d, WM_COMMAND, (WPARAM)button, 0);
    };
  }
  int RunText(std::vector<fdlg::Step> steps) { return Run(TEXT_DIALOG, std::move(steps), (DLGPROC)TextDialogProc); }
  TextOptionsRec saved_;
};

TEST_F(TextDialogTest, OkTakesTheTextAndBlanksCountAsNone) {
  // The rows depend on their order: the Cancel row expects the text that the OK row before it
  // stored, and the blank row then has a text to clear.
  struct Case {
    const char *typed;
    int button, result;
    std::string stored;
  } cases[] = {
      {"Two\r\nlines", IDOK, 1, "Two\r\nlines"},
      {"other", IDCANCEL, 0, "Two\r\nlines"},
      {" \t \r\n ", IDOK, 1, "<none>"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RunText({Type(c.typed, c.button)}), c.result) << c.typed;
    EXPECT_EQ(Stored(), c.stored) << c.typed;
  }
}

TEST_F(TextDialogTest, TheStoredTextComesBackIntoTheEdit) {
  RunText({Type("Kept", IDOK)});
  std::string shown;
  RunText({[&shown](HWND d) {
    shown = Text(d, 408);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(shown, "Kept");
}

TEST_F(TextDialogTest, AFontTooLargeForTheSampleCancels) {
  // 15,000 x 300 / 72 is 62,500 pixels, more than a signed 16-bit height holds. No step is queued
  // because the dialog must end itself, with 0 as after Cancel.
  RibbonTextOptions.size = 15000;
  TextState.resolution = 300.0f;
  EXPECT_EQ(DlgRunModalEx(AppInstance, TEXT_DIALOG, 0, (DLGPROC)TextDialogProc, 0), 0);
  EXPECT_NE(LastBoxText().find("[I013]"), std::string::npos) << LastBoxText();
}

} // namespace
