/* Merge Control's edge cases through its dialog: the defaults, the forced
 * channels, the opacity and channel checks, Cancel after Preview, a second
 * confirmation, a CMYK range record, a gray document. */
#include "editfixture.h"

#include "mergedlg.h"

#include <cstring>

namespace {

// Each test puts its user actions into answer, which works on the open dialog, and then runs
// command 8259. SendMessage is handled before it returns, so its effect can be checked on the next
// line. The closing OK or Cancel is posted, so the dialog handles it only after the callback has
// returned.
class MergeDialogTest : public EditDialogTest {
protected:
  /* A floating selection on an RGB image. */
  HWND Floating(short type = DOC_RGB) {
    HWND view = Open(type, 12, 8, Picture(12, 8, Bytes(type)));
    Select(view, 2, 2, 5, 4);
    LPDOCRECORD d = DocLock(Doc(view));
    // The floating image covers the same 5 x 4 rectangle at (2, 2) as the selection, so the two
    // agree in size and place.
    d->floating = BufShareRect(d->image, 0, 2, 2, 5, 4);
    d->floatingLifted = 1;
    DocUnlock(Doc(view));
    caption = "Merge Control";
    return view;
  }
  // Returns a copy, so the block is unlocked before any check runs. A document without settings
  // gives an all-zero record, which the checks for opacity 100 and test 0x8000 tell apart from a
  // stored one.
  static MERGESETTINGS Settings(HWND view) {
    MERGESETTINGS s{};
    HGLOBAL h = Rec(view).mergeSettings;
    if (h) {
      s = *(LPMERGESETTINGS)GlobalLock(h);
      GlobalUnlock(h);
    }
    return s;
  }
};

TEST_F(MergeDialogTest, OkWithoutChangesStoresSpotSettingsThatHideNothing) {
  HWND view = Floating();
  answer = [](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, 82, CB_GETCURSEL, 0, 0), 2) << "Always";
    EXPECT_EQ(SendDlgItemMessage(dialog, 82, CB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(GetDlgItemInt(dialog, 543, nullptr, FALSE), 100u);
    for (int id = 201; id <= 203; id++)
      EXPECT_TRUE(IsDlgButtonChecked(dialog, id)) << id;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 557))) << "the option area stays collapsed";
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  EditOnCommand(frame_, 8259, 0);
  MERGESETTINGS s = Settings(view);
  EXPECT_EQ(s.test, 0x8000);
  EXPECT_EQ(s.floatTable[0], 0) << "no spot colours";
  EXPECT_EQ(s.targetTable[0], 0);
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.opacity, 100);
}

TEST_F(MergeDialogTest, OtherModesForceTheChannelsAndAlwaysFreesThem) {
  HWND view = Floating();
  answer = [](HWND dialog) {
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the parent, so the test sends CBN_SELCHANGE itself; without it
    // the dialog would not learn of the new mode.
    SendMessage(dialog, WM_COMMAND, 82, MAKELONG(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 203));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 203)));
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 2, 0);
    SendMessage(dialog, WM_COMMAND, 82, MAKELONG(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 203)));
    // The message goes to the dialog and not to the button, so the check mark changes only if the
    // dialog's own handler changes it.
    SendMessage(dialog, WM_COMMAND, 203, 0);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 203));
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  EditOnCommand(frame_, 8259, 0);
  MERGESETTINGS s = Settings(view);
  EXPECT_EQ(s.replace[0], 1);
  EXPECT_EQ(s.replace[1], 1);
  // Boxes 201 to 203 map to replace[0] to replace[2], so clearing 203 gives 1, 1, 0, and one
  // cleared box is enough to set limitChannels.
  EXPECT_EQ(s.replace[2], 0);
  EXPECT_EQ(s.limitChannels, 1);
}

TEST_F(MergeDialogTest, BadOpacityAndNoChannelKeepTheDialogOpen) {
  Floating();
  answer = [](HWND dialog) {
    const struct {
      const char *opacity;
      const char *box;
    } cases[] = {
        {"0", "The value must be within range (1..100). [M004]"},
        {"101", "The value must be within range (1..100). [M004]"},
        {"12.5", "Invalid number. [I003]"},
    };
    for (const auto &c : cases) {
      SetDlgItemText(dialog, 543, c.opacity);
      // 0 and 101 give the same text, so without this a missing message for 101 would pass on the
      // one left from 0.
      Shown().clear();
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      EXPECT_EQ(LastBoxText(), c.box) << c.opacity;
    }
    // A valid opacity is needed here: the 12.5 left by the last case would be refused before the
    // missing channels could be reported.
    SetDlgItemText(dialog, 543, "50");
    for (int id = 201; id <= 203; id++)
      SendMessage(dialog, WM_COMMAND, (WPARAM)id, 0);
    Shown().clear();
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(LastBoxText(), "Select one or more color channels and try again. [N015]");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EditOnCommand(frame_, 8259, 0);
}

TEST_F(MergeDialogTest, PreviewThenCancelLeavesTheFormerSettings) {
  HWND view = Floating();
  answer = [](HWND dialog) {
    // Mode 0 and opacity 40 both differ from the defaults of 2 and 100, so Preview has a real
    // change to apply before Cancel.
    SendDlgItemMessage(dialog, 82, CB_SETCURSEL, 0, 0);
    SendMessage(dialog, WM_COMMAND, 82, MAKELONG(GetDlgItem(dialog, 82), CBN_SELCHANGE));
    SetDlgItemText(dialog, 543, "40");
    SendMessage(dialog, WM_COMMAND, 544, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EditOnCommand(frame_, 8259, 0);
  EXPECT_EQ(Rec(view).mergeSettings, 0) << "none before, none after";
}

TEST_F(MergeDialogTest, ASecondConfirmationReplacesTheKeptTables) {
  HWND view = Floating();
  auto ok = [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); };
  answer = ok;
  EditOnCommand(frame_, 8259, 0);
  // Rec's result is kept by value, so the first handles can still be compared after the second
  // run. They serve as numbers only and are not locked again.
  DOCRECORD first = Rec(view);
  ASSERT_NE(first.selBlockA, 0) << "spot kind keeps the range tables";
  ASSERT_NE(first.selBlockB, 0);
  answer = ok;
  EditOnCommand(frame_, 8259, 0);
  DOCRECORD second = Rec(view);
  EXPECT_NE(second.selBlockA, 0);
  EXPECT_NE(second.mergeSettings, 0);
  EXPECT_NE(second.mergeSettings, first.mergeSettings) << "the working copy became the settings";
}

/* A range-kind CMYK record's tables are reversed for the dialog and back
 * at the commit: they survive opening and OK unchanged. */
TEST_F(MergeDialogTest, ACmykRangeRecordSurvivesOpeningAndOk) {
  HWND view = Floating(DOC_CMYK);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MERGESETTINGS));
  LPMERGESETTINGS m = (LPMERGESETTINGS)GlobalLock(h);
  MergeSettingsInit(m);
  // Set after MergeSettingsInit so that the defaults cannot overwrite it; a value other than
  // 0x8000 marks the range kind.
  m->test = 1;
  for (int i = 0; i < 256; i++) {
    m->floatTable[i] = (BYTE)(i % 3 == 0 ? 2 : 0);
    // Entries 201 to 255 hold 1. Reversed only once, they would land at 0 to 54, so a missing
    // second reversal shows in the comparison.
    m->targetTable[i] = (BYTE)(i > 200 ? 1 : 0);
  }
  // Copied while the block is still locked, because the confirmation may replace the document's
  // block.
  MERGESETTINGS before = *m;
  GlobalUnlock(h);
  LPDOCRECORD d = DocLock(Doc(view));
  // The record takes over the handle, so the test does not free it.
  d->mergeSettings = h;
  DocUnlock(Doc(view));
  answer = [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); };
  EditOnCommand(frame_, 8259, 0);
  MERGESETTINGS after = Settings(view);
  EXPECT_NE(after.test, 0x8000) << "still the range kind";
  EXPECT_EQ(memcmp(after.floatTable, before.floatTable, 256), 0);
  EXPECT_EQ(memcmp(after.targetTable, before.targetTable, 256), 0);
}

TEST_F(MergeDialogTest, AGrayDocumentListsThreeModesAndNoChannels) {
  Floating(DOC_GRAY);
  answer = [](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessage(dialog, 82, CB_GETCOUNT, 0, 0), 3);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 201)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 550))) << "the swatches paint hatched";
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EditOnCommand(frame_, 8259, 0);
}

} // namespace
