/* The custom colour set: its commands at their limits, the ZWCLR files
 * read and written, and the one-level undo of the set. */
#include "shellfixture.h"

#include "palwin.h"
#include "undo.h"

#include <lvtest/desktop.h>

#include <string>
#include <vector>

namespace {

// Runs the commands of the custom colour set, its file format and its undo against the global
// CustomColorSet and UndoRec, which the fixture resets before each test. Colours are DWORDs with
// red in the low byte, while the files list red, green and blue as decimal numbers. Commands
// change the set in place and leave an undo record whose ownerProc exchanges the saved set with
// the live one. File tests write their input to the program directory and compare result codes,
// colours and the message shown.
class PalCustomTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Seven colours with the first one current and the eighth slot spare, so an add still has
    // room.
    CustomColorSet = CustomColorSetRec{7, 0, {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF0080, 0}, 0, 0, {}};
    UndoRec = UNDORECORD{};
    UndoRec.state = UNDO_EMPTY;
  }
  // Copies the entries in use; slots beyond count may hold leftovers and are not compared.
  std::vector<DWORD> Colors() const {
    return std::vector<DWORD>(CustomColorSet.colors, CustomColorSet.colors + CustomColorSet.count);
  }
  std::string File(const std::string &bytes) {
    std::string path = progDir_ + "/SET.CLR";
    Put(path, bytes);
    return Dos(path);
  }
};

TEST_F(PalCustomTest, CommandsKeepTheSetWithinOneToEight) {
  struct Case {
    const char *what;
    short count, current;
    WORD command;
    short countAfter, currentAfter;
  } cases[] = {
      {"add with 8 does nothing", 8, 3, 470, 8, 3},
      {"add duplicates the current after it", 7, 2, 470, 8, 3},
      {"delete with 1 does nothing", 1, 0, 471, 1, 0},
      {"delete of the last current makes the one before current", 7, 6, 471, 6, 5},
      {"delete others keeps the current alone", 7, 4, 472, 1, 0},
      {"rainbow lowers the current into its 7", 8, 7, 473, 7, 6},
      {"default colours are 8", 3, 1, 474, 8, 1},
  };
  for (const Case &c : cases) {
    CustomColorSet.count = c.count;
    CustomColorSet.current = c.current;
    // Gives each slot a grey of its own, so a moved or copied entry can be recognised: index 2
    // holds 0x030303.
    for (short i = 0; i < PAL_CUSTOM_MAX; i++)
      CustomColorSet.colors[i] = 0x010101u * (DWORD)(i + 1);
    const DWORD current = CustomColorSet.colors[c.current];
    // A command stopped by a limit still returns 1; 0 is for a number that is not handled, such as
    // 469 below.
    EXPECT_EQ(PalCustomCommand(c.command), 1) << c.what;
    EXPECT_EQ(CustomColorSet.count, c.countAfter) << c.what;
    EXPECT_EQ(CustomColorSet.current, c.currentAfter) << c.what;
    // Adding at index 2 of seven leaves 0x030303 at 2 and 3, with the copy at 3 now current.
    if (c.command == 470 && c.count < 8) {
      EXPECT_EQ(CustomColorSet.colors[c.currentAfter], current) << c.what;
      EXPECT_EQ(CustomColorSet.colors[c.currentAfter - 1], current) << c.what;
    }
    if (c.command == 472) {
      EXPECT_EQ(CustomColorSet.colors[0], current) << c.what;
    }
  }
  // Depends on the default colours command being the last case, since the set is left as that case
  // made it.
  EXPECT_EQ(Colors(), (std::vector<DWORD>{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0}));
  EXPECT_EQ(PalCustomCommand(469), 0);
}

TEST_F(PalCustomTest, ReadsCustomColourFiles) {
  struct Case {
    const char *what;
    std::string text;
    short result;
    std::vector<DWORD> colors;
    const char *box;
  } cases[] = {
      {"three colours", "ZWCLR\r\n100\r\n3\r\n1 2 3\r\n255 0 0\r\n0 0 255\r\n\r\n", 1, {0x030201, 0x0000FF, 0xFF0000}, ""},
      {"300 reads 255, comments and blanks skipped", "ZWCLR\r\n100\r\n2\r\n; red\r\n  300 0 0\r\n\r\n0 9 0\r\n", 1,
       {0x0000FF, 0x000900}, ""},
      {"stops after the count", "ZWCLR\r\n100\r\n1\r\n1 1 1\r\n2 2 2\r\n", 1, {0x010101}, ""},
      {"two-number lines skipped", "ZWCLR\r\n100\r\n2\r\n5 6\r\n7 8 9\r\n", 1, {0x090807}, ""},
      {"count 9 refused", "ZWCLR\r\n100\r\n9\r\n1 2 3\r\n", PAL_ERR_INVALID, {}, "Invalid number of custom colors. [I001]"},
      {"count 0 refused", "ZWCLR\r\n100\r\n0\r\n1 2 3\r\n", PAL_ERR_INVALID, {}, "Invalid number of custom colors. [I001]"},
      {"only two-number lines refused", "ZWCLR\r\n100\r\n2\r\n1 2\r\n3 4\r\n", PAL_ERR_INVALID, {},
       "Invalid number of custom colors. [I001]"},
      {"three lines are not a colour file", "ZWCLR\r\n100\r\n3\r\n\r\n", PAL_ERR_UNKNOWN, {}, "Unknown file type. [F009]"},
      {"another magic", "ZWPAL\r\n100\r\n1\r\n1 2 3\r\n", PAL_ERR_UNKNOWN, {}, "Unknown file type. [F009]"},
  };
  for (const Case &c : cases) {
    Shown().clear();
    DWORD colors[PAL_CUSTOM_MAX] = {};
    short count = 0;
    EXPECT_EQ(PalReadColorFile(File(c.text).c_str(), colors, &count), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(std::vector<DWORD>(colors, colors + count), c.colors) << c.what;
    }
    // Good files have an empty box text here, so this also proves that reading them shows no
    // message.
    EXPECT_EQ(LastBoxText(), c.box) << c.what;
  }
  DWORD colors[PAL_CUSTOM_MAX];
  short count = 0;
  EXPECT_EQ(PalReadColorFile(Dos(progDir_ + "/NONE.CLR").c_str(), colors, &count), PAL_ERR_NOTFOUND);
}

TEST_F(PalCustomTest, WritesWhatItReads) {
  const DWORD colors[3] = {0x030201, 0x0000FF, 0xFFFFFF};
  const std::string path = progDir_ + "/OUT.CLR";
  EXPECT_EQ(PalSaveColorFile(Dos(path).c_str(), colors, 3), 1);
  // The exact bytes matter, including the blank line at the end; the header is the one the reader
  // test uses.
  EXPECT_EQ(Bytes(path), "ZWCLR\r\n100\r\n3\r\n1 2 3\r\n255 0 0\r\n255 255 255\r\n\r\n");
  DWORD back[PAL_CUSTOM_MAX];
  short count = 0;
  EXPECT_EQ(PalReadColorFile(Dos(path).c_str(), back, &count), 1);
  EXPECT_EQ(std::vector<DWORD>(back, back + count), std::vector<DWORD>(colors, colors + 3));
  Shown().clear();
  // The directory does not exist, so the file cannot be created; the user must get a message
  // besides the error code.
  EXPECT_EQ(PalSaveColorFile(Dos(progDir_ + "/NODIR/OUT.CLR").c_str(), colors, 3), PAL_ERR_CREATE);
  EXPECT_FALSE(LastBoxText().empty());
}

TEST_F(PalCustomTest, UndoOfReverseSwapsBackAndForth) {
  CustomColorSet.current = 2;
  const std::vector<DWORD> before = Colors();
  ASSERT_EQ(PalCustomCommand(475), 1);
  std::vector<DWORD> reversed(before.rbegin(), before.rend());
  EXPECT_EQ(Colors(), reversed);
  EXPECT_EQ(CustomColorSet.current, 2) << "the current index stays";
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(UndoRec.label, 475);
  ASSERT_TRUE(UndoRec.ownerProc);
  // Moves the current entry after the command, so the two swaps can be told apart: the first must
  // bring back the saved 2, the second the 5 that was live when undo ran.
  CustomColorSet.current = 5;
  UndoRec.ownerProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
  EXPECT_EQ(Colors(), before);
  EXPECT_EQ(CustomColorSet.current, 2) << "undo restores the current entry";
  UndoRec.ownerProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
  EXPECT_EQ(Colors(), reversed) << "undo again reverses once more";
  EXPECT_EQ(CustomColorSet.current, 5);

  // The owner is cleared by hand because the reverse above had set it. If the rainbow command
  // recorded an undo in spite of the state, the pointer would be filled again.
  UndoRec.state = UNDO_DISABLED;
  UndoRec.ownerProc = nullptr;
  PalCustomCommand(473);
  EXPECT_EQ(UndoRec.ownerProc, nullptr) << "no undo while undo is off";
}

} // namespace
