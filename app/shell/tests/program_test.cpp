/* The program's start-up pieces that tests can drive without a screen:
 * the refusals, the second instance's hand-over of its command line and
 * batch lists, command 4354's block, the string slots, the tools' default
 * records, the gamma correction and which commands keep a tool's pending
 * work. The frame and its menus are played end to end in tests/program. */
#include "shellfixture.h"

#include "bufstore.h"

#include "appinit.h"
#include "frame.h"
#include "progstandins.h"
#include "cms.h"
#include "strslots.h"

#include "lvtest/desktop.h"

#include <dos.h>

#include <cstring>

namespace {

/* A frame stand-in that records the paths it is handed with 4354. */
std::vector<std::string> &Received() {
  // Local to the function, so it is built on first use and shared by the window procedure and the
  // tests. It outlives each test, and SetUp has to empty it.
  static std::vector<std::string> v;
  return v;
}
// Plays the first instance's frame. Command 4354 carries a path in lParam, which is copied into a
// std::string at once, so the sender may reuse its buffer. The answer 1 marks it as taken, and
// everything else gets the default handling.
LRESULT CALLBACK RecordingFrame(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && w == 4354) {
    Received().push_back((LPCSTR)l);
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

// Each test gets a window that plays the first instance, an empty list of received paths and the
// message system in start-up mode.
class ProgramTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    MsgSetStartupMode(TRUE);
    Received().clear();
    // A window class can be registered only once under its name, while SetUp runs for every test,
    // so the static flag skips the later attempts.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = RecordingFrame;
      wc.lpszClassName = "RecordingFrame";
      RegisterClass(&wc);
      registered = true;
    }
    frame_ = CreateWindow("RecordingFrame", "first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(MsgInit());
  }
  void TearDown() override {
    DestroyWindow(frame_);
    ShellTest::TearDown();
  }
  /* A file in the program directory; its full path as OpenFile gives it. */
  std::string File(const std::string &name) {
    Put(progDir_ + "/" + name, "x");
    OFSTRUCT of;
    // OF_EXIST opens and closes the file at once, so no handle stays behind and only the path in
    // the OFSTRUCT is used. Expected paths are thus spelled as the system spells them.
    EXPECT_NE(OpenFile(Dos(progDir_ + "/" + name).c_str(), &of, OF_EXIST), HFILE_ERROR);
    return of.szPathName;
  }
  HWND frame_ = 0;
};

// The queue function is passed as a plain pointer and cannot carry data, so its limit sits in a
// global: sizes up to the limit succeed, larger ones fail.
int gQueueFailsAbove;
BOOL FakeQueue(int size) { return size <= gQueueFailsAbove; }

// The cases mark the borders: 31 free resources are refused and 32 accepted, a queue of 5 is still
// enough and a limit of 4 ends the start. A null box means that no message may appear.
TEST_F(ProgramTest, StartIsRefusedInStandardModeWithFewResourcesOrNoQueue) {
  struct Case {
    DWORD flags;
    short freeResources;
    int queueFailsAbove;
    short result;
    const char *box;
    short trace;
  } cases[] = {
      {WF_ENHANCED, -1, 18, 1, nullptr, 0}, /* the platform's own share */
      {WF_STANDARD, 100, 18, 0, "does not support Standard Mode", 0},
      {WF_ENHANCED, 31, 18, 0, "Insufficient system resources", 10010},
      {WF_ENHANCED, 32, 5, 1, nullptr, 0}, /* 18 to 6 fail, 5 is taken */
      {WF_ENHANCED, 100, 4, 0, "Insufficient memory. Close other", 0},
  };
  for (const Case &c : cases) {
    Shown().clear();
    VmFreeResourcesOverride = c.freeResources;
    // Reset for each case, or the 10010 from the refusal for low resources would still be there in
    // the cases that follow.
    Standins.lastTrace = 0;
    gQueueFailsAbove = c.queueFailsAbove;
    EXPECT_EQ(AppCheckStartConditions(c.flags, FakeQueue), c.result) << c.flags << " " << c.freeResources;
    if (c.box) {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_NE(Shown()[0].text.find(c.box), std::string::npos) << Shown()[0].text;
      EXPECT_TRUE(Shown()[0].style & MB_SYSTEMMODAL);
    } else {
      EXPECT_TRUE(Shown().empty());
    }
    EXPECT_EQ(Standins.lastTrace, c.trace);
  }
  gQueueFailsAbove = 5;
  // The result is the size that was accepted: the attempts from 18 down to 6 fail and 5 succeeds.
  EXPECT_EQ(AppEnlargeQueue(FakeQueue), 5);
}

// A leading "!" is dropped, "#other.ini" and "-K" are not passed on as images, and "/p" is sent in
// front of its file as "/P " with a single space, however many were typed. A "/p" without a file
// sends nothing.
TEST_F(ProgramTest, SecondInstanceHandsOnEachImageFileOfItsCommandLine) {
  std::string a = File("a.tif"), b = File("b.tif");
  struct Case {
    std::string cmdLine;
    std::vector<std::string> sent;
    const char *box;
  } cases[] = {
      {"a.tif b.tif", {a, b}, nullptr},
      {"!a.tif", {a}, nullptr},
      {"#other.ini -K a.tif", {a}, nullptr},
      {"/p a.tif", {"/P " + a}, nullptr},
      {"/P   b.tif", {"/P " + b}, nullptr},
      {"/p", {}, nullptr},
      {"nofile.tif", {}, "File [nofile.tif] not found. [F010]"},
      {std::string(300, 'x') + ".tif a.tif", {a}, nullptr}, /* refused whole, never cut */
      {"/p nofile.tif", {}, "File [nofile.tif] not found. [F010]"},
  };
  for (const Case &c : cases) {
    Received().clear();
    Shown().clear();
    // Set again for every case, because the names on the command line are relative and are looked
    // up in the current directory.
    DosChangeDir(Dos(progDir_).c_str());
    // The result is 1 even when a file is missing; the failure shows only in the message box.
    EXPECT_EQ(AppPassCommandLine(frame_, c.cmdLine.c_str()), 1);
    EXPECT_EQ(Received(), c.sent) << c.cmdLine;
    if (c.box) {
      ASSERT_EQ(Shown().size(), 1u) << c.cmdLine;
      EXPECT_EQ(Shown()[0].text, c.box);
    } else if (c.cmdLine.size() > 300) {
      // The case with the overlong name has no box text of its own and is recognised by its
      // length: 300 + 4 + 6 = 310 characters, while the others are far shorter. Only a part of the
      // name is looked for in the message.
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_NE(Shown()[0].text.find("xxxx"), std::string::npos) << LastBoxText();
    } else {
      EXPECT_TRUE(Shown().empty()) << c.cmdLine << ": " << LastBoxText();
    }
  }
}

TEST_F(ProgramTest, BatchListsPassTheirFilesUpToTheFirstEmptyEntry) {
  std::string a = File("a.tif"), b = File("b.tif"), c = File("c.tif");
  /* An entry longer than the 99 characters a list entry once had. */
  std::string deep;
  // Adds one directory level at a time, since mkdir creates only the last part of a path, until
  // the path alone has 100 characters.
  for (int i = 0; deep.size() + progDir_.size() < 100; i++) {
    deep += "/deepdir" + std::to_string(i);
    mkdir((progDir_ + deep).c_str(), 0700);
  }
  // File puts its own slash after the program directory, so the leading one is cut off here.
  std::string l = File(deep.substr(1) + "/long.tif");
  ASSERT_GT(l.size(), 99u);
  // File1 begins with ";" and is skipped without ending the list, the "!" of File2 is dropped, and
  // the empty File5 ends it, so File6 is not sent although c.tif exists. Process1 does not count
  // as a file.
  Put(progDir_ + "/list.lst", "[ImageFiles]\nFile1=;x\nFile2=!a.tif\nFile3=b.tif\nFile4=" + l +
                                  "\nFile5=\nFile6=c.tif\nProcess1=7\n");
  DosChangeDir(Dos(progDir_).c_str());
  EXPECT_EQ(AppPassCommandLine(frame_, "@list.lst"), 1);
  EXPECT_EQ(Received(), (std::vector<std::string>{a, b, l}));
  EXPECT_TRUE(Shown().empty()) << LastBoxText();

  Received().clear();
  AppPassCommandLine(frame_, "@nolist.lst");
  EXPECT_TRUE(Received().empty());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "Invalid macro file path name - nolist.lst. [E006]");
}

TEST_F(ProgramTest, StringSlotsHoldTheirTexts) {
  ASSERT_EQ(AppLoadStringSlots(), 1);
  struct Case {
    UINT id;
    const char *text;
  } cases[] = {{1, "Lumivex"},   {8, "LUMIVEX.HLP"},        {25, "\t"},     {280, "LUMIVEX.INI"},
               {363, "\xB0"},    {505, "&File"},            {1001, "Free: "}, {1020, ", press Esc to abort."},
               {5650, "Pixels"}, {5670, "LumivexImage"},    {4, ""}};
  for (const Case &c : cases)
    EXPECT_STREQ(SlotText(c.id), c.text) << c.id;
}

// The ratio is the given gamma divided by 1.8: 2.2 gives 1.2222, times 100.1 is 122.3, cut to 122,
// and 1.0 gives 55.6, cut to 55. The factor is a little above 100 so that a ratio just under 1 in
// float still comes out as 100 and not 99.
TEST_F(ProgramTest, GammaCorrectionIsAHundredAtTheStandardGamma) {
  struct Case {
    float gamma;
    short correction;
  } cases[] = {{1.8f, 100}, {2.2f, 122}, {1.0f, 55}};
  for (const Case &c : cases) {
    float ratio = 0;
    CmsComputeGammaRatio(1.8f, c.gamma, &ratio);
    EXPECT_EQ((short)(ratio * 100.1f), c.correction) << c.gamma;
  }
}

TEST(CommandsTest, WhichCommandsKeepAToolsPendingWork) {
  struct Case {
    WORD id;
    short keeps;
  } cases[] = {{24592, 1}, {24659, 0}, {24729, 1}, {28688, 1}, {28721, 0}, {32864, 1},
               {5120, 1},  {5124, 0},  {4336, 1},  {4346, 0},  {4208, 1},  {8208, 1},
               {12405, 1}, {12304, 0}, {4128, 0},  {8224, 0}};
  // The answer is compared with exactly 1 or 0, so any other nonzero value would fail too.
  for (const Case &c : cases)
    EXPECT_EQ(CmdKeepsToolState(WM_COMMAND, c.id), c.keeps) << c.id;
}

} // namespace
