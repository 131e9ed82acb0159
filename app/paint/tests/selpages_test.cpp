/* The selection tools' ribbon pages run as child dialogs of their
 * templates: fixed sizes in inches kept in the unit across resolutions
 * and in pixels never rescaled, the constrained height copying the width,
 * Current Size, the line page's exclusive options, the lasso's field and
 * its Anti-aliasing by image type. */
#include "dlgfixture.h"
#include "docfixture.h"

#include "selpages.h"
#include "status.h"
#include "toolopts.h"
#include "units.h"

#include <string>

namespace {

// Opens each ribbon page as a real dialog, drives its controls with the messages a user's typing
// and clicking would cause, and compares the global option records with what the controls show.
// SetUp resets those records and points StatusState at the fixture's own status_, so a test
// changes the resolution just by writing status_.resolution. A page takes notice of a new
// resolution or active view when it gets WM_MDIACTIVATE or is opened again, so tests change the
// state first and then do one of the two. Check runs the page's own validation, and the texts of
// the boxes it shows are compared too.
class SelPages : public DialogTest {
protected:
  // The option records are globals that outlive a test, so each one is reset here. A resolution of
  // 100 keeps the sums easy: 2 inches are 200 pixels.
  void SetUp() override {
    DialogTest::SetUp();
    status_ = StatusStateRec{};
    status_.resolution = 100.0f;
    StatusState = &status_;
    UnitsSetUnit(UNIT_INCHES);
    RibbonRectOptions = RibbonEllipseOptions = SelShapeOptionsRec{};
    RibbonLineOptions = SelLineOptionsRec{};
    RibbonLassoOptions = LassoOptionsRec{1, 4};
    RibbonDrawFromCenter = RibbonAntiAlias = 0;
    docs_ = new TestDocs;
  }
  // The page goes first, while status_ and the documents it may look at still exist. The active
  // view is cleared before docs_ is deleted, so it does not name a window of a deleted document.
  void TearDown() override {
    if (page_)
      DestroyWindow(page_);
    ViewWnd.active = 0;
    delete docs_;
    StatusState = nullptr;
    UnitsSetUnit(UNIT_PIXELS);
    DialogTest::TearDown();
  }

  // Replaces any open page. A second Open therefore builds the controls anew from the global
  // records, which is how the tests see what outlives a page.
  HWND Open(int id, DLGPROC proc) {
    if (page_)
      DestroyWindow(page_);
    page_ = CreateDialog(AppInstance, MAKEINTRESOURCE(id), frame_, proc);
    proc_ = proc;
    EXPECT_NE(page_, 0);
    return page_;
  }
  void Type(int id, const char *text) {
    SetDlgItemText(page_, id, text);
    // The page reacts to the notification, packed in the 16-bit way: the id in wParam, the
    // control's window in the low word of lParam and the code in the high word.
    SendMessage(page_, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(page_, id), EN_CHANGE));
  }
  void Click(int id) { PressItem(page_, id); }
  std::string Text(int id) {
    char text[32];
    GetDlgItemText(page_, id, text, sizeof text);
    return text;
  }
  /* The ribbon's Enter: the page procedure's answer to id 1. */
  BOOL Check() { return proc_(page_, WM_COMMAND, 1, 0); }
  /* An active view of a document of the type. */
  short ActiveImage(short type, short channel = VIEW_CH_COMPOSITE) {
    short doc = docs_->Make(type, 300, 200);
    // The open page does not learn of the new view from this assignment; the tests send
    // WM_MDIACTIVATE afterwards.
    ViewWnd.active = docs_->Window(doc, channel);
    return doc;
  }

  StatusStateRec status_;
  TestDocs *docs_ = nullptr;
  HWND page_ = 0;
  // Kept so that Check can call the procedure directly, since SendMessage to a dialog does not in
  // general hand back the procedure's own return value.
  DLGPROC proc_ = nullptr;
};

TEST_F(SelPages, AFixedSizeInInchesKeepsItsValueInTheUnit) {
  Open(460, RibbonRectSelectProc);
  EXPECT_EQ(Text(121), "Inches");
  Type(71, "2");
  Type(72, "1");
  EXPECT_TRUE(RibbonRectOptions.fixed) << "typing a size sets Fixed Size";
  EXPECT_TRUE(IsDlgButtonChecked(page_, 53));
  // The record holds pixels whatever the unit: 2 inches * 100 = 200 and 1 inch * 100 = 100.
  EXPECT_FLOAT_EQ(RibbonRectOptions.width, 200.0f);
  EXPECT_FLOAT_EQ(RibbonRectOptions.height, 100.0f);
  EXPECT_TRUE(Check());

  status_.resolution = 300.0f; /* a 300 dpi image becomes active */
  // Keeping 2 inches means changing the pixels: 200 * 300 / 100 = 600, and 100 becomes 300.
  SendMessage(page_, WM_MDIACTIVATE, 0, 0);
  EXPECT_FLOAT_EQ(RibbonRectOptions.width, 600.0f);
  EXPECT_FLOAT_EQ(RibbonRectOptions.height, 300.0f);
  // Reopening at the same resolution must not scale a second time, so the width stays 600.
  Open(460, RibbonRectSelectProc);
  EXPECT_EQ(Text(71), "2.00");
  EXPECT_EQ(Text(72), "1.00");
  EXPECT_FLOAT_EQ(RibbonRectOptions.width, 600.0f);

  /* A page opened at another resolution than the size was shown at. */
  status_.resolution = 150.0f;
  // No activation is sent for this change, so the conversion has to happen in reopening: 600 * 150
  // / 300 = 300, still 2.00 inches.
  Open(460, RibbonRectSelectProc);
  EXPECT_EQ(Text(71), "2.00");
  EXPECT_FLOAT_EQ(RibbonRectOptions.width, 300.0f);
}

TEST_F(SelPages, PixelsAreNeverRescaled) {
  UnitsSetUnit(UNIT_PIXELS);
  Open(462, RibbonEllipseSelectProc);
  Type(71, "200");
  // Both events that rescale inches, activation and reopening, follow at three times the
  // resolution, and 200 must come through both.
  status_.resolution = 300.0f;
  SendMessage(page_, WM_MDIACTIVATE, 0, 0);
  Open(462, RibbonEllipseSelectProc);
  EXPECT_FLOAT_EQ(RibbonEllipseOptions.width, 200.0f);
  EXPECT_EQ(Text(71), "200");
  EXPECT_FLOAT_EQ(RibbonRectOptions.width, 0.0f) << "the rectangle has a record of its own";
}

TEST_F(SelPages, ConstrainCopiesTheWidthAndCurrentSizeTurnsItOff) {
  UnitsSetUnit(UNIT_PIXELS);
  Open(460, RibbonRectSelectProc);
  Click(52);
  EXPECT_TRUE(RibbonRectOptions.constrain);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 72)));
  // Only the width is typed. The disabled height field and the height in the record must both
  // follow it to 150.
  Type(71, "150");
  EXPECT_EQ(Text(72), "150");
  EXPECT_FLOAT_EQ(RibbonRectOptions.height, 150.0f);

  short doc = ActiveImage(DOC_RGB);
  // 120 x 80 is not square, so Current Size can only be taken over whole if the constraint is
  // dropped; otherwise the height would become 120.
  TestDocs::Edit(doc, [](DOCRECORD &d) {
    d.selKind = 1;
    d.selWidth = 120;
    d.selHeight = 80;
  });
  // The page was open before the selection existed; activation makes it enable the Current Size
  // button.
  SendMessage(page_, WM_MDIACTIVATE, 0, 0);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page_, 101)));
  Click(101);
  EXPECT_FALSE(RibbonRectOptions.constrain);
  EXPECT_FALSE(IsDlgButtonChecked(page_, 52));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, 72)));
  EXPECT_EQ(Text(71), "120");
  EXPECT_EQ(Text(72), "80");
  EXPECT_TRUE(RibbonRectOptions.fixed);
}

TEST_F(SelPages, BadSizesAreReportedOnlyWhenChecked) {
  UnitsSetUnit(UNIT_PIXELS);
  Open(460, RibbonRectSelectProc);
  // Typing also switches Fixed Size on, which is why the bad text counts when Check runs. Until
  // then no box may appear, as a half-typed number is often invalid.
  Type(71, "abc");
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(Check());
  EXPECT_EQ(LastBoxText(), "Invalid number. [I003]");
  // 0 lies just under the range while the height of 10 is valid, so the width alone causes the
  // message.
  Type(71, "0");
  Type(72, "10");
  EXPECT_FALSE(Check());
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..32000). [M004]");
  Click(53); /* Fixed Size off: nothing to check */
  EXPECT_TRUE(Check());
}

TEST_F(SelPages, ExpandAndFixedLengthExcludeEachOther) {
  RibbonDrawFromCenter = 1;
  Open(481, RibbonLineSelectProc);
  EXPECT_TRUE(IsDlgButtonChecked(page_, 51));
  Click(52);
  EXPECT_TRUE(RibbonLineOptions.expand);
  EXPECT_FALSE(IsDlgButtonChecked(page_, 51)) << "Draw from Center is unchecked";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 51)));
  EXPECT_EQ(RibbonDrawFromCenter, 1) << "but keeps its setting";
  // Fixed Length clears Expand, and with Expand gone the Draw from Center box shows its kept
  // setting of 1 again.
  Click(53);
  EXPECT_TRUE(RibbonLineOptions.fixed);
  EXPECT_FALSE(RibbonLineOptions.expand);
  EXPECT_FALSE(IsDlgButtonChecked(page_, 52));
  EXPECT_TRUE(IsDlgButtonChecked(page_, 51));
  // Expand is switched on again so that the typing below has something to clear: a length of 1.5
  // inches * 100 = 150 pixels sets Fixed Length and drops Expand.
  Click(52);
  EXPECT_FALSE(RibbonLineOptions.fixed);
  Type(71, "1.5");
  EXPECT_TRUE(RibbonLineOptions.fixed) << "typing a length sets Fixed Length";
  EXPECT_FALSE(RibbonLineOptions.expand);
  EXPECT_FLOAT_EQ(RibbonLineOptions.length, 150.0f);
}

TEST_F(SelPages, TheLassoPage) {
  Open(480, RibbonLassoSelectProc);
  EXPECT_EQ(Text(71), "4");
  // Unlike the size fields, this one reports while typing. The 11 stays in the field but not in
  // the record, which keeps 4, and Check refuses until the field is valid again.
  Type(71, "11");
  EXPECT_EQ(LastBoxText(), "The value must be within range (1..10). [M004]");
  EXPECT_EQ(RibbonLassoOptions.distance, 4);
  EXPECT_FALSE(Check());
  Type(71, "7");
  EXPECT_TRUE(Check());
  EXPECT_EQ(RibbonLassoOptions.distance, 7);

  // A single channel of a CMYK document counts as gray levels and allows the option; indexed and
  // black-and-white images do not.
  struct Case {
    short type, channel;
    BOOL enabled;
  } cases[] = {{DOC_RGB, VIEW_CH_COMPOSITE, TRUE},
               {DOC_INDEXED, VIEW_CH_COMPOSITE, FALSE},
               {DOC_BW, VIEW_CH_COMPOSITE, FALSE},
               {DOC_CMYK, VIEW_CH_CYAN + 1, TRUE},
               {DOC_GRAY, VIEW_CH_COMPOSITE, TRUE}};
  RibbonAntiAlias = 1;
  for (const Case &c : cases) {
    ActiveImage(c.type, c.channel);
    SendMessage(page_, WM_MDIACTIVATE, 0, 0);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, 56)), c.enabled) << c.type;
    // A disabled box is also shown unchecked. The CMYK case comes after two disabled ones, so its
    // check mark can only return from the untouched setting.
    EXPECT_EQ(IsDlgButtonChecked(page_, 56) != 0, c.enabled != 0) << c.type;
    EXPECT_EQ(RibbonAntiAlias, 1) << "the setting stays";
  }
}

} // namespace
