/* The custom tool class: custom-tools files read and written (and a
 * write that fails leaving the class unsaved), the question at exit, the
 * dialog's commands and compaction on its working copy, a drag in the
 * real dialog, and the class installed in the palette. */
#include "dlgfixture.h"

#include "paint.h"
#include "toolcustom.h"
#include "toolpal.h"

#include <sys/stat.h>

#include <vector>

namespace {

class ToolCustom : public DialogTest {
protected:
  // The class, its file name and the working copy are globals, so each test starts from the
  // default palette class with nothing unsaved and no file.
  void SetUp() override {
    DialogTest::SetUp();
    ToolPaletteBuildClasses();
    ToolCurrent = ToolCurrentRec{};
    ToolCustomFile[0] = ToolCustomDir[0] = '\0';
    ToolCustomChanged = FALSE;
    ToolCustomWork = ToolCustomState{};
  }

  /* A custom-tools file with this list; its DOS path. */
  std::string Ctl(const std::string &name, const std::string &list) {
    Put(progDir_ + "/" + name, "[UI]\r\nCustomTools=" + list + "\r\n");
    // A call with all arguments null flushes the profile cache, so the next read sees the file
    // just put on disk.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    return Dos(progDir_ + "/" + name);
  }

  /* The working copy set to these cells, nothing selected. */
  static void Work(std::vector<short> cells) {
    // Sets cells and flags together: a slot's flag is TRUE exactly when some cell holds it, and
    // cells past the list are empty (-1). The recount has to come last, after the cells are in
    // place.
    ToolCustomState &w = ToolCustomWork;
    for (short i = 0; i < TOOL_CUSTOM_MAX; i++)
      w.cells[i] = i < (short)cells.size() ? cells[(size_t)i] : (short)-1;
    for (short s = 0; s < TOOL_SLOTS; s++)
      w.flags[s] = FALSE;
    for (short c : cells)
      if (c >= 0)
        w.flags[c] = TRUE;
    for (short i = 0; i < TOOL_CUSTOM_MAX; i++)
      w.leftSel[i] = w.rightSel[i] = FALSE;
    w.changed = FALSE;
    ToolCustomRecount();
  }

  static std::vector<short> Cells(size_t n) {
    return std::vector<short>(ToolCustomWork.cells, ToolCustomWork.cells + n);
  }
  // Gives the indexes in rising order: slots when passed leftSel, cells when passed rightSel.
  static std::vector<short> Selected(const BOOL *sel) {
    std::vector<short> v;
    for (short i = 0; i < TOOL_CUSTOM_MAX; i++)
      if (sel[i])
        v.push_back(i);
    return v;
  }
};

TEST_F(ToolCustom, FilesAreReadByTheirNumbers) {
  struct Case {
    const char *list;
    short result;
    std::vector<short> cells;
  } cases[] = {
      {"0,3,-1,9", 1, {0, 3, -1, 9, -1}},
      {"5,5,2", 1, {5, 2, -1}},              /* a slot is taken once */
      {"22,0,21", 1, {0, -1}},                /* the classless slots cannot be custom */
      {"a7;x-1 3", 1, {7, -1, 3, -1}},        /* other characters separate numbers */
      {"-1,-1,99999,-5,1-2", 0, {}},          /* no tool: nothing changes */
      {"", 0, {}},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,-1,-1", 1, {18, 19, 20}},
  };
  for (const Case &c : cases) {
    std::string file = Ctl("T.CTL", c.list);
    short cells[TOOL_CUSTOM_MAX];
    BOOL flags[TOOL_SLOTS];
    // A filler no list contains, so a refused file can be shown to leave the caller's cells alone.
    for (short &v : cells)
      v = 77;
    EXPECT_EQ(ToolLoadCustomFile(0, file.c_str(), cells, flags), c.result) << c.list;
    if (!c.result) {
      EXPECT_EQ(cells[0], 77) << c.list;
      continue;
    }
    // The full list is compared only at its end: its three expected values belong to cells 18 to
    // 20. Other rows are compared from cell 0.
    size_t from = c.cells.size() == 3 && c.cells[0] == 18 ? 18 : 0;
    for (size_t i = 0; i < c.cells.size(); i++)
      EXPECT_EQ(cells[from + i], c.cells[i]) << c.list << " cell " << from + i;
    for (short v : c.cells) {
      if (v >= 0) {
        EXPECT_TRUE(flags[v]) << c.list;
      }
    }
  }
}

TEST_F(ToolCustom, SavingWritesUpToTheLastToolAndMakesTheFileCurrent) {
  Work({0, 3, -1, 9});
  // Both flags are raised first, so that the checks below show the save clearing them.
  ToolCustomWork.changed = TRUE;
  ToolCustomChanged = TRUE;
  std::string file = Dos(progDir_ + "/MINE.CTL");
  ASSERT_EQ(ToolSaveCustomFile((HWND)1, file.c_str()), TOOLCUSTOM_SAVED);
  EXPECT_EQ(Bytes(progDir_ + "/MINE.CTL").find("CustomTools=0,3,-1,9\r\n") != std::string::npos, true)
      << Bytes(progDir_ + "/MINE.CTL");
  EXPECT_STREQ(ToolCustomFile, file.c_str());
  EXPECT_FALSE(ToolCustomChanged);
  EXPECT_FALSE(ToolCustomWork.changed);

  short cells[TOOL_CUSTOM_MAX];
  BOOL flags[TOOL_SLOTS];
  ASSERT_EQ(ToolLoadCustomFile(0, file.c_str(), cells, flags), 1);
  // The gap at cell 2 survives the round trip, and the cell after the last tool reads back as
  // empty.
  EXPECT_EQ(std::vector<short>(cells, cells + 5), (std::vector<short>{0, 3, -1, 9, -1}));
}

TEST_F(ToolCustom, AFailedWriteLeavesTheClassUnsaved) {
  std::string old = Ctl("OLD.CTL", "4");
  lstrcpy(ToolCustomFile, old.c_str());
  std::string locked = Ctl("LOCKED.CTL", "1,2");
  // Read-only, so the write has to fail while the file itself can still be read for the check on
  // its old contents.
  chmod((progDir_ + "/LOCKED.CTL").c_str(), 0444);
  Work({5, 6});
  ToolCustomWork.changed = TRUE;
  ToolCustomChanged = TRUE;
  EXPECT_EQ(ToolSaveCustomFile(0, locked.c_str()), TOOLCUSTOM_ERR_WRITE);
  EXPECT_NE(LastBoxText().find("[F002]"), std::string::npos) << LastBoxText();
  EXPECT_STREQ(ToolCustomFile, old.c_str()) << "the current file stays";
  // Both flags must survive the failure, or the question at exit would not be asked and the
  // changes would be lost.
  EXPECT_TRUE(ToolCustomChanged);
  EXPECT_TRUE(ToolCustomWork.changed);
  EXPECT_NE(Bytes(progDir_ + "/LOCKED.CTL").find("CustomTools=1,2"), std::string::npos);

  /* The question at exit: Yes, and the save fails: closing stops. */
  lstrcpy(ToolCustomFile, locked.c_str());
  BoxAnswer() = IDYES;
  Shown().clear();
  EXPECT_EQ(ToolAskSaveCustomClass(frame_), 0);
  // Two boxes: the question, then the error from the failed save. The assert also protects the
  // index below.
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[0].text, "Save current custom tool class?");
  EXPECT_TRUE(ToolCustomChanged);
  chmod((progDir_ + "/LOCKED.CTL").c_str(), 0644);
}

TEST_F(ToolCustom, TheQuestionAtExit) {
  EXPECT_EQ(ToolAskSaveCustomClass(frame_), 1);
  EXPECT_TRUE(Shown().empty()) << "an unchanged class is not asked about";
  // The flag stays set through No and Cancel, so each answer is asked about the same unsaved
  // class. No lets closing go on (1), Cancel stops it (0).
  ToolCustomChanged = TRUE;
  BoxAnswer() = IDNO;
  EXPECT_EQ(ToolAskSaveCustomClass(frame_), 1);
  BoxAnswer() = IDCANCEL;
  EXPECT_EQ(ToolAskSaveCustomClass(frame_), 0);
  EXPECT_TRUE(ToolCustomChanged);
  std::string file = Ctl("CUR.CTL", "0");
  // Yes needs a current file to write to, so one is named first; its old list, 0, must be
  // replaced.
  lstrcpy(ToolCustomFile, file.c_str());
  BoxAnswer() = IDYES;
  EXPECT_EQ(ToolAskSaveCustomClass(frame_), 1);
  EXPECT_FALSE(ToolCustomChanged);
  /* the palette's class, the default one, was written */
  EXPECT_NE(Bytes(progDir_ + "/CUR.CTL").find("CustomTools=0,1,9,14,"), std::string::npos)
      << Bytes(progDir_ + "/CUR.CTL");
}

TEST_F(ToolCustom, CommandsMoveToolsBetweenTheGrids) {
  constexpr WORD ADD = 103, REPLACE = 104, REMOVE = 105, ADDALL = 106, REMOVEALL = 107;
  ToolCustomState &w = ToolCustomWork;

  Work({0, 3, -1, 9});
  w.leftSel[2] = w.leftSel[1] = TRUE;
  // The commands work on the global working copy, so no dialog window is needed. The last argument
  // is the cell dropped on, or -1 for none. Slot 1 takes the empty cell 2 and slot 2 the next one,
  // cell 4.
  ToolCustomDlgCommand(0, ADD, -1);
  EXPECT_EQ(Cells(6), (std::vector<short>{0, 3, 1, 9, 2, -1})) << "slot order, the next empty cells";
  EXPECT_EQ(Selected(w.rightSel), (std::vector<short>{2, 4}));
  EXPECT_TRUE(Selected(w.leftSel).empty());
  EXPECT_TRUE(w.changed);

  Work({0, 3, -1, 9});
  w.leftSel[5] = TRUE;
  ToolCustomDlgCommand(0, ADD, 10);
  EXPECT_EQ(w.cells[10], 5) << "one slot dropped on an empty cell goes there";

  Work({0, 3, -1, 9});
  w.leftSel[4] = TRUE;
  ToolCustomDlgCommand(0, REPLACE, 1);
  EXPECT_EQ(Cells(4), (std::vector<short>{0, 4, -1, 9}));
  EXPECT_EQ(Selected(w.leftSel), (std::vector<short>{3})) << "the replaced tool is back on the left";

  Work({0, 3, -1, 9});
  w.leftSel[1] = w.leftSel[2] = w.leftSel[4] = TRUE;
  w.rightSel[0] = w.rightSel[3] = TRUE;
  // Slot 1 replaces 0 in cell 0 and slot 2 replaces 9 in cell 3. Slot 4 has no partner and goes to
  // cell 4, not into the gap at cell 2. The two replaced tools end up selected on the left.
  ToolCustomDlgCommand(0, REPLACE, -1);
  EXPECT_EQ(Cells(6), (std::vector<short>{1, 3, -1, 2, 4, -1})) << "paired in order, the rest after the last";
  EXPECT_EQ(Selected(w.leftSel), (std::vector<short>{0, 9}));

  Work({0, 3, -1, 9});
  w.rightSel[0] = w.rightSel[1] = TRUE;
  w.leftSel[7] = TRUE;
  // Slot 7 pairs with cell 0; cell 1 has no partner left, so its tool 3 is taken out.
  ToolCustomDlgCommand(0, REPLACE, -1);
  EXPECT_EQ(Cells(4), (std::vector<short>{7, -1, -1, 9})) << "selected cells left over are emptied";

  Work({0, 3, -1, 9, 4});
  w.rightSel[1] = TRUE;
  // Taking 3 out leaves 0, -1, -1, 9, 4; the tools then close up in their old order.
  ToolCustomDlgCommand(0, REMOVE, -1);
  EXPECT_EQ(Cells(4), (std::vector<short>{0, 9, 4, -1})) << "removed, then compacted";
  EXPECT_EQ(Selected(w.leftSel), (std::vector<short>{3}));

  Work({0, 3, -1, 9});
  // The expectations fit a class laid out afresh in slot order, where cell i holds slot i. Cells 0
  // and 3 hold old tools and stay unselected, while cell 1, which held slot 3 before, now counts
  // as new.
  ToolCustomDlgCommand(0, ADDALL, -1);
  EXPECT_EQ(w.tools, 21);
  EXPECT_EQ(w.cells[20], 20);
  EXPECT_FALSE(w.rightSel[0]);
  EXPECT_FALSE(w.rightSel[3]);
  EXPECT_TRUE(w.rightSel[1]) << "the newly added cells are selected";
  EXPECT_EQ(w.available, 0);

  Work({0, 3, -1, 9});
  ToolCustomDlgCommand(0, REMOVEALL, -1);
  EXPECT_EQ(w.tools, 0);
  EXPECT_EQ(Selected(w.leftSel), (std::vector<short>{0, 3, 9}));
}

TEST_F(ToolCustom, CompactingFillsEmptyRowsAndAsksAboutGaps) {
  // The grid has two cells to a row. An empty row is closed without asking, so 7 moves from cell 6
  // to cell 2. A single gap before a later tool, as in 0, -1, -1, 9, brings the question: No
  // returns 0, Yes returns 1, and the cells stay either way. Empty cells after the last tool are
  // no gap.
  struct Case {
    std::vector<short> cells;
    short answer, result;
    bool asked;
    std::vector<short> after;
  } cases[] = {
      {{0, -1, -1, 9}, IDNO, 0, true, {0, -1, -1, 9}},
      {{0, -1, -1, 9}, IDYES, 1, true, {0, -1, -1, 9}},
      {{-1, -1, 4, 5}, IDNO, 1, false, {4, 5, -1, -1}},
      {{0, -1}, IDNO, 1, false, {0, -1}},
      {{1, 2, -1, -1, -1, -1, 7}, IDNO, 1, false, {1, 2, 7, -1}},
  };
  for (const Case &c : cases) {
    Work(c.cells);
    Shown().clear();
    BoxAnswer() = c.answer;
    EXPECT_EQ(ToolCustomDlgCompact(frame_, TRUE), c.result);
    EXPECT_EQ(!Shown().empty(), c.asked);
    EXPECT_EQ(Cells(c.after.size()), c.after);
  }
}

TEST_F(ToolCustom, ADragInTheDialogSwapsTwoCellsAndOkInstallsTheClass) {
  ToolCurrent.toolClass = TOOL_CLASS_SELECTION;
  const short before0 = ToolCustomSlots[0], before1 = ToolCustomSlots[1];
  // The middle of a cell in client coordinates. Cells are s pixels wide with a line of one pixel
  // around each, so with s = 24 cell 1 has its middle 38 pixels right of the grid's left edge and
  // 13 below its top.
  auto at = [](const RECT &grid, short cell) {
    short s = ToolCustomWork.s;
    return MAKELONG(grid.left + 1 + (cell % 2) * (s + 1) + s / 2, grid.top + 1 + (cell / 2) * (s + 1) + s / 2);
  };
  // The steps are queued before the dialog opens, because DlgRunModal does not return until it is
  // closed.
  Play({[&](HWND dialog) {
          EXPECT_EQ(ToolCustomWork.s, 24);
          EXPECT_EQ(ToolCustomWork.left.right - ToolCustomWork.left.left, 2 * 24 + 3);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 104)) && ToolCustomWork.leftSelected == 0);
          LPARAM from = at(ToolCustomWork.right, 0), to = at(ToolCustomWork.right, 1);
          SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, from);
          SendMessage(dialog, WM_MOUSEMOVE, MK_LBUTTON, to);
          SendMessage(dialog, WM_LBUTTONUP, 0, to);
          EXPECT_EQ(ToolCustomWork.cells[0], before1);
          EXPECT_EQ(ToolCustomWork.cells[1], before0);
          /* a click on a slot already in the class beeps */
          lvt::TakeBeeps();
          // The left grid shows slots in slot order, so the slot number serves as its cell. The
          // earlier TakeBeeps empties the list, so the one beep counted comes from this click.
          SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at(ToolCustomWork.left, before0));
          SendMessage(dialog, WM_LBUTTONUP, 0, at(ToolCustomWork.left, before0));
          EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
        },
        [](HWND dialog) { PressItem(dialog, IDOK); }});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_CUSTOMTOOLS, frame_, ToolCustomDlgProc), 1);
  ExpectAllPlayed();
  // The swap was made in the working copy; after OK the class and the palette's ids must both show
  // it, and the class counts as unsaved.
  EXPECT_EQ(ToolCustomSlots[0], before1);
  EXPECT_EQ(ToolCustomSlots[1], before0);
  EXPECT_EQ(ToolWorkIds[TOOL_CUSTOM_FIRST], ToolSlotIds[before1]);
  EXPECT_TRUE(ToolCustomChanged);
}

TEST_F(ToolCustom, CancelKeepsTheClassAndTheFileName) {
  std::string file = Ctl("A.CTL", "2,4");
  lstrcpy(ToolCustomFile, file.c_str());
  const short before = ToolCustomSlots[0];
  Play({[](HWND dialog) {
          EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 124))) << "the Filename label";
          char shown[32];
          GetDlgItemText(dialog, 121, shown, sizeof shown);
          // The dialog shows the name without its path and in lower case.
          EXPECT_STREQ(shown, "a.ctl");
          // Removes all tools, then changes the current file name behind the dialog, so that
          // Cancel has both to undo.
          PressItem(dialog, 107);
          lstrcpy(ToolCustomFile, "C:\\OTHER.CTL");
        },
        [](HWND dialog) {
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK))) << "no tools: no OK";
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 102)));
          PressItem(dialog, IDCANCEL);
        }});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_CUSTOMTOOLS, frame_, ToolCustomDlgProc), 0);
  EXPECT_EQ(ToolCustomSlots[0], before);
  EXPECT_STREQ(ToolCustomFile, file.c_str());
  EXPECT_FALSE(ToolCustomChanged);
}

TEST_F(ToolCustom, StartUpLoadsTheRememberedFileOrForgetsIt) {
  std::string good = Ctl("GOOD.CTL", "12,-1,2");
  // The same key has two uses: in the program's own settings it names the file, in a custom-tools
  // file it holds the list.
  UsePrivate("[UI]\r\nCustomTools=" + good + "\r\nDirCustomTools=C:\\TOOLS\r\n");
  ToolCustomLoadSettings();
  EXPECT_STREQ(ToolCustomDir, "C:\\TOOLS");
  // The count runs to the last tool and includes the empty cell between 12 and 2.
  EXPECT_EQ(ToolClassTable[TOOL_CLASS_CUSTOM].count, 3);
  EXPECT_EQ(ToolWorkIds[TOOL_CUSTOM_FIRST], ToolSlotIds[12]);
  EXPECT_EQ(ToolWorkIds[TOOL_CUSTOM_FIRST + 1], 0) << "an empty cell has no tool";

  // Puts the default class back, so that the count of 6 below is not confused with what the good
  // file left.
  ToolPaletteBuildClasses();
  // Neither number is a usable tool, so the load is refused; the remembered name is dropped and
  // the default class stays.
  std::string bad = Ctl("BAD.CTL", "-1,30");
  UsePrivate("[UI]\r\nCustomTools=" + bad + "\r\n");
  ToolCustomLoadSettings();
  EXPECT_STREQ(ToolCustomFile, "");
  EXPECT_EQ(ToolClassTable[TOOL_CLASS_CUSTOM].count, 6) << "the default class";
}

} // namespace
