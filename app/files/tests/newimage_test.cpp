/* The Create New Image dialog and the generic file dialogs, driven on the
 * headless desktop: paper sizes at a typed resolution and at the screen's,
 * fixed pixel sizes that keep their pixels, an empty clipboard, typed
 * values that switch the lists to Custom, Cancel; the record's layout;
 * the Save questions (a name without extension, a name on another drive,
 * a name longer than 127 characters), an Open of a missing file, the
 * default extension and the filter list of a filter text. */
#include "fdlgfixture.h"

#include "appinit.h"
#include "filecommon.h"
#include "files.h"
#include "newimage.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>

namespace {

using fdlg::DialogTest;

/* Drive D: is a directory of its own for every test program. */
std::string DriveD() {
  // The initializer runs on the first call; later calls return the same string, so the directory
  // and the variable are set up once per program.
  static std::string dir = [] {
    const char *tmp = getenv("TMPDIR");
    std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/lvt-fdlg-drive-d";
    std::filesystem::create_directories(d);
    // The last argument makes setenv replace a value inherited from the environment, so the tests
    // do not write to a directory mapped there before.
    setenv("LUMIVEX_DRIVE_D", d.c_str(), 1);
    return d;
  }();
  return dir;
}
// Initialized at namespace scope, before main, so the variable is in place when the first dialog
// looks up drive D:. The Save test puts its file for "d:other.pal" here.
const std::string gDriveD = DriveD();

// Starts each test from one known set of dialog settings and a 96 dpi screen, because the settings
// are a global that an accepted dialog changes for the next opening.
class NewImageTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    AppScreen.logPixelsX = 96;
    AppScreen.width = 1024;
    AppScreen.height = 768;
    // Type index 4, the 4BY5 size and the screen's resolution are the starting values that the
    // tests later compare against.
    NewImageSettings = NewImageSettingsRec{4, NIS_4BY5, 0, 0, 0, NIR_SCREEN, 0, 0, 0, 0, 0};
    UnitsSetUnit(UNIT_INCHES);
  }
  // Returns the dialog's result; the tests expect 1 after IDOK and 0 after IDCANCEL. The steps run
  // in order while the dialog is open.
  int RunNew(std::vector<fdlg::Step> steps) { return Run(NID_DIALOG, std::move(steps), NewImageDlgProc); }
  // Captures the id by value, because the step runs after this function has returned.
  static fdlg::Step Press(int id) {
    return [id](HWND d) { ClickItem(d, id); };
  }
};

// The record must stay packed: it holds float values, and with their natural alignment of 4 its
// size would be rounded up to 36 instead of 34. An inserted or reordered field shows up here as a
// moved offset.
TEST(NewImageRecord, Holds34BytesInItsOrder) {
  EXPECT_EQ(sizeof(NewImageSettingsRec), 34u);
  EXPECT_EQ(offsetof(NewImageSettingsRec, width), 4u);
  EXPECT_EQ(offsetof(NewImageSettingsRec, sizeUnit), 12u);
  EXPECT_EQ(offsetof(NewImageSettingsRec, resolution), 16u);
  EXPECT_EQ(offsetof(NewImageSettingsRec, resUnit), 20u);
  EXPECT_EQ(offsetof(NewImageSettingsRec, customRes), 30u);
}

TEST_F(NewImageTest, LetterAt300PixelsPerInchAndAtTheScreensResolution) {
  std::string w, h;
  EXPECT_EQ(RunNew({[&](HWND d) {
                      EXPECT_EQ(SendDlgItemMessage(d, NID_TYPE, CB_GETCURSEL, 0, 0), 4) << "RGB True Color";
                      EXPECT_EQ(SendDlgItemMessage(d, NID_SIZE, CB_GETCURSEL, 0, 0), NIS_4BY5);
                      EXPECT_EQ(Text(d, NID_RES), "96.00") << "the screen's resolution";
                      SelectInCombo(d, NID_SIZE, NIS_LETTER);
                      // Typing a resolution has to move the resolution list to Custom by itself,
                      // while the paper size keeps its inches.
                      TypeInto(d, NID_RES, "300");
                      EXPECT_EQ(SendDlgItemMessage(d, NID_RESLIST, CB_GETCURSEL, 0, 0), NIR_CUSTOM);
                      // The texts are copied while the dialog is open, since its controls are gone
                      // once the run returns.
                      w = Text(d, NID_WIDTH);
                      h = Text(d, NID_HEIGHT);
                    },
                    Press(IDOK)}),
            1);
  EXPECT_EQ(w, "8.50");
  EXPECT_EQ(h, "11.00");
  // Letter is 8.5 by 11 inches, so 8.5 * 300 = 2550 and 11 * 300 = 3300 pixels.
  EXPECT_EQ(NewImageResult.width, 2550);
  EXPECT_EQ(NewImageResult.height, 3300);
  EXPECT_EQ(NewImageResult.resolution, 300.0f);
  // The type list's index and the document type are different numbers: index 4 in the list yields
  // type 1 in the result.
  EXPECT_EQ(NewImageResult.docType, 1);
  EXPECT_EQ(UnitsCurrent(), UNIT_INCHES) << "the program's unit is unchanged";

  /* The next opening starts there; the screen's 96 keeps the inches. */
  EXPECT_EQ(RunNew({[&](HWND d) {
                      EXPECT_EQ(SendDlgItemMessage(d, NID_SIZE, CB_GETCURSEL, 0, 0), NIS_LETTER);
                      SelectInCombo(d, NID_RESLIST, NIR_SCREEN);
                      w = Text(d, NID_WIDTH);
                      h = Text(d, NID_HEIGHT);
                    },
                    Press(IDOK)}),
            1);
  EXPECT_EQ(w, "8.50");
  EXPECT_EQ(h, "11.00");
  // The same inches at the screen's resolution: 8.5 * 96 = 816 and 11 * 96 = 1056.
  EXPECT_EQ(NewImageResult.width, 816);
  EXPECT_EQ(NewImageResult.height, 1056);
}

TEST_F(NewImageTest, FixedPixelSizesKeepTheirPixelsUnlessTheResolutionIsTyped) {
  // With pixels as the unit the fields show whole pixel counts, which makes the fixed size
  // directly comparable.
  UnitsSetUnit(UNIT_PIXELS);
  std::vector<std::pair<std::string, std::string>> seen;
  EXPECT_EQ(RunNew({[&](HWND d) {
                      SelectInCombo(d, NID_SIZE, NIS_FILM4K);
                      // The screen preset comes last on purpose: it leaves 96 as the resolution
                      // from which the typed value below scales.
                      for (int preset : {NIR_PRINTER, NIR_CUSTOM, NIR_SCREEN}) {
                        SelectInCombo(d, NID_RESLIST, preset);
                        seen.emplace_back(Text(d, NID_WIDTH), Text(d, NID_HEIGHT));
                      }
                      // A typed resolution, unlike a preset, rescales the image. From 96 to 192 is
                      // a factor of 2, so 4096 by 2704 becomes 8192 by 5408.
                      TypeInto(d, NID_RES, "192");
                    },
                    Press(IDOK)}),
            1);
  for (const auto &s : seen) {
    EXPECT_EQ(s.first, "4096");
    EXPECT_EQ(s.second, "2704");
  }
  EXPECT_EQ(NewImageResult.width, 8192);
  EXPECT_EQ(NewImageResult.height, 5408);
}

TEST_F(NewImageTest, TypedValuesSwitchToCustomAndCancelPutsEverythingBack) {
  UnitsSetUnit(UNIT_PIXELS);
  // Custom values that differ from the 500 typed below, so a typed width that survived Cancel
  // would be noticed.
  NewImageSettings.customWidth = 640;
  NewImageSettings.customHeight = 480;
  const NewImageSettingsRec before = NewImageSettings;
  EXPECT_EQ(RunNew({[&](HWND d) {
                      // The dialog writes into the global settings while it is still open, which
                      // is why this step can check them and why Cancel has to restore them.
                      const float width = NewImageSettings.width;
                      // Empties the record of beeps first, so that the check after typing sees
                      // just those caused by the 0.5.
                      lvt::TakeBeeps();
                      TypeInto(d, NID_WIDTH, "0.5");
                      EXPECT_TRUE(lvt::TakeBeeps().empty()) << "a width below one pixel is ignored";
                      EXPECT_EQ(NewImageSettings.width, width);
                      EXPECT_EQ(SendDlgItemMessage(d, NID_SIZE, CB_GETCURSEL, 0, 0), NIS_4BY5);
                      TypeInto(d, NID_WIDTH, "500");
                      EXPECT_EQ(SendDlgItemMessage(d, NID_SIZE, CB_GETCURSEL, 0, 0), NIS_CUSTOM);
                      EXPECT_EQ(NewImageSettings.width, 500.0f);
                      TypeInto(d, NID_RES, "150");
                      EXPECT_EQ(SendDlgItemMessage(d, NID_RESLIST, CB_GETCURSEL, 0, 0), NIR_CUSTOM);
                      // Changes the type as well, so that the final check for index 4 proves a
                      // restore and not merely an untouched field.
                      SelectInCombo(d, NID_TYPE, 0);
                    },
                    Press(IDCANCEL)}),
            0);
  EXPECT_EQ(NewImageSettings.sizePreset, before.sizePreset);
  EXPECT_EQ(NewImageSettings.resPreset, before.resPreset);
  EXPECT_EQ(float(NewImageSettings.customWidth), 640.0f); /* packed: read by value */
  EXPECT_EQ(float(NewImageSettings.customHeight), 480.0f);
  EXPECT_EQ(NewImageSettings.typeIndex, 4);
}

TEST_F(NewImageTest, AnEmptyClipboardOrNoDocumentLeavesThePreviousSize) {
  // The clipboard can be emptied only while it is open, and earlier contents would make the
  // clipboard size a valid choice.
  OpenClipboard(frame_);
  EmptyClipboard();
  CloseClipboard();
  const struct {
    short preset;
    const char *text;
  } cases[] = {{NIS_CLIPBOARD, "The clipboard is empty."}, {NIS_ACTIVE, "There is no active document."}};
  EXPECT_EQ(RunNew({[&](HWND d) {
                      for (const auto &c : cases) {
                        SCOPED_TRACE(c.text);
                        // Forgets the previous case's message, so that a missing second box cannot
                        // pass on the first one's text.
                        Shown().clear();
                        SelectInCombo(d, NID_SIZE, c.preset);
                        EXPECT_EQ(LastBoxText(), c.text);
                        // A refused choice must be undone in two places, the list's selection and
                        // the stored preset; otherwise the two would disagree.
                        EXPECT_EQ(SendDlgItemMessage(d, NID_SIZE, CB_GETCURSEL, 0, 0), NIS_4BY5);
                        EXPECT_EQ(NewImageSettings.sizePreset, NIS_4BY5);
                      }
                    },
                    Press(IDCANCEL)}),
            0);
}

/* The generic file dialogs over a directory of their own. */
class CommonDialogTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Registering the same string yields the same message number throughout the session, so the
    // program and the common dialogs agree on this message by its name.
    AppFileNameOkMessage = RegisterWindowMessage("commdlg_FileNameOK");
    dir_ = home_ + "/palettes";
    std::filesystem::create_directories(dir_);
    // Both are globals that a previous dialog leaves filled, so each test begins without a
    // directory or name.
    FileDialogDir = nullptr;
    FileDialogName[0] = '\0';
  }
  // The description's address travels as the dialog's lParam; desc indexes FileDialogDescs and has
  // to be one of the FILE_DESC_ values.
  int RunCommon(short desc, std::vector<fdlg::Step> steps) {
    int r = Run(DLG_FILECOMMON, std::move(steps), nullptr, (LPARAM)&FileDialogDescs[desc]);
    return r;
  }
  /* Starts the dialog in dir_. */
  void StartIn(const std::string &dir) {
    // Static, because FileDialogDir keeps pointing at the buffer after this function has returned.
    static char buffer[128];
    lstrcpy(buffer, Dos(dir).c_str());
    FileDialogDir = buffer;
  }
  // Enters the name in control 1152 and presses OK, as a user would; whether the dialog then
  // closes depends on the answer to its question.
  static void TypeName(HWND d, const std::string &name) {
    SetDlgItemText(d, 1152, name.c_str());
    ClickItem(d, IDOK);
  }
  std::string dir_;
};

TEST_F(CommonDialogTest, SaveAsksBeforeReplacingEveryExistingFile) {
  Put(dir_ + "/photo.pal", "old");
  Put(gDriveD + "/other.pal", "old");
  std::string deep = dir_ + "/" + std::string(64, 'a') + "/" + std::string(64, 'b');
  std::filesystem::create_directories(deep);
  Put(deep + "/long.pal", "old");
  // 64 + 1 + 64 + 1 + 4 = 134 characters, relative to dir_ and still without the extension that
  // the dialog has to add before it looks for the file.
  const std::string longName = std::string(64, 'a') + "\\" + std::string(64, 'b') + "\\long";
  ASSERT_GT(longName.size(), 127u);
  const struct {
    const char *name;
    std::string typed, asked; /* the question's end: the box shortens paths */
  } cases[] = {
      {"without extension", "photo", "\\palettes\\photo.pal ?"},
      {"on another drive", "d:other.pal", "Replace existing d:other.pal ?"},
      {"longer than 127 characters", longName, "\\long.pal ?"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    StartIn(dir_);
    Shown().clear();
    // The first question is answered No, which keeps the dialog open for the second step; that
    // step switches the answer to Yes.
    BoxAnswer() = IDNO;
    HWND focus = 0;
    EXPECT_EQ(RunCommon(FILE_DESC_SAVEPALETTE, {[&](HWND d) { TypeName(d, c.typed); },
                                                [&](HWND d) {
                                                  focus = GetFocus();
                                                  EXPECT_EQ(focus, GetDlgItem(d, 1152)) << "No keeps the dialog";
                                                  BoxAnswer() = IDYES;
                                                  // Pressed without typing again: the name has to be
                                                  // still in the field after No, and the question has
                                                  // to come a second time.
                                                  ClickItem(d, IDOK);
                                                }}),
              1);
    // An assertion that stops the test, because the next line reads the first entry.
    ASSERT_EQ(Shown().size(), 2u);
    const std::string asked = fdlg::Lower(Shown()[0].text);
    // Searching backwards from position 0 finds the text only at the very start, so this is a test
    // for the prefix.
    EXPECT_EQ(asked.rfind("replace existing ", 0), 0u) << asked;
    // Compares just the end. The minimum keeps the start position from going below zero when the
    // shown text is shorter than expected, so the check fails instead of throwing.
    EXPECT_EQ(asked.substr(asked.size() - std::min(asked.size(), c.asked.size())), fdlg::Lower(c.asked));
  }
  EXPECT_EQ(Bytes(deep + "/long.pal"), "old") << "the dialog only chooses the name";
}

TEST_F(CommonDialogTest, OpenNeedsAnExistingFileAndAddsTheExtension) {
  Put(dir_ + "/warm.pal", "pal");
  StartIn(dir_);
  // The missing file leaves the dialog open, which is what lets the second step type another name.
  // That one has no extension and is found as warm.pal once it is added.
  EXPECT_EQ(RunCommon(FILE_DESC_LOADPALETTE, {[&](HWND d) { TypeName(d, "cold.pal"); },
                                              [&](HWND d) {
                                                EXPECT_EQ(LastBoxText(), "File [cold.pal] not found. [F010]");
                                                TypeName(d, "warm");
                                              }}),
            1);
  EXPECT_EQ(fdlg::Lower(FileDialogName), fdlg::Lower(Dos(dir_ + "/warm.pal")));
  // The left side is compared as it stands, so the dialog also has to leave the directory in lower
  // case.
  EXPECT_EQ(std::string(FileDialogDir), fdlg::Lower(Dos(dir_)));
}

// Only the part after the last backslash decides: the dot in "c:\my.pal\warm" does not count, and
// neither does the leading dot of ".profile". An empty extension leaves the name alone.
TEST(FileAppendDefaultExt, AppendsOnlyToALastPartWithoutExtension) {
  const struct {
    const char *name, *ext, *out;
  } cases[] = {{"c:\\pal\\warm", ".PAL", "c:\\pal\\warm.PAL"},
               {"c:\\pal\\warm.x", ".PAL", "c:\\pal\\warm.x"},
               {"c:\\my.pal\\warm", ".PAL", "c:\\my.pal\\warm.PAL"},
               {".profile", ".PAL", ".profile.PAL"},
               {"warm", "", "warm"}};
  for (const auto &c : cases) {
    char name[256];
    lstrcpy(name, c.name);
    FileAppendDefaultExt(name, c.ext);
    EXPECT_STREQ(name, c.out) << c.name;
  }
}

// The text is split at "@" into description and pattern, and the extension is the pattern without
// its star, so "*.PAL" gives ".PAL".
TEST(FileCommonFilterList, HoldsTheWholeTextHoweverLong) {
  const struct {
    const char *text;
    std::vector<std::string> parts;
    const char *ext;
  } cases[] = {{"Palette@*.PAL", {"Palette", "*.PAL"}, ".PAL"},
               {"Private INI File@*.INI", {"Private INI File", "*.INI"}, ".INI"},
               {"A Rather Long Description Of Tool Classes@*.CTL", {"A Rather Long Description Of Tool Classes", "*.CTL"},
                ".CTL"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    char ext[16];
    HGLOBAL block = FileCommonFilterList(c.text, ext, sizeof ext);
    ASSERT_NE(block, 0);
    const char *p = (const char *)GlobalLock(block);
    for (const std::string &part : c.parts) {
      EXPECT_EQ(std::string(p), part);
      // Steps over the part and its terminating zero to the start of the next one.
      p += part.size() + 1;
    }
    // A second zero directly after the last part marks the end; without it a reader of the list
    // would run on past the block.
    EXPECT_EQ(*p, '\0') << "the list ends";
    EXPECT_STREQ(ext, c.ext);
    GlobalUnlock(block);
    // The list belongs to the caller, who unlocks and frees it.
    GlobalFree(block);
  }
}

} // namespace
